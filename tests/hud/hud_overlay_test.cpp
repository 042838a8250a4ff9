// The overlay window's six commands through the dispatcher, against the stand-in host's
// recording windows: what window each opening makes, what each command asks of it, and what
// reaches the placement file.
#include <gtest/gtest.h>

#include "commands/command_harness.h"
#include "hud/hud_placement.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace zintrel {
namespace {

using testing::failure;
using testing::FakeApp;
using testing::FakeWindow;
using testing::success;

constexpr char kNotOpen[] = "the overlay is not open";

class HudOverlayTest : public testing::CommandTest {
 protected:
  std::filesystem::path placement_file() const {
    return data_dir() / std::string(kHudPlacementFileName);
  }
  void store(const std::string& text) {
    std::filesystem::create_directories(data_dir());
    testing::write_text(placement_file(), text);
  }
  std::string stored() const { return testing::read_text(placement_file()); }
  FakeWindow* hud() { return app().window("hud"); }
  FakeWindow* open() {
    EXPECT_EQ(call("open_hud_overlay"), success("null"));
    return hud();
  }
};

TEST_F(HudOverlayTest, OpensOneWindowAtTheStoredPlacementAndThenOnlyShowsIt) {
  EXPECT_EQ(call("hud_is_open"), success("false"));
  EXPECT_EQ(call("hud_is_compact"), success("false"));
  FakeWindow* window = open();
  ASSERT_NE(window, nullptr);
  const host::WindowConfig& config = window->config();
  EXPECT_EQ(config.url, "overlay.html");
  EXPECT_EQ(config.title, "Zintrel HUD");
  EXPECT_EQ(config.width, 398);
  EXPECT_EQ(config.height, 84);
  EXPECT_EQ(config.x, 24);
  EXPECT_EQ(config.y, 24);
  EXPECT_FALSE(config.decorations);
  EXPECT_TRUE(config.transparent);
  EXPECT_TRUE(config.always_on_top);
  EXPECT_FALSE(config.always_on_bottom);
  EXPECT_TRUE(config.skip_taskbar);
  EXPECT_FALSE(config.shadow);
  EXPECT_FALSE(config.resizable);
  EXPECT_FALSE(config.focus);
  EXPECT_TRUE(config.visible);
  // Every other property keeps the host's default.
  EXPECT_TRUE(config.maximizable && config.minimizable && config.closable);
  EXPECT_TRUE(config.drag_drop_enabled);
  EXPECT_FALSE(config.maximized || config.center || config.visible_on_all_workspaces ||
               config.content_protected);
  EXPECT_EQ(call("hud_is_open"), success("true"));
  EXPECT_EQ(window->shows(), 0);

  EXPECT_EQ(call("open_hud_overlay"), success("null"));
  EXPECT_EQ(app().made_windows().size(), 1u);
  EXPECT_EQ(window->shows(), 1);
  window->show_failure = "cannot show";
  EXPECT_EQ(call("open_hud_overlay"), failure("cannot show"));
  EXPECT_FALSE(std::filesystem::exists(placement_file())) << "opening stores nothing";
}

TEST_F(HudOverlayTest, TheStoredPlacementDecidesPositionAndSize) {
  struct Case {
    const char* text;
    double x, y, width, height;
  } cases[] = {
      {R"({"x":1e9,"y":10.0,"compact":true})", 24, 24, 399, 36},
      {R"({"x":-40.5,"y":300.0,"compact":false})", -40.5, 300, 398, 84},
      {R"({"x":10.0,"y":10.0})", 24, 24, 398, 84},
      {"{x:1}", 24, 24, 398, 84},
  };
  for (const Case& c : cases) {
    store(c.text);
    FakeWindow* window = open();
    ASSERT_NE(window, nullptr) << c.text;
    EXPECT_EQ(window->config().x, c.x) << c.text;
    EXPECT_EQ(window->config().y, c.y) << c.text;
    EXPECT_EQ(window->config().width, c.width) << c.text;
    EXPECT_EQ(window->config().height, c.height) << c.text;
    EXPECT_EQ(call("close_hud_overlay"), success("null"));
    EXPECT_TRUE(window->closed());
    EXPECT_EQ(stored(), c.text) << "neither opening nor closing writes";
  }
  EXPECT_EQ(call("hud_is_open"), success("false"));
}

TEST_F(HudOverlayTest, WithoutAWindowOnlyClosingSucceeds) {
  store(R"({"x":50.0,"y":60.0,"compact":true})");
  EXPECT_EQ(call("close_hud_overlay"), success("null"));
  EXPECT_EQ(call("set_hud_compact", R"({"compact":false})"), failure(kNotOpen));
  EXPECT_EQ(call("set_hud_click_through", R"({"enabled":true})"), failure(kNotOpen));
  EXPECT_EQ(call("hud_is_compact"), success("true"));
  EXPECT_EQ(stored(), R"({"x":50.0,"y":60.0,"compact":true})");
  EXPECT_TRUE(app().events().empty());
}

TEST_F(HudOverlayTest, ArgumentsMustBeBooleans) {
  ASSERT_NE(open(), nullptr);
  EXPECT_EQ(call("set_hud_compact", R"({"compact":"true"})"),
            failure("invalid args `compact` for command `set_hud_compact`: invalid type: string "
                    "\"true\", expected a boolean"));
  EXPECT_EQ(call("set_hud_click_through", "{}"),
            failure("invalid args `enabled` for command `set_hud_click_through`: command "
                    "set_hud_click_through missing required key enabled"));
  EXPECT_TRUE(hud()->sizes().empty());
}

TEST_F(HudOverlayTest, CompactResizesThenTellsEveryPageThenStoresTheFlag) {
  FakeWindow* window = open();
  ASSERT_NE(window, nullptr);
  window->move_to(100, 50);
  EXPECT_EQ(call("set_hud_compact", R"({"compact":true})"), success("null"));
  EXPECT_EQ(window->sizes(), (std::vector<FakeWindow::Size>{{399, 36}}));
  EXPECT_EQ(app().events(), (std::vector<FakeApp::Event>{{"hud-compact", "true", ""}}));
  EXPECT_EQ(stored(), R"({"x":100.0,"y":50.0,"compact":true})");
  EXPECT_EQ(call("hud_is_compact"), success("true"));

  EXPECT_EQ(call("set_hud_compact", R"({"compact":false})"), success("null"));
  EXPECT_EQ(window->sizes(), (std::vector<FakeWindow::Size>{{399, 36}, {398, 84}}));
  EXPECT_EQ(stored(), R"({"x":100.0,"y":50.0,"compact":false})");

  window->resize_failure = "the window is closed";
  EXPECT_EQ(call("set_hud_compact", R"({"compact":true})"),
            failure("could not resize the overlay: the window is closed"));
  EXPECT_EQ(app().events().size(), 2u) << "no event after a refused resize";
  EXPECT_EQ(stored(), R"({"x":100.0,"y":50.0,"compact":false})");
}

TEST_F(HudOverlayTest, CompactStoresThePositionAsLoadedWithoutAFile) {
  ASSERT_NE(open(), nullptr);
  EXPECT_EQ(call("set_hud_compact", R"({"compact":true})"), success("null"));
  EXPECT_EQ(stored(), R"({"x":24.0,"y":24.0,"compact":true})");
}

TEST_F(HudOverlayTest, MovesAreStoredInLogicalPixelsByTheScaleReadAtOpening) {
  struct Case {
    std::optional<double> scale;
    std::int32_t x, y;
    const char* text;
  } cases[] = {
      {1.5, 300, 150, R"({"x":200.0,"y":100.0,"compact":true})"},
      {2.0, -50, 7, R"({"x":-25.0,"y":3.5,"compact":true})"},
      {std::nullopt, 300, 150, R"({"x":300.0,"y":150.0,"compact":true})"},
  };
  for (const Case& c : cases) {
    store(R"({"x":1.0,"y":2.0,"compact":true})");
    app().window_scale = c.scale;
    FakeWindow* window = open();
    ASSERT_NE(window, nullptr);
    window->move_to(c.x, c.y);
    EXPECT_EQ(stored(), c.text);
    EXPECT_EQ(call("close_hud_overlay"), success("null"));
  }
}

TEST_F(HudOverlayTest, ClickThroughLivesOnlyInTheWindow) {
  FakeWindow* first = open();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(call("set_hud_click_through", R"({"enabled":true})"), success("null"));
  EXPECT_TRUE(first->click_through());
  first->click_through_failure = "no input shape";
  EXPECT_EQ(call("set_hud_click_through", R"({"enabled":false})"),
            failure("could not change the overlay's click-through mode: no input shape"));
  EXPECT_TRUE(first->click_through());
  EXPECT_EQ(call("close_hud_overlay"), success("null"));
  FakeWindow* second = open();
  ASSERT_NE(second, first);
  EXPECT_FALSE(second->click_through());
  EXPECT_FALSE(std::filesystem::exists(placement_file()));
}

TEST_F(HudOverlayTest, HostFailuresArePassedOn) {
  app().create_failure = "no display";
  EXPECT_EQ(call("open_hud_overlay"), failure("could not open the overlay: no display"));
  EXPECT_EQ(call("hud_is_open"), success("false"));
  app().create_failure.reset();
  FakeWindow* window = open();
  ASSERT_NE(window, nullptr);
  window->close_failure = "the window is busy";
  EXPECT_EQ(call("close_hud_overlay"), failure("the window is busy"));
  EXPECT_EQ(call("hud_is_open"), success("true"));
}

TEST_F(HudOverlayTest, CornersThatStayRoundLeaveTheOverlayOpen) {
  // A host that hands out no native handle, and a Win32 handle that names no window, for which
  // the system refuses the corner attribute (and the simulated PC refuses every request).
  const host::NativeWindowHandle handles[] = {
      {},
      {host::NativeWindowHandle::Kind::win32_hwnd, nullptr},
  };
  for (const host::NativeWindowHandle& handle : handles) {
    SCOPED_TRACE(static_cast<int>(handle.kind));
    app().window_handle = handle;
    FakeWindow* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->closed());
    EXPECT_EQ(call("hud_is_open"), success("true"));
    EXPECT_EQ(call("close_hud_overlay"), success("null"));
  }
}

TEST_F(HudOverlayTest, AFolderInThePlaceOfTheFileFailsCompactAndSilencesMoves) {
  FakeWindow* window = open();
  ASSERT_NE(window, nullptr);
  std::filesystem::create_directories(placement_file());
  const auto refused = platform::replace_file_contents(placement_file(), "{}");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(call("set_hud_compact", R"({"compact":true})"), failure(refused.error().text()));
  EXPECT_EQ(window->sizes().size(), 1u) << "the window stays resized";
  window->move_to(10, 10);
  EXPECT_EQ(call("hud_is_compact"), success("false"));
  EXPECT_TRUE(std::filesystem::is_directory(placement_file()));
}

TEST(HudOverlayDataFolderTest, AnUnresolvableFolderIsNamed) {
  FakeApp app(std::nullopt);
  const char* text = "could not resolve the app data folder: unknown path";
  app.states().manage(std::make_shared<AsyncRuntime>(1, 1));
  EXPECT_EQ(testing::call_command(app, "open_hud_overlay", "{}"), failure(text));
  EXPECT_EQ(testing::call_command(app, "hud_is_compact", "{}"), failure(text));
  app.states().manage(std::shared_ptr<AsyncRuntime>());
}

}  // namespace
}  // namespace zintrel

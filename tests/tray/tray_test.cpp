/*
 * Tests the tray and background-mode code against a fake desktop. FakeWindow records each show,
 * hide, unminimize and focus it is asked for. FakeDesktop captures the tray icon options, menu
 * ticks, dialogs and exit code, and hands paths, states and events to testing::FakeApp. The
 * TrayTest fixture gives each test a temporary data folder and a "main" window; start writes
 * marker files there and runs the setup hook, which reads them into the registered
 * BackgroundState. Menu clicks and icon events then go through the stored tray options, and close
 * requests through hide_main_window_on_close.
 */
#include "tray/tray.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_app.h"
#include "support/test_support.h"
#include "tray/background_state.h"

namespace zintrel {
namespace {

using testing::TempDir;

// Declared ahead because each FakeWindow keeps a reference to the desktop that owns it.
class FakeDesktop;

// A window that records the operations asked of it.
class FakeWindow final : public host::Window {
 public:
  FakeWindow(FakeDesktop& app, std::string label) : app_(app), label_(std::move(label)) {}

  std::string label() const override { return label_; }
  host::AppHandle& app() override;
  Result<bool> is_visible() const override {
    // A failing visibility query lets the reopen tests check how an unknown answer is treated.
    if (visibility_query_fails) return Fail("no answer");
    return visible;
  }
  Status show() override {
    return record("show", [&] { visible = true; });
  }
  Status hide() override {
    // A failing hide returns before anything is recorded, leaving operations and visible
    // untouched.
    if (hide_fails) return Fail("cannot hide");
    return record("hide", [&] { visible = false; });
  }
  Status unminimize() override {
    return record("unminimize", [&] { minimized = false; });
  }
  Status set_focus() override {
    return record("focus", [] {});
  }

  // Tests set these flags directly between steps; visible starts true, as for a window already
  // shown.
  bool visible = true;
  bool minimized = false;
  bool hide_fails = false;
  bool visibility_query_fails = false;
  std::vector<std::string> operations;

 private:
  template <class F>
  Status record(const char* name, F&& change) {
    // The name is appended before the change is applied, so operations keeps the order the tray
    // asked for.
    operations.push_back(name);
    change();
    return Ok();
  }
  FakeDesktop& app_;
  std::string label_;
};

// A host with windows, an icon and dialogs, all recorded; paths, states and events are the
// shared stand-in's.
class FakeDesktop final : public host::AppHandle, public host::TrayMenu {
 public:
  explicit FakeDesktop(std::optional<std::filesystem::path> data_dir)
      : base_(std::move(data_dir)) {}

  const host::PathResolver& path() const override { return base_.path(); }
  host::ManagedStates& states() override { return base_.states(); }
  const host::AppContext& context() const override { return base_.context(); }
  void emit(std::string_view event, std::string payload) override {
    base_.emit(event, std::move(payload));
  }
  host::Window* get_window(std::string_view label) override {
    const auto it = windows_.find(std::string(label));
    // std::map nodes do not move, so a pointer handed out stays valid while more windows are
    // added.
    return it == windows_.end() ? nullptr : &it->second;
  }
  Status create_tray_icon(host::TrayIconOptions settings) override {
    tray = std::move(settings);
    // Ticks start from the items that carry a checked value; set_checked later overwrites them, as
    // a real menu tick would change.
    for (const auto& item : tray->menu) {
      if (item.checked) ticks[item.id] = *item.checked;
    }
    return Ok();
  }
  void show_message_dialog(host::MessageDialogOptions settings) override {
    dialogs.push_back(settings);
  }
  // Only the code is stored and nothing stops, so a test can check it after the click; the
  // optional tells "never exited" apart from exit code 0.
  void exit(int code) override { exit_code = code; }
  Status set_checked(std::string_view id, bool checked) override {
    ticks[std::string(id)] = checked;
    return Ok();
  }

  FakeWindow& add_window(const std::string& label) {
    // try_emplace builds the window in place from (*this, label); an existing label returns the
    // window already there.
    return windows_.try_emplace(label, *this, label).first->second;
  }
  // Needs create_tray_icon to have run. The desktop passes itself as both app and menu, so the
  // handler's set_checked calls land in ticks.
  void click(std::string_view id) { tray->on_menu(*this, *this, id); }
  // Needs a registered BackgroundState; the pointer is not checked.
  BackgroundState& background() { return *states().get<BackgroundState>(); }
  std::vector<testing::FakeApp::Event> events() const { return base_.events(); }

  std::optional<host::TrayIconOptions> tray;
  std::map<std::string, bool> ticks;
  std::vector<host::MessageDialogOptions> dialogs;
  std::optional<int> exit_code;

 private:
  testing::FakeApp base_;
  std::map<std::string, FakeWindow> windows_;
};

// Defined once FakeDesktop is complete, since binding it to its AppHandle base needs the full
// class.
host::AppHandle& FakeWindow::app() { return app_; }

class TrayTest : public ::testing::Test {
 protected:
  // Starts the app as start-up does, with the given markers already in the data folder.
  void start(std::vector<std::string_view> markers = {}) {
    // Markers go in before setup because setup reads them; watchers_started is reset so the count
    // covers this run only.
    for (auto marker : markers) testing::write_text(dir_.path() / marker, "x");
    watchers_started = 0;
    ASSERT_TRUE(run_setup_hook_with(app_, record_watcher_start).ok());
    EXPECT_EQ(watchers_started, 1);
  }
  // Counts the watcher's starts instead of starting a thread that outlives the fixture.
  static void record_watcher_start(host::AppHandle&) { ++watchers_started; }
  // Static, because record_watcher_start is a plain function with no object to count into.
  static inline int watchers_started = 0;
  bool close(FakeWindow& window,
             host::WindowEventKind kind = host::WindowEventKind::close_requested) {
    host::WindowEvent event{kind};
    hide_main_window_on_close(window, event);
    // True when the handler kept the window by hiding it; false lets the close go ahead.
    return event.prevent_close;
  }
  std::filesystem::path marker(std::string_view name) const { return dir_.path() / name; }

  TempDir dir_;
  // Member order matters: dir_ exists before app_ takes its path, and app_ exists before main_ is
  // added to it.
  FakeDesktop app_{dir_.path()};
  FakeWindow& main_ = app_.add_window("main");
};

TEST_F(TrayTest, BuildsTheIconAndItsMenu) {
  start();
  ASSERT_TRUE(app_.tray);
  EXPECT_EQ(app_.tray->id, "zintrel");
  EXPECT_EQ(app_.tray->tooltip, "Zintrel");
  EXPECT_FALSE(app_.tray->menu_on_left_click);
  ASSERT_EQ(app_.tray->menu.size(), 3u);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"tray-open", "Open Zintrel"},
      {"tray-background", "Keep running in the background"},
      {"tray-exit", "Exit Zintrel"}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(app_.tray->menu[i].id, expected[i].first);
    EXPECT_EQ(app_.tray->menu[i].label, expected[i].second);
    EXPECT_TRUE(app_.tray->menu[i].enabled);
    EXPECT_EQ(app_.tray->menu[i].checked.has_value(), i == 1);
  }
}

TEST_F(TrayTest, StateAtStartFollowsTheMarkers) {
  const struct {
    std::vector<std::string_view> markers;
    bool enabled;
    bool notice_shown;
  } cases[] = {
      {{}, true, false},
      {{kBackgroundDisabledMarker}, false, false},
      {{kNoticeSeenMarker}, true, true},
      {{kBackgroundDisabledMarker, kNoticeSeenMarker}, false, true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // A fresh folder and desktop per case keep markers from one case out of the next; setup_tray
    // is called directly, without the hook.
    FakeDesktop app(dir.path());
    for (auto m : c.markers) testing::write_text(dir.path() / m, "");
    ASSERT_TRUE(setup_tray(app).ok());
    EXPECT_EQ(app.background().enabled.load(), c.enabled) << c.markers.size();
    EXPECT_EQ(app.background().notice_shown.load(), c.notice_shown) << c.markers.size();
    EXPECT_EQ(app.ticks["tray-background"], c.enabled);
  }
}

TEST_F(TrayTest, UnresolvableDataFolderStopsStartUp) {
  FakeDesktop app(std::nullopt);
  watchers_started = 0;
  const auto set_up = run_setup_hook_with(app, record_watcher_start);
  // The path failure stops setup before the watcher, the tray icon or BackgroundState exist.
  ASSERT_FALSE(set_up.ok());
  EXPECT_EQ(watchers_started, 0);
  EXPECT_EQ(set_up.error(), "could not resolve the app data folder: unknown path");
  EXPECT_FALSE(app.tray);
  EXPECT_EQ(app.states().get<BackgroundState>(), nullptr);
}

TEST_F(TrayTest, FirstCloseHidesWithOneNoticeAndRecordsIt) {
  start();
  EXPECT_TRUE(close(main_));
  EXPECT_FALSE(main_.visible);
  ASSERT_EQ(app_.dialogs.size(), 1u);
  EXPECT_EQ(app_.dialogs[0].kind, host::MessageDialogKind::info);
  EXPECT_EQ(app_.dialogs[0].title, "Zintrel is running in the background");
  EXPECT_EQ(app_.dialogs[0].message,
            "Zintrel is still running in the notification area near the clock. Click its icon "
            "to reopen it, or choose Exit Zintrel to quit. You can turn off background mode "
            "from the icon's menu.");
  EXPECT_FALSE(app_.dialogs[0].parent_window);
  // The notice marker holds "seen", so a later start loads notice_shown as true and skips the
  // dialog.
  EXPECT_EQ(testing::read_text(marker(kNoticeSeenMarker)), "seen");

  // Shown again by hand; the second close hides once more but brings no second dialog.
  main_.visible = true;
  EXPECT_TRUE(close(main_));
  EXPECT_FALSE(main_.visible);
  EXPECT_EQ(app_.dialogs.size(), 1u);
}

TEST_F(TrayTest, NoticeSeenInAnEarlierRunIsNotShownAgain) {
  start({kNoticeSeenMarker});
  EXPECT_TRUE(close(main_));
  EXPECT_FALSE(main_.visible);
  EXPECT_TRUE(app_.dialogs.empty());
}

TEST_F(TrayTest, CloseGoesAheadWhenBackgroundModeCannotApply) {
  // Background mode off.
  start({kBackgroundDisabledMarker});
  EXPECT_FALSE(close(main_));
  EXPECT_TRUE(main_.operations.empty());

  // Another window, another event, or a window that cannot be hidden.
  app_.background().enabled = true;
  // enabled was set on the shared state, which the handler reads on each close; a window other
  // than "main" is still never hidden.
  FakeWindow& hud = app_.add_window("hud");
  EXPECT_FALSE(close(hud));
  EXPECT_TRUE(hud.operations.empty());
  // Only close requests act; a resize leaves the window alone.
  EXPECT_FALSE(close(main_, host::WindowEventKind::resized));
  EXPECT_TRUE(main_.operations.empty());
  main_.hide_fails = true;
  // With hide failing, the close goes ahead and neither the notice nor its marker appears, as both
  // follow a successful hide.
  EXPECT_FALSE(close(main_));
  EXPECT_TRUE(app_.dialogs.empty());
  EXPECT_FALSE(std::filesystem::exists(marker(kNoticeSeenMarker)));
}

TEST_F(TrayTest, CloseWithoutRegisteredStateCloses) {
  // Without start no BackgroundState is registered, so the close passes and the window stays as it
  // was.
  EXPECT_FALSE(close(main_));
  EXPECT_TRUE(main_.visible);
}

TEST_F(TrayTest, CheckItemWritesAndDeletesTheMarker) {
  start();
  app_.click(kTrayBackgroundItem);
  EXPECT_FALSE(app_.background().enabled);
  EXPECT_FALSE(app_.ticks["tray-background"]);
  // Turning off writes "disabled" into the marker, so the next start loads background mode as off.
  EXPECT_EQ(testing::read_text(marker(kBackgroundDisabledMarker)), "disabled");
  EXPECT_FALSE(close(main_));  // the next close is a real one

  app_.click(kTrayBackgroundItem);
  EXPECT_TRUE(app_.background().enabled);
  EXPECT_TRUE(app_.ticks["tray-background"]);
  EXPECT_FALSE(std::filesystem::exists(marker(kBackgroundDisabledMarker)));

  // Switching on with the marker already gone still switches on.
  app_.background().enabled = false;
  // The state was set off without writing the marker, so switching on finds no file to delete and
  // must still succeed.
  app_.click(kTrayBackgroundItem);
  EXPECT_TRUE(app_.background().enabled);
}

TEST(BackgroundModeSwitch, FailedFileOperationLeavesTheStateAndPutsTheTickBack) {
  TempDir dir;
  // A file where the marker's folder must be: the marker cannot be written.
  testing::write_text(dir / "blocked", "");
  BackgroundState state(true, false);
  // The return value is the state switch_background_mode leaves. On a failed write, enabled stays
  // true and the tick is set back to it.
  EXPECT_TRUE(switch_background_mode(state, dir / "blocked" / "background-mode-disabled"));
  EXPECT_TRUE(state.enabled);

  // A folder where the marker is: it cannot be deleted as a file.
  std::filesystem::create_directories(dir / "background-mode-disabled" / "inside");
  state.enabled = false;
  EXPECT_FALSE(switch_background_mode(state, dir / "background-mode-disabled"));
  EXPECT_FALSE(state.enabled);
}

TEST_F(TrayTest, ReopenEmitsOnlyWhenTheWindowHadBeenHidden) {
  start();
  const struct {
    bool visible;
    bool minimized;
    bool query_fails;
    std::size_t events;
  } cases[] = {
      {false, false, false, 1},  // hidden in the notification area
      {true, false, false, 0},   // already visible
      {true, true, false, 0},    // only minimized
      {false, false, true, 0},   // a failed query counts as visible
  };
  std::size_t events_before = 0;
  for (const auto& c : cases) {
    main_.operations.clear();
    main_.visible = c.visible;
    main_.minimized = c.minimized;
    main_.visibility_query_fails = c.query_fails;
    app_.click(kTrayOpenItem);
    // Every click shows, unminimizes and focuses in this order, whatever state the window was in.
    EXPECT_EQ(main_.operations, (std::vector<std::string>{"show", "unminimize", "focus"}));
    EXPECT_TRUE(main_.visible);
    EXPECT_FALSE(main_.minimized);
    const auto events = app_.events();
    // Events accumulate across cases, so each case compares against the count after the previous
    // one. Only a window that was hidden, with a working query, adds "app-reopened".
    ASSERT_EQ(events.size(), events_before + c.events) << c.visible << c.minimized << c.query_fails;
    if (c.events) {
      EXPECT_EQ(events.back(), (testing::FakeApp::Event{"app-reopened", "null"}));
    }
    events_before = events.size();
  }
}

TEST_F(TrayTest, OnlyALeftButtonReleaseOnTheIconReopens) {
  start();
  using Kind = host::TrayIconEvent::Kind;
  using host::TrayButtonState;
  using host::TrayMouseButton;
  const struct {
    host::TrayIconEvent event;
    bool reopens;
  } cases[] = {
      {{Kind::click, TrayMouseButton::left, TrayButtonState::up}, true},
      {{Kind::click, TrayMouseButton::left, TrayButtonState::down}, false},
      {{Kind::click, TrayMouseButton::right, TrayButtonState::up}, false},
      {{Kind::double_click, TrayMouseButton::left, TrayButtonState::up}, false},
      {{Kind::enter, TrayMouseButton::left, TrayButtonState::up}, false},
  };
  for (const auto& c : cases) {
    // Hidden before each event, so a reopen shows as visible turning true.
    main_.visible = false;
    app_.tray->on_icon(app_, c.event);
    EXPECT_EQ(main_.visible, c.reopens);
  }
}

TEST_F(TrayTest, ExitEndsWithZeroAndUnknownIdsDoNothing) {
  start();
  // Ids compare exactly: an unknown id and the exit id in capitals do nothing.
  app_.click("tray-unknown");
  app_.click("TRAY-EXIT");
  EXPECT_FALSE(app_.exit_code);
  app_.click(kTrayExitItem);
  EXPECT_EQ(app_.exit_code, 0);
}

}  // namespace
}  // namespace zintrel

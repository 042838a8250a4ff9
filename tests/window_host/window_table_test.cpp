// The window table both window hosts keep, and when the application ends with a window.
#include "window_host/bridge/window_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zintrel::window_host {
namespace {

struct Entry {
  std::shared_ptr<bool> gone = std::make_shared<bool>(false);
  bool closed() const { return *gone; }
};

bool is(const Entry& entry, const Entry& other) { return entry.gone == other.gone; }

TEST(WindowTableTest, TheApplicationEndsWithTheMainWindowOrTheLastOne) {
  struct Case {
    const char* name;
    std::vector<std::string> open;
    std::string gone;
    bool ends;
  };
  const Case cases[] = {
      {"main with the overlay open", {"main", "hud"}, "main", true},
      {"main alone", {"main"}, "main", true},
      {"the overlay, main open", {"main", "hud"}, "hud", false},
      {"the last window, main never made", {"hud"}, "hud", true},
      {"one of two, main never made", {"hud", "other"}, "hud", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowTable<Entry> table;
    Entry going;
    for (const std::string& label : c.open) table.add(label, label == c.gone ? going : Entry{});
    *going.gone = true;
    EXPECT_EQ(table.release(c.gone, [&](const Entry& entry) { return is(entry, going); }), c.ends);
    EXPECT_EQ(table.find(c.gone), nullptr);
  }
}

TEST(WindowTableTest, AClosedWindowMakesRoomForANewOneWhichItsReleaseLeavesAlone) {
  WindowTable<Entry> table;
  table.add("main", Entry{});
  Entry first;
  table.add("hud", first);
  EXPECT_EQ(table.make_room("hud").error(), "a window labelled hud exists");
  EXPECT_NE(table.find_open("hud"), nullptr);

  *first.gone = true;
  EXPECT_EQ(table.find_open("hud"), nullptr);
  EXPECT_NE(table.find("hud"), nullptr);
  auto room = table.make_room("hud");
  ASSERT_TRUE(room.ok());
  ASSERT_TRUE(room->has_value());
  EXPECT_TRUE(is(**room, first));
  Entry second;
  table.add("hud", second);

  // The first window's release comes after the second took its label.
  EXPECT_FALSE(table.release("hud", [&](const Entry& entry) { return is(entry, first); }));
  ASSERT_NE(table.find_open("hud"), nullptr);
  EXPECT_TRUE(is(*table.find_open("hud"), second));
}

}  // namespace
}  // namespace zintrel::window_host

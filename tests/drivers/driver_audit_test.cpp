// The driver audit's rules on their own: rows to entries, the order of classes and entries, the
// progress events and the counts, with a scripted PowerShell in place of the system's.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/json.h"
#include "drivers/driver_audit.h"
#include "support/fake_app.h"

namespace zintrel {
namespace {

using testing::FakeApp;

std::optional<DriverAuditEntry> entry_of(const std::string& row_json,
                                         std::string_view queried = "NET") {
  auto row = parse_json(row_json);
  EXPECT_TRUE(row.ok()) << row_json;
  return row.ok() ? driver_row_to_entry(*row, queried) : std::nullopt;
}

TEST(DriverRowTest, RowsBecomeEntriesWithTierVendorAndMark) {
  struct Case {
    std::string row;
    std::string tier;
    std::optional<std::string> vendor_url;
    std::string device_class;
    bool important;
  };
  const std::string nvidia = "https://www.nvidia.com/Download/index.aspx";
  const std::string amd = "https://www.amd.com/en/support";
  const Case cases[] = {
      {R"({"device":"a","provider":" NVIDIA ","ageDays":730})", "current", nvidia, "NET", true},
      {R"({"device":"a","provider":"Advanced Micro Devices, Inc.","ageDays":731})", "aging", amd,
       "NET", true},
      {R"({"device":"a","provider":"AMD","ageDays":1460,"class":"SYSTEM"})", "aging", amd, "SYSTEM",
       true},
      {R"({"device":"a","provider":"Intel Corporation","ageDays":1461,"class":"net"})", "stale",
       "https://www.intel.com/content/www/us/en/download-center/home.html", "net", false},
      {R"({"device":"a","provider":"REALTEK","ageDays":0,"class":null})", "current",
       "https://www.realtek.com/en/downloads", "NET", true},
      {R"({"device":"a","provider":"Logitech","ageDays":5,"class":"USB"})", "current",
       "https://support.logi.com/hc/en-us/categories/360001464173", "USB", false},
      // "amd" only counts at the start; NVIDIA is tested before AMD.
      {R"({"device":"a","provider":"Gamd nvidia","ageDays":5,"class":"HDC"})", "current", nvidia,
       "HDC", true},
      {R"({"device":"a","provider":"Samd","ageDays":5,"class":" NET"})", "current", std::nullopt,
       " NET", false},
  };
  for (const Case& c : cases) {
    const auto entry = entry_of(c.row);
    ASSERT_TRUE(entry.has_value()) << c.row;
    EXPECT_EQ(entry->tier, c.tier) << c.row;
    EXPECT_EQ(entry->vendor_url, c.vendor_url) << c.row;
    EXPECT_EQ(entry->device_class, c.device_class) << c.row;
    EXPECT_EQ(entry->important, c.important) << c.row;
  }
}

TEST(DriverRowTest, TrimsDeviceAndProviderAndKeepsOnlyTextVersionAndDate) {
  const auto entry = entry_of(
      R"({"device":"\t GPU \r\n","provider":" Vendor ","ageDays":3,"version":7,"date":"2020-01-02"})");
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->device, "GPU");
  EXPECT_EQ(entry->provider, "Vendor");
  EXPECT_EQ(entry->version, "");
  EXPECT_EQ(entry->date, "2020-01-02");
  EXPECT_EQ(entry->age_days, 3);
}

TEST(DriverRowTest, RowsWithoutUsableDeviceProviderOrAgeGiveNothing) {
  for (const char* row : {
           R"({"provider":"p","ageDays":1})",
           R"({"device":5,"provider":"p","ageDays":1})",
           R"({"device":"d","ageDays":1})",
           R"({"device":"d","provider":null,"ageDays":1})",
           R"({"device":"d","provider":"p"})",
           R"({"device":"d","provider":"p","ageDays":-1})",
           R"({"device":"d","provider":"p","ageDays":1.5})",
           R"({"device":"d","provider":"p","ageDays":"1"})",
           R"(["d","p",1])",
       }) {
    EXPECT_FALSE(entry_of(row).has_value()) << row;
  }
}

// Answers the class list and each class's query from a table; records the classes queried.
struct ScriptedPowerShell {
  Result<std::string> class_list = std::string();
  std::map<std::string, Result<std::string>> classes;
  std::vector<std::string> queried;

  void answer(const std::string& name, Result<std::string> output) {
    classes.insert_or_assign(name, std::move(output));
  }

  DriverScriptRunner runner() {
    return [this](const std::string& script) -> Result<std::string> {
      if (script == driver_class_list_script()) return class_list;
      for (const auto& [name, output] : classes) {
        if (script == driver_class_script(name)) {
          queried.push_back(name);
          return output;
        }
      }
      ADD_FAILURE() << "unexpected script: " << script;
      return Fail("unexpected script");
    };
  }
};

std::vector<FakeApp::Event> progress(std::vector<std::pair<int, std::string>> steps, int total) {
  std::vector<FakeApp::Event> events;
  for (const auto& [done, name] : steps) {
    events.push_back({kDriverScanProgressEvent, "{\"done\":" + std::to_string(done) +
                                                    ",\"total\":" + std::to_string(total) +
                                                    ",\"class\":\"" + name + "\"}"});
  }
  return events;
}

TEST(DriverAuditTest, ClassesAreScannedByRankThenBytesWithOneEventEach) {
  ScriptedPowerShell shell;
  shell.class_list = std::string(" USB,camera, NET,,SCSIADAPTER ,HDC,Camera,DISPLAY,Bad.Class");
  for (const char* name : {"USB", "camera", "NET", "SCSIADAPTER", "HDC", "Camera", "DISPLAY"}) {
    shell.answer(name, std::string(R"({"inbox":0,"seen":0,"rows":[]})"));
  }
  FakeApp app(std::nullopt);
  const auto audit = driver_audit(app, shell.runner());
  ASSERT_TRUE(audit.ok()) << audit.error();
  EXPECT_EQ(shell.queried, (std::vector<std::string>{"DISPLAY", "NET", "HDC", "SCSIADAPTER",
                                                     "Camera", "USB", "camera"}));
  EXPECT_EQ(app.events(), progress({{0, "DISPLAY"},
                                    {1, "NET"},
                                    {2, "HDC"},
                                    {3, "SCSIADAPTER"},
                                    {4, "Bad.Class"},
                                    {5, "Camera"},
                                    {6, "USB"},
                                    {7, "camera"},
                                    {8, ""}},
                                   8));
  EXPECT_EQ(audit->classes_scanned, 8u);
}

TEST(DriverAuditTest, ClassNamesThatCouldChangeTheQueryAreAnnouncedButNeverQueried) {
  ScriptedPowerShell shell;
  shell.class_list = std::string("A B,x'y,Net-2_b,a$(b),\"q\"");
  shell.answer("Net-2_b", std::string(R"({"inbox":1,"seen":2,"rows":[]})"));
  FakeApp app(std::nullopt);
  const auto audit = driver_audit(app, shell.runner());
  ASSERT_TRUE(audit.ok()) << audit.error();
  EXPECT_EQ(shell.queried, std::vector<std::string>{"Net-2_b"});
  EXPECT_EQ(app.events().size(), 6u);
  EXPECT_EQ(audit->classes_scanned, 5u);
  EXPECT_EQ(audit->excluded_inbox, 1u);
  EXPECT_EQ(audit->total_scanned, 2u);
}

TEST(DriverAuditTest, SumsCountsSkipsFailedClassesAndSortsEntries) {
  ScriptedPowerShell shell;
  shell.class_list = std::string("USB,SYSTEM,NET,MEDIA,HDC,DISPLAY");
  // A single object counts as one row; counts that are not non-negative integers count 0.
  shell.answer(
      "USB",
      std::string(
          R"({"inbox":2,"seen":3,"rows":{"device":"Hub","provider":"Vendor","ageDays":9000}})"));
  shell.answer(
      "SYSTEM",
      std::string(
          R"({"inbox":-1,"seen":1.0,"rows":[{"device":"Bus","provider":"Intel","ageDays":10}]})"));
  shell.answer(
      "NET", std::string(
                 R"({"inbox":1,"seen":4,"rows":[{"device":"new","provider":"p","ageDays":5},)"
                 R"({"device":"old","provider":"p","ageDays":50},{"device":"gone","provider":"p"},)"
                 R"({"device":"same","provider":"p","ageDays":5}]})"));
  shell.answer("MEDIA", Fail("PowerShell failed"));
  shell.answer("HDC", std::string("not json"));
  shell.answer("DISPLAY", std::string(""));
  FakeApp app(std::nullopt);
  const auto audit = driver_audit(app, shell.runner());
  ASSERT_TRUE(audit.ok()) << audit.error();
  std::vector<std::string> devices;
  for (const DriverAuditEntry& entry : audit->entries) devices.push_back(entry.device);
  EXPECT_EQ(devices, (std::vector<std::string>{"old", "new", "same", "Bus", "Hub"}));
  EXPECT_EQ(audit->excluded_inbox, 3u);
  EXPECT_EQ(audit->total_scanned, 7u);
  EXPECT_EQ(audit->classes_scanned, 6u);
  EXPECT_EQ(app.events().size(), 7u);
}

TEST(DriverAuditTest, NoClassesGiveOneFinalEventAndNothingElse) {
  ScriptedPowerShell shell;
  shell.class_list = std::string("");
  FakeApp app(std::nullopt);
  const auto audit = driver_audit(app, shell.runner());
  ASSERT_TRUE(audit.ok()) << audit.error();
  EXPECT_EQ(app.events(), progress({{1, ""}}, 1));
  EXPECT_EQ(write_json(serialize_driver_audit(*audit), JsonLayout::compact).value(),
            R"({"entries":[],"excluded_inbox":0,"total_scanned":0,"classes_scanned":0})");
}

TEST(DriverAuditTest, AFailedClassListIsTheErrorAndSendsNoEvent) {
  ScriptedPowerShell shell;
  shell.class_list = Fail("Get-CimInstance : Invalid class");
  FakeApp app(std::nullopt);
  const auto audit = driver_audit(app, shell.runner());
  ASSERT_FALSE(audit.ok());
  EXPECT_EQ(audit.error(), "Get-CimInstance : Invalid class");
  EXPECT_TRUE(app.events().empty());
}

}  // namespace
}  // namespace zintrel

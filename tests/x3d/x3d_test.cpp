// The core-die aligner through the dispatcher, as the gaming page calls it, on the simulated PC:
// its cache records, its process table with affinity masks and CPU times, and its PowerShell.
#include <gtest/gtest.h>

#include "audit/audit_log.h"
#include "commands/command_args.h"
#include "commands/sim_command_test.h"
#include "platform/process.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_system_info.h"
#include "support/test_support.h"
#include "x3d/x3d.h"

namespace zintrel {
namespace {

using testing::failure;
using testing::success;

constexpr std::uint64_t kMiB = 1ull << 20;
using testing::kGiB;
constexpr char kNotOpened[] =
    " could not be opened - it is likely running with higher privileges than this app";
constexpr char kMismatch[] = "that affinity mask does not match any die on this processor";

Json cache(int level, std::uint64_t size, std::uint64_t mask, int group = 0) {
  return Json{{"level", level}, {"size_bytes", size}, {"mask", mask}, {"group", group}};
}

Json row(std::uint32_t id, const char* name, std::uint64_t working_set, double cpu_percent = 0) {
  return Json{
      {"id", id}, {"name", name}, {"working_set_bytes", working_set}, {"cpu_percent", cpu_percent}};
}

class X3dCommandTest : public testing::SimCommandTest {
 protected:
  void set_system(const std::function<void(Json&)>& change) {
    change_state(platform::sim::kSystemInfoState, change);
  }

  // Two dies on 16 logical processors, the second with the larger cache, and three processes.
  void set_two_dies() {
    set_system([](Json& s) {
      s["processors"]["caches"] =
          Json::array({cache(3, 32 * kMiB, 0x00FF), cache(3, 96 * kMiB, 0xFF00)});
      s["processes"] =
          Json::array({row(5000, "game.exe", 900 * kMiB), row(5001, "guarded.exe", 900 * kMiB),
                       row(5002, "stubborn.exe", 900 * kMiB)});
      s["processes"][1]["openable"] = false;
      s["processes"][2]["affinity_refused"] = true;
    });
  }

  Json table_row(std::uint32_t id) {
    auto state = platform::sim::read_state(root_, platform::sim::kSystemInfoState);
    EXPECT_TRUE(state.ok());
    for (const Json& entry : (*state)["processes"]) {
      if (entry["id"] == id) return entry;
    }
    return Json();
  }

  // The audit log, oldest first, as "<action> <target> ok" or "... failed: <detail>".
  std::vector<std::string> audit() const {
    std::vector<std::string> lines;
    for (const AuditEntry& entry : read_audit_log(data_dir(), 100)) {
      lines.insert(lines.begin(), entry.action + " " + entry.target +
                                      (entry.success ? " ok" : " failed: " + *entry.detail));
    }
    return lines;
  }
};

TEST_F(X3dCommandTest, TheReportListsGroupZerosLevelThreeCachesAndNamesTheOneLargest) {
  constexpr std::uint64_t kLow32 = 0xFFFF'FFFFull;
  struct Case {
    const char* what;
    Json processors;  // merged into the state's
    std::string expected;
  };
  const Case cases[] = {
      {"96 and 32 MiB among other levels and group 1",
       {{"caches", Json::array({cache(1, 32768, 0x3), cache(2, kMiB, 0x3),
                                cache(3, 32 * kMiB, 0xFF), cache(3, 128 * kMiB, 0xFF, 1),
                                cache(2, kMiB, 0x300), cache(3, 96 * kMiB, 0xFF00)})}},
       R"({"cpu":"Zintrel Simulated 8-Core Processor","ccds":[)"
       R"({"index":0,"mask":255,"logical_count":8,"l3_bytes":33554432},)"
       R"({"index":1,"mask":65280,"logical_count":8,"l3_bytes":100663296}],)"
       R"("vcache_ccd":1,"status":"ready"})"},
      {"equal dies",
       {{"caches", Json::array({cache(3, 32 * kMiB, 0xFF), cache(3, 32 * kMiB, 0xFF00)})}},
       R"({"cpu":"Zintrel Simulated 8-Core Processor","ccds":[)"
       R"({"index":0,"mask":255,"logical_count":8,"l3_bytes":33554432},)"
       R"({"index":1,"mask":65280,"logical_count":8,"l3_bytes":33554432}],)"
       R"("vcache_ccd":null,"status":"uniform_cache"})"},
      {"three, two of them largest",
       {{"caches", Json::array({cache(3, 96 * kMiB, 0xF), cache(3, 32 * kMiB, 0xF0),
                                cache(3, 96 * kMiB, 0xF00)})}},
       R"({"cpu":"Zintrel Simulated 8-Core Processor","ccds":[)"
       R"({"index":0,"mask":15,"logical_count":4,"l3_bytes":100663296},)"
       R"({"index":1,"mask":240,"logical_count":4,"l3_bytes":33554432},)"
       R"({"index":2,"mask":3840,"logical_count":4,"l3_bytes":100663296}],)"
       R"("vcache_ccd":null,"status":"uniform_cache"})"},
      {"the default, one cache over every processor", Json::object(),
       R"({"cpu":"Zintrel Simulated 8-Core Processor","ccds":[)"
       R"({"index":0,"mask":65535,"logical_count":16,"l3_bytes":33554432}],)"
       R"("vcache_ccd":null,"status":"single_die"})"},
      {"64 logical processors, the second die the larger",
       {{"logical", 64},
        {"caches", Json::array({cache(3, 32 * kMiB, kLow32), cache(3, 96 * kMiB, ~kLow32)})}},
       R"({"cpu":"Zintrel Simulated 8-Core Processor","ccds":[)"
       R"({"index":0,"mask":4294967295,"logical_count":32,"l3_bytes":33554432},)"
       R"({"index":1,"mask":18446744069414584320,"logical_count":32,"l3_bytes":100663296}],)"
       R"("vcache_ccd":1,"status":"ready"})"},
      {"no cache record",
       {{"caches", Json::array()}},
       R"({"cpu":"Zintrel Simulated 8-Core Processor","ccds":[],"vcache_ccd":null,)"
       R"("status":"unavailable"})"},
      {"records of size 0",
       {{"cache_record_size", 0}},
       R"({"cpu":"Zintrel Simulated 8-Core Processor","ccds":[],"vcache_ccd":null,)"
       R"("status":"unavailable"})"},
      {"a record running past the end",
       {{"caches", Json::array({cache(3, 96 * kMiB, 0xFF00)})}, {"cache_record_size", 57}},
       R"({"cpu":"Zintrel Simulated 8-Core Processor","ccds":[],"vcache_ccd":null,)"
       R"("status":"unavailable"})"},
      {"a failing processor query",
       {{"cim_name", nullptr}, {"caches", Json::array({cache(3, 32 * kMiB, 0xFF)})}},
       R"({"cpu":"Unknown processor","ccds":[)"
       R"({"index":0,"mask":255,"logical_count":8,"l3_bytes":33554432}],)"
       R"("vcache_ccd":null,"status":"single_die"})"},
      {"a blank name",
       {{"cim_name", " \t "}, {"caches", Json::array()}},
       R"({"cpu":"Unknown processor","ccds":[],"vcache_ccd":null,"status":"unavailable"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_system([&](Json& s) {
      s = platform::sim::default_system_info_state();
      s["processors"].update(c.processors);
    });
    EXPECT_EQ(call("x3d_report"), success(c.expected));
  }
}

TEST_F(X3dCommandTest, AlignPinsToADieExactlyAndAuditsEveryChangeItTries) {
  set_two_dies();
  EXPECT_EQ(call("x3d_align", R"({"pid":5000,"mask":65280})"), success("null"));
  EXPECT_EQ(table_row(5000)["affinity_mask"], 0xFF00u);

  // Not a die's mask: a subset, two dies' union, nothing at all. Nothing is changed or audited.
  for (const char* mask : {"3840", "65535", "0"}) {
    SCOPED_TRACE(mask);
    EXPECT_EQ(call("x3d_align", std::string(R"({"pid":5000,"mask":)") + mask + "}"),
              failure(kMismatch));
  }
  EXPECT_EQ(table_row(5000)["affinity_mask"], 0xFF00u);

  const std::string guarded = std::string("process 5001") + kNotOpened;
  EXPECT_EQ(call("x3d_align", R"({"pid":5001,"mask":255})"), failure(guarded));
  const std::string refused = "Windows refused the affinity change for process 5002";
  EXPECT_EQ(call("x3d_align", R"({"pid":5002,"mask":255})"), failure(refused));
  EXPECT_EQ(audit(),
            (std::vector<std::string>{"x3d-aligned 5000 ok", "x3d-aligned 5001 failed: " + guarded,
                                      "x3d-aligned 5002 failed: " + refused}));

  // The mask is a JSON integer in u64's range, never a string.
  EXPECT_EQ(call("x3d_align", R"({"pid":5000,"mask":"255"})"),
            failure(invalid_args_text("x3d_align", "mask",
                                      "invalid type: string \"255\", expected u64")));
  EXPECT_EQ(call("x3d_align", R"({"pid":5000})"),
            failure(invalid_args_text("x3d_align", "mask",
                                      "command x3d_align missing required key mask")));
  EXPECT_EQ(audit().size(), 3u);
}

// A hung PowerShell is ended at the limit: the name is unknown, and the report and the pin go on.
TEST_F(X3dCommandTest, AHungProcessorQueryIsEndedAtTheLimitAndNamesNoProcessor) {
  set_processor_name_limit(std::chrono::milliseconds(1000));
  set_two_dies();
  set_system([](Json& s) { s["processors"]["cim_hang"] = true; });
  EXPECT_EQ(call("x3d_report"),
            success(R"({"cpu":"Unknown processor","ccds":[)"
                    R"({"index":0,"mask":255,"logical_count":8,"l3_bytes":33554432},)"
                    R"({"index":1,"mask":65280,"logical_count":8,"l3_bytes":100663296}],)"
                    R"("vcache_ccd":1,"status":"ready"})"));
  EXPECT_EQ(call("x3d_align", R"({"pid":5000,"mask":65280})"), success("null"));
  EXPECT_EQ(table_row(5000)["affinity_mask"], 0xFF00u);
  EXPECT_EQ(audit(), std::vector<std::string>{"x3d-aligned 5000 ok"});
  set_processor_name_limit(kProcessorNameLimit);
}

TEST_F(X3dCommandTest, AlignTakesAMaskWithTheTopBitExactly) {
  set_system([](Json& s) {
    s["processors"]["logical"] = 64;
    s["processors"]["caches"] = Json::array(
        {cache(3, 32 * kMiB, 0xFFFF'FFFFull), cache(3, 96 * kMiB, 0xFFFF'FFFF'0000'0000ull)});
    s["processes"] = Json::array({row(5000, "game.exe", 900 * kMiB)});
  });
  // One below the die's mask is what a JavaScript number would have sent.
  EXPECT_EQ(call("x3d_align", R"({"pid":5000,"mask":18446744069414584319})"), failure(kMismatch));
  EXPECT_EQ(call("x3d_align", R"({"pid":5000,"mask":18446744069414584320})"), success("null"));
  EXPECT_EQ(table_row(5000)["affinity_mask"], 0xFFFF'FFFF'0000'0000ull);
}

TEST_F(X3dCommandTest, ResetGivesTheSystemMaskOfTheProgramsOwnProcess) {
  set_two_dies();
  set_system([](Json& s) {
    Json own = row(platform::current_process_id(), "x3d_tests", 0);
    own["system_mask"] = 0x0FFF;
    s["processes"].push_back(own);
    s["processes"][0]["affinity_mask"] = 0xFF00;
  });
  EXPECT_EQ(call("x3d_reset", R"({"pid":5000})"), success("null"));
  EXPECT_EQ(table_row(5000)["affinity_mask"], 0x0FFFu);
  const std::string guarded = std::string("process 5001") + kNotOpened;
  EXPECT_EQ(call("x3d_reset", R"({"pid":5001})"), failure(guarded));
  EXPECT_EQ(audit(),
            (std::vector<std::string>{"x3d-reset 5000 ok", "x3d-reset 5001 failed: " + guarded}));
}

TEST_F(X3dCommandTest, TheProcessListRanksTheLargeOnesByCpuThenMemoryWithoutTheProgram) {
  set_system([](Json& s) {
    s["processes"] = Json::array({
        row(platform::current_process_id(), "x3d_tests", 2000 * kMiB, 90),
        row(10, "exactly64.exe", 64 * kMiB, 80),
        row(11, "small.exe", 10 * kMiB, 80),
        row(12, "light.exe", 64 * kMiB + 1, 0),
        row(13, "game.exe", 3000 * kMiB, 150),
        row(14, "same-less.exe", 200 * kMiB, 25),
        row(15, "same-more.exe", 300 * kMiB, 25),
        row(16, "guarded.exe", 400 * kMiB, 5),
    });
    s["processes"][4]["affinity_mask"] = 0xFF00;
    s["processes"][7]["openable"] = false;
    for (std::uint32_t id = 100; id < 120; ++id)
      s["processes"].push_back(row(id, "idle.exe", kGiB));
  });
  const host::Reply reply = call("x3d_processes");
  ASSERT_TRUE(reply.success) << reply.json;
  const Json rows = Json::parse(reply.json);
  ASSERT_EQ(rows.size(), 20u);
  const std::pair<const char*, double> expected[] = {
      {"game.exe", 150}, {"same-more.exe", 25}, {"same-less.exe", 25}, {"guarded.exe", 5}};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i]["name"], expected[i].first);
    EXPECT_NEAR(rows[i]["cpu_pct"].get<double>(), expected[i].second, 0.01);
  }
  EXPECT_EQ(rows[0].dump(), std::string(R"({"pid":13,"name":"game.exe","cpu_pct":)") +
                                rows[0]["cpu_pct"].dump() +
                                R"(,"memory_bytes":3145728000,"affinity":65280})");
  EXPECT_EQ(rows[1]["affinity"], 0xFFFFu);
  EXPECT_EQ(rows[3]["affinity"], nullptr);
  // Of the 21 idle ones above 64 MiB (the light one smallest) 16 fill the rest; the one of
  // exactly 64 MiB, the small one and the program are not there, busy as they are.
  for (std::size_t i = 4; i < rows.size(); ++i) EXPECT_EQ(rows[i]["name"], "idle.exe") << i;
}

}  // namespace
}  // namespace zintrel

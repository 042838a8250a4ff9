// The thermal readings and the processor clock: the tools' output as the readings take it, and,
// on the simulated PC, both commands through the dispatcher as the pages call them.
#include "thermal/thermal_report.h"

#include <gtest/gtest.h>

#include <thread>

#include "commands/command_harness.h"
#include "thermal/cpu_clock.h"

#ifdef _WIN32
#include <algorithm>

#include "platform/power_policy.h"
#include "support/wine_host.h"
#endif
#ifndef _WIN32
#include <dirent.h>

#include "commands/sim_command_test.h"
#include "common/utf.h"
#include "platform/sim/state/sim_pc.h"
#include "platform/sim/state/sim_power.h"
#include "platform/sim/state/sim_sensors.h"
#include "platform/sim/state/sim_tools.h"
#include "support/test_support.h"
#endif

namespace zintrel {
namespace {

using testing::success;

TEST(ThermalParsingTest, ZonePiecesAreTrimmedConvertedInSinglePrecisionAndBounded) {
  struct Case {
    const char* text;
    std::optional<float> expected;
  };
  // Letters and empty pieces are passed over without spoiling the rest, so the case with letters
  // still yields a reading of 3000, 300.0 − 273.15. The expectations are worked out in float, so
  // EXPECT_EQ can compare them exactly with a parser that must also use single precision.
  const Case cases[] = {
      {"3010,2982\r\n", 301.0f - 273.15f},
      {" 2982 , 3010 ", 301.0f - 273.15f},
      {"2731", std::nullopt},         // below 0 °C
      {"3982,3981.5", std::nullopt},  // above, and exactly 125 °C
      {"abc,,3000x,+3000", 300.0f - 273.15f},
      {"", std::nullopt},
  };
  // Each case runs one raw zone output through hottest_acpi_zone. Pieces split at commas are
  // trimmed of spaces and line ends, read as tenths of a kelvin, and the hottest is converted, so
  // "3010,2982" in either order gives 301.0 − 273.15 ≈ 27.85 °C. A reading below 0 °C gives
  // nullopt, as does a text whose zones all lie at or above 125 °C, and an empty text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(hottest_acpi_zone(c.text), c.expected);
  }
}

TEST(ThermalParsingTest, AGpuLineKeepsItsNameAndReadsEachOtherFieldOnItsOwn) {
  // The line holds nine comma-separated fields: name, temperature, utilization, VRAM used, VRAM
  // total, fan, power, power limit and driver version. Each field is read on its own, so an empty,
  // placeholder, negative or malformed field empties only its own member.
  const auto reading = parse_gpu_csv_line(
      " Card B ,  +61.5 , [Not Supported] , +1024 , -1 ,  , 99999999999999999999x , 1e2 , "
      " 551.23 ");
  ASSERT_TRUE(reading);
  // Only the name keeps its surrounding spaces, and every other field is trimmed first. Floats
  // take a leading plus and exponents ("1e2" gives 100). The unsigned fields take "+1024" but
  // refuse "-1", and the power text ending in a letter is refused.
  EXPECT_EQ(reading->name, " Card B ");
  EXPECT_EQ(reading->temp_c, 61.5f);
  EXPECT_EQ(reading->utilization_pct, std::nullopt);
  EXPECT_EQ(reading->vram_used_mb, 1024u);
  EXPECT_EQ(reading->vram_total_mb, std::nullopt);
  EXPECT_EQ(reading->fan_pct, std::nullopt);
  EXPECT_EQ(reading->power_w, std::nullopt);
  EXPECT_EQ(reading->power_limit_w, 100.0f);
  EXPECT_EQ(reading->driver_version, "551.23");

  // Each text sits in the VRAM-used field and must be refused. One past the largest 64-bit
  // unsigned value overflows, a lone sign has no digits, and decimal, hexadecimal and spaced forms
  // are not plain integers. The trailing "[N/A]" empties the driver version while the line itself
  // still parses.
  for (const char* integer : {"18446744073709551616", "+", "1.0", "0x10", "- 1"}) {
    SCOPED_TRACE(integer);
    const auto odd = parse_gpu_csv_line(std::string("c,1,1,") + integer + ",1,1,1,1,[N/A]");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->vram_used_mb, std::nullopt);
    EXPECT_EQ(odd->driver_version, std::nullopt);
  }
  // Eight fields are one too few, so the whole line is refused rather than read with a field
  // missing.
  EXPECT_FALSE(parse_gpu_csv_line("a,1,2,3,4,5,6,7"));
}

// A processor count of 0 still asks for one record, which Windows then fills.
class OneRecordPolicy final : public platform::PowerPolicy {
 public:
  // Size of the buffer processor_power_information last received, which shows how many records
  // cpu_clock allocated.
  std::size_t buffer_size = 0;
  platform::ActiveSchemeAnswer get_active_scheme() override { return {1, std::nullopt}; }
  platform::PowerIndexAnswer read_ac_value_index(const platform::PowerGuid&,
                                                 const platform::PowerGuid&,
                                                 const platform::PowerGuid&) override {
    return {1, 0};
  }
  std::uint32_t write_ac_value_index(const platform::PowerGuid&, const platform::PowerGuid&,
                                     const platform::PowerGuid&, std::uint32_t) override {
    return 1;
  }
  std::uint32_t set_active_scheme(const platform::PowerGuid&) override { return 1; }
  platform::CpuSetAnswer get_system_cpu_set_information(std::span<std::uint8_t>) override {
    return {false, 0};
  }
  std::uint32_t logical_processor_count() override { return 0; }
  std::uint32_t processor_power_information(std::span<std::uint8_t> buffer) override {
    buffer_size = buffer.size();
    // A buffer under one record gets the same status the Wine test expects for a short buffer. A
    // zero count taken literally would therefore end in an error, not a clock.
    if (buffer.size() < platform::kProcessorPowerRecordSize) return 0xC0000023;
    buffer[platform::kProcessorMaxMhzOffset] = 0x60;  // 3680 MHz
    buffer[platform::kProcessorMaxMhzOffset + 1] = 0x0E;
    // A non-zero current clock marks this processor as running; the simulated cases at the end
    // show that a processor at 0 is left out of the maximum.
    buffer[platform::kProcessorCurrentMhzOffset] = 1;
    return 0;
  }
};

TEST(CpuClockTest, AProcessorCountOfZeroIsTakenAsOne) {
  OneRecordPolicy policy;
  EXPECT_EQ(cpu_clock(policy), CpuClockInfo{3680});
  // The buffer was exactly one record long: the zero count was raised to one and no further.
  EXPECT_EQ(policy.buffer_size, platform::kProcessorPowerRecordSize);
}

#ifdef _WIN32
using CpuClockCommandTest = testing::CommandTest;

// Windows' own records, through the functions looked up at run time.
TEST_F(CpuClockCommandTest, AnswersTheSystemsClockOrNull) {
  const host::Reply reply = call("cpu_clock");
  ASSERT_TRUE(reply.success) << reply.json;
  if (testing::running_under_wine()) {
    // Wine always rates its processors (below), so the dispatcher answers that figure.
    const std::optional<CpuClockInfo> clock = cpu_clock();
    ASSERT_TRUE(clock.has_value());
    EXPECT_EQ(reply.json, R"({"max_mhz":)" + std::to_string(clock->max_mhz) + "}");
    return;
  }
  // Outside Wine a null answer passes; any other answer must be a max_mhz object with a non-zero
  // figure.
  if (reply.json == "null") return;
  EXPECT_TRUE(reply.json.starts_with(R"({"max_mhz":)") && reply.json.ends_with("}")) << reply.json;
  EXPECT_NE(reply.json, R"({"max_mhz":0})");
}

// A number a host file of the cpufreq folders holds, in kHz; nullopt when there is none.
std::optional<std::uint64_t> host_khz(std::size_t cpu, const char* name) {
  const auto text = testing::read_host_file("/sys/devices/system/cpu/cpu" + std::to_string(cpu) +
                                            "/cpufreq/" + name);
  if (!text) return std::nullopt;
  return std::stoull(*text);
}

// The "cpu MHz" of each processor /proc/cpuinfo lists, whole MHz, in its order.
std::vector<std::uint64_t> host_cpuinfo_mhz() {
  std::vector<std::uint64_t> clocks;
  const auto text = testing::read_host_file("/proc/cpuinfo");
  for (std::size_t at = 0; text && (at = text->find("cpu MHz", at)) != std::string::npos;) {
    at = text->find(':', at) + 1;
    // stod skips the spaces after the colon and stops at the line end, and the cast drops the
    // fraction, so "cpu MHz : 3593.248" gives 3593.
    clocks.push_back(static_cast<std::uint64_t>(std::stod(text->substr(at))));
  }
  return clocks;
}

// Wine counts the host's online processors and fills one record for each from the host: the
// rated maximum of its cpufreq folder, else, as on virtual machines without one, the clock
// /proc/cpuinfo gives (else a fixed 1000 MHz).
TEST(CpuClockUnderWineTest, TheClockIsTheHostsRatedMaximum) {
  if (!testing::running_under_wine()) GTEST_SKIP() << "Windows rates its own processors";
  platform::PowerPolicy& policy = platform::system_power_policy();
  const auto online = testing::read_host_file("/sys/devices/system/cpu/online");
  ASSERT_TRUE(online.has_value());
  const std::uint32_t count = policy.logical_processor_count();
  // "0-7", or a single "0".
  const std::size_t dash = online->find('-');
  // The highest index after the dash plus one, so "0-7" gives 8; with no dash there is just one
  // processor.
  EXPECT_EQ(count, dash == std::string::npos ? 1 : std::stoul(online->substr(dash + 1)) + 1);

  const std::vector<std::uint64_t> listed = host_cpuinfo_mhz();
  std::uint64_t expected_mhz = 0;
  for (std::size_t cpu = 0; cpu < count; ++cpu) {
    const auto rated = host_khz(cpu, "cpuinfo_max_freq");
    // For example, a rated 4700000 kHz gives 4700 MHz; without a rating the cpuinfo clock at that
    // index is used, and without either, 1000. The expected clock is the largest over all
    // processors.
    const std::uint64_t mhz = rated ? *rated / 1000 : cpu < listed.size() ? listed[cpu] : 1000;
    expected_mhz = std::max(expected_mhz, mhz);
  }
  EXPECT_EQ(cpu_clock(), CpuClockInfo{static_cast<std::uint32_t>(expected_mhz)});

  // A buffer for fewer processors than Windows counts is refused (STATUS_BUFFER_TOO_SMALL).
  std::vector<std::uint8_t> short_buffer((count - 1) * platform::kProcessorPowerRecordSize + 1);
  // The buffer is one byte more than count − 1 records, still short of count records: with 8
  // processors it holds seven records and one byte.
  EXPECT_EQ(policy.processor_power_information(short_buffer), 0xC0000023u);
}
#else

class ThermalCommandTest : public testing::SimCommandTest {
 protected:
  void TearDown() override {
    // The hang test shortens the tool limit; restoring kThermalToolLimit before the base TearDown
    // keeps the shorter limit out of later tests.
    set_thermal_tool_limit(kThermalToolLimit);
    CommandTest::TearDown();
  }

  void set_sensors(const std::function<void(Json&)>& change) {
    change_state(platform::sim::kSensorsState, change);
  }

  void set_power(const Json& processor_power, std::optional<Json> classes = std::nullopt) {
    // The given processor_power replaces the whole entry. Efficiency classes are written only when
    // passed; otherwise whatever the state held stays.
    ASSERT_TRUE(platform::sim::update_state(root_, platform::sim::kPowerState, [&](Json& state) {
                  state["processor_power"] = processor_power;
                  if (classes) state["cpu_sets"]["efficiency_classes"] = *classes;
                  return Ok();
                }).ok());
  }

  // The calls of `tool` in the PC's tool log.
  std::size_t calls_of(std::string_view tool) const {
    auto calls = platform::sim::read_tool_calls(root_);
    EXPECT_TRUE(calls.ok());
    std::size_t count = 0;
    for (const Json& recorded : calls.ok() ? *calls : std::vector<Json>{}) {
      count += recorded.value("tool", "") == tool;
    }
    return count;
  }

  // Processes still running a program of this PC.
  std::size_t tools_running() const {
    std::size_t running = 0;
    // Programs of the simulated PC live under its root, so a command line that begins with the
    // root path marks one of its tools; if /proc cannot be opened the count is 0.
    const std::string prefix = path_to_utf8(root_);
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return 0;
    while (const dirent* entry = ::readdir(proc)) {
      const std::string pid = entry->d_name;
      if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
      std::error_code ec;
      const std::string cmdline = std::filesystem::exists("/proc/" + pid + "/cmdline", ec)
                                      ? testing::read_text("/proc/" + pid + "/cmdline")
                                      : std::string();
      running += cmdline.starts_with(prefix);
    }
    ::closedir(proc);
    return running;
  }
};

constexpr char kDefaultCard[] =
    R"({"name":"NVIDIA GeForce RTX 3070","temp_c":45.0,"utilization_pct":12.0,)"
    R"("vram_used_mb":1024,"vram_total_mb":8192,"fan_pct":30.0,"power_w":35.5,)"
    R"("power_limit_w":220.0,"driver_version":"536.23"})";

TEST_F(ThermalCommandTest, TheReportReadsTheZonesAndTheCardsAsTheToolsPrintThem) {
  const std::string default_gpus = std::string("[") + kDefaultCard + "]";
  const std::string card_a =
      R"({"name":"Card A","temp_c":45.0,"utilization_pct":30.0,"vram_used_mb":1024,)"
      R"("vram_total_mb":8192,"fan_pct":null,"power_w":null,"power_limit_w":170.0,)"
      R"("driver_version":"551.23"})";
  const std::string card_b =
      R"({"name":"Card B","temp_c":50.0,"utilization_pct":1.0,"vram_used_mb":2,)"
      R"("vram_total_mb":3,"fan_pct":4.0,"power_w":5.0,"power_limit_w":6.0,)"
      R"("driver_version":"7"})";
  struct Case {
    const char* what;
    Json zones;
    Json nvidia_smi;  // merged into the tool's section
    std::string expected;
  };
  // 3010 prints as 27.850006 in single precision, and a null zones value means there is no zone
  // class at all. 3567.5 gives 356.75 − 273.15 = 83.6, printed as 83.600006. In the mixed output,
  // Card A's "[N/A]" fields become null, Card C's eight fields drop its line, the blank line is
  // skipped and Card B's tenth field is ignored. A tool under Program Files is still found; an
  // absent one gives no cards and "none".
  const Case cases[] = {
      {"two zones", Json::array({3010, 2982}), Json::object(),
       R"({"cpu_temp_c":27.850006,"cpu_source":"acpi","gpus":)" + default_gpus +
           R"(,"gpu_source":"nvidia-smi"})"},
      {"zones out of range", Json::array({2731, 3982, 3981.5}), Json::object(),
       R"({"cpu_temp_c":null,"cpu_source":"unavailable","gpus":)" + default_gpus +
           R"(,"gpu_source":"nvidia-smi"})"},
      {"no zone class", Json(), Json::object(),
       R"({"cpu_temp_c":null,"cpu_source":"unavailable","gpus":)" + default_gpus +
           R"(,"gpu_source":"nvidia-smi"})"},
      {"placeholders, short and long lines, a blank line", Json::array({3567.5}),
       Json{{"output",
             "Card A, 45, 30, 1024, 8192, [N/A], [N/A], 170.00, 551.23\r\n"
             "Card C, 1, 2, 3, 4, 5, 6, 7\r\n"
             "\r\n"
             "Card B, 50, 1, 2, 3, 4, 5, 6, 7, extra\n"}},
       R"({"cpu_temp_c":83.600006,"cpu_source":"acpi","gpus":[)" + card_a + "," + card_b +
           R"(],"gpu_source":"nvidia-smi"})"},
      {"the tool under Program Files", Json::array({3010}), Json{{"location", "program_files"}},
       R"({"cpu_temp_c":27.850006,"cpu_source":"acpi","gpus":)" + default_gpus +
           R"(,"gpu_source":"nvidia-smi"})"},
      {"no tool", Json::array({3010}), Json{{"location", "absent"}},
       R"({"cpu_temp_c":27.850006,"cpu_source":"acpi","gpus":[],"gpu_source":"none"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the default sensors state, then sets the zones and merges only the
    // keys given into the nvidia_smi section.
    set_sensors([&](Json& state) {
      state = platform::sim::default_sensors_state();
      state["acpi"]["zones"] = c.zones;
      state["nvidia_smi"].update(c.nvidia_smi);
    });
    EXPECT_EQ(call("thermal_report"), success(c.expected));
  }
  // Both tools were run every time, as sent; the one that was absent could not be.
  EXPECT_EQ(calls_of("powershell"), std::size(cases));
  EXPECT_EQ(calls_of("nvidia-smi"), std::size(cases) - 1);
  auto calls = platform::sim::read_tool_calls(root_);
  ASSERT_TRUE(calls.ok());
  // The first logged call is PowerShell with the zone script passed as one -Command argument; the
  // second is nvidia-smi with exactly the query and format arguments.
  EXPECT_EQ(calls->front()["arguments"],
            Json::array({"-NoProfile", "-NonInteractive", "-Command", kAcpiZonesScript}));
  EXPECT_EQ(calls->at(1)["arguments"], Json::array({kGpuQueryArgument, kGpuFormatArgument}));
}

TEST_F(ThermalCommandTest, AToolThatHangsIsEndedAtTheLimitAndOnlyItsSourceGoesMissing) {
  // With a 1500 ms limit, the look at 700 ms falls while the hung PowerShell must still run and
  // nvidia-smi has already ended.
  set_thermal_tool_limit(std::chrono::milliseconds(1500));
  set_sensors([](Json& state) { state["acpi"]["hang"] = true; });
  host::Reply reply;
  std::thread caller([&] { reply = call("thermal_report"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_EQ(tools_running(), 1u) << "PowerShell should still be running";
  caller.join();
  EXPECT_EQ(reply,
            success(std::string(R"({"cpu_temp_c":null,"cpu_source":"unavailable","gpus":[)") +
                    kDefaultCard + R"(],"gpu_source":"nvidia-smi"})"));
  EXPECT_EQ(tools_running(), 0u);

  // The state is not reset, so the acpi hang is turned off by hand. Now only the GPU side goes to
  // [] and "none", while the default zones still give 55.05002.
  set_sensors([](Json& state) {
    state["acpi"]["hang"] = false;
    state["nvidia_smi"]["hang"] = true;
  });
  EXPECT_EQ(
      call("thermal_report"),
      success(R"({"cpu_temp_c":55.05002,"cpu_source":"acpi","gpus":[],"gpu_source":"none"})"));
  EXPECT_EQ(tools_running(), 0u);
}

TEST_F(ThermalCommandTest, CallsAtTheSameTimeShareOneRunOfEachTool) {
  app().states().manage(std::make_shared<AsyncRuntime>(10, 2));
  set_sensors([](Json& state) {
    // Each tool takes a second, so the ten calls overlap one run; log counts of one show they
    // joined that run instead of starting their own.
    state["acpi"]["delay_ms"] = 1000;
    state["nvidia_smi"]["delay_ms"] = 1000;
  });
  std::vector<std::thread> callers;
  std::vector<host::Reply> replies(10);
  for (host::Reply& reply : replies) {
    // Each thread writes only its own element, and replies is sized before any thread starts, so
    // the references stay valid.
    callers.emplace_back([this, &reply] { reply = call("thermal_report"); });
  }
  for (std::thread& caller : callers) caller.join();
  const host::Reply expected =
      success(std::string(R"({"cpu_temp_c":55.05002,"cpu_source":"acpi",)") + R"("gpus":[)" +
              kDefaultCard + R"(],"gpu_source":"nvidia-smi"})");
  for (const host::Reply& reply : replies) EXPECT_EQ(reply, expected);
  EXPECT_EQ(calls_of("powershell"), 1u);
  EXPECT_EQ(calls_of("nvidia-smi"), 1u);

  // Once they are done, the next call reads anew.
  EXPECT_EQ(call("thermal_report"), expected);
  EXPECT_EQ(calls_of("powershell"), 2u);
}

TEST_F(ThermalCommandTest, TheClockIsTheLargestMaximumOfTheProcessorsThatRun) {
  struct Case {
    const char* what;
    Json processor_power;
    const char* expected;
  };
  // One number applies to every processor, while an array gives one value per processor. In the
  // second case the 5200 MHz processor has a current clock of 0 and is left out, so the larger of
  // 4200 and 4700 wins. Zero current clocks, zero maximums or a failing status give null.
  const Case cases[] = {
      {"every processor alike", Json{{"max_mhz", 4700}, {"current_mhz", 3600}},
       R"({"max_mhz":4700})"},
      {"only the running ones count",
       Json{{"max_mhz", Json::array({5200, 4200, 4700})},
            {"current_mhz", Json::array({0, 1800, 2000})}},
       R"({"max_mhz":4700})"},
      {"no current clocks", Json{{"max_mhz", 4700}, {"current_mhz", 0}}, "null"},
      {"no maximums", Json{{"max_mhz", 0}, {"current_mhz", 3600}}, "null"},
      {"a failing status", Json{{"status", 0xC0000001u}, {"max_mhz", 4700}, {"current_mhz", 3600}},
       "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_power(c.processor_power);
    // The argument object is ignored: an unknown field neither fails the call nor changes the
    // answer.
    EXPECT_EQ(call("cpu_clock", R"({"ignored":true})"), success(c.expected));
  }
}

#endif  // !_WIN32

}  // namespace
}  // namespace zintrel

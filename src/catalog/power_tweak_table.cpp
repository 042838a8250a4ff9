// The five rows of the power-setting table. Every text is shown to the user exactly as written
// here.
#include "catalog/power_tweak_table.h"

#include <array>

#include "catalog/processor_power_settings.h"

namespace zintrel {
namespace {

constexpr std::array<PowerTweak, 5> kRows{{
    // 1
    {.id = "cpu_energy_performance",
     .title = "Favor CPU performance on mains power",
     .description =
         "Sets the CPU energy-performance preference to 0 on mains power. Requires autonomous "
         "CPPC support; firmware and thermal limits still apply. Can increase power use and heat. "
         "Battery settings are unchanged. Compare your own workload before keeping this change.",
     .subgroup_guid = kProcessorSubgroup,
     .setting_guid = "36687f9e-e3a5-4dbf-b1dc-15eb381c6863",
     .value = 0,
     .upper_bound = 100,
     .needs_efficiency_classes = false},
    // 2
    {.id = "pcie_link_power",
     .title = "Keep PCIe links active on mains power",
     .description =
         "Disables PCIe Active State Power Management in the current plan on mains power. A "
         "troubleshooting option for devices affected by link power transitions, not a guaranteed "
         "latency improvement. Can increase idle power use. Battery settings are unchanged.",
     .subgroup_guid = "501a4d13-42af-4429-9fd1-a8218c268e20",
     .setting_guid = "ee12f906-d277-404b-b6da-e5fa1a576df5",
     .value = 0,
     .upper_bound = 2,
     .needs_efficiency_classes = false},
    // 3
    {.id = "usb_suspend_diagnostics",
     .title = "USB wake troubleshooting on mains power",
     .description =
         "Temporarily disables USB selective suspend in the current plan on mains power to "
         "investigate device wake or disconnect problems. Windows recommends leaving selective "
         "suspend enabled normally. Restore after testing; idle power use may increase. Battery "
         "settings are unchanged.",
     .subgroup_guid = "2a737441-1930-4402-8d77-b2bebba308a3",
     .setting_guid = "48e6b7a6-50f5-4782-a5d4-53bb8f07e226",
     .value = 0,
     .upper_bound = 1,
     .needs_efficiency_classes = false},
    // 4
    {.id = "hybrid_short_threads",
     .title = "Prefer performance cores for short threads",
     .description =
         "On a CPU with different efficiency classes, asks Windows to prefer performant cores for "
         "short-running threads while plugged in. This is a scheduler preference, not a fixed "
         "affinity mask. Automatic scheduling may work better for your workload. Battery settings "
         "are unchanged.",
     .subgroup_guid = kProcessorSubgroup,
     .setting_guid = "bae08b81-2d5e-4688-ad6a-13243356654b",
     .value = 2,
     .upper_bound = 5,
     .needs_efficiency_classes = true},
    // 5
    {.id = "hybrid_long_threads",
     .title = "Prefer performance cores for long threads",
     .description =
         "On a CPU with different efficiency classes, asks Windows to prefer performant cores for "
         "long-running threads while plugged in. Other cores remain available; this does not "
         "disable E-cores or replace Thread Director. Test throughput and responsiveness before "
         "keeping it. Battery settings are unchanged.",
     .subgroup_guid = kProcessorSubgroup,
     .setting_guid = "93b8b6dc-0698-4d1c-9ee4-0644e900c85d",
     .value = 2,
     .upper_bound = 5,
     .needs_efficiency_classes = true},
}};

constexpr bool values_within_bounds() {
  for (const PowerTweak& row : kRows) {
    if (row.value > row.upper_bound) return false;
  }
  return true;
}
static_assert(values_within_bounds(), "a row's value exceeds its own upper bound");

constexpr bool ids_unique() {
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    for (std::size_t j = i + 1; j < kRows.size(); ++j) {
      if (kRows[i].id == kRows[j].id) return false;
    }
  }
  return true;
}
static_assert(ids_unique(), "two rows share an id");

}  // namespace

std::span<const PowerTweak> power_tweak_table() { return kRows; }

const PowerTweak* find_power_tweak(std::string_view id) {
  for (const PowerTweak& row : kRows) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

}  // namespace zintrel

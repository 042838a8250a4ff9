/*
 * Builds the default drivers state as one Json document. It holds nine driver entries from a fixed
 * table, one offered update, and null or empty values for the clock, the two error switches and
 * the install log.
 */
#include "platform/sim/state/sim_drivers.h"

#include "common/json.h"

namespace zintrel::platform::sim {
namespace {

// Packs one driver's fields under the keys the state file uses. Each value is stored as given,
// with no check of the version or the date format.
Json driver(const char* device, const char* version, const char* date, const char* device_class,
            const char* provider) {
  return Json{{"device", device},
              {"version", version},
              {"date", date},
              {"class", device_class},
              {"provider", provider}};
}

}  // namespace

Json default_drivers_state() {
  // The list order is the order the state keeps, which the simulated queries report as Windows'
  // order.
  Json drivers = Json::array({
      driver("NVIDIA GeForce RTX 3070", "31.0.15.3623", "2023-05-10", "DISPLAY", "NVIDIA"),
      driver("Realtek PCIe 2.5GbE Family Controller", "10.50.511.2021", "2021-05-11", "NET",
             "Realtek"),
      driver("Intel(R) Wi-Fi 6 AX200 160MHz", "22.40.0.7", "2023-02-14", "NET",
             "Intel Corporation"),
      driver("WAN Miniport (IP)", "10.0.22621.1", "2006-06-21", "NET", "Microsoft"),
      driver("Realtek High Definition Audio", "6.0.9235.1", "2021-09-02", "MEDIA",
             "Realtek Semiconductor Corp."),
      driver("AMD SMBus", "5.12.0.38", "2018-10-22", "SYSTEM", "Advanced Micro Devices, Inc"),
      driver("PCI Express Root Complex", "10.0.22621.1", "2006-06-21", "SYSTEM",
             "(Standard system devices)"),
      driver("Logitech USB Input Device", "1.10.78.0", "2019-03-11", "HIDClass", "Logitech"),
      driver("Standard SATA AHCI Controller", "10.0.22621.1", "2006-06-21", "HDC",
             "Standard SATA AHCI Controller"),
  });
  // 734003200 bytes is 700 MiB. The "needs_restart" outcome makes installing this update also
  // create the pending-restart key.
  Json updates = Json::array({Json{{"title", "NVIDIA - Display - 31.0.15.5222"},
                                   {"size_bytes", 734003200},
                                   {"outcome", "needs_restart"}}});
  // The null "now" counts driver ages to the real clock. The null error fields let queries and
  // searches succeed, and install_requests starts empty, so no install script has run.
  return Json{{"now", nullptr},     {"cim_error", nullptr},
              {"drivers", drivers}, {"update_error", nullptr},
              {"updates", updates}, {"install_requests", Json::array()}};
}

}  // namespace zintrel::platform::sim

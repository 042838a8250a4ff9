/*
 * Gathers the inputs the PC supplies directly, then turns a full set of inputs into a scored
 * report stamped with the current time. It compares that report with the newest stored snapshot
 * and appends it to the history. Serialization wraps the report, time stamp and optional
 * comparison into one JSON object.
 */
#include "health/health_measurement.h"

#include <string>

#include "common/json.h"
#include "common/time.h"
#include "health/health_sources.h"
#include "platform/standard_streams.h"

namespace zintrel {

void gather_direct_health_inputs(platform::Registry& registry, HealthInputs& inputs) {
  inputs.enabled_startup_apps = count_enabled_startup_items();
  inputs.tweaks_in_effect = effective_catalog_tweaks(registry);
  probe_security_settings(registry, inputs);
}

HealthReportResponse record_health_measurement(const host::AppHandle& app,
                                               const HealthInputs& inputs) {
  HealthReportResponse response;
  response.report = compute_health_report(inputs);
  response.ts = unix_seconds_now();

  // Read before the append, so a measurement is never compared with itself.
  const std::vector<HealthSnapshot> history = list_health_history(app);
  const HealthSnapshot current{response.ts, response.report.overall,
                               snapshot_categories_from_report(response.report)};
  // history.back() is the newest snapshot because the list runs oldest first; with an empty
  // history the comparison stays absent.
  if (!history.empty()) response.comparison = compare_health_snapshots(history.back(), current);

  if (Status appended = append_health_history(app, current); !appended.ok()) {
    platform::write_standard_error(
        "health history: could not record this measurement: " + appended.error() + "\n");
  }
  return response;
}

Json serialize_health_report_response(const HealthReportResponse& response) {
  Json json = Json::object();
  json["report"] = serialize_health_report(response.report);
  json["ts"] = response.ts;
  // An absent comparison becomes a default Json, which the header documents as written out as
  // null.
  json["comparison"] =
      response.comparison ? serialize_health_comparison(*response.comparison) : Json();
  return json;
}

}  // namespace zintrel

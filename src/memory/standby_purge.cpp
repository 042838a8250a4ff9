#include "memory/standby_purge.h"

#include <string>

#include "common/hex.h"
#include "handover/elevated_job.h"
#include "paths/data_dir.h"
#include "platform/memory_purge.h"
#include "sysmon/system_collector.h"

namespace zintrel {
namespace {

Result<std::string> any_payload(std::string_view text) { return std::string(text); }
std::string payload_text(const std::string& payload) { return payload; }

Result<PurgeResult> purge_work(const std::string&, const ProgressSink<NoProgress>&) {
  return run_standby_purge();
}

constexpr ElevatedJob<std::string, PurgeResult> kMemoryPurgeJob{
    .flag = "--elevated-memorypurge",
    .parse_payload = any_payload,
    .payload_text = payload_text,
    .work = purge_work,
    .serialize = serialize_purge_result,
    .deserialize = deserialize_purge_result,
    .result_file_name = kPurgeResultFileName,
    .progress = std::nullopt,
    .audit = JobAudit{"memory-purge"},
    .read_error_prefix = "",
    .parse_error_prefix = "",
};

}  // namespace

std::uint64_t available_memory_mb() {
  SystemCollector collector;
  collector.refresh_memory();
  const std::uint64_t total = collector.total_memory();
  const std::uint64_t available = collector.available_memory();
  // The total minus the memory in use, which is 0 when more is reported available than exists
  // and the whole total when all of it is available.
  const std::uint64_t used = total >= available ? total - available : total;
  return (total - used) >> 20;
}

Result<PurgeResult> purge_standby_list(std::uint64_t free_before_mb) {
  switch (platform::enable_profile_single_process_privilege()) {
    case platform::PrivilegeOutcome::enabled: break;
    case platform::PrivilegeOutcome::token_not_opened:
      return Fail("could not open this process's access token");
    case platform::PrivilegeOutcome::not_defined:
      return Fail("this system does not define the required privilege");
    case platform::PrivilegeOutcome::not_adjusted:
      return Fail("the required privilege could not be enabled (administrator rights needed)");
  }
  const std::uint32_t status = platform::purge_standby_list_now();
  if (status != 0) {
    return Fail("Windows refused the memory purge (status 0x" + to_hex(status, HexCase::upper) +
                "). This needs administrator rights.");
  }
  return PurgeResult{free_before_mb, available_memory_mb()};
}

Result<PurgeResult> run_standby_purge() { return purge_standby_list(available_memory_mb()); }

Result<PurgeResult> purge_standby_memory(host::AppHandle& app, const ElevationAccess& elevation) {
  // First, also when the purge runs here and needs no file.
  auto folder = app_data_dir(app);
  if (!folder.ok()) return Fail(std::move(folder).error());
  return run_job(app, elevation, kMemoryPurgeJob, std::string("standby"));
}

Status write_purge_result_file(const std::filesystem::path& data_dir, const PurgeResult& result) {
  return write_result_record(data_dir / kPurgeResultFileName, serialize_purge_result(result));
}

Json serialize_purge_result(const PurgeResult& result) {
  Json out = Json::object();
  out["free_before_mb"] = result.free_before_mb;
  out["free_after_mb"] = result.free_after_mb;
  return out;
}

JsonResult<PurgeResult> deserialize_purge_result(const JsonValue& value) {
  auto reader =
      JsonObjectReader::open(value, "struct PurgeResult", {"free_before_mb", "free_after_mb"});
  if (!reader.ok()) return Fail(std::move(reader).error());
  auto before = reader->required_u64("free_before_mb");
  if (!before.ok()) return Fail(std::move(before).error());
  auto after = reader->required_u64("free_after_mb");
  if (!after.ok()) return Fail(std::move(after).error());
  return PurgeResult{*before, *after};
}

ElevatedOperation memory_purge_row() {
  // The payload is only the audit target. The record goes into the result file through the
  // writer above, after the entry.
  return {kMemoryPurgeJob.flag, kMemoryPurgeJob.audit->action, std::nullopt,
          [](const ElevatedRunContext& context, const std::string&) -> ElevatedWorkOutcome {
            Result<PurgeResult> purged = run_standby_purge();
            if (!purged.ok()) return {Fail(std::move(purged).error()), {}};
            return {Ok(), [data_dir = context.data_dir, result = *purged] {
                      return write_purge_result_file(data_dir, result);
                    }};
          }};
}

}  // namespace zintrel

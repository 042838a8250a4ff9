#include "platform/sim/state/sim_scheduled_tasks.h"

#include "common/json.h"
#include "common/text.h"

namespace zintrel::platform::sim {
namespace {

const std::string* text_field(const Json& task, const char* key) {
  const auto it = task.find(key);
  return it != task.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

bool flag_field(const Json& task, const char* key, bool fallback) {
  const auto it = task.find(key);
  return it != task.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

std::string trigger_xml(std::string_view kind, const Json& task) {
  if (kind == "logon") {
    const std::string* delay = text_field(task, "delay");
    return "    <LogonTrigger>\r\n      <Enabled>true</Enabled>\r\n" +
           (delay ? "      <Delay>" + escape_xml(*delay) + "</Delay>\r\n" : std::string()) +
           "    </LogonTrigger>\r\n";
  }
  if (kind == "boot")
    return "    <BootTrigger>\r\n      <Enabled>true</Enabled>\r\n    </BootTrigger>\r\n";
  return "    <TimeTrigger>\r\n      <StartBoundary>2024-01-01T03:00:00</StartBoundary>\r\n"
         "      <Enabled>true</Enabled>\r\n    </TimeTrigger>\r\n";
}

Json task(std::string path, std::string author, std::string command, Json triggers,
          std::string run_level = "LeastPrivilege") {
  return Json{{"path", std::move(path)},         {"author", std::move(author)},
              {"command", std::move(command)},   {"enabled", true},
              {"triggers", std::move(triggers)}, {"run_level", std::move(run_level)}};
}

}  // namespace

Json default_scheduled_tasks_state() {
  Json tasks = Json::array();
  tasks.push_back(task("\\Microsoft\\Windows\\Defrag\\ScheduledDefrag", "Microsoft Corporation",
                       "%windir%\\system32\\defrag.exe", Json::array({"time"}),
                       "HighestAvailable"));
  tasks.push_back(task("\\Microsoft\\Windows\\Maintenance\\WinSAT", "Microsoft Corporation",
                       "%windir%\\system32\\winsat.exe", Json::array({"boot"})));
  tasks.push_back(task("\\Vendor Updater\\Check at logon", "Vendor Software & Co.",
                       "C:\\Program Files\\Vendor\\updater.exe", Json::array({"logon"})));
  Json& boot = tasks.emplace_back(task("\\GPU Helper Service", "GPU Maker",
                                       "C:\\Program Files\\GPU Maker\\helper.exe",
                                       Json::array({"boot"}), "HighestAvailable"));
  boot["user_id"] = "S-1-5-18";
  boot["admin_only"] = true;
  tasks.push_back(task("\\Backup nightly", "User", "C:\\Tools\\backup.exe", Json::array({"time"})));
  return Json{{"refuse_unelevated", false}, {"tasks", std::move(tasks)}};
}

std::string scheduled_task_xml(const Json& task) {
  if (const std::string* xml = text_field(task, "xml")) return *xml;
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
      "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\r\n"
      "  <RegistrationInfo>\r\n";
  if (const std::string* author = text_field(task, "author")) {
    out += "    <Author>" + escape_xml(*author) + "</Author>\r\n";
  }
  const std::string* path = text_field(task, "path");
  out += "    <URI>" + escape_xml(path ? *path : "") + "</URI>\r\n  </RegistrationInfo>\r\n";
  out += "  <Triggers>\r\n";
  if (const auto triggers = task.find("triggers"); triggers != task.end() && triggers->is_array()) {
    for (const Json& kind : *triggers) {
      if (kind.is_string()) out += trigger_xml(kind.get<std::string>(), task);
    }
  }
  out += "  </Triggers>\r\n  <Principals>\r\n    <Principal id=\"Author\">\r\n";
  if (const std::string* user = text_field(task, "user_id")) {
    out += "      <UserId>" + escape_xml(*user) + "</UserId>\r\n";
  } else {
    out += "      <GroupId>S-1-5-32-545</GroupId>\r\n";
  }
  const std::string* run_level = text_field(task, "run_level");
  out += "      <RunLevel>" + escape_xml(run_level ? *run_level : "LeastPrivilege") +
         "</RunLevel>\r\n    </Principal>\r\n  </Principals>\r\n";
  out +=
      "  <Settings>\r\n    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\r\n"
      "    <Enabled>" +
      std::string(flag_field(task, "enabled", true) ? "true" : "false") +
      "</Enabled>\r\n  </Settings>\r\n";
  out += "  <Actions Context=\"Author\">\r\n";  // as Windows writes nearly every task
  if (const std::string* command = text_field(task, "command")) {
    out += "    <Exec>\r\n      <Command>" + escape_xml(*command) + "</Command>\r\n";
    if (const std::string* arguments = text_field(task, "arguments")) {
      out += "      <Arguments>" + escape_xml(*arguments) + "</Arguments>\r\n";
    }
    out += "    </Exec>\r\n";
  }
  out += "  </Actions>\r\n</Task>\r\n";
  return out;
}

std::string normalized_task_path(std::string_view name) {
  return name.starts_with('\\') ? std::string(name) : "\\" + std::string(name);
}

}  // namespace zintrel::platform::sim

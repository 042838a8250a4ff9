// Picking apart what schtasks prints: its CSV listing and a task's definition XML. The XML is
// searched as plain text, not parsed: only the few elements the list shows are read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_write.h"

namespace zintrel {

// One listed task.
struct ScheduledTaskEntry {
  std::string path;     // as schtasks lists it, leading backslash and folders included
  std::string name;     // the last part of the path
  std::string command;  // the first Actions/Command; empty when there is none
  std::string author;   // RegistrationInfo/Author; empty when there is none
  bool enabled = true;  // Settings/Enabled: missing or empty is enabled, else "true" in any case
  std::string trigger;  // "logon" or "boot"
  bool requires_admin = false;  // runs as the system, with the highest rights or as the admins

  friend bool operator==(const ScheduledTaskEntry&, const ScheduledTaskEntry&) = default;
};

// {"path", "name", "command", "author", "enabled", "trigger", "requires_admin"}, in order.
Json serialize_scheduled_task(const ScheduledTaskEntry& entry);

// The text between the first opening tag of the element `name` (with or without attributes, as
// in Windows' <Actions Context="Author">) and the next "</name>", unchanged. An element that
// closes itself ("<name/>") is present and empty; a longer name ("<names>") is another element.
std::optional<std::string_view> xml_section(std::string_view document, std::string_view name);

// The element's text within `section`, trimmed, with the five entity references decoded in one
// pass; nullopt when the element is absent or its text empty.
std::optional<std::string> xml_element_text(std::string_view section, std::string_view name);

// The entry of a task, or nullopt when it starts neither at logon nor at boot.
std::optional<ScheduledTaskEntry> parse_task_xml(std::string_view path, std::string_view xml);

// The fields of one CSV line: quoted stretches may hold commas and doubled quotes.
std::vector<std::string> split_csv_line(std::string_view line);

}  // namespace zintrel

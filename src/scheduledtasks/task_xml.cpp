/*
 * Reads schtasks output by plain text search. find_opening_tag locates an element's opening tag,
 * skipping longer names and any '>' inside quoted attribute values. xml_section cuts the text up
 * to the following closing tag, and xml_element_text trims that text and decodes entities.
 * parse_task_xml applies these to the Triggers, Settings, Actions and RegistrationInfo sections to
 * fill a ScheduledTaskEntry, while split_csv_line breaks listing lines into fields.
 */
#include "scheduledtasks/task_xml.h"

#include <array>
#include <utility>

#include "common/json.h"
#include "common/text.h"

namespace zintrel {
namespace {

// Only these five named entities are recognised; a numeric reference such as "&#38;" is copied
// unchanged.
constexpr std::array<std::pair<std::string_view, char>, 5> kEntities = {{
    {"&amp;", '&'},
    {"&lt;", '<'},
    {"&gt;", '>'},
    {"&quot;", '"'},
    {"&apos;", '\''},
}};

std::string decode_entities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    bool decoded = false;
    for (const auto& [entity, character] : kEntities) {
      // Scanning resumes after the decoded entity, so "&amp;lt;" becomes "&lt;", not "<". A '&'
      // that starts no known entity is copied as is.
      if (text.substr(at).starts_with(entity)) {
        out += character;
        at += entity.size();
        decoded = true;
        break;
      }
    }
    if (!decoded) out += text[at++];
  }
  return out;
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// "<name" or "</name". Appended rather than "<" + std::string(name), which GCC 12 misreports as
// an overlapping copy once inlined in optimised builds.
std::string tag_start(std::string_view opener, std::string_view name) {
  std::string text(opener);
  text += name;
  return text;
}

// The first opening tag of the element `name`, with or without attributes: where its content
// begins, and whether the tag closes the element itself ("<name/>", "<name a=\"1\" />").
struct OpeningTag {
  std::size_t content;
  bool self_closing;
};

std::optional<OpeningTag> find_opening_tag(std::string_view document, std::string_view name) {
  const std::string open = tag_start("<", name);
  for (std::size_t start = document.find(open); start != std::string_view::npos;
       start = document.find(open, start + 1)) {
    std::size_t at = start + open.size();
    // A name that runs to the very end of the document cannot have a tag.
    if (at == document.size()) return std::nullopt;
    const char next = document[at];
    // For example, looking for "Enabled" finds "<EnabledX"; since 'X' follows, the search goes on
    // from one past this match.
    if (next != '>' && next != '/' && !is_xml_space(next)) continue;  // a longer name
    // The tag ends at the first '>' outside a quoted attribute value, which may hold one.
    char quote = 0;
    for (; at < document.size(); ++at) {
      const char c = document[at];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        // The tag closes itself when '/' sits just before '>'. For "<Enabled/>", content points
        // just past '>' and self_closing is true.
        return OpeningTag{at + 1, document[at - 1] == '/'};
      }
    }
    // An opening tag with no closing '>' ends the search rather than trying later matches.
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

Json serialize_scheduled_task(const ScheduledTaskEntry& entry) {
  Json row = Json::object();
  row["path"] = entry.path;
  row["name"] = entry.name;
  row["command"] = entry.command;
  row["author"] = entry.author;
  row["enabled"] = entry.enabled;
  row["trigger"] = entry.trigger;
  row["requires_admin"] = entry.requires_admin;
  return row;
}

std::optional<std::string_view> xml_section(std::string_view document, std::string_view name) {
  const auto tag = find_opening_tag(document, name);
  if (!tag) return std::nullopt;
  // A self-closing element yields an empty view positioned at its content, distinct from nullopt
  // for an absent element.
  if (tag->self_closing) return document.substr(tag->content, 0);
  const std::size_t end = document.find(tag_start("</", name) + '>', tag->content);
  if (end == std::string_view::npos) return std::nullopt;
  return document.substr(tag->content, end - tag->content);
}

std::optional<std::string> xml_element_text(std::string_view section, std::string_view name) {
  const auto text = xml_section(section, name);
  if (!text) return std::nullopt;
  const std::string_view trimmed = trim_ascii_whitespace(*text);
  // Text made only of whitespace counts as absent.
  if (trimmed.empty()) return std::nullopt;
  return decode_entities(trimmed);
}

std::optional<ScheduledTaskEntry> parse_task_xml(std::string_view path, std::string_view xml) {
  // A missing Triggers section becomes empty text, so the task is dropped as neither logon nor
  // boot.
  const std::string_view triggers = xml_section(xml, "Triggers").value_or("");
  ScheduledTaskEntry entry;
  // Logon is tested first, so a task with both triggers is reported as "logon".
  if (contains(triggers, "<LogonTrigger")) {
    entry.trigger = "logon";
  } else if (contains(triggers, "<BootTrigger")) {
    entry.trigger = "boot";
  } else {
    return std::nullopt;
  }
  const auto enabled = xml_element_text(xml_section(xml, "Settings").value_or(""), "Enabled");
  // A missing or empty Enabled means enabled; "TRUE" is enabled; "false" or "0" is disabled.
  entry.enabled = !enabled || equals_ignoring_ascii_case(*enabled, "true");
  entry.command =
      xml_element_text(xml_section(xml, "Actions").value_or(""), "Command").value_or("");
  entry.author =
      xml_element_text(xml_section(xml, "RegistrationInfo").value_or(""), "Author").value_or("");
  // Searched across the whole XML. "S-1-5-18" is the well-known LocalSystem SID and "S-1-5-32-544"
  // the built-in Administrators group.
  entry.requires_admin = contains(xml, "S-1-5-18") ||
                         contains(xml, "<RunLevel>HighestAvailable</RunLevel>") ||
                         contains(xml, "S-1-5-32-544");
  std::string_view trimmed = path;
  while (trimmed.ends_with('\\')) trimmed.remove_suffix(1);
  const std::size_t slash = trimmed.rfind('\\');
  entry.name = std::string(slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1));
  entry.path = std::string(path);
  return entry;
}

std::vector<std::string> split_csv_line(std::string_view line) {
  // Starts with one empty field, so an empty line yields one empty field and "a," yields two.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c != '"') {
        fields.back() += c;
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else {
        // A lone quote ends quoting; any characters after it and before the next comma go into the
        // same field.
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

}  // namespace zintrel

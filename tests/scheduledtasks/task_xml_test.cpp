// Picking apart schtasks' CSV lines and task XML, and which task paths may be touched.
#include <gtest/gtest.h>

#include "scheduledtasks/scheduled_tasks.h"
#include "scheduledtasks/task_xml.h"

namespace zintrel {
namespace {

// Unit tests for the parsing pieces behind the task list: the element-text reader, the
// XML-to-entry parser, the CSV splitter and the path rule. Each test runs table cases through one
// function and streams the input into the failure message. task_xml builds a minimal definition:
// its first argument goes inside Triggers, and its second goes after that section, before the
// closing Task tag.
std::string task_xml(std::string_view triggers, std::string_view rest = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<Task version=\"1.2\">\r\n"
         "  <Triggers>" +
         std::string(triggers) + "</Triggers>\r\n" + std::string(rest) + "</Task>\r\n";
}

TEST(TaskXmlTest, ElementTextIsTrimmedAndDecodedOnce) {
  struct Case {
    const char* section;
    std::optional<std::string> text;
  };
  // Text is trimmed and entity-decoded a single time, so "&amp;lt;" becomes "&lt;" and unknown
  // entities stay. Whitespace-only and self-closing elements give nothing, even when a closing tag
  // follows. Attribute values may hold > or /. An unterminated tag or element gives nothing, and a
  // longer name such as Authors is skipped in favour of the exact one.
  const Case cases[] = {
      {"<Author>  A &amp; B \r\n</Author>", "A & B"},
      {"<Author>&amp;lt;</Author>", "&lt;"},
      {"<Author>&lt;&gt;&quot;&apos;&amp;&unknown;</Author>", "<>\"'&&unknown;"},
      {"<Author>   </Author>", std::nullopt},
      {"<Author id=\"1\">x</Author>", "x"},
      {"<Author\r\n    id='a>b' lang=\"x/\">x</Author>", "x"},
      {"<Author/>y</Author>", std::nullopt},
      {"<Author id=\"1\" />y</Author>", std::nullopt},
      {"<Author id=\"1\"", std::nullopt},
      {"<Author>never closed", std::nullopt},
      {"<Authors>x</Authors><Author>y</Author>", "y"},
      {"<Authors id=\"1\">x</Authors><Author id=\"2\">y</Author>", "y"},
      {"<Author", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(xml_element_text(c.section, "Author"), c.text) << c.section;
  }
}

TEST(TaskXmlTest, TriggersDecideWhetherAndHowATaskIsListed) {
  const struct {
    const char* triggers;
    std::optional<std::string> trigger;
  } cases[] = {
      {"<LogonTrigger><Enabled>true</Enabled></LogonTrigger>", "logon"},
      {"<BootTrigger/>", "boot"},
      {"<BootTrigger></BootTrigger><LogonTrigger id=\"x\"></LogonTrigger>", "logon"},
      {"<TimeTrigger><StartBoundary>2024</StartBoundary></TimeTrigger>", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto entry = parse_task_xml("\\T", task_xml(c.triggers));
    EXPECT_EQ(entry ? std::optional(entry->trigger) : std::nullopt, c.trigger) << c.triggers;
  }
  // A logon trigger outside the Triggers section does not count.
  EXPECT_FALSE(parse_task_xml("\\T", task_xml("", "<Data><LogonTrigger/></Data>")));
}

TEST(TaskXmlTest, FieldsComeFromTheirSections) {
  const std::string xml = task_xml(
      "<LogonTrigger/>",
      "  <RegistrationInfo><Author>Vendor &amp; Co</Author></RegistrationInfo>\r\n"
      "  <Principals><Principal "
      "id=\"Author\"><UserId>S-1-5-18</UserId></Principal></Principals>\r\n"
      "  <Settings><Enabled>FALSE</Enabled></Settings>\r\n"
      "  <Actions><Exec><Command>C:\\a.exe</Command></Exec><Exec><Command>C:\\b.exe</Command>"
      "</Exec></Actions>\r\n");
  // Trailing backslashes are skipped when taking the name, so the name is "My task" while the path
  // is kept as given. Enabled "FALSE" reads as false, the first Exec's command wins, and the
  // UserId S-1-5-18 sets requires_admin.
  const auto entry = parse_task_xml("\\Folder\\My task\\\\", xml);
  ASSERT_TRUE(entry);
  EXPECT_EQ(*entry, (ScheduledTaskEntry{"\\Folder\\My task\\\\", "My task", "C:\\a.exe",
                                        "Vendor & Co", false, "logon", true}));

  // Actions with attributes, as Windows writes them; no Settings, no author, limited rights.
  const auto plain = parse_task_xml(
      "\\Plain", task_xml("<BootTrigger/>",
                          "<Actions Context=\"Author\"><Exec><Command>x.exe</Command></Exec>"
                          "</Actions><RunLevel>LeastPrivilege</RunLevel>"));
  ASSERT_TRUE(plain);
  // No Settings section leaves the task enabled, and no Author element gives an empty author.
  EXPECT_EQ(*plain, (ScheduledTaskEntry{"\\Plain", "Plain", "x.exe", "", true, "boot", false}));

  // Every section and element the reader looks for, each with attributes.
  const std::string attributed =
      "<Task version=\"1.2\"><RegistrationInfo a=\"1\"><Author b=\"2\">Vendor</Author>"
      "</RegistrationInfo><Triggers c=\"3\"><BootTrigger/></Triggers>"
      "<Settings d=\"4\"><Enabled e=\"5\">false</Enabled></Settings>"
      "<Actions Context=\"Author\"><Exec id=\"first\"><Command f=\"6\">y.exe</Command></Exec>"
      "</Actions></Task>";
  EXPECT_EQ(
      parse_task_xml("\\Attributed", attributed),
      (ScheduledTaskEntry{"\\Attributed", "Attributed", "y.exe", "Vendor", false, "boot", false}));

  // Two things make a task need admin: the RunLevel HighestAvailable or the administrators group
  // SID S-1-5-32-544. The RunLevel match is case-sensitive, as the lowercase case below shows.
  for (const char* admin :
       {"<RunLevel>HighestAvailable</RunLevel>", "<GroupId>S-1-5-32-544</GroupId>"}) {
    EXPECT_TRUE(parse_task_xml("\\A", task_xml("<BootTrigger/>", admin))->requires_admin) << admin;
  }
  EXPECT_FALSE(
      parse_task_xml("\\A", task_xml("<BootTrigger/>", "<RunLevel>highestavailable</RunLevel>"))
          ->requires_admin);
  // Enabled is true for "True" as for "true", and for an empty element; other words such as "yes"
  // read as false.
  for (const auto& [value, enabled] :
       {std::pair{"<Enabled>True</Enabled>", true}, std::pair{"<Enabled></Enabled>", true},
        std::pair{"<Enabled>yes</Enabled>", false}}) {
    const std::string settings = std::string("<Settings>") + value + "</Settings>";
    EXPECT_EQ(parse_task_xml("\\A", task_xml("<BootTrigger/>", settings))->enabled, enabled)
        << value;
  }
}

TEST(TaskXmlTest, CsvFieldsHonourQuotes) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {R"("\Folder\My task","N/A","Ready")", {"\\Folder\\My task", "N/A", "Ready"}},
      {R"("a,b",c)", {"a,b", "c"}},
      {R"("say ""hi""",x)", {"say \"hi\"", "x"}},
      {R"(plain,"open)", {"plain", "open"}},
      {"", {""}},
  };
  // Quotes protect commas, a doubled quote is a literal quote, an unclosed quote runs to the end
  // of the line, and an empty line still gives one empty field.
  for (const auto& [line, fields] : cases) EXPECT_EQ(split_csv_line(line), fields) << line;
}

TEST(TaskXmlTest, MicrosoftTasksAndTheDriftWatchAreNotManageable) {
  const std::pair<const char*, bool> cases[] = {
      {"\\Microsoft\\Windows\\Defrag\\ScheduledDefrag", false},
      {"\\microsoft\\x", false},
      {"  \\\\MICROSOFT\\x", false},
      {"\\Zintrel Update drift watch", false},
      {"\\zintrel update drift watch", true},
      {"\\MicrosoftTask", true},
      {"\\Folder\\Microsoft\\x", true},
      {"\\", false},
      {"   ", false},
  };
  // The Microsoft folder is refused in lower or upper case, and after leading blanks or a doubled
  // backslash, but only as the first folder and only when a backslash follows. The drift-watch
  // task is refused only in its exact spelling. The root and blank paths are refused.
  for (const auto& [path, manageable] : cases) {
    EXPECT_EQ(is_manageable_task(path), manageable) << path;
  }
}

}  // namespace
}  // namespace zintrel

// Message and file dialogs under Wine, each answered by a watcher thread while the test's thread
// waits in the dialog's modal loop, as the event-loop thread does.
#include "window_host/win32/dialogs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/utf.h"
#include "desktop_test_support.h"
#include "support/test_support.h"
#include "window_host/bridge/save_dialog_service.h"

namespace zintrel::window_host::win32 {
namespace {

namespace fs = std::filesystem;
using testing::press;
using testing::wait_for_dialog;
using testing::Watcher;

// What Wine's item dialog numbers its file-name box and file-type list, as the system's common
// dialogs do.
constexpr int kFileNameBox = 1152;
constexpr int kFileTypeList = 1136;
// Wine numbers a message box's icon 1088; Windows numbers it 20.
constexpr int kMessageIcon = 1088;

// A top-level window of the test's thread, to own the dialogs.
class OwnerWindow {
 public:
  OwnerWindow()
      : window_(::CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                  nullptr, nullptr, nullptr, nullptr)) {}
  ~OwnerWindow() { ::DestroyWindow(window_); }
  OwnerWindow(const OwnerWindow&) = delete;
  OwnerWindow& operator=(const OwnerWindow&) = delete;
  HWND get() const { return window_; }

 private:
  HWND window_;
};

// What a file dialog showed before the watcher answered it.
struct Shown {
  bool found = false;
  HWND owner = nullptr;
  std::wstring file_name;
  std::wstring file_type;
};

// A dialog still open a while after it was answered holds the test's thread: it is cancelled,
// together with any question it asks, so that the test fails instead of hanging.
void close_if_stuck(HWND dialog) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (::IsWindow(dialog) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  while (::IsWindow(dialog)) {
    if (HWND question = testing::wait_for_dialog_owned_by(dialog, std::chrono::milliseconds(0))) {
      press(question, IDNO);
    }
    press(dialog, IDCANCEL);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

// Waits for the file dialog with this title, notes what it shows, types `name` into its
// file-name box (unless nullopt) and presses `button`.
std::function<void()> answer_file_dialog(const wchar_t* title, std::optional<std::wstring> name,
                                         int button, Shown& shown) {
  return [=, &shown] {
    HWND dialog = wait_for_dialog(title);
    if (dialog == nullptr) return;
    shown.found = true;
    shown.owner = ::GetWindow(dialog, GW_OWNER);
    shown.file_name = testing::item_text(dialog, kFileNameBox);
    shown.file_type = testing::item_text(dialog, kFileTypeList);
    if (name) {
      ::SendDlgItemMessageW(dialog, kFileNameBox, WM_SETTEXT, 0,
                            reinterpret_cast<LPARAM>(name->c_str()));
    }
    press(dialog, button);
    close_if_stuck(dialog);
  };
}

bool same_file(const std::string& chosen, const fs::path& expected) {
  std::error_code error;
  return fs::equivalent(path_from_utf8(chosen), expected, error);
}

// A path that need not exist yet: its folder is that folder and its name is that name.
bool names(const std::string& chosen, const fs::path& folder, const std::wstring& name) {
  const fs::path path = path_from_utf8(chosen);
  std::error_code error;
  return path.filename().wstring() == name && fs::equivalent(path.parent_path(), folder, error);
}

class FileDialogTest : public ::testing::Test {
 protected:
  FileDialogTest() {
    for (const char* name : {"a.txt", "b.md", "c.md"}) testing::write_text(dir_ / name, name);
    fs::create_directory(dir_ / "sub");
  }

  FileDialogOptions options(std::string title, std::string default_path) const {
    FileDialogOptions made;
    made.title = std::move(title);
    made.default_path = std::move(default_path);
    made.filters = {{"Markdown", {"md"}}};
    return made;
  }
  std::string in_dir(const char* name) const { return path_to_utf8(dir_ / name); }

  testing::TempDir dir_;
  OwnerWindow owner_;
};

TEST_F(FileDialogTest, OpensAFileOfTheFilterFromTheDefaultFolder) {
  Shown shown;
  std::optional<Result<std::vector<std::string>>> chosen;
  {
    Watcher watcher(answer_file_dialog(L"Open one", L"b.md", IDOK, shown));
    chosen = run_open_dialog(options("Open one", path_to_utf8(dir_.path())), owner_.get());
  }
  ASSERT_TRUE(shown.found);
  EXPECT_EQ(shown.owner, owner_.get());
  EXPECT_EQ(shown.file_type, L"Markdown");
  ASSERT_TRUE(chosen->ok()) << chosen->error();
  ASSERT_EQ((*chosen)->size(), 1u);
  EXPECT_TRUE(same_file((*chosen)->front(), dir_ / "b.md")) << (*chosen)->front();
}

TEST_F(FileDialogTest, OpensSeveralFiles) {
  FileDialogOptions several = options("Open several", path_to_utf8(dir_.path()));
  several.multiple = true;
  Shown shown;
  std::optional<Result<std::vector<std::string>>> chosen;
  {
    Watcher watcher(answer_file_dialog(L"Open several", L"\"b.md\" \"c.md\"", IDOK, shown));
    chosen = run_open_dialog(several, owner_.get());
  }
  ASSERT_TRUE(chosen->ok()) << chosen->error();
  ASSERT_EQ((*chosen)->size(), 2u);
  EXPECT_TRUE(same_file((**chosen)[0], dir_ / "b.md")) << (**chosen)[0];
  EXPECT_TRUE(same_file((**chosen)[1], dir_ / "c.md")) << (**chosen)[1];
}

TEST_F(FileDialogTest, FillsInTheFileADefaultPathNames) {
  Shown shown;
  std::optional<Result<std::vector<std::string>>> chosen;
  {
    Watcher watcher(answer_file_dialog(L"Open named", std::nullopt, IDOK, shown));
    chosen = run_open_dialog(options("Open named", in_dir("c.md")), nullptr);
  }
  EXPECT_EQ(shown.owner, nullptr);
  EXPECT_EQ(shown.file_name, L"c.md");
  ASSERT_TRUE(chosen->ok()) << chosen->error();
  ASSERT_EQ((*chosen)->size(), 1u);
  EXPECT_TRUE(same_file((*chosen)->front(), dir_ / "c.md")) << (*chosen)->front();
}

TEST_F(FileDialogTest, PicksAFolder) {
  FileDialogOptions folder = options("Pick a folder", path_to_utf8(dir_.path()));
  folder.directory = true;
  Shown shown;
  std::optional<Result<std::vector<std::string>>> chosen;
  {
    Watcher watcher(answer_file_dialog(L"Pick a folder", L"sub", IDOK, shown));
    chosen = run_open_dialog(folder, owner_.get());
  }
  ASSERT_TRUE(chosen->ok()) << chosen->error();
  ASSERT_EQ((*chosen)->size(), 1u);
  EXPECT_TRUE(same_file((*chosen)->front(), dir_ / "sub")) << (*chosen)->front();
}

TEST_F(FileDialogTest, CancelledDialogsChooseNothing) {
  Shown shown;
  std::optional<Result<std::vector<std::string>>> opened;
  std::optional<Result<std::optional<std::string>>> saved;
  {
    Watcher watcher(answer_file_dialog(L"Cancel open", std::nullopt, IDCANCEL, shown));
    opened = run_open_dialog(options("Cancel open", ""), owner_.get());
  }
  {
    Watcher watcher(answer_file_dialog(L"Cancel save", std::nullopt, IDCANCEL, shown));
    saved = run_save_dialog(options("Cancel save", "x.md"), owner_.get());
  }
  ASSERT_TRUE(opened->ok()) << opened->error();
  EXPECT_TRUE((*opened)->empty());
  ASSERT_TRUE(saved->ok()) << saved->error();
  EXPECT_FALSE((*saved)->has_value());
}

// The default path of a save dialog names a folder, a file in a folder or only a file name.
TEST_F(FileDialogTest, SavesWhereTheDefaultPathPoints) {
  struct Case {
    std::string default_path;
    std::wstring filled_in;
    std::optional<std::wstring> typed;
    std::wstring saved_as;
    bool in_dir;  // whether the dialog opened in the test's folder
  };
  const std::vector<Case> cases = {
      {path_to_utf8(dir_.path()), L"", L"new.md", L"new.md", true},
      {in_dir("draft.md"), L"draft.md", std::nullopt, L"draft.md", true},
      {"report.md", L"report.md", std::nullopt, L"report.md", false},
      // A name typed without an extension takes the chosen file type's. (Wine's dialog adds it
      // even untold; Windows' adds it as the host tells it to.)
      {path_to_utf8(dir_.path()), L"", L"notes", L"notes.md", true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.default_path);
    Shown shown;
    std::optional<Result<std::optional<std::string>>> chosen;
    {
      Watcher watcher(answer_file_dialog(L"Save it", test.typed, IDOK, shown));
      chosen = run_save_dialog(options("Save it", test.default_path), owner_.get());
    }
    ASSERT_TRUE(shown.found);
    EXPECT_EQ(shown.file_name, test.filled_in);
    EXPECT_EQ(shown.owner, owner_.get());
    ASSERT_TRUE(chosen->ok()) << chosen->error();
    ASSERT_TRUE((*chosen)->has_value());
    const fs::path path = path_from_utf8(***chosen);
    EXPECT_EQ(path.filename().wstring(), test.saved_as) << ***chosen;
    if (test.in_dir) {
      EXPECT_TRUE(names(***chosen, dir_.path(), test.saved_as)) << ***chosen;
    }
  }
}

TEST_F(FileDialogTest, AsksBeforeReplacingAFile) {
  FileDialogOptions replace = options("Replace it", in_dir("b.md"));
  // The question comes from the file dialog, owned by it; "No" returns to the file dialog.
  std::wstring question_title;
  bool file_dialog_stayed = false;
  std::optional<Result<std::optional<std::string>>> declined;
  {
    Watcher watcher([&] {
      HWND dialog = wait_for_dialog(L"Replace it");
      if (dialog == nullptr) return;
      press(dialog, IDOK);
      if (HWND question = testing::wait_for_dialog_owned_by(dialog, std::chrono::seconds(5))) {
        question_title = testing::window_text(question);
        press(question, IDNO);
        while (::IsWindow(question)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        file_dialog_stayed = ::IsWindowVisible(dialog) != FALSE;
      }
      press(dialog, IDCANCEL);
      close_if_stuck(dialog);
    });
    declined = run_save_dialog(replace, owner_.get());
  }
  EXPECT_FALSE(question_title.empty());
  EXPECT_TRUE(file_dialog_stayed);
  ASSERT_TRUE(declined->ok()) << declined->error();
  EXPECT_FALSE((*declined)->has_value());

  std::optional<Result<std::optional<std::string>>> accepted;
  {
    Watcher watcher([&] {
      HWND dialog = wait_for_dialog(L"Replace it");
      if (dialog == nullptr) return;
      press(dialog, IDOK);
      if (HWND question = testing::wait_for_dialog_owned_by(dialog, std::chrono::seconds(5))) {
        press(question, IDYES);
      }
      close_if_stuck(dialog);
    });
    accepted = run_save_dialog(replace, owner_.get());
  }
  ASSERT_TRUE(accepted->ok()) << accepted->error();
  ASSERT_TRUE((*accepted)->has_value());
  EXPECT_TRUE(same_file(***accepted, dir_ / "b.md")) << ***accepted;
}

// What a message box showed before the watcher pressed OK.
struct Message {
  bool found = false;
  HWND owner = nullptr;
  std::wstring text;
  HICON icon = nullptr;
};

std::function<void()> answer_message(const wchar_t* title, Message& seen) {
  return [title, &seen] {
    HWND box = wait_for_dialog(title);
    if (box == nullptr) return;
    seen.found = true;
    seen.owner = ::GetWindow(box, GW_OWNER);
    seen.text = testing::item_text(box, 0xFFFF);
    seen.icon =
        reinterpret_cast<HICON>(::SendDlgItemMessageW(box, kMessageIcon, STM_GETICON, 0, 0));
    press(box, IDOK);
  };
}

TEST(MessageDialogTest, ShowsTheKindsIconTheTitleAndTheMessage) {
  OwnerWindow owner;
  struct Case {
    host::MessageDialogKind kind;
    const wchar_t* icon;
  };
  for (const Case& test : {Case{host::MessageDialogKind::info, IDI_INFORMATION},
                           Case{host::MessageDialogKind::warning, IDI_WARNING},
                           Case{host::MessageDialogKind::error, IDI_ERROR}}) {
    host::MessageDialogOptions settings;
    settings.kind = test.kind;
    settings.title = "Zintrel is running in the background";
    settings.message = "Still here \xE2\x80\x94 near the clock.";
    Message seen;
    Status shown = Ok();
    {
      Watcher watcher(answer_message(L"Zintrel is running in the background", seen));
      shown = run_message_dialog(settings, owner.get());
    }
    EXPECT_TRUE(shown.ok()) << shown.error();
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.owner, owner.get());
    EXPECT_EQ(seen.text, L"Still here \u2014 near the clock.");
    EXPECT_EQ(seen.icon, ::LoadIconW(nullptr, test.icon));
  }
}

// The event-loop thread as the test's thread plays it: work handed over from other threads
// waits until the test runs it.
class TestLoop {
 public:
  LoopThread loop_thread() {
    LoopThread loop;
    loop.is_current = [this] { return std::this_thread::get_id() == thread_; };
    loop.post = [this](std::function<void()> work) { push(std::move(work)); };
    loop.run_and_wait = [this](std::function<void()> work) {
      if (std::this_thread::get_id() == thread_) return work();
      std::promise<void> ran;
      push([&] {
        work();
        ran.set_value();
      });
      ran.get_future().wait();
    };
    return loop;
  }

  std::size_t queued() {
    std::lock_guard lock(mutex_);
    return queue_.size();
  }
  // Runs queued work, dispatching the thread's messages in between, until `done` holds.
  bool run_until(const std::function<bool()>& done) {
    return testing::pump_until([&] {
      while (auto work = pop()) (*work)();
      return done();
    });
  }

 private:
  void push(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
  }
  std::optional<std::function<void()>> pop() {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return std::nullopt;
    auto work = std::move(queue_.front());
    queue_.pop_front();
    return work;
  }

  const std::thread::id thread_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
};

TEST(MessageDialogTest, ShowsTheNoticeLaterWithoutWaiting) {
  OwnerWindow owner;
  TestLoop loop;
  std::vector<std::string> asked;
  DialogHost dialogs(loop.loop_thread(), [&](std::string_view label) {
    asked.emplace_back(label);
    return owner.get();
  });
  host::MessageDialogOptions settings;
  settings.title = "Notice";
  settings.message = "Later";
  settings.parent_window = "main";
  dialogs.show_message_dialog(settings);
  EXPECT_EQ(loop.queued(), 1u);
  EXPECT_EQ(::FindWindowW(L"#32770", L"Notice"), nullptr);

  Message seen;
  {
    Watcher watcher(answer_message(L"Notice", seen));
    EXPECT_TRUE(loop.run_until([&] { return loop.queued() == 0; }));
  }
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.owner, owner.get());
  EXPECT_EQ(asked, std::vector<std::string>{"main"});
}

TEST(SaveDialogServiceTest, RunsTheDialogOnTheLoopWhileTheWorkerWaits) {
  OwnerWindow owner;
  TestLoop loop;
  std::vector<std::string> asked;
  const DialogHost dialogs(loop.loop_thread(), [&](std::string_view label) {
    asked.emplace_back(label);
    return owner.get();
  });
  HostSaveDialogService service(
      [&](std::string_view window, const FileDialogOptions& options) {
        return dialogs.save_dialog(window, options);
      },
      [&] { return dialogs.loop().is_current(); });
  host::SaveDialogRequest request;
  request.title = "Save the report";
  request.filters = {{"Markdown", {"md"}}};
  request.proposed_file_name = "zintrel-report.md";

  Shown shown;
  std::optional<Result<host::SaveDialogAnswer>> answer;
  std::atomic<bool> answered = false;
  {
    Watcher watcher(answer_file_dialog(L"Save the report", std::nullopt, IDOK, shown));
    std::thread worker([&] {
      answer = service.show_save_dialog(request);
      answered = true;
    });
    EXPECT_TRUE(loop.run_until([&] { return answered.load(); }));
    worker.join();
  }
  EXPECT_EQ(asked, std::vector<std::string>{"main"});
  EXPECT_EQ(shown.owner, owner.get());
  EXPECT_EQ(shown.file_name, L"zintrel-report.md");
  ASSERT_TRUE(answer->ok()) << answer->error();
  ASSERT_FALSE(answer->value().cancelled());
  EXPECT_EQ(path_from_utf8(*answer->value().location).filename(), "zintrel-report.md");
}

TEST(SaveDialogServiceTest, RefusesToWaitOnTheLoopThread) {
  TestLoop loop;
  const DialogHost dialogs(loop.loop_thread(), [](std::string_view) { return HWND{nullptr}; });
  HostSaveDialogService service(
      [&](std::string_view window, const FileDialogOptions& options) {
        return dialogs.save_dialog(window, options);
      },
      [&] { return dialogs.loop().is_current(); });
  host::SaveDialogRequest request;
  request.title = "Never shown";
  // Should the dialog show after all, it would hold this thread: the watcher closes it.
  bool shown = false;
  std::optional<Result<host::SaveDialogAnswer>> answer;
  {
    Watcher watcher([&] {
      if (HWND dialog =
              testing::wait_for_window(L"#32770", L"Never shown", std::chrono::seconds(2))) {
        shown = true;
        press(dialog, IDCANCEL);
      }
    });
    answer = service.show_save_dialog(request);
  }
  EXPECT_FALSE(shown);
  ASSERT_FALSE(answer->ok());
  EXPECT_EQ(answer->error(), "the save dialog cannot wait on the event-loop thread");
}

}  // namespace
}  // namespace zintrel::window_host::win32

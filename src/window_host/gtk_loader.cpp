// The Linux program loads its GTK window host as a library of its own when it opens its windows,
// so the GTK and WebKit libraries, whose loading alone takes many times as long as a small
// program's whole run, are loaded only by the window application and never by the drift check
// or an elevated instance. The library lies beside the program and takes from the program what
// it uses of it (the program exports its symbols).
#include <memory>
#include <string>
#include <utility>

#include "host/app_builder.h"
#include "host/registering_builder.h"
#include "platform/loadable_library.h"
#include "platform/process.h"

namespace zintrel::host {
namespace {

// Defined by window_host/gtk/gtk_app.cpp: a new builder, which the caller owns.
constexpr char kLibraryName[] = "zintrel_gtk_host.so";
constexpr char kEntryName[] = "zintrel_create_gtk_app_builder";
using Entry = AppBuilder* (*)();

// Registers like any builder; running it reports why the window host could not be loaded.
class UnloadableBuilder final : public RegisteringBuilder {
 public:
  explicit UnloadableBuilder(std::string error) : error_(std::move(error)) {}
  Result<int> run(AppContext) override { return Fail(error_); }

 private:
  std::string error_;
};

}  // namespace

std::unique_ptr<AppBuilder> create_app_builder() {
  auto program = platform::current_executable_path();
  if (!program.ok()) return std::make_unique<UnloadableBuilder>(program.error().text());
  auto entry = platform::library_symbol(program->parent_path() / kLibraryName, kEntryName);
  if (!entry.ok()) {
    return std::make_unique<UnloadableBuilder>("cannot load the window host: " +
                                               entry.error().text());
  }
  return std::unique_ptr<AppBuilder>(reinterpret_cast<Entry>(*entry)());
}

}  // namespace zintrel::host

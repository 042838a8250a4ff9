// A failure reported by the operating system, in Windows terms on every build: the Windows error
// code and its English message, so that texts read the same on Linux and on Windows.
#pragma once

#include <cstdint>
#include <string>

#include "common/result.h"

namespace zintrel {

struct SystemError {
  std::uint32_t code = 0;
  std::string message;  // the system's message for `code`, trailing white space removed

  // "<message> (os error <code>)", the form every error text embeds.
  std::string text() const;

  // The codes that mean "the file, folder, drive, network path or key is not there":
  // 2, 3, 15, 53 and 67. Where a missing thing counts as absent, only these codes do.
  bool is_not_found() const;
};

// Builds the error for `code`, trimming trailing white space off `message`.
SystemError make_system_error(std::uint32_t code, std::string message);

template <class T>
using SysResult = Expected<T, SystemError>;
using SysStatus = Expected<void, SystemError>;

// Turns a system error into the error text callers pass on.
template <class T>
Result<T> to_text_result(SysResult<T> result) {
  if (!result.ok()) return Fail(result.error().text());
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(result).value();
  }
}

}  // namespace zintrel

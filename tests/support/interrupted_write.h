// A content writer that stops half-way, as a full disk would: it writes the first half of the
// bytes and then fails with "There is not enough space on the disk. (os error 112)".
#pragma once

#include <string_view>

#include "common/system_error.h"
#include "platform/files.h"

namespace zintrel::testing {

inline SysStatus write_half_then_fail(platform::File& file, std::string_view bytes) {
  if (auto half = file.write_all(bytes.substr(0, bytes.size() / 2)); !half.ok()) return half;
  return Fail(make_system_error(112, "There is not enough space on the disk."));
}

}  // namespace zintrel::testing

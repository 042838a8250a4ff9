/*
 * Writes text to standard error in pieces of at most 0x10000 bytes, stopping silently when there
 * is no handle, a write fails, or nothing is written.
 */
#include <windows.h>

#include "platform/standard_streams.h"

namespace zintrel::platform {

void write_standard_error(std::string_view text) {
  const HANDLE stream = GetStdHandle(STD_ERROR_HANDLE);
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE) return;
  while (!text.empty()) {
    DWORD written = 0;
    const DWORD chunk = text.size() > 0x10000 ? 0x10000 : static_cast<DWORD>(text.size());
    if (!WriteFile(stream, text.data(), chunk, &written, nullptr) || written == 0) return;
    text.remove_prefix(written);
  }
}

}  // namespace zintrel::platform

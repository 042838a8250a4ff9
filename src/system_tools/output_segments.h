// Reading what a running tool prints, piece by piece as it arrives, so that progress lines
// reach the user while the tool runs rather than when it ends.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "common/system_error.h"
#include "platform/process.h"

namespace zintrel {

// Reads up to `capacity` bytes into `buffer`: how many it read, 0 at the end of the output.
using OutputSource = std::function<SysResult<std::size_t>(char* buffer, std::size_t capacity)>;

// The tool's standard output pipe as a source; the pipe must outlive the source.
OutputSource pipe_source(platform::PipeEnd& pipe);

// A buffered reader that cuts the output into segments, each ending at the first of the
// delimiter bytes (carriage return and line feed, say, so that "a\r\nb" gives "a", "" and "b").
class OutputSegmentReader {
 public:
  OutputSegmentReader(OutputSource source, std::size_t buffer_size, std::string_view delimiters);

  // Appends the next segment's bytes to `segment`, the delimiter consumed but not kept, and
  // gives the bytes consumed, delimiter included: an empty segment between two delimiters
  // counts 1. At the end of the output the last bytes come without a delimiter; then 0. A read
  // error is given back as it stands (interrupted reads are the source's to retry).
  [[nodiscard]] SysResult<std::size_t> read_output_segment(std::string& segment);

 private:
  OutputSource source_;
  std::string delimiters_;
  std::string buffer_;
  std::size_t start_ = 0;  // first unread byte of buffer_
  std::size_t end_ = 0;    // one past the last byte read into buffer_
};

}  // namespace zintrel

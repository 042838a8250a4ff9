/*
 * Cuts a tool's output stream into delimiter-ended segments through one refillable buffer:
 * pipe_source turns a pipe into the source the reader pulls from, and the reader keeps the unread
 * window start_..end_ between calls, so one refill may serve several segments.
 */
#include "system_tools/output_segments.h"

namespace zintrel {

OutputSource pipe_source(platform::PipeEnd& pipe) {
  return [&pipe](char* buffer, std::size_t capacity) { return pipe.read(buffer, capacity); };
}

OutputSegmentReader::OutputSegmentReader(OutputSource source, std::size_t buffer_size,
                                         std::string_view delimiters)
    : source_(std::move(source)), delimiters_(delimiters), buffer_(buffer_size, '\0') {}

// Example with delimiter "\n" and source bytes "ab\ncd": the first call gives "ab" and 3, the
// second "cd" and 2 once a refill returns 0, and the third gives 0.
SysResult<std::size_t> OutputSegmentReader::read_output_segment(std::string& segment) {
  std::size_t consumed = 0;
  for (;;) {
    if (start_ == end_) {
      auto got = source_(buffer_.data(), buffer_.size());
      if (!got.ok()) return got;
      if (*got == 0) return consumed;
      start_ = 0;
      end_ = *got;
    }
    const std::string_view available(buffer_.data() + start_, end_ - start_);
    const std::size_t delimiter = available.find_first_of(delimiters_);
    if (delimiter != std::string_view::npos) {
      segment.append(available.substr(0, delimiter));
      start_ += delimiter + 1;
      return consumed + delimiter + 1;
    }
    segment.append(available);
    consumed += available.size();
    start_ = end_;
  }
}

}  // namespace zintrel

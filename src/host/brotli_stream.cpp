#include <algorithm>
#include <array>
#include <memory>

#include <brotli/decode.h>

#include "host/asset_provider.h"

namespace zintrel::host {
namespace {

constexpr std::size_t kChunk = 4096;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_brotli_stream(
    std::span<const std::uint8_t> stored) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  std::vector<std::uint8_t> out;
  out.reserve(stored.size());
  std::array<std::uint8_t, kChunk> input{};
  std::array<std::uint8_t, kChunk> output{};
  std::size_t consumed = 0;  // bytes of `stored` moved into the input buffer so far
  std::size_t available_in = 0;
  const std::uint8_t* next_in = input.data();

  for (;;) {
    if (available_in == 0 && consumed < stored.size()) {
      available_in = std::min(kChunk, stored.size() - consumed);
      std::copy_n(stored.begin() + static_cast<std::ptrdiff_t>(consumed), available_in,
                  input.begin());
      consumed += available_in;
      next_in = input.data();
    }
    std::size_t available_out = output.size();
    std::uint8_t* next_out = output.data();
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    out.insert(out.end(), output.data(), next_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS: return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (consumed == stored.size()) return std::nullopt;  // the stream ends early
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT: break;
      case BROTLI_DECODER_RESULT_ERROR: return std::nullopt;
    }
  }
}

}  // namespace zintrel::host

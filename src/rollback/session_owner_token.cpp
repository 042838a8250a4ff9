#include "rollback/session_owner_token.h"

#include <atomic>
#include <chrono>

namespace zintrel {
namespace {

constexpr std::size_t kMaxTokenBytes = 128;
constexpr std::string_view kPrefix = "gs";

constexpr std::string_view kMaxU32 = "4294967295";
constexpr std::string_view kMaxU64 = "18446744073709551615";
constexpr std::string_view kMaxU128 = "340282366920938463463374607431768211455";

// The only state shared between threads here; every token takes the next number.
std::atomic<std::uint64_t> next_sequence{1};

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string_view without_leading_zeros(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

// Compared as decimal text, so that the 128-bit field needs no 128-bit arithmetic.
bool fits(std::string_view digits, std::string_view max) {
  const std::string_view significant = without_leading_zeros(digits);
  if (significant.size() != max.size()) return significant.size() < max.size();
  return significant <= max;
}

}  // namespace

Status parse_session_owner_token(std::string_view text) {
  const auto invalid = [] { return Fail("invalid game-session owner token"); };
  if (text.size() > kMaxTokenBytes) return invalid();

  std::string_view fields[5];
  std::size_t count = 0;
  while (true) {
    const std::size_t dash = text.find('-');
    if (count == 5) return invalid();
    fields[count++] = text.substr(0, dash);
    if (dash == std::string_view::npos) break;
    text.remove_prefix(dash + 1);
  }
  if (count != 5) return invalid();

  if (fields[0] != kPrefix) return invalid();
  for (std::size_t i = 1; i < 5; ++i) {
    if (!all_digits(fields[i])) return invalid();
  }
  const std::string_view process_id = fields[1];
  if (!fits(process_id, kMaxU32) || without_leading_zeros(process_id).empty()) return invalid();
  if (!fits(fields[2], kMaxU64) || !fits(fields[3], kMaxU128) || !fits(fields[4], kMaxU64)) {
    return invalid();
  }
  return Ok();
}

SessionOwnerToken make_session_owner_token(std::uint32_t process_id,
                                           std::uint64_t process_start_time) {
  const auto since_epoch = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  const std::uint64_t made_at = since_epoch < 0 ? 0 : static_cast<std::uint64_t>(since_epoch);
  const std::uint64_t sequence = next_sequence.fetch_add(1);
  return std::string(kPrefix) + "-" + std::to_string(process_id) + "-" +
         std::to_string(process_start_time) + "-" + std::to_string(made_at) + "-" +
         std::to_string(sequence);
}

}  // namespace zintrel

/*
 * Computes SipHash-1-3 in pieces. update splits its input into 8-byte little-endian words, and
 * absorb mixes each word into the four-word state with one round. A finish call then folds in the
 * leftover bytes and the low byte of the total length before three finishing rounds. The state v0_
 * to v3_, the partial word tail_ and the byte count length_ are shared by every step, so finish64
 * or finish128 has to come last and only once.
 */
#include "common/siphash.h"

namespace zintrel {
namespace {

// b is only ever 13, 16, 17, 21 or 32 here, so neither shift reaches 64.
constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

std::uint64_t load_le64(const unsigned char* p) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

}  // namespace

SipHasher13::SipHasher13(std::uint64_t k0, std::uint64_t k1, Width width)
    : v0_(k0 ^ 0x736f6d6570736575ULL),
      v1_(k1 ^ 0x646f72616e646f6dULL),
      v2_(k0 ^ 0x6c7967656e657261ULL),
      v3_(k1 ^ 0x7465646279746573ULL) {
  if (width == Width::bits128) v1_ ^= 0xee;
}

void SipHasher13::round() {
  v0_ += v1_;
  v1_ = rotl(v1_, 13);
  v1_ ^= v0_;
  v0_ = rotl(v0_, 32);
  v2_ += v3_;
  v3_ = rotl(v3_, 16);
  v3_ ^= v2_;
  v0_ += v3_;
  v3_ = rotl(v3_, 21);
  v3_ ^= v0_;
  v2_ += v1_;
  v1_ = rotl(v1_, 17);
  v1_ ^= v2_;
  v2_ = rotl(v2_, 32);
}

void SipHasher13::absorb(std::uint64_t word) {
  v3_ ^= word;
  round();
  v0_ ^= word;
}

void SipHasher13::update(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t at = 0;
  length_ += bytes.size();
  // First tops up a word that an earlier call left half filled, so pieces cut mid-word hash the
  // same as one contiguous input.
  while (tail_length_ != 0 && at < bytes.size()) {
    tail_ |= static_cast<std::uint64_t>(data[at++]) << (8 * tail_length_);
    if (++tail_length_ == 8) {
      absorb(tail_);
      tail_ = 0;
      tail_length_ = 0;
    }
  }
  for (; at + 8 <= bytes.size(); at += 8) absorb(load_le64(data + at));
  for (; at < bytes.size(); ++at) {
    tail_ |= static_cast<std::uint64_t>(data[at]) << (8 * tail_length_++);
  }
}

// The length byte takes the top byte of the final word; tail_ holds at most 7 bytes, so the two
// never overlap.
void SipHasher13::absorb_tail() { absorb(tail_ | ((length_ & 0xff) << 56)); }

std::uint64_t SipHasher13::finish_word(std::uint8_t marker) {
  v2_ ^= marker;
  round();
  round();
  round();
  return v0_ ^ v1_ ^ v2_ ^ v3_;
}

std::uint64_t SipHasher13::finish64() {
  absorb_tail();
  return finish_word(0xff);
}

SipHash128 SipHasher13::finish128() {
  absorb_tail();
  SipHash128 out;
  out.first = finish_word(0xee);
  // The second half reuses the state left by the first, with another marker XORed into v1_ before
  // its three rounds.
  v1_ ^= 0xdd;
  out.second = finish_word(0);
  return out;
}

SipHash128 siphash13_128(std::uint64_t k0, std::uint64_t k1, std::string_view bytes) {
  SipHasher13 hasher(k0, k1, SipHasher13::Width::bits128);
  hasher.update(bytes);
  return hasher.finish128();
}

}  // namespace zintrel

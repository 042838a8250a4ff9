/*
 * Tests the game-session owner token: parse_session_owner_token accepts or refuses text, always
 * with one error message, and make_session_owner_token builds five dash-separated fields that the
 * parser accepts. Made tokens are read back through fields_of, which splits on every dash. The
 * tests then check the prefix, the two arguments, a nonzero clock field, and a sequence number
 * that grows by one per call and stays distinct across threads.
 */
#include "rollback/session_owner_token.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zintrel {
namespace {

// Splits on every dash and keeps empty pieces, so "a--b" gives three fields and "" gives one empty
// field; a malformed token shows up as a wrong field count rather than a crash.
std::vector<std::string> fields_of(const std::string& token) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t dash = token.find('-', start);
    // When no dash is left, npos as the length takes the rest of the string; otherwise the length
    // is the distance to the dash.
    fields.push_back(token.substr(start, dash == std::string::npos ? dash : dash - start));
    if (dash == std::string::npos) return fields;
    start = dash + 1;
  }
}

TEST(ParseSessionOwnerTokenTest, AcceptsOnlyTheTokensForm) {
  // 9 bytes besides the padded process id.
  const std::string padded_128 = "gs-" + std::string(118, '0') + "1-0-0-1";
  // Three bytes for "gs-" plus six for "-0-0-1" plus 119 digits give 128 bytes, and one more zero
  // gives 129. So 128 is the longest accepted token, and leading zeros in the process id are
  // allowed while the token fits.
  const std::string padded_129 = "gs-" + std::string(119, '0') + "1-0-0-1";
  ASSERT_EQ(padded_128.size(), 128u);

  struct Case {
    std::string text;
    bool valid;
  };
  // Besides the length limit, the cases fix these rules: lowercase prefix, exactly five fields,
  // none empty, and digits only with no sign or space. The process id must be nonzero, even when
  // written as "000", and fit in 32 bits. The third and fifth fields must fit in 64 bits and the
  // fourth in 128 bits. Zero is accepted in every field but the process id.
  const Case cases[] = {
      {"gs-4242-1700000000-1700000000123456789-1", true},
      {"gs-1-0-0-0", true},
      {padded_128, true},
      {padded_129, false},
      {"GS-4242-1700000000-1700000000123456789-1", false},
      {"gs-4242-1700000000-1700000000123456789-1-7", false},
      {"gs-4242-1700000000-1700000000123456789", false},
      {"gs-4242--1700000000123456789-1", false},
      {"gs-4242-1700000000-1700000000123456789-", false},
      {"gs-+4242-1700000000-1700000000123456789-1", false},
      {"gs-4242-1700000000-1700000000123456789- 1", false},
      {"gs -4242-1700000000-1700000000123456789-1", false},
      {"gs-42a-1-1-1", false},
      {"gs-0-1-1-1", false},
      {"gs-000-1-1-1", false},
      {"gs-4294967295-1-1-1", true},
      {"gs-4294967296-1-1-1", false},
      {"gs-1-18446744073709551615-1-18446744073709551615", true},
      {"gs-1-18446744073709551616-1-1", false},
      {"gs-1-1-1-18446744073709551616", false},
      {"gs-1-1-12345678901234567890-1", true},                      // 20 digits
      {"gs-1-1-340282366920938463463374607431768211455-1", true},   // the largest 128-bit value
      {"gs-1-1-340282366920938463463374607431768211456-1", false},  // one past it
      {"gs-1-1-999999999999999999999999999999999999999-1", false},  // 39 digits
      {"", false},
      {"gs", false},
  };
  for (const Case& c : cases) {
    const Status status = parse_session_owner_token(c.text);
    EXPECT_EQ(status.ok(), c.valid) << c.text;
    if (!status.ok()) {
      // Every refusal carries this same message, whichever rule the text broke.
      EXPECT_EQ(status.error(), "invalid game-session owner token");
    }
  }
}

TEST(MakeSessionOwnerTokenTest, NamesTheProcessAndParses) {
  // The second argument lands unchanged in the third field; the maker fills the fourth from the
  // clock, and the fifth is the sequence number.
  const SessionOwnerToken token = make_session_owner_token(4242, 1700000000);
  EXPECT_TRUE(parse_session_owner_token(token).ok()) << token;
  const std::vector<std::string> fields = fields_of(token);
  ASSERT_EQ(fields.size(), 5u) << token;
  EXPECT_EQ(fields[0], "gs");
  EXPECT_EQ(fields[1], "4242");
  EXPECT_EQ(fields[2], "1700000000");
  EXPECT_NE(fields[3], "0");  // the clock is past 1970
  // Plain decimal: the maker never pads.
  for (std::size_t i = 1; i < 5; ++i) {
    EXPECT_TRUE(fields[i] == "0" || fields[i].front() != '0') << token;
  }
  // The largest process id and second argument still give a token within the parser's limits.
  const SessionOwnerToken largest = make_session_owner_token(4294967295u, UINT64_MAX);
  EXPECT_TRUE(parse_session_owner_token(largest).ok()) << largest;
}

// Tokens of one run must differ even when the clock does not move between them: the sequence
// number tells them apart, also across threads.
TEST(MakeSessionOwnerTokenTest, EveryTokenTakesTheNextSequenceNumber) {
  // Two calls in a row on one thread, with no other token made in between, take consecutive
  // sequence numbers even though their arguments are equal.
  const std::vector<std::string> first = fields_of(make_session_owner_token(1, 0));
  const std::vector<std::string> second = fields_of(make_session_owner_token(1, 0));
  ASSERT_EQ(first.size(), 5u);
  ASSERT_EQ(second.size(), 5u);
  EXPECT_EQ(std::stoull(second[4]), std::stoull(first[4]) + 1);

  constexpr int kThreads = 4;
  constexpr int kPerThread = 200;
  // Sized before the threads start, and each thread appends only to its own inner vector, so no
  // vector is written by two threads.
  std::vector<std::vector<std::string>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&made, t] {
      for (int i = 0; i < kPerThread; ++i) made[t].push_back(make_session_owner_token(7, 9));
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<std::string> sequences;
  for (const std::vector<std::string>& tokens : made) {
    for (const std::string& token : tokens) sequences.insert(fields_of(token)[4]);
  }
  // The set drops duplicates, so 800 entries means each of the 4 × 200 tokens got its own sequence
  // number.
  EXPECT_EQ(sequences.size(), static_cast<std::size_t>(kThreads * kPerThread));
}

}  // namespace
}  // namespace zintrel

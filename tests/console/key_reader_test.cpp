#include "console/key_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace savedit::test {
namespace {

using namespace std::chrono_literals;
using Clock = KeyReader::Clock;

KeyText Ext(int scanCode) {
  return ExtendedKey(scanCode);
}
const KeyText kEnterKey(1, kEnter);

struct Burst {
  std::chrono::milliseconds after;  // since the burst before
  std::string bytes;
};

struct TimedCase {
  const char* what;
  std::vector<Burst> bursts;
  std::vector<KeyText> keys;
};

void PrintTo(const TimedCase& c, std::ostream* os) {
  *os << c.what;
}

// Asks for keys as the terminal does: whenever the reader said to wait, until
// the next burst comes or, after the last, until it holds nothing back.
std::vector<KeyText> KeysOf(const std::vector<Burst>& bursts) {
  KeyReader reader;
  std::vector<KeyText> keys;
  Clock::time_point now{};
  const auto askUntil = [&](std::optional<Clock::time_point> next) {
    for (KeyReader::Answer answer = reader.Next(now);; answer = reader.Next(now)) {
      if (!answer.key.empty()) {
        keys.push_back(answer.key);
      } else if (answer.waitFor == 0ms || (next && now + answer.waitFor > *next)) {
        return;
      } else {
        now += answer.waitFor;
      }
    }
  };
  for (const Burst& burst : bursts) {
    askUntil(now + burst.after);
    now += burst.after;
    reader.Arrive(burst.bytes, now);
  }
  askUntil(std::nullopt);
  return keys;
}

class TimedBytes : public ::testing::TestWithParam<TimedCase> {};

TEST_P(TimedBytes, BecomeTheirKeys) {
  EXPECT_EQ(KeysOf(GetParam().bursts), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    KeyReader, TimedBytes,
    ::testing::Values(
        TimedCase{"an arrow in one burst", {{0ms, "\x1b[A"}}, {Ext(kScanUp)}},
        TimedCase{"keys typed ahead",
                  {{0ms, "\x1b[5~x\x7f\r\n"}},
                  {Ext(kScanPageUp), "x", "\b", kEnterKey}},
        TimedCase{"an arrow whose rest comes within the wait",
                  {{0ms, "\x1b"}, {20ms, "[A"}},
                  {Ext(kScanUp)}},
        TimedCase{"a lone ESC", {{0ms, "\x1b"}}, {"\x1b"}},
        // After the wait ESC was pressed alone, and what follows was typed.
        TimedCase{"ESC, then typed keys", {{0ms, "\x1b"}, {40ms, "[A"}}, {"\x1b", "[", "A"}},
        TimedCase{"CR LF within the wait", {{0ms, "\r"}, {10ms, "\n"}}, {kEnterKey}},
        TimedCase{
            "CR, then LF after the wait", {{0ms, "\r"}, {40ms, "\n"}}, {kEnterKey, kEnterKey}},
        TimedCase{"UTF-8 within the wait", {{0ms, "\xc3"}, {10ms, "\xa9"}}, {"\x82"}},
        TimedCase{"UTF-8 cut by the wait", {{0ms, "\xc3"}, {40ms, "\xa9z"}}, {"z"}},
        // Whether it ran on too long or its rest came too late, the rest of a
        // sequence cut short gives no keys, however late it comes: in the main
        // menu a digit would end the program.
        TimedCase{"a sequence whose rest comes too late",
                  {{0ms, "\x1b[1;"}, {40ms, "5Hx"}},
                  {Ext(0), "x"}},
        TimedCase{"a sequence that runs on too long",
                  {{0ms, "\x1b[" + std::string(40, '1')}, {80ms, "1;2Hx"}},
                  {Ext(0), "x"}},
        TimedCase{"Alt and a sequence whose rest comes too late",
                  {{0ms, "\x1b\x1b["}, {40ms, "Ax"}},
                  {Ext(0), "x"}},
        TimedCase{"a cut sequence's rest ends at a byte of no sequence",
                  {{0ms, "\x1b[1"}, {40ms, "2\rq"}},
                  {Ext(0), kEnterKey, "q"}}));

TEST(KeyReader, AnUnfinishedFront_AsksToWaitTheRestOfTheWait_ThenIsTakenAsItStands) {
  KeyReader reader;
  const Clock::time_point start{};
  EXPECT_EQ(reader.Next(start).waitFor, 0ms) << "nothing held back";
  reader.Arrive("\x1b", start);
  const KeyReader::Answer first = reader.Next(start);
  EXPECT_EQ(first.key, "");
  EXPECT_EQ(first.waitFor, KeyReader::kSequenceWait);
  EXPECT_EQ(reader.Next(start + 12ms).waitFor, KeyReader::kSequenceWait - 12ms);
  EXPECT_EQ(reader.Next(start + KeyReader::kSequenceWait).key, "\x1b");
  EXPECT_EQ(reader.Next(start + KeyReader::kSequenceWait).waitFor, 0ms);
}

// The wait runs from the last bytes that came, not from the first: a sequence
// that arrives in pieces close together is one key.
TEST(KeyReader, TheWaitRunsFromTheLastBytesThatCame) {
  KeyReader reader;
  const Clock::time_point start{};
  reader.Arrive("\x1b[1", start);
  reader.Arrive(";5", start + 25ms);
  EXPECT_EQ(reader.Next(start + 40ms).waitFor, 15ms);
  reader.Arrive("A", start + 50ms);
  EXPECT_EQ(reader.Next(start + 50ms).key, Ext(kScanUp));
}

}  // namespace
}  // namespace savedit::test

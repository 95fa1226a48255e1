// The key reader, and the decoder under it, on bytes that arrive in bursts
// with pauses between them, as a terminal's bytes do. Two kinds of input,
// told apart by the first byte:
//
// Below 0x80 the first byte picks how the rest, any bytes at all, is cut into
// bursts and how long each pause is. Every key must be one character, or
// character 0 and a scan code; the reader must never ask for a wait longer
// than its own and must have taken everything once the pauses are over; and
// while no pause is as long as the wait, the keys must not depend on how the
// bytes were cut (unless a sequence outgrows the decoder's longest, which is
// taken as it stands).
//
// From 0x80 on the rest is a script of what a terminal sends: typed
// characters, Enter, ESC, Alt keys, UTF-8 characters, the sequences of real
// terminals and made-up sequences of the standard form, with pauses before
// them and inside them. The keys must be exactly those the script stands for:
// a sequence cut by a pause longer than the wait is one extended key with
// scan code 0, and nothing of its rest may come out as a key.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_reader.h"

namespace {

using savedit::ExtendedKey;
using savedit::IsExtended;
using savedit::KeyReader;
using savedit::KeyText;
using std::chrono::milliseconds;

constexpr milliseconds kShortPause{20};
constexpr milliseconds kLongPause{45};
static_assert(kShortPause < KeyReader::kSequenceWait && kLongPause > KeyReader::kSequenceWait);

// The decoder takes a sequence this long as it stands.
constexpr std::size_t kLongestSequence = 32;

[[noreturn]] void Fail(const char* what, std::string_view bytes) {
  std::fprintf(stderr, "key reader: %s; bytes:", what);
  for (unsigned char byte : bytes) std::fprintf(stderr, " %02x", byte);
  std::fprintf(stderr, "\n");
  std::abort();
}

struct Burst {
  milliseconds pauseBefore{0};
  std::string bytes;
};

// Plays the terminal's side: hands the reader each burst when it comes, and
// asks for keys whenever the reader said to, until the last burst has been
// taken and every wait is over.
std::vector<KeyText> ReadKeys(const std::vector<Burst>& bursts, std::string_view all) {
  KeyReader reader;
  std::vector<KeyText> keys;
  KeyReader::Clock::time_point now{};
  const auto askUntil = [&](std::optional<KeyReader::Clock::time_point> nextBurst) {
    for (;;) {
      const KeyReader::Answer answer = reader.Next(now);
      const KeyText& key = answer.key;
      if (key.size() > 2 || (key.size() == 2 && key[0] != '\0')) Fail("a malformed key", all);
      if (!key.empty()) {
        keys.push_back(key);
        continue;
      }
      if (answer.waitFor.count() == 0) return;
      if (answer.waitFor < milliseconds(0) || answer.waitFor > KeyReader::kSequenceWait) {
        Fail("a wait longer than the reader's own", all);
      }
      if (nextBurst && now + answer.waitFor > *nextBurst) return;
      now += answer.waitFor;
    }
  };
  for (const Burst& burst : bursts) {
    const KeyReader::Clock::time_point arrival = now + burst.pauseBefore;
    askUntil(arrival);
    now = arrival;
    reader.Arrive(burst.bytes, now);
  }
  askUntil(std::nullopt);
  return keys;
}

// Whether some sequence in the bytes may run on past the decoder's longest:
// ESC (twice for Alt), its introducer, then parameter and intermediate bytes.
bool MayOutgrowTheLongest(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] != '\x1b') continue;
    std::size_t end = at + 1;
    if (end < bytes.size() && bytes[end] == '\x1b') ++end;
    if (end < bytes.size() && (bytes[end] == '[' || bytes[end] == 'O')) ++end;
    while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x3f) ++end;
    if (end - at >= kLongestSequence - 2) return true;
  }
  return false;
}

void CheckAnyBytes(std::uint8_t choice, std::string_view input) {
  const std::size_t cut = choice % 8 + 1;
  std::vector<Burst> shortPauses;
  std::vector<Burst> anyPauses;
  for (std::size_t at = 0, n = 0; at < input.size(); ++n) {
    const std::string bytes(input.substr(at, (n * 7 + choice) % cut + 1));
    shortPauses.push_back({milliseconds((n * 3 + choice) % 3 * 10), bytes});
    anyPauses.push_back({milliseconds((n * 13 + choice) % 6 * 10), bytes});
    at += bytes.size();
  }
  const std::vector<KeyText> whole = ReadKeys({{milliseconds(0), std::string(input)}}, input);
  if (ReadKeys(shortPauses, input) != whole && !MayOutgrowTheLongest(input)) {
    Fail("the keys depend on how the bytes were cut into bursts", input);
  }
  ReadKeys(anyPauses, input);
}

// One thing a terminal sends, and the key it stands for.
struct Sent {
  std::string bytes;
  std::optional<KeyText> key;  // none: no key (a character code page 437 lacks)
  bool anyExtended = false;    // a made-up sequence: some extended key, whichever
  std::size_t firstCut = 0;    // where a pause may cut it at the earliest; 0: nowhere
};

// Sequences of real terminals. A pause right after ESC makes it a lone ESC,
// and after rxvt's ESC [ [ or ESC ESC the rest reads as keys of its own, as
// it would if typed; rxvt's "$" is an intermediate byte elsewhere, so a pause
// before it leaves the sequence open.
const Sent kTerminalSequences[] = {
    {"\x1b[A", ExtendedKey(72), false, 2},      {"\x1bOB", ExtendedKey(80), false, 2},
    {"\x1b[1;5C", ExtendedKey(77), false, 2},   {"\x1b[5~", ExtendedKey(73), false, 2},
    {"\x1b[6;2~", ExtendedKey(81), false, 2},   {"\x1b[24~", ExtendedKey(134), false, 2},
    {"\x1b[[A", ExtendedKey(59), false, 3},     {"\x1b\x1b[D", ExtendedKey(0), false, 3},
    {"\x1b[6$", ExtendedKey(81), false, 0},     {"\x1b[5^", ExtendedKey(73), false, 2},
    {"\x1bOM", KeyText(1, '\r'), false, 2},     {"\x1bOp", KeyText(1, '0'), false, 2},
    {"\x1b[200~", ExtendedKey(0), false, 2},    {"\x1b[?1;2c", ExtendedKey(0), false, 2},
    {"\x1b[27;5;13~", ExtendedKey(0), false, 2}};

const Sent kUtf8Characters[] = {{"\xc3\xa9", KeyText(1, '\x82'), false, 1},
                                {"\xe2\x95\x94", KeyText(1, '\xc9'), false, 1},
                                {"\xe2\x82\xac", std::nullopt, false, 1}};

// Reads the script from its bytes; each read past the end gives 0.
class Script {
 public:
  explicit Script(std::string_view bytes) : bytes_(bytes) {}
  bool Over() const { return at_ >= bytes_.size(); }
  unsigned char Take() { return Over() ? 0 : static_cast<unsigned char>(bytes_[at_++]); }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

char Printable(unsigned char byte) {
  return static_cast<char>(0x20 + byte % 95);
}

// ESC [, parameter bytes, then intermediate bytes ("$" left out, see above),
// then a final byte (not "[", which starts the Linux console's form).
Sent MadeUpCsi(Script& script) {
  std::string parameters;
  std::string intermediates;
  for (int count = script.Take() % 8; count > 0; --count) {
    const unsigned char byte = script.Take();
    if (byte & 0x80) {
      intermediates += static_cast<char>(byte % 16 == 4 ? 0x20 : 0x20 + byte % 16);
    } else {
      parameters += static_cast<char>(0x30 + byte % 16);
    }
  }
  char final = static_cast<char>(0x40 + script.Take() % 63);
  if (final == '[') final = '@';
  return {"\x1b[" + parameters + intermediates + final, std::nullopt, true, 2};
}

// ESC O, perhaps a modifier digit, then a final byte: the keypad's characters
// and Enter without a modifier, an extended key otherwise.
Sent MadeUpSs3(Script& script) {
  const unsigned char choice = script.Take();
  const char final = static_cast<char>(0x40 + script.Take() % 63);
  if (choice & 1)
    return {std::string("\x1bO") + static_cast<char>('1' + choice / 2 % 8) + final, std::nullopt,
            true, 2};
  std::optional<KeyText> key;
  if (final == 'M') key = KeyText(1, '\r');
  if (final >= 'j' && final <= 'y') key = KeyText(1, "*+,-./0123456789"[final - 'j']);
  return {std::string("\x1bO") + final, key, !key, 2};
}

Sent NextSent(Script& script, unsigned char kind) {
  const unsigned char value = script.Take();
  switch (kind % 8) {
    case 0:
      return {std::string(1, Printable(value)), KeyText(1, Printable(value))};
    case 1:
      return {"\r", KeyText(1, '\r')};
    case 2:
      return kTerminalSequences[value % std::size(kTerminalSequences)];
    case 3:
      return MadeUpCsi(script);
    case 4:
      return MadeUpSs3(script);
    case 5: {
      char key = Printable(value);
      if (key == '[' || key == 'O') key = 'x';
      return {std::string("\x1b") + key, ExtendedKey(0)};
    }
    case 6:
      return kUtf8Characters[value % std::size(kUtf8Characters)];
    default:
      return {"\x1b", KeyText(1, '\x1b')};
  }
}

struct Expected {
  std::optional<KeyText> key;
  bool anyExtended = false;
};

milliseconds Pause(unsigned bits) {
  return bits == 0 ? milliseconds(0) : bits == 1 ? kShortPause : kLongPause;
}

// Each step of the script is one byte, then what its kind needs: the kind in
// its low three bits, the pause before it in the next two (none, short,
// long), where a pause cuts it in the two after (0: nowhere), and whether that
// pause is long in the top bit.
void CheckScript(std::string_view input) {
  Script script(input);
  std::vector<Burst> bursts;
  std::vector<Expected> expected;
  bool escapeBefore = false;  // a lone ESC must be followed by a long pause
  while (!script.Over()) {
    const unsigned char kind = script.Take();
    const Sent sent = NextSent(script, kind);
    const milliseconds before = escapeBefore ? kLongPause : Pause(kind >> 3 & 3);
    const unsigned cutChoice = kind >> 5 & 3;
    const std::size_t cutAt =
        sent.firstCut == 0 || cutChoice == 0 ? 0 : sent.firstCut + cutChoice - 1;
    const milliseconds inside = cutAt > 0 && cutAt < sent.bytes.size()
                                    ? (kind & 0x80 ? kLongPause : kShortPause)
                                    : milliseconds(0);
    if (inside.count() == 0) {
      bursts.push_back({before, sent.bytes});
    } else {
      bursts.push_back({before, sent.bytes.substr(0, cutAt)});
      bursts.push_back({inside, sent.bytes.substr(cutAt)});
    }
    const bool cut = inside > KeyReader::kSequenceWait;
    if (cut && sent.bytes[0] == '\x1b') {
      expected.push_back({ExtendedKey(0)});
    } else if (!cut && (sent.key || sent.anyExtended)) {
      expected.push_back({sent.key, sent.anyExtended});
    }
    escapeBefore = sent.bytes == "\x1b";
  }
  const std::vector<KeyText> keys = ReadKeys(bursts, input);
  bool same = keys.size() == expected.size();
  for (std::size_t k = 0; same && k < keys.size(); ++k) {
    same = expected[k].anyExtended ? IsExtended(keys[k]) : keys[k] == *expected[k].key;
  }
  if (!same) Fail("the keys are not those the script stands for", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] < 0x80) {
    CheckAnyBytes(data[0], rest);
  } else {
    CheckScript(rest);
  }
  return 0;
}

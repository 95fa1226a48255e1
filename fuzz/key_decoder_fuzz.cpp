// The key decoder on arbitrary bytes. Every key it yields is one character, or
// character 0 and a scan code; the bytes of an escape sequence never come out
// as ordinary keys (keypad characters and keypad Enter excepted, which are the
// one key their sequence stands for); and the keys do not depend on how the
// bytes were split into reads, as long as no sequence outgrows the decoder's
// longest.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"

namespace {

using savedit::DecodedKey;
using savedit::DecodeKey;
using savedit::KeyText;
using savedit::MoreInput;

// A sequence this long is cut by the decoder (it holds no state between reads),
// so split reads may see its tail on its own.
constexpr std::size_t kLongestSequence = 32;

[[noreturn]] void Fail(const char* what, std::string_view bytes) {
  std::fprintf(stderr, "key decoder: %s; bytes:", what);
  for (unsigned char byte : bytes) std::fprintf(stderr, " %02x", byte);
  std::fprintf(stderr, "\n");
  std::abort();
}

void CheckOne(std::string_view pending, const DecodedKey& decoded, MoreInput more) {
  if (decoded.length > pending.size()) Fail("took more bytes than it was given", pending);
  if (decoded.length == 0 && more == MoreInput::kNone) Fail("took nothing at the end", pending);
  const KeyText& key = decoded.key;
  if (decoded.length == 0 && !key.empty()) Fail("a key from no bytes", pending);
  if (key.size() > 2 || (key.size() == 2 && key[0] != '\0')) Fail("a malformed key", pending);
  const std::string_view taken = pending.substr(0, decoded.length);
  if (taken.size() < 2 || taken[0] != '\x1b' || key.size() != 1) return;
  const bool keypad = taken.size() == 3 && taken[1] == 'O';
  if (!keypad) Fail("a sequence came out as an ordinary key", taken);
}

struct Decoded {
  std::vector<KeyText> keys;
  std::size_t longestTaken = 0;
};

// The bytes arrive in reads cut at the given lengths; the decoder is asked
// again with MoreInput::kNone only when no more bytes come, as the terminal does.
Decoded DecodeInReads(std::string_view input, const std::vector<std::size_t>& reads) {
  Decoded out;
  std::string pending;
  std::size_t given = 0;
  std::size_t nextRead = 0;
  auto arrive = [&] {
    if (given == input.size()) return false;
    std::size_t n = nextRead < reads.size() ? reads[nextRead++] : input.size();
    n = std::min(std::max<std::size_t>(n, 1), input.size() - given);
    pending.append(input.substr(given, n));
    given += n;
    return true;
  };
  arrive();
  while (!pending.empty() || given < input.size()) {
    if (pending.empty()) {
      arrive();
      continue;
    }
    DecodedKey decoded = DecodeKey(pending, MoreInput::kMayFollow);
    CheckOne(pending, decoded, MoreInput::kMayFollow);
    if (decoded.length == 0) {
      if (arrive()) continue;
      decoded = DecodeKey(pending, MoreInput::kNone);
      CheckOne(pending, decoded, MoreInput::kNone);
    }
    out.longestTaken = std::max(out.longestTaken, decoded.length);
    if (!decoded.key.empty()) out.keys.push_back(decoded.key);
    pending.erase(0, decoded.length);
  }
  return out;
}

}  // namespace

// The first byte picks how the rest is cut into reads; the rest is the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const Decoded whole = DecodeInReads(input, {});
  std::vector<std::size_t> reads;
  const std::size_t cut = data[0] % 8 + 1;
  for (std::size_t i = 0; i < input.size(); ++i) reads.push_back((i * 7 + data[0]) % cut + 1);
  const Decoded split = DecodeInReads(input, reads);
  if (whole.longestTaken < kLongestSequence && split.keys != whole.keys) {
    Fail("the keys depend on how the bytes were read", input);
  }
  return 0;
}

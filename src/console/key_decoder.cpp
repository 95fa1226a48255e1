#include "console/key_decoder.h"

#include <span>

#include "console/cp437.h"

namespace savedit {

namespace {

// A sequence that runs on this long without its final byte is garbage; it is
// taken whole rather than held on to.
constexpr std::size_t kLongestSequence = 32;

DecodedKey NeedMore() {
  return {};
}
DecodedKey Extended(int scanCode, std::size_t length) {
  return {ExtendedKey(scanCode), length};
}
DecodedKey Ordinary(char code, std::size_t length) {
  return {KeyText(1, code), length};
}
DecodedKey NoKey(std::size_t length) {
  return {KeyText(), length};
}

bool IsParameter(unsigned char byte) {
  return byte >= 0x30 && byte <= 0x3F;
}
bool IsIntermediate(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x2F;
}
bool IsFinal(unsigned char byte) {
  return byte >= 0x40 && byte <= 0x7E;
}
bool IsDigit(unsigned char byte) {
  return byte >= '0' && byte <= '9';
}

struct KeyCode {
  int code;  // a final letter or the number of CSI number ~
  int scanCode;
};

// The keys that a final letter names, after CSI or SS3 alike. The small
// letters are rxvt's shifted (CSI) and control (SS3) arrows; Z is Shift-Tab.
constexpr KeyCode kLetterKeys[] = {
    {'A', kScanUp},     {'B', kScanDown},   {'C', kScanRight},    {'D', kScanLeft},
    {'a', kScanUp},     {'b', kScanDown},   {'c', kScanRight},    {'d', kScanLeft},
    {'H', kScanHome},   {'F', kScanEnd},    {'P', kScanF1},       {'Q', kScanF1 + 1},
    {'R', kScanF1 + 2}, {'S', kScanF1 + 3}, {'Z', kScanShiftTab},
};

// The keys of the VT220 form CSI number ~ (rxvt also ends it in ^ $ @ for the
// modifiers, and numbers Home and End 7 and 8).
constexpr KeyCode kNumberedKeys[] = {
    {1, kScanHome},    {7, kScanHome},    {2, kScanInsert},   {3, kScanDelete},  {4, kScanEnd},
    {8, kScanEnd},     {5, kScanPageUp},  {6, kScanPageDown}, {11, kScanF1},     {12, kScanF1 + 1},
    {13, kScanF1 + 2}, {14, kScanF1 + 3}, {15, kScanF1 + 4},  {17, kScanF1 + 5}, {18, kScanF1 + 6},
    {19, kScanF1 + 7}, {20, kScanF1 + 8}, {21, kScanF1 + 9},  {23, kScanF11},    {24, kScanF12},
};

int Lookup(std::span<const KeyCode> table, int code) {
  for (const KeyCode& entry : table) {
    if (entry.code == code) return entry.scanCode;
  }
  return kScanNone;
}

int ScanOfLetter(char letter) {
  return Lookup(kLetterKeys, letter);
}
int ScanOfNumber(int number) {
  return Lookup(kNumberedKeys, number);
}

// The characters of the numeric keypad in application mode, SS3 j to y.
char KeypadCharacter(char final) {
  constexpr std::string_view kKeypad = "*+,-./0123456789";
  if (final < 'j' || final > 'y') return 0;
  return kKeypad[static_cast<std::size_t>(final - 'j')];
}

// What the gathered bytes of an unfinished sequence come to.
DecodedKey Unfinished(std::size_t length, MoreInput more) {
  if (more == MoreInput::kMayFollow && length < kLongestSequence) return NeedMore();
  DecodedKey taken = Extended(kScanNone, length);
  taken.cutShort = true;
  return taken;
}

struct Parameters {
  std::string_view bytes;
  bool plain = true;  // digits and semicolons only: no private marker
  int first = 0;      // the first number, 0 when there is none
};

Parameters ReadParameters(std::string_view bytes) {
  Parameters parameters{bytes};
  bool inFirst = true;
  for (unsigned char byte : bytes) {
    if (byte == ';') {
      inFirst = false;
    } else if (!IsDigit(byte)) {
      parameters.plain = false;
    } else if (inFirst && parameters.first < 1000) {
      parameters.first = parameters.first * 10 + (byte - '0');
    }
  }
  return parameters;
}

int ScanOfCsi(const Parameters& parameters, std::string_view intermediates, char final) {
  if (!parameters.plain || !intermediates.empty()) return kScanNone;
  switch (final) {
    case '~':
    case '^':
    case '$':
    case '@':
      return ScanOfNumber(parameters.first);
    case 'a':
    case 'b':
    case 'c':
    case 'd':
      return parameters.bytes.empty() ? ScanOfLetter(final) : kScanNone;
    default:
      return ScanOfLetter(final);
  }
}

// ESC [ [ A to E: the Linux console's F1 to F5.
DecodedKey DecodeLinuxFunctionKey(std::string_view bytes, MoreInput more) {
  if (bytes.size() < 4) return Unfinished(bytes.size(), more);
  const char final = bytes[3];
  if (final >= 'A' && final <= 'E') return Extended(kScanF1 + (final - 'A'), 4);
  return Extended(kScanNone, IsFinal(static_cast<unsigned char>(final)) ? 4 : 3);
}

// bytes starts with ESC [.
DecodedKey DecodeCsi(std::string_view bytes, MoreInput more) {
  if (bytes.size() > 2 && bytes[2] == '[') return DecodeLinuxFunctionKey(bytes, more);
  std::size_t end = 2;
  while (end < bytes.size() && IsParameter(static_cast<unsigned char>(bytes[end]))) ++end;
  const Parameters parameters = ReadParameters(bytes.substr(2, end - 2));
  // rxvt's shifted keys end in "$", which is an intermediate byte elsewhere.
  if (end < bytes.size() && bytes[end] == '$' && parameters.plain && parameters.first > 0) {
    return Extended(ScanOfNumber(parameters.first), end + 1);
  }
  const std::size_t intermediatesStart = end;
  while (end < bytes.size() && IsIntermediate(static_cast<unsigned char>(bytes[end]))) ++end;
  if (end == bytes.size()) return Unfinished(end, more);
  const auto final = static_cast<unsigned char>(bytes[end]);
  // A byte that belongs to no sequence ends it early; it is read on its own.
  if (!IsFinal(final)) return Extended(kScanNone, end);
  const std::string_view intermediates = bytes.substr(intermediatesStart, end - intermediatesStart);
  return Extended(ScanOfCsi(parameters, intermediates, static_cast<char>(final)), end + 1);
}

DecodedKey DecodeSs3Final(char final) {
  if (final == 'M') return Ordinary(kEnter, 3);
  if (const char keypad = KeypadCharacter(final); keypad != 0) return Ordinary(keypad, 3);
  return Extended(ScanOfLetter(final), 3);
}

// bytes starts with ESC O. Old terminals put modifiers in between
// (ESC O 2 P), so parameter bytes are taken along up to the final.
DecodedKey DecodeSs3(std::string_view bytes, MoreInput more) {
  if (bytes.size() < 3) return Unfinished(bytes.size(), more);
  const auto next = static_cast<unsigned char>(bytes[2]);
  if (IsFinal(next)) return DecodeSs3Final(static_cast<char>(next));
  if (!IsParameter(next)) return Extended(kScanNone, 2);
  std::size_t end = 2;
  while (end < bytes.size() && IsParameter(static_cast<unsigned char>(bytes[end]))) ++end;
  if (end == bytes.size()) return Unfinished(end, more);
  const auto final = static_cast<unsigned char>(bytes[end]);
  if (!IsFinal(final)) return Extended(kScanNone, end);
  const bool plain = ReadParameters(bytes.substr(2, end - 2)).plain;
  return Extended(plain ? ScanOfLetter(static_cast<char>(final)) : kScanNone, end + 1);
}

DecodedKey DecodeUtf8Key(std::string_view bytes, MoreInput more) {
  const Utf8Character character = DecodeUtf8(bytes);
  if (character.truncated) {
    return more == MoreInput::kMayFollow ? NeedMore() : NoKey(bytes.size());
  }
  if (character.length == 0) return NoKey(1);
  const int byte = UnicodeToCp437(character.codePoint);
  if (byte < 0) return NoKey(character.length);
  return Ordinary(static_cast<char>(byte), character.length);
}

// bytes starts with ESC.
DecodedKey DecodeEscape(std::string_view bytes, MoreInput more) {
  if (bytes.size() == 1) {
    return more == MoreInput::kMayFollow ? NeedMore() : Ordinary(kEscape, 1);
  }
  switch (bytes[1]) {
    case '[':
      return DecodeCsi(bytes, more);
    case 'O':
      return DecodeSs3(bytes, more);
    case kEscape: {
      // ESC ESC [ A is Alt-Up in rxvt and macOS Terminal; any other second
      // ESC is a key of its own, pressed twice.
      if (bytes.size() == 2 && more == MoreInput::kMayFollow) return NeedMore();
      if (bytes.size() > 2 && (bytes[2] == '[' || bytes[2] == 'O')) {
        const DecodedKey inner = DecodeEscape(bytes.substr(1), more);
        if (inner.length == 0) return NeedMore();
        DecodedKey taken = Extended(kScanNone, inner.length + 1);
        taken.cutShort = inner.cutShort;  // so that the rest of a cut one gives no keys
        return taken;
      }
      return Ordinary(kEscape, 1);
    }
    default: {
      if (static_cast<unsigned char>(bytes[1]) < 0x80) return Extended(kScanNone, 2);
      const Utf8Character character = DecodeUtf8(bytes.substr(1));
      if (character.truncated && more == MoreInput::kMayFollow) return NeedMore();
      const std::size_t length = character.length > 0 ? character.length : 1;
      return Extended(kScanNone, 1 + length);
    }
  }
}

// Some terminals send CR LF for one press of Enter: a CR at the end of what
// has come may still be joined by its LF.
DecodedKey DecodeCarriageReturn(std::string_view bytes, MoreInput more) {
  if (bytes.size() > 1 && bytes[1] == '\n') return Ordinary(kEnter, 2);
  if (bytes.size() == 1 && more == MoreInput::kMayFollow) return NeedMore();
  return Ordinary(kEnter, 1);
}

DecodedKey DecodeByte(char byte) {
  switch (byte) {
    case '\0':
      return Extended(kScanCtrlSpace, 1);
    case '\n':
      return Ordinary(kEnter, 1);
    case 127:
      return Ordinary(kBackspace, 1);
    default:
      return Ordinary(byte, 1);
  }
}

}  // namespace

SequenceRest RestOfCutSequence(std::string_view pending) {
  SequenceRest rest;
  for (const char c : pending) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsParameter(byte) || IsIntermediate(byte)) {
      ++rest.length;
      continue;
    }
    if (IsFinal(byte)) ++rest.length;
    rest.over = true;
    break;
  }
  return rest;
}

DecodedKey DecodeKey(std::string_view pending, MoreInput more) {
  if (pending.empty()) return NeedMore();
  const auto first = static_cast<unsigned char>(pending[0]);
  if (first == kEscape) return DecodeEscape(pending, more);
  if (first >= 0x80) return DecodeUtf8Key(pending, more);
  if (first == '\r') return DecodeCarriageReturn(pending, more);
  return DecodeByte(pending[0]);
}

}  // namespace savedit

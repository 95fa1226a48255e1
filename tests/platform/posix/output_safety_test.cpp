// What the terminal console sends when the program prints hostile text: every
// byte from 0 to 255, escape and control sequences (CSI, OSC, DCS, C1 bytes
// raw and UTF-8 encoded), as file names, city names and typed names may hold.
// The bytes sent are read on the master side of a pseudo-terminal and run
// through a strict reader that knows only the console's own sequences (cursor
// position, cursor forward, clear, SGR colours, its four private modes) and
// printable glyphs. It fails on anything else, and it rebuilds the screen from
// the stream so that the test also sees every glyph land in its own cell with
// its own colours.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/screen_keyboard.h"
#include "platform/posix/terminal.h"
#include "support/pseudo_terminal.h"
#include "support/scoped_use.h"
#include "support/virtual_console.h"

namespace savedit::test {
namespace {

using namespace std::chrono_literals;

// Draws on the real terminal and on a virtual console at once, so that the
// virtual one tells what the terminal should show.
class BothConsoles final : public Console {
 public:
  BothConsoles(Console& terminal, VirtualConsole& model) : terminal_(terminal), model_(model) {}
  void ClearScreen() override {
    terminal_.ClearScreen();
    model_.ClearScreen();
  }
  void SetTextColours(int foreground, int background) override {
    terminal_.SetTextColours(foreground, background);
    model_.SetTextColours(foreground, background);
  }
  void SetCursor(int row, int column) override {
    terminal_.SetCursor(row, column);
    model_.SetCursor(row, column);
  }
  void WriteText(std::string_view text) override {
    terminal_.WriteText(text);
    model_.WriteText(text);
  }
  KeyText PollKey() override { return terminal_.PollKey(); }
  void Flush() override { terminal_.Flush(); }

 private:
  Console& terminal_;
  VirtualConsole& model_;
};

struct ShownCell {
  char32_t glyph = U' ';
  int foreground = -1;  // -1: the terminal's default, never chosen by the console
  int background = -1;
};

// The strict reader: the console's own sequences and glyphs, nothing else.
class StrictTerminal {
 public:
  explicit StrictTerminal(bool utf8) : utf8_(utf8) {}

  void Read(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size() && faults_.empty()) {
      const auto byte = static_cast<unsigned char>(bytes[at]);
      if (byte == 0x1b) {
        at = ReadSequence(bytes, at);
      } else if (byte < 0x20 || byte == 0x7f) {
        Fault(bytes, at, "a C0 control byte");
        return;
      } else if (byte < 0x80) {
        Put(byte);
        ++at;
      } else {
        at = ReadNonAscii(bytes, at);
      }
    }
  }

  const std::vector<std::string>& Faults() const { return faults_; }
  const ShownCell& At(int row, int column) const { return cells_[row - 1][column - 1]; }

 private:
  std::size_t ReadSequence(std::string_view bytes, std::size_t at) {
    std::size_t next = at + 1;
    if (next >= bytes.size() || bytes[next] != '[') {
      Fault(bytes, at, "an escape that is not CSI");
      return bytes.size();
    }
    ++next;
    const bool privateMode = next < bytes.size() && bytes[next] == '?';
    if (privateMode) ++next;
    std::string parameters;
    while (next < bytes.size() &&
           (std::isdigit(static_cast<unsigned char>(bytes[next])) != 0 || bytes[next] == ';')) {
      parameters += bytes[next++];
    }
    if (next >= bytes.size()) {
      Fault(bytes, at, "a sequence cut short");
      return bytes.size();
    }
    const char final = bytes[next];
    const bool known = privateMode ? PrivateMode(parameters, final) : Command(parameters, final);
    if (!known) Fault(bytes, at, "a sequence the console does not use");
    return next + 1;
  }

  static bool PrivateMode(const std::string& parameters, char final) {
    // 1036, Alt keys sent as ESC and the key, is saved (s), set and restored (r).
    if (parameters == "1036") return final == 's' || final == 'h' || final == 'r';
    return (final == 'h' || final == 'l') &&
           (parameters == "1049" || parameters == "7" || parameters == "25");
  }

  bool Command(const std::string& parameters, char final) {
    const std::vector<int> numbers = Numbers(parameters);
    switch (final) {
      case 'H':
        if (numbers.empty()) return MoveTo(1, 1);
        return numbers.size() == 2 && MoveTo(numbers[0], numbers[1]);
      case 'C':
        if (numbers.size() != 1 || numbers[0] < 1) return false;
        column_ += numbers[0];
        return true;
      case 'J':
        if (parameters != "2") return false;
        for (auto& row : cells_) row.fill(ShownCell{U' ', foreground_, background_});
        return true;
      case 'm':
        for (int code : numbers) {
          if (!Colour(code)) return false;
        }
        return !numbers.empty();
      default:
        return false;
    }
  }

  static std::vector<int> Numbers(const std::string& parameters) {
    std::vector<int> numbers;
    if (parameters.empty()) return numbers;
    std::size_t from = 0;
    for (;;) {
      const std::size_t end = parameters.find(';', from);
      const std::string part = parameters.substr(from, end - from);
      numbers.push_back(part.empty() || part.size() > 4 ? -1 : std::stoi(part));
      if (end == std::string::npos) return numbers;
      from = end + 1;
    }
  }

  bool MoveTo(int row, int column) {
    if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) return false;
    row_ = row;
    column_ = column;
    return true;
  }

  // The SGR colour numbers in the palette's order: SGR 1 is red, palette 4.
  bool Colour(int code) {
    constexpr int kPalette[] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (code == 0) {
      foreground_ = background_ = -1;
    } else if (code >= 30 && code <= 37) {
      foreground_ = kPalette[code - 30];
    } else if (code >= 90 && code <= 97) {
      foreground_ = 8 + kPalette[code - 90];
    } else if (code >= 40 && code <= 47) {
      background_ = kPalette[code - 40];
    } else if (code >= 100 && code <= 107) {
      background_ = 8 + kPalette[code - 100];
    } else {
      return false;
    }
    return true;
  }

  std::size_t ReadNonAscii(std::string_view bytes, std::size_t at) {
    if (!utf8_) {
      Fault(bytes, at, "a byte outside ASCII in ASCII output");
      return bytes.size();
    }
    const Utf8Character character = DecodeUtf8(bytes.substr(at));
    if (character.length == 0) {
      Fault(bytes, at, "a byte that is no valid UTF-8 (a raw C1 byte?)");
      return bytes.size();
    }
    if (character.codePoint >= 0x80 && character.codePoint <= 0x9f) {
      Fault(bytes, at, "a C1 control encoded in UTF-8");
      return bytes.size();
    }
    Put(character.codePoint);
    return at + character.length;
  }

  void Put(char32_t glyph) {
    if (column_ > kScreenColumns) {
      faults_.push_back("a glyph past column 80 on row " + std::to_string(row_));
      return;
    }
    cells_[row_ - 1][column_ - 1] = ShownCell{glyph, foreground_, background_};
    // Autowrap is off: the cursor stays in column 80, which the console
    // never writes twice in a row.
    ++column_;
  }

  void Fault(std::string_view bytes, std::size_t at, const std::string& what) {
    std::string context;
    for (char c : bytes.substr(at, 12)) {
      const auto byte = static_cast<unsigned char>(c);
      context += byte >= 0x20 && byte < 0x7f ? std::string(1, c) : "\\x" + Hex(byte);
    }
    faults_.push_back(what + " at byte " + std::to_string(at) + ": " + context);
  }

  static std::string Hex(unsigned char byte) {
    constexpr char kDigits[] = "0123456789abcdef";
    return {kDigits[byte >> 4], kDigits[byte & 15]};
  }

  bool utf8_;
  std::array<std::array<ShownCell, kScreenColumns>, kScreenRows> cells_{};
  int row_ = 1;
  int column_ = 1;
  int foreground_ = -1;
  int background_ = -1;
  std::vector<std::string> faults_;
};

std::string EveryByte(int from, int to) {
  std::string text;
  for (int byte = from; byte <= to; ++byte) text += static_cast<char>(byte);
  return text;
}

// Texts a hostile file name, city name or typed name may hold.
const std::vector<std::string>& HostileTexts() {
  static const std::vector<std::string> texts{
      "\x1b[2J\x1b[H\x1b[31mRED",  // CSI: clear, home, colour
      "\x1b]0;owned title\x07",    // OSC with BEL
      "\x1b]52;c;cGFzdGU=\x1b\\",  // OSC 52 (clipboard) with ST
      "\x9b"
      "31m\x9d"
      "0;t\x9c\x90q\x9c",  // raw C1: CSI, OSC, ST, DCS
      "\xc2\x9b"
      "6n\xc2\x9d",                    // C1 encoded in UTF-8
      "\x1bP$q\x1b\\\x1b[6n\x1b[c",    // DCS and terminal queries
      "a\bb\rc\nd\te\x7f",             // C0 that move the cursor
      "\x1b[?1049l\x1b[?25h\x1b[?7h",  // the console's own modes, from the text
      "\x1b(0lqqk\x1b(B\x1b#8\x1b"
      "c",  // charset, alignment test, reset
  };
  return texts;
}

void DrawHostileScreen() {
  DrawScreenFrame();
  PrintInFrame(2, 2, "Editing /games/SAVEGAME/" + HostileTexts()[0] + ".SAV");
  for (int part = 0; part < 4; ++part) PrintAt(3 + part, 3, EveryByte(64 * part, 64 * part + 63));
  for (std::size_t i = 0; i < HostileTexts().size(); ++i) {
    PrintAt(8 + static_cast<int>(i), 5, HostileTexts()[i]);
  }
  PrintHighlighted(18, 30, HostileTexts()[3] + HostileTexts()[1]);
  PrintAt(20, 70, HostileTexts()[5] + HostileTexts()[0]);  // cut at column 80
  PrintAt(22, 1, "Is " + HostileTexts()[4] + " one of your characters? (Y/N)");
  PrintAt(25, 60, EveryByte(0, 40));  // row 25, column 80 included
}

class OutputSafety : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.Ready());
    std::string error;
    terminal_ = OpenTerminal(
        {.input = pty_.Slave(), .output = pty_.Slave(), .utf8 = GetParam(), .idleWaitMs = 50},
        error);
    ASSERT_NE(terminal_, nullptr) << error;
    both_ = std::make_unique<BothConsoles>(*terminal_, model_);
    bothInUse_.emplace(*both_);
  }

  // Lets the console flush, reads what it sent, and checks it all.
  void ExpectOnlyOwnSequences() {
    both_->PollKey();
    shown_.Read(pty_.Output());
    ASSERT_EQ(shown_.Faults(), std::vector<std::string>{});
  }

  // Every cell holds the glyph of the byte drawn there, in its colours. Out
  // of UTF-8 a byte outside printable ASCII has some ASCII stand-in.
  void ExpectTheDrawnScreen() const {
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        const Cell& drawn = model_.At(row, column);
        const ShownCell& shown = shown_.At(row, column);
        SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(column));
        if (GetParam()) {
          ASSERT_EQ(shown.glyph, Cp437ToUnicode(drawn.glyph));
        } else if (drawn.glyph >= 0x20 && drawn.glyph < 0x7f) {
          ASSERT_EQ(shown.glyph, drawn.glyph);
        }
        ASSERT_EQ(shown.foreground, drawn.foreground);
        ASSERT_EQ(shown.background, drawn.background);
      }
    }
  }

  PseudoTerminal pty_;
  std::unique_ptr<Console> terminal_;
  VirtualConsole model_;
  std::unique_ptr<BothConsoles> both_;
  std::optional<ScopedConsole> bothInUse_;
  StrictTerminal shown_{GetParam()};
};

TEST_P(OutputSafety, HostileTextIsDrawnAsGlyphs_AndOnlyTheConsolesOwnSequencesAreSent) {
  DrawHostileScreen();
  ExpectOnlyOwnSequences();
  ExpectTheDrawnScreen();
}

// A short gap of unchanged cells is sent again as glyphs rather than jumped
// over: hostile cells in such gaps go out a second time.
TEST_P(OutputSafety, ChangesBesideHostileCells_SendTheirGlyphsAgainSafely) {
  DrawHostileScreen();
  ExpectOnlyOwnSequences();
  for (int row = 2; row <= 25; ++row) {
    for (int column = 2; column <= 80; column += 2) PrintAt(row, column, "\x1b");
  }
  ExpectOnlyOwnSequences();
  for (int row = 3; row <= 16; ++row) {
    for (int column = 3; column <= 80; column += 3) PrintHighlighted(row, column, "\x9b");
  }
  ExpectOnlyOwnSequences();
  ExpectTheDrawnScreen();
}

TEST_P(OutputSafety, RepaintsAndTheTooSmallNotice_SendOnlyOwnSequences) {
  DrawHostileScreen();
  ExpectOnlyOwnSequences();
  raise(SIGWINCH);
  ExpectOnlyOwnSequences();
  ExpectTheDrawnScreen();

  pty_.SetSize(20, 60);
  raise(SIGWINCH);
  ExpectOnlyOwnSequences();
  PrintAt(12, 1, HostileTexts()[2]);  // drawn while too small, shown afterwards
  pty_.SetSize(25, 80);
  raise(SIGWINCH);
  ExpectOnlyOwnSequences();
  ExpectTheDrawnScreen();

  terminal_.reset();  // the restore sequence
  shown_.Read(pty_.Output());
  EXPECT_EQ(shown_.Faults(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Locales, OutputSafety, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Utf8" : "Ascii";
                         });

}  // namespace
}  // namespace savedit::test

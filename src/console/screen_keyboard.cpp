/*
 * Draws text and the shared frame, and reads keys, all through the one console that UseConsole
 * sets. Drawing goes down to PrintAt, which places the cursor and writes; the helpers above it
 * only cut, pad or colour the text. Key reading is layered too: NextKey polls, WaitKey adds
 * folding and clears the abort flag, and the questions and pauses are built on WaitKey.
 */
#include "console/screen_keyboard.h"

#include <algorithm>
#include <string>

#include "console/cp437.h"

namespace savedit {

namespace {

// Not owned: UseConsole must come before any drawing or polling, because Screen dereferences this
// pointer, and the console must outlive its use here.
Console* activeConsole = nullptr;
bool abortFlag = false;

constexpr int kFrameTop = 1;
constexpr int kFrameBottom = 21;
constexpr char kTopLeft = static_cast<char>(201);
constexpr char kTopRight = static_cast<char>(187);
constexpr char kBottomLeft = static_cast<char>(200);
constexpr char kBottomRight = static_cast<char>(188);
constexpr char kHorizontal = static_cast<char>(205);
constexpr char kVertical = static_cast<char>(186);

Console& Screen() {
  return *activeConsole;
}

std::string FrameRow(char left, char fill, char right) {
  std::string row(kScreenColumns, fill);
  row.front() = left;
  row.back() = right;
  return row;
}

}  // namespace

void UseConsole(Console& console) {
  activeConsole = &console;
}

void ClearScreen() {
  Screen().ClearScreen();
}

void SetTextColours(ColourPair colours) {
  Screen().SetTextColours(colours.foreground, colours.background);
}

KeyText PollKey() {
  return Screen().PollKey();
}

void FlushScreen() {
  Screen().Flush();
}

void PrintAt(int row, int column, std::string_view text) {
  Screen().SetCursor(row, column);
  // An empty text still moves the cursor, which PrintPadded relies on to write its blanks from the
  // right cell.
  if (!text.empty()) Screen().WriteText(text);
}

void PrintHighlighted(int row, int column, std::string_view text) {
  SetTextColours(HighlightColours);
  PrintAt(row, column, text);
  SetTextColours(NormalColours);
}

void PrintPadded(int row, int column, std::string_view text, std::size_t width) {
  constexpr std::string_view kBlanks = "                                ";
  const std::string_view shown = text.substr(0, width);
  PrintAt(row, column, shown);
  // The subtraction cannot wrap below zero, since shown was cut to width at most. The blanks
  // follow on from the cursor that the text left behind.
  for (std::size_t left = width - shown.size(); left > 0;) {
    const std::size_t blanks = std::min(left, kBlanks.size());
    Screen().WriteText(kBlanks.substr(0, blanks));
    left -= blanks;
  }
}

void PrintInFrame(int row, int column, std::string_view text) {
  // Column 80 holds the frame's edge, so a text at column 70 has 10 cells, 70 to 79; from column
  // 80 on there is no room.
  const auto room = static_cast<std::size_t>(std::max(kScreenColumns - column, 0));
  PrintAt(row, column, text.substr(0, room));
}

std::string PathToShow(std::string_view path, std::size_t room) {
  constexpr std::string_view kCut = "...";
  const std::string shown = Utf8ToCp437(path);
  if (shown.size() <= room) return shown;
  if (room <= kCut.size()) return std::string(kCut.substr(0, room));
  // A path of 20 bytes in a room of 10 keeps its last 7, from offset 13. A slash at or after that
  // offset moves the cut further right, so the result can only get shorter and still fits.
  std::size_t from = shown.size() - (room - kCut.size());
  if (const std::size_t slash = shown.find_first_of("/\\", from); slash != std::string::npos) {
    from = slash;
  }
  return std::string(kCut) + shown.substr(from);
}

void PrintPathInFrame(int row, int column, std::string_view prefix, std::string_view path) {
  // The prefix takes its cells first: at column 10 a prefix of 6 leaves 64 for the path.
  const int room = std::max(kScreenColumns - column - static_cast<int>(prefix.size()), 0);
  PrintInFrame(row, column, std::string(prefix) + PathToShow(path, static_cast<std::size_t>(room)));
}

// The blanks and the frame's edge are made once: the screens clear and draw
// them again and again.
void ClearPromptLines() {
  static const std::string blanks(kScreenColumns, ' ');
  // Drawn in whatever colours are current, as no colour is set here.
  for (int row = kPromptRow; row <= kScreenRows; ++row) PrintAt(row, 1, blanks);
}

// Drawn a whole row at a time, the interior's blanks with the edges: a write
// costs more than the cells it fills, and the screens draw the frame again and
// again. The clear has left every cell a blank in the normal colours, so the
// interior and the prompt lines come out as they would without those blanks.
void DrawScreenFrame() {
  // Comes before the clear, which fills the cells with the current colours.
  SetTextColours(NormalColours);
  ClearScreen();
  static const std::string top = FrameRow(kTopLeft, kHorizontal, kTopRight);
  static const std::string side = FrameRow(kVertical, ' ', kVertical);
  static const std::string bottom = FrameRow(kBottomLeft, kHorizontal, kBottomRight);
  PrintAt(kFrameTop, 1, top);
  for (int row = kFrameTop + 1; row < kFrameBottom; ++row) PrintAt(row, 1, side);
  PrintAt(kFrameBottom, 1, bottom);
}

KeyText NextKey() {
  KeyText key;
  while (key.empty()) key = PollKey();
  return key;
}

KeyText WaitKey() {
  abortFlag = false;
  KeyText key = NextKey();
  // Only a key of one byte is folded ('a', 97, becomes 'A', 65); longer keys keep their bytes as
  // they are.
  if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') key[0] = static_cast<char>(key[0] - 32);
  return key;
}

KeyText WaitForEitherKey(std::string_view first, std::string_view second) {
  for (;;) {
    KeyText key = WaitKey();
    // WaitKey has already folded the key, so first and second must be given as capitals: a small
    // letter would never match. Other keys are dropped.
    if (key == first || key == second) return key;
  }
}

bool AnsweredYes() {
  return WaitForEitherKey("Y", "N") == "Y";
}

bool AskYesNo(std::string_view question) {
  ClearPromptLines();
  PrintAt(kPromptRow, 1, question);
  return AnsweredYes();
}

void PressAnyKey(int row, int column) {
  PrintAt(row, column, "Press any key to continue");
  // The key is discarded and the abort flag cleared, so a caller that needs the flag must read it
  // before this pause.
  WaitKey();
}

void ShowMessage(std::string_view message) {
  ClearPromptLines();
  PrintAt(kPromptRow, 1, message);
  PressAnyKey(kPromptRow + 1, 1);
}

int Wrapped(int value, int last) {
  // Not a modulo: with last 5, both 0 and -3 give 5, and both 6 and 9 give 1.
  if (value < 1) return last;
  if (value > last) return 1;
  return value;
}

bool AbortFlag() {
  return abortFlag;
}

void SetAbortFlag(bool set) {
  abortFlag = set;
}

}  // namespace savedit

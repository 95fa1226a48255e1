// Terminal input bytes to keys: a pure function, so that every sequence can be
// tested by feeding it bytes.
//
// What it understands, from xterm and VTE terminals, rxvt, the Linux console,
// screen and tmux, Windows Terminal and macOS Terminal, in normal and
// application cursor mode:
//   arrows            ESC [ A..D, ESC O A..D, with modifiers (ESC [ 1 ; 5 A),
//                     rxvt's shifted ESC [ a..d and control ESC O a..d
//   Page Up / Down    ESC [ 5 ~, ESC [ 6 ~ (also with modifiers: ESC [ 5 ; 5 ~)
//   Home / End        ESC [ 1 ~ / 4 ~, ESC [ 7 ~ / 8 ~, ESC [ H / F, ESC O H / F
//   Insert / Delete   ESC [ 2 ~, ESC [ 3 ~
//   F1 to F12         ESC O P..S, ESC [ 1 1 ~ .. ESC [ 2 4 ~, ESC [ [ A..E
//   Shift-Tab         ESC [ Z
//   rxvt modifiers    the finals ^ $ @ in place of ~ (ESC [ 5 ^)
//   keypad            ESC O M is Enter; ESC O j..y are the keypad's characters
// These become extended keys with their PC scan codes: Up 72, Down 80, Left 75,
// Right 77, Page Up 73, Page Down 81, Home 71, End 79, Insert 82, Delete 83,
// F1..F10 59..68, F11 133, F12 134, Shift-Tab 15. Any other sequence is taken
// whole (after CSI its parameter, intermediate and final bytes; after SS3 its
// one byte) and becomes an extended key with scan code 0, which every screen
// ignores: no piece of a sequence ever comes out as typed characters.
//
// ESC followed at once by another byte is an Alt-modified key: one extended
// key with scan code 0. Enter arrives as 13, as 10, or as 13 10 from the
// terminals that send both, and is one Enter each time. Backspace arrives as 8
// (127 also), Ctrl-Space (byte 0) as the extended key 3. UTF-8 characters
// become their code page 437 byte; one that code page 437 lacks gives no key.
//
// A lone ESC cannot be told from the start of a sequence by its bytes alone,
// nor a 13 at the end of the input from the first half of 13 10: the decoder
// says so, and its caller, the key reader (key_reader.h), waits a moment for
// more bytes before it asks again with MoreInput::kNone.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/console.h"

namespace savedit {

enum class MoreInput {
  kMayFollow,  // more bytes may be on their way
  kNone,       // nothing came within the short wait: what is pending is all
};

struct DecodedKey {
  KeyText key;  // empty when the bytes stand for no key
  // Bytes taken from the front of the input; 0 when the front may still grow
  // into a longer sequence (only ever with MoreInput::kMayFollow).
  std::size_t length = 0;
  // The sequence was taken before its final byte (it ran on too long, or the
  // wait for the rest ran out): what still comes of it is no key.
  bool cutShort = false;
};

DecodedKey DecodeKey(std::string_view pending, MoreInput more);

// After a sequence cut short: how many bytes at the front of pending are its
// rest (parameter and intermediate bytes, then one final byte), and whether
// the rest is over (its final byte taken, or a byte that is none of them).
struct SequenceRest {
  std::size_t length = 0;
  bool over = false;
};
SequenceRest RestOfCutSequence(std::string_view pending);

}  // namespace savedit

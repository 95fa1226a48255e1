// Keys from the bytes a terminal sends, as they arrive over time: the part of
// reading keys that depends on time, apart from the terminal, so that it is
// tested and fuzzed with made-up arrival times.
//
// A terminal sends the bytes of one key in one burst. A lone ESC is therefore
// told from the start of a sequence, and a CR at the end of what came from
// the first half of CR LF, by whether more bytes come within kSequenceWait of
// the last ones: until then the reader asks its caller to wait, and after it
// takes the bytes as they stand (key_decoder's MoreInput::kNone). A sequence
// taken before its final byte, because it ran on too long or its rest came
// too late, is one extended key with scan code 0, and the rest of it gives no
// key whenever it comes (it ends at its final byte, or at a byte that belongs
// to no sequence): no piece of a sequence ever comes out as typed keys.
//
// The caller hands over what it read with the time it came (Arrive) and asks
// for keys (Next) until none is left; an answer without a key may ask it to
// wait a moment for more bytes, and then to ask again.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "console/console.h"

namespace savedit {

class KeyReader {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kSequenceWait{30};

  struct Answer {
    KeyText key;  // the next key; empty when there is none yet
    // Without a key: how long to wait for more bytes before asking again, or
    // zero when nothing is held back.
    std::chrono::milliseconds waitFor{0};
  };

  void Arrive(std::string_view bytes, Clock::time_point now);
  Answer Next(Clock::time_point now);

 private:
  std::string pending_;  // bytes not yet taken
  Clock::time_point lastArrival_{};
  bool inCutSequence_ = false;  // the rest of a sequence cut short is still to come
};

}  // namespace savedit

/*
 * Buffers terminal bytes and hands them out as keys: Arrive appends and stamps the time, Next
 * consumes from the front until a key or a wait results.
 */
#include "console/key_reader.h"

#include "console/key_decoder.h"

namespace savedit {

void KeyReader::Arrive(std::string_view bytes, Clock::time_point now) {
  // An empty read must not restart the wait measured from lastArrival_.
  if (bytes.empty()) return;
  pending_.append(bytes);
  lastArrival_ = now;
}

KeyReader::Answer KeyReader::Next(Clock::time_point now) {
  while (!pending_.empty()) {
    if (inCutSequence_) {
      const SequenceRest rest = RestOfCutSequence(pending_);
      pending_.erase(0, rest.length);
      inCutSequence_ = !rest.over;
      continue;
    }
    DecodedKey decoded = DecodeKey(pending_, MoreInput::kMayFollow);
    if (decoded.length == 0) {
      const Clock::duration waited = now - lastArrival_;
      if (waited < kSequenceWait) {
        // Rounded up, since a remainder under one millisecond would otherwise become zero, which
        // tells the caller nothing is held back.
        return {KeyText(), std::chrono::ceil<std::chrono::milliseconds>(kSequenceWait - waited)};
      }
      decoded = DecodeKey(pending_, MoreInput::kNone);
    }
    pending_.erase(0, decoded.length);
    inCutSequence_ = decoded.cutShort;
    if (!decoded.key.empty()) return {decoded.key};
  }
  return {};
}

}  // namespace savedit

/*
 * Asks the engine to identify the current line's modem and then polls the line record for the
 * answer, one timer tick at a time, until an answer or the time limit ends the wait.
 */
#include "movrafax/settings/modem_detection.h"

#include "shared_records/line_record.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"

namespace movrafax {

void TModemDetection::Start(bool queryOnly, int timeoutMs) {
  queryOnly_ = queryOnly;
  timeoutMs_ = timeoutMs;
  ticks_ = 0;
  answer_ = 0;
  faxClass_ = 0;
  // Must come before the command: set afterwards, the mark could wipe out a quick answer, and
  // without it the previous answer would pass for the new one.
  if (CurrentLineRecord) CurrentLineRecord->modemIdCode = 255;
  SendLineCommand(" /i", CurrentLine);
  state_ = TState::Waiting;
}

TModemDetection::TState TModemDetection::Tick() {
  if (state_ != TState::Waiting) return state_ == TState::Idle ? TState::Idle : state_;
  if (CurrentLineRecord) {
    const int32_t value = CurrentLineRecord->modemIdCode;
    // Both 0 and 255 count as "no answer yet"; a negative engine error does not, so it ends the
    // wait as Answered.
    if (value != 0 && value != 255) {
      answer_ = value;
      faxClass_ = CurrentLineRecord->faxClass;
      state_ = TState::Answered;
      return state_;
    }
  }
  // Checked after the record, so an answer found on the last tick still wins. With 60000 ms and 55
  // ms ticks the limit is reached on tick 1091.
  if (++ticks_ * kDetectionTickMs >= timeoutMs_) state_ = TState::TimedOut;
  return state_;
}

}  // namespace movrafax

// "Определить": the engine is asked to identify the line's modem (" /i") and writes its answer
// into the line record (the chip code, or a negative engine error). The wait is a state ended by
// the dialog's 55 ms tick: by the answer, or by the time-out, so that a modem that never answers
// (busy, absent, answering garbage) cannot hold the dialog.
#pragma once

#include <stdint.h>

struct LineRecord;

namespace movrafax {

inline constexpr int kDetectionTickMs = 55;
// The engine tries every port speed before it gives up; a minute covers a slow modem.
inline constexpr int kDetectionTimeoutMs = 60000;

class TModemDetection {
 public:
  enum class TState { Idle, Waiting, Answered, TimedOut };

  // Marks the record's answer as not there yet and sends " /i" to the current line.
  void Start(bool queryOnly, int timeoutMs = kDetectionTimeoutMs);
  // One tick of the dialog's timer: Answered with the chip (or error) and the fax class the
  // engine found, TimedOut once the limit passed, else Waiting (Idle when none was started).
  TState Tick();
  void Cancel() { state_ = TState::Idle; }

  bool pending() const { return state_ == TState::Waiting; }
  bool queryOnly() const { return queryOnly_; }
  int32_t answer() const { return answer_; }
  int32_t faxClass() const { return faxClass_; }
  int timeoutMs() const { return timeoutMs_; }

 private:
  TState state_ = TState::Idle;
  bool queryOnly_ = false;
  int ticks_ = 0;
  int timeoutMs_ = kDetectionTimeoutMs;
  int32_t answer_ = 0;
  int32_t faxClass_ = 0;
};

}  // namespace movrafax

// The log book lock. Every program and library that reads or rewrites logbook.mlg holds it for
// the access and for nothing else: the engine's session-end append waits at most 10 s for it and
// loses its record after that. One name for every process, client or not; "Global\" selects the
// object the engine's service shares with the desktop users.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace kx {

inline constexpr const char* kLogMutexName = "KXLockLogMutex";
inline constexpr int kLogLockWaitMs = 10000;

class TLogBookLock {
 public:
  TLogBookLock(TLogBookLock&&) noexcept;
  TLogBookLock& operator=(TLogBookLock&&) noexcept;
  ~TLogBookLock();
  // True when the previous holder ended while holding it (the lock is held all the same).
  bool Abandoned() const { return abandoned_; }

 private:
  friend std::optional<TLogBookLock> LockLogBook(bool global, int waitMs, std::string* error);
  struct Impl;
  explicit TLogBookLock(std::unique_ptr<Impl> impl, bool abandoned);
  std::unique_ptr<Impl> impl_;
  bool abandoned_ = false;
};

// Waits at most `waitMs` for the lock; nothing (and `error` says why) on a time-out or failure.
// `global`: the caller runs in service mode (IsServiceMode).
std::optional<TLogBookLock> LockLogBook(bool global, int waitMs = kLogLockWaitMs, std::string* error = nullptr);

}  // namespace kx

#include "client/common/log_lock.h"

#include <cstring>

#include "platform/lock/named_mutex.h"

namespace kx {

struct TLogBookLock::Impl {
  platform::NamedMutex mutex;
};

TLogBookLock::TLogBookLock(std::unique_ptr<Impl> impl, bool abandoned) : impl_(std::move(impl)), abandoned_(abandoned) {}
TLogBookLock::TLogBookLock(TLogBookLock&&) noexcept = default;
TLogBookLock& TLogBookLock::operator=(TLogBookLock&&) noexcept = default;
TLogBookLock::~TLogBookLock() = default;

std::optional<TLogBookLock> LockLogBook(bool global, int waitMs, std::string* error) {
  auto impl = std::make_unique<TLogBookLock::Impl>();
  std::string name = global ? std::string("Global\\") + kLogMutexName : std::string(kLogMutexName);
  int code = 0;
  platform::LockResult result = impl->mutex.Acquire(name, waitMs, &code);
  if (!platform::IsAcquired(result)) {
    if (error) {
      *error = result == platform::LockResult::kTimedOut
                   ? "the log book is held by another program"
                   : std::string("the log book lock cannot be taken: ") + std::strerror(code);
    }
    return std::nullopt;
  }
  return TLogBookLock(std::move(impl), result == platform::LockResult::kAbandoned);
}

}  // namespace kx

/*
 * Runs a function on a detached thread with a chosen stack size. The function travels as a heap
 * object that the new thread owns and frees.
 */
#include "platform/process/thread.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>

namespace platform {

namespace {

void* RunBody(void* arg) {
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
  (*body)();
  return nullptr;
}

// Raises the size to the minimum first, then rounds up to whole pages: with 4096-byte pages,
// 100000 becomes 102400.
size_t RoundedStack(size_t bytes) {
  long page = sysconf(_SC_PAGESIZE);
  size_t pageSize = page > 0 ? static_cast<size_t>(page) : 4096;
  if (bytes < static_cast<size_t>(PTHREAD_STACK_MIN)) bytes = PTHREAD_STACK_MIN;
  return (bytes + pageSize - 1) / pageSize * pageSize;
}

}  // namespace

int StartThreadWithStack(size_t stackBytes, std::function<void()> body) {
  auto* heapBody = new (std::nothrow) std::function<void()>(std::move(body));
  if (!heapBody) return ENOMEM;
  pthread_attr_t attr;
  int rc = pthread_attr_init(&attr);
  if (rc == 0) rc = pthread_attr_setstacksize(&attr, RoundedStack(stackBytes));
  if (rc == 0) rc = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  if (rc == 0) rc = pthread_create(&thread, &attr, &RunBody, heapBody);
  pthread_attr_destroy(&attr);
  // Only a failed start leaves the object here; after success the thread may already have deleted
  // it.
  if (rc != 0) delete heapBody;
  return rc;
}

}  // namespace platform

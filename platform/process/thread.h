// Threads that need more than the default stack, or a stack of a known size: the engine's line
// threads. A thread started here runs detached; it reports its end through its own state.
#pragma once

#include <cstddef>
#include <functional>

namespace platform {

// Starts `body` on a new detached thread with a stack of `stackBytes` (rounded up to the system's
// page size and minimum). 0, or the errno (EAGAIN when no thread can be had).
int StartThreadWithStack(size_t stackBytes, std::function<void()> body);

}  // namespace platform

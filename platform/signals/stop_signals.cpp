/*
 * Keeps one process-wide pointer and a handler that stores 1 through it; the pointer is set before
 * sigaction, so the first signal finds it.
 */
#include <signal.h>

#include "platform/signals/signals.h"

namespace platform {
namespace {

int32_t* gStopWord = nullptr;

void OnStop(int) {
    if (gStopWord) __atomic_store_n(gStopWord, 1, __ATOMIC_RELEASE);
}

}  // namespace

void StopOnTerminate(int32_t* word) {
    gStopWord = word;
    struct sigaction action {};
    action.sa_handler = OnStop;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

}  // namespace platform

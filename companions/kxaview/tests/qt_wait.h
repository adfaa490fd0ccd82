// Waiting in the controller's tests: Qt's loop (and with it the window messages) runs until the
// condition holds or the time is up.
#pragma once

#include <QTest>

#include <chrono>
#include <functional>

namespace kxaview::testing {

inline bool Until(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QTest::qWait(20);
    }
    return true;
}

}  // namespace kxaview::testing

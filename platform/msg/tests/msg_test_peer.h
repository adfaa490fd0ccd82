// The messages the tests exchange with msg_test_peer, the program that plays the other process.
#pragma once

#include "platform/msg/msg.h"

#include <map>

namespace platform::msg_test {

inline constexpr uint32_t kTwiceAndAdd = WM_USER + 1;  // send: answered with wParam * 2 + lParam
inline constexpr uint32_t kHang = WM_USER + 2;         // the peer prints "hung" and stops taking messages
inline constexpr uint32_t kCount = WM_USER + 3;        // post: wParam = sender, lParam = its sequence number
inline constexpr uint32_t kReport = WM_USER + 4;       // post: wParam = the window to post kReportBack to
inline constexpr uint32_t kReportBack = WM_USER + 5;   // wParam = kCount messages taken, lParam = 1 if all in order
inline constexpr uint32_t kSendBack = WM_USER + 6;     // send: the peer sends kTwiceAndAdd (lParam, 1) to window
                                                       // wParam and answers with that answer + 1

// Answered by a serving peer with 1000 + its number.
inline constexpr const char* kBroadcastName = "KXTestBroadcast";

// The answer to kTwiceAndAdd, with the wrap-around of 64-bit arithmetic.
inline int64_t TwiceAndAdd(uint64_t wParam, int64_t lParam) { return static_cast<int64_t>(wParam * 2) + lParam; }

// Counts kCount messages per sender and notes any sequence number out of turn.
struct SequenceTally {
    std::map<uint64_t, int64_t> nextOfSender;
    uint64_t counted = 0;
    bool outOfOrder = false;

    void Take(uint64_t sender, int64_t sequence) {
        int64_t& next = nextOfSender[sender];
        if (sequence != next) outOfOrder = true;
        next = sequence + 1;
        ++counted;
    }
};

}  // namespace platform::msg_test

// The way back from a fax inside a voice call: when the call ends with the fax and when the
// script goes on in voice mode after the fax's own record.
#include <gtest/gtest.h>

#include "kxdrv32/voice/fax_in_voice_call.h"

namespace voice {
namespace {

TEST(FaxInVoiceCall, TheCallEndsWithTheFaxOrGoesOnInVoiceAfterItsRecord) {
    struct Row {
        int result;
        int32_t code;
        bool breakOnError, more;
        int backToVoice;
        int expected;
        bool goesOn;
        int32_t codeAfter;
        bool logged;
    };
    const Row rows[] = {
        {0, 0, false, true, 0, 0, true, 0, true},      // sent, more to do: its own record, voice again
        {0, 0, false, false, 0, 0, false, 0, false},   // the last step: the call ends with the fax
        {1, 0, false, true, 0, 0, true, 0, true},      // 1 without a code counts as success
        {1, 15, false, true, 0, 0, true, 18, true},    // no fax connection (15 is 18) goes on
        {1, 15, false, false, 0, 1, false, 18, false}, // ... unless it was the last step
        {1, 20, false, true, 0, 0, true, 20, true},    // the remote hung up
        {1, 29, false, true, 0, 0, true, 29, true},    // no fax answer
        {1, 29, true, true, 0, 1, false, 29, false},   // BreakIfFaxError ends the call
        {1, 41, false, true, 0, 1, false, 41, false},  // any other failure ends the call
        {-9999, 0, false, true, 0, -9999, false, 0, false},  // stopped
        {0, 0, false, true, 1, 1, false, 0, true},     // voice mode refused: the failure ends it
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.result << "/" << row.code << (row.breakOnError ? " break" : "")
                                        << (row.more ? " more" : " last"));
        bool logged = false;
        int loggedResult = -1;
        FaxReturnCalls calls;
        calls.endSession = [&](int r) {
            logged = true;
            loggedResult = r;
        };
        calls.backToVoice = [&] { return row.backToVoice; };
        int32_t code = row.code;
        const FaxReturn back = ReturnFromFaxInVoiceCall(row.result, code, row.breakOnError, row.more, calls);
        EXPECT_EQ(back.result, row.expected);
        EXPECT_EQ(back.goesOnInVoice, row.goesOn);
        EXPECT_EQ(code, row.codeAfter);
        EXPECT_EQ(logged, row.logged);
        if (logged) {
            EXPECT_EQ(loggedResult, row.result == 1 && row.code == 0 ? 0 : row.result);
        }
    }
}

}  // namespace
}  // namespace voice

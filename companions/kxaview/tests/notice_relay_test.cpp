// The controller's relay of one line record's notices, with a desktop of the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "companions/kxaview/notice_relay.h"

namespace kxaview {
namespace {

// The defaulted equality lets a test compare a whole vector of posts at once, so an extra, missing
// or reordered post fails just as a wrong field does.
struct Posted {
    uint32_t window, message;
    uint64_t wParam;
    int64_t lParam;
    bool operator==(const Posted&) const = default;
};

// Records what the relay asks of the desktop, so a test can check effects after the call. The
// functions handed out by Calls capture this object by pointer, so it must outlive them; the tests
// use them only within one RelayNotices call.
struct FakeDesktop {
    std::vector<Posted> posted;
    std::vector<std::string> notices;
    uint32_t manager = 0;
    int managerStarts = 0, forward = 0;
    std::vector<std::string> callerIds;
    RelayCalls Calls(bool withCallerId = true) {
        RelayCalls c;
        // Reports success for whatever is posted, so these tests cover only the relay's path after
        // a delivered message.
        c.post = [this](uint32_t w, uint32_t m, uint64_t wp, int64_t lp) {
            posted.push_back({w, m, wp, lp});
            return true;
        };
        c.findManager = [this] { return manager; };
        c.bringForward = [this](uint32_t) { ++forward; };
        c.startManager = [this] { ++managerStarts; };
        // With false the member stays as RelayCalls leaves it, which is how a test stands for a
        // desktop that has no caller ID window.
        if (withCallerId)
            c.showCallerId = [this](const std::string& number, const std::string& text, const uint8_t*, int line,
                                    int mode) {
                callerIds.push_back(number + "|" + text + "|" + std::to_string(line) + "|" + std::to_string(mode));
            };
        c.notify = [this](const std::string& title, const std::string& text) { notices.push_back(title + ": " + text); };
        return c;
    }
};

TEST(NoticeRelay, EachNoticeKindReachesTheMainProgramAsItsMessageAndIsCleared) {
    struct Case {
        uint8_t notice;
        uint32_t message;
        uint64_t wParam;
    } cases[] = {{kNoticeEvent, kWmEngineEvent, 17}, {kNoticeAutoReceive, kWmEngineSettingChanged, 2},
                 {kNoticeAnswerReply, kWmEngineSettingChanged, 1}};
    // A fresh record and desktop for each case keep posts from adding up. The event case carries
    // lastEventCode, 17, as its wParam, while the two setting cases expect 2 and 1 although the
    // same 17 is in the record. The line number 2 is expected as lParam in all three.
    for (const Case& c : cases) {
        LineRecord record{};
        record.mainWindow = 77;
        record.lastEventCode = 17;
        record.pendingNotice = c.notice;
        FakeDesktop desktop;
        RelayNotices(record, 2, desktop.Calls());
        EXPECT_EQ(desktop.posted, (std::vector<Posted>{{77, c.message, c.wParam, 2}})) << int(c.notice);
        EXPECT_EQ(record.pendingNotice, kNoticeNone);
        EXPECT_TRUE(desktop.notices.empty());
    }
}

// Both steps share one desktop, so the single notification counted at the end also shows that the
// dropped setting notice produced none.
TEST(NoticeRelay, WithoutAMainWindowASettingNoticeIsDroppedAndAnEventBecomesADesktopNotification) {
    LineRecord record{};
    record.pendingNotice = kNoticeAutoReceive;
    FakeDesktop desktop;
    RelayNotices(record, 1, desktop.Calls());
    EXPECT_TRUE(desktop.posted.empty());
    EXPECT_EQ(record.pendingNotice, kNoticeNone);

    record.pendingNotice = kNoticeEvent;
    record.lastEventCode = 5;
    RelayNotices(record, 1, desktop.Calls());
    EXPECT_TRUE(desktop.posted.empty());
    // ASSERT rather than EXPECT, because the next line indexes the first notice and must not run
    // on an empty vector.
    ASSERT_EQ(desktop.notices.size(), 1u);
    EXPECT_NE(desktop.notices[0].find("event 5"), std::string::npos);
}

TEST(NoticeRelay, TheManagerFlagBringsARunningManagerForwardOrStartsOne) {
    LineRecord record{};
    record.controllerFlags = kManagerNoticeBit;
    FakeDesktop desktop;
    RelayNotices(record, 1, desktop.Calls());
    EXPECT_EQ(desktop.managerStarts, 1);
    EXPECT_EQ(record.controllerFlags, 0);

    // The second half gives the desktop a manager window, 9. The start count staying at 1 shows
    // that the running manager is used instead of a new one, and the post to window 9 carries
    // wParam 1 and lParam 0.
    desktop.manager = 9;
    record.controllerFlags = kManagerNoticeBit;
    RelayNotices(record, 1, desktop.Calls());
    EXPECT_EQ(desktop.managerStarts, 1);
    EXPECT_EQ(desktop.forward, 1);
    EXPECT_EQ(desktop.posted, (std::vector<Posted>{{9, kWmOpenViewFile, 1, 0}}));
}

TEST(NoticeRelay, TheCallerIdRequestOpensTheWindowWithTheRecordsTextsOrWaitsWithoutOne) {
    LineRecord record{};
    std::strcpy(record.phoneNumber, "[5551234]");
    std::strcpy(record.callerIdWindowText, "clients.bkx");
    record.callerIdRequest = 2;
    FakeDesktop desktop;
    RelayNotices(record, 1, desktop.Calls(false));
    EXPECT_EQ(record.callerIdRequest, 2) << "no window to show: the request stays";
    RelayNotices(record, 1, desktop.Calls());
    EXPECT_EQ(desktop.callerIds, (std::vector<std::string>{"[5551234]|clients.bkx|1|1"}));
    EXPECT_EQ(record.callerIdRequest, 0);
}

TEST(EngineCommands, MenuCommandsAreTheEnginesShortCommandTextsAndFollowTheLinesState) {
    EXPECT_EQ(EngineCommandText(kCommandReceive), "/~ /r");
    EXPECT_EQ(EngineCommandText(kCommandAnswer), "/~ /q");
    EXPECT_EQ(EngineCommandText(kCommandOffHook), "/~ /l");
    EXPECT_EQ(EngineCommandText(kCommandStop), "/~ /b");
    EXPECT_EQ(EngineCommandText(kCommandAutoAnswer), "/~ /c");
    EXPECT_EQ(EngineCommandText(kCommandExit), "/~ /e");
    // A command outside the known set yields an empty text.
    EXPECT_EQ(EngineCommandText('Q'), "");

    LineRecord idle{};
    CommandStates s = StatesOf(idle);
    EXPECT_TRUE(s.receive && s.answer && s.offHook);
    EXPECT_FALSE(s.stop);
    LineRecord busy{};
    busy.statusMirror[0] = 3;  // a job runs, not waiting for calls
    s = StatesOf(busy);
    EXPECT_FALSE(s.receive || s.answer || s.offHook);
    EXPECT_TRUE(s.stop);
    LineRecord waiting{};
    // Mode 1 together with the waiting byte still allows receive and answer, unlike the busy
    // record above, and stop is offered as well. Byte 6 is set for the autoAnswer state.
    waiting.statusMirror[0] = 1;
    waiting.statusMirror[1] = 1;
    waiting.statusMirror[6] = 1;
    s = StatesOf(waiting);
    EXPECT_TRUE(s.receive && s.answer && s.stop && s.autoAnswer);
}

}  // namespace
}  // namespace kxaview

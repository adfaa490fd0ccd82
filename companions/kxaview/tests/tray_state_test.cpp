// The tray icon the controller shows for its lines' states and the tick counter, and the left
// click's choice.
#include <gtest/gtest.h>

#include <vector>

#include "companions/kxaview/tray_state.h"
#include "kxdrv32/core/tray_window.h"

namespace kxaview {
namespace {

// The arguments follow the field order of IconLine, so Line(1, 1) is mode 1 and waiting, and
// Line(4, 0, 1) is mode 4 with the handset up.
IconLine Line(uint8_t mode, uint8_t waiting = 0, uint8_t handset = 0, uint8_t newMessage = 0, uint8_t blink = 0) {
    return IconLine{mode, waiting, handset, newMessage, blink};
}

TEST(ControllerTrayIcon, OneLine) {
    struct Case {
        const char* what;
        IconLine line;
        uint64_t ticks;
        int icon;
    };
    // The tick values pick both the blink phase (bit 3) and the animation frame (ticks / 4). Tick
    // 20 gives frame 5, and 5 % 4 = 1 makes it kIconFax1; tick 8 gives frame 2, hence kIconOther2
    // for mode 6.
    const Case cases[] = {
        {"idle, bit 3 set", Line(0), 8, kIconIdle},
        {"idle, bit 3 clear", Line(0), 4, kIconKeep},
        {"waiting, bit 3 set", Line(1, 1), 8, kIconWaiting},
        {"waiting with a new message that blinks", Line(1, 1, 0, 1, 1), 4, kIconWaitingNew},
        {"waiting with a new message, no blink", Line(1, 1, 0, 1, 0), 4, kIconKeep},
        {"receiving, frame 0", Line(3), 0, kIconFax0},
        {"sending, frame 3", Line(4), 12, kIconFax3},
        {"receiving, frame 5", Line(3), 20, kIconFax1},
        {"fax with the handset up", Line(4, 0, 1), 4, kIconHandset1},
        {"fax with the handset up, even frame", Line(3, 0, 1), 8, kIconHandset0},
        {"recording", Line(8), 4, kIconVoice1},
        {"recording, even frame", Line(8), 8, kIconVoice0},
        {"another job", Line(6), 8, kIconOther2},
    };
    for (const Case& c : cases) {
        const std::vector<IconLine> lines = {c.line};
        EXPECT_EQ(ControllerTrayIcon(lines, c.ticks), c.icon) << c.what;
    }
}

TEST(ControllerTrayIcon, SeveralLines) {
    // The last active line decides.
    EXPECT_EQ(ControllerTrayIcon(std::vector{Line(3), Line(8)}, 4), kIconVoice1);
    // The idle line at the end does not displace the fax line before it, which in turn wins over
    // the recording line.
    EXPECT_EQ(ControllerTrayIcon(std::vector{Line(8), Line(4), Line(0)}, 0), kIconFax0);
    EXPECT_EQ(ControllerTrayIcon(std::vector{Line(1), Line(1, 1)}, 0), kIconOther0) << "line 1 is active, waits not";
    // None active: the waiting blink, else the idle icon.
    EXPECT_EQ(ControllerTrayIcon(std::vector{Line(1, 1), Line(0)}, 8), kIconWaiting);
    // The waiting state and the new message may come from different lines: here the first waits
    // and the idle second one has the blinking message.
    EXPECT_EQ(ControllerTrayIcon(std::vector{Line(1, 1), Line(0, 0, 0, 1, 1)}, 0), kIconWaitingNew);
    EXPECT_EQ(ControllerTrayIcon(std::vector{Line(0), Line(6, 1)}, 0), kIconKeep);
    // With several idle lines the idle icon is returned at tick 0 too, whereas a single idle line
    // needs bit 3 set.
    EXPECT_EQ(ControllerTrayIcon(std::vector{Line(0), Line(0)}, 0), kIconIdle);
}

// Walks one record through the combinations: the message byte alone is not enough, the value 2 in
// byte 4 completes the condition, and clearing the message byte ends it again.
TEST(LeftClick, OpensTheLogBookForANewMessageThatAsksForIt) {
    LineRecord record{};
    EXPECT_FALSE(LeftClickOpensLogBook(record));
    record.statusMirror[3] = 1;
    EXPECT_FALSE(LeftClickOpensLogBook(record));
    record.statusMirror[4] = 2;
    EXPECT_TRUE(LeftClickOpensLogBook(record));
    record.statusMirror[3] = 0;
    EXPECT_FALSE(LeftClickOpensLogBook(record));
}

}  // namespace
}  // namespace kxaview

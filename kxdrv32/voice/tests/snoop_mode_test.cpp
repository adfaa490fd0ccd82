// The snoop mode's own rules without a line: the watch line of the log and the longest recording
// of one snooped call.
#include <gtest/gtest.h>

#include "kxdrv32/voice/snoop_mode.h"

namespace voice {
namespace {

struct WatchTextCase {
    uint32_t flags;
    const char* text;
};

TEST(SnoopWatchText, SaysWhatIsWatchedAndRecorded) {
    const WatchTextCase cases[] = {
        {0x101, "~InOn: RecOff, AONOff; ~OutOn: RecOff"},
        {0x1909, "~InOn: RecOn, AONOn; ~OutOn: RecOn"},
        {0x1101, "~InOn: RecOff, AONOn; ~OutOn: RecOff"},
        {0x900, "~InOn: RecOn, AONOff; ~OutOff; "},
        {0x9, "~InOff; ~OutOn: RecOn"},
    };
    for (const WatchTextCase& c : cases) EXPECT_EQ(SnoopWatchText(c.flags), c.text) << std::hex << c.flags;
}

struct LimitCase {
    const char* name;
    int32_t recordTicks;
    int32_t maxRecordTicks;
    int64_t freeBytes;
    int32_t expected;
};

TEST(SnoopRecordLimit, IsRecTimeCappedByTheLongestRecordingAndTheDisk) {
    constexpr int64_t kMb = 1 << 20;
    constexpr int32_t kRate = 22050;  // bytes per second
    const LimitCase cases[] = {
        {"RecTime as it stands", 60 * 18, 1800 * 18, -1, 60 * 18},
        {"RecTime above the longest recording stays", 3600 * 18, 1800 * 18, -1, 3600 * 18},
        {"a negative RecTime is the longest recording", -18, 1800 * 18, -1, 1800 * 18},
        {"no limit as the settings hold it", 0x7FFF0000, 1800 * 18, -1, 1800 * 18},
        {"the disk holds less", 3600 * 18, 1800 * 18, 16 * kMb + 100 * kRate, 100 * 18},
        {"a negative RecTime on a nearly full disk", -18, 1800 * 18, 16 * kMb + 10 * kRate + 5, 10 * 18},
        {"only the reserve is free", 60 * 18, 1800 * 18, 16 * kMb, 0},
        {"less than the reserve is free", 60 * 18, 1800 * 18, kMb, 0},
        {"plenty of room", 60 * 18, 1800 * 18, 1000 * kMb, 60 * 18},
    };
    for (const LimitCase& c : cases) {
        SnoopSettings s;
        s.recordTicks = c.recordTicks;
        s.maxRecordTicks = c.maxRecordTicks;
        EXPECT_EQ(SnoopRecordLimit(s, c.freeBytes, kRate), c.expected) << c.name;
    }
}

TEST(FolderFreeBytes, ReadsTheFileSystemOrSaysUnknown) {
    EXPECT_GT(FolderFreeBytes("/tmp/"), 0);
    EXPECT_EQ(FolderFreeBytes("/no/such/folder/"), -1);
    EXPECT_EQ(FolderFreeBytes(""), -1);
}

}  // namespace
}  // namespace voice

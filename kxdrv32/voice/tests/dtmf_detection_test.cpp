/*
 * Plays generated key signals into the software detector and compares the complete string of keys
 * it reports, so a missed, extra or misplaced key fails alike. Listen feeds the samples one by
 * one, and the detector reports each key to the ListeningLine, which appends it to keys. KeysHeard
 * builds a new line and detector for each signal, so nothing heard earlier affects the next
 * result.
 */
#include "kxdrv32/voice/dtmf_detection.h"

#include <gtest/gtest.h>

#include "kxdrv32/voice/tests/detector_harness.h"

namespace voice {
namespace {

using test::Listen;
using test::ListeningLine;
using test::MakeDetector;
using test::Samples;

std::string KeysHeard(const Samples& s) {
    ListeningLine line;
    SoftDetectSettings settings;
    settings.options = kSoftDetectDtmf;
    SoftDetector d = MakeDetector(line, kMaskKeyCommands, settings);
    Listen(d, s);
    return line.keys;
}

TEST(SoftDtmfDetection, DigitStringsFromSpandspAreHeardCleanAndOnANoisyLine) {
    // "99" and "1224567" repeat a key, which must count twice when a gap separates the tones.
    const char* strings[] = {"0123456789", "*#ABCD", "5", "1224567", "99", "0#0#", "D1C2B3A4"};
    for (const char* digits : strings) {
        for (double noise : {0.0, -50.0, -40.0}) {
            Samples s = test::DtmfDigits(digits, -10);
            test::AddNoise(s, noise, 7);
            EXPECT_EQ(KeysHeard(s), digits) << "noise " << noise;
        }
    }
}

TEST(SoftDtmfDetection, SoxKeyFiveHeldATenthOfASecond) {
    ListeningLine line;
    SoftDetectSettings settings;
    settings.options = kSoftDetectDtmf;
    SoftDetector d = MakeDetector(line, kMaskKeyCommands, settings);
    // Key 5 is the pair 770 and 1336 Hz; remix 1-2 mixes the two channels into one.
    Listen(d, test::Sox("0.1 sine 770 sine 1336 remix 1-2 vol 0.5 pad 0 0.1"));
    EXPECT_EQ(line.keys, "5");
    EXPECT_TRUE(line.Logged("Soft Tone Digit 5"));
}

struct LevelCase {
    int level;  // dBm0 per tone
    int twist;  // dB the high group lies below the low group
    bool heard;
};

TEST(SoftDtmfDetection, LevelAndTwistLimits) {
    // A twist of 3 dB is accepted in both directions and 10 dB refused; the range between is not
    // pinned down here.
    const LevelCase cases[] = {
        {-3, 0, true},    {-10, 0, true},  {-20, 0, true},   {-26, 0, true},  {-35, 0, true},
        {-60, 0, false},
        {-20, 3, true},   {-20, -3, true}, {-26, 3, true},   {-26, -3, true},
        {-20, 10, false}, {-20, -10, false},
    };
    for (const LevelCase& c : cases) {
        Samples s = test::DtmfDigits("1470", c.level, c.twist);
        // The keys 1, 4, 7 and 0 cover all four low-group tones.
        EXPECT_EQ(KeysHeard(s), c.heard ? "1470" : "") << c.level << " dBm0, twist " << c.twist;
    }
}

TEST(SoftDtmfDetection, ShortTonesAndGapsAreDroppedOrJoined) {
    // 30 ms tones are too short to be keys; a 100 ms tone broken by 20 ms is one key.
    EXPECT_EQ(KeysHeard(test::DtmfDigits("123", -10, 0, 30, 100)), "");
    EXPECT_EQ(KeysHeard(test::Join({test::DtmfDigits("7", -10, 0, 60, 20), test::DtmfDigits("7", -10, 0, 100, 100)})),
              "7");
}

TEST(SoftDtmfDetection, ASingleToneIsNoKey) {
    // These are the two halves of key 5, each sent alone.
    EXPECT_EQ(KeysHeard(test::Sox("0.2 sine 770 vol 0.5 pad 0 0.2")), "");
    EXPECT_EQ(KeysHeard(test::Sox("0.2 sine 1336 vol 0.5 pad 0 0.2")), "");
}

}  // namespace
}  // namespace voice

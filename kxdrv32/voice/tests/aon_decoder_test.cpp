#include "kxdrv32/voice/aon_decoder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <random>

#include "kxdrv32/voice/aon_number.h"
#include "kxdrv32/voice/tests/line_signals.h"

namespace voice {
namespace {

using test::Samples;

struct BurstShape {
    int level = -10;        // dBm0 per tone
    double offset = 0;      // relative frequency offset
    char oneTone = 0;       // a symbol sent with only its lower tone, at this index...
    int oneToneIndex = -1;
};

Samples Burst(const std::string& symbols, const BurstShape& shape = {}) {
    return test::AonBurst(symbols, shape.level, shape.offset, shape.oneToneIndex);
}

// The line's capture (AonGain 192) of the signal, decoded.
std::string Decode(const Samples& line, std::string* symbols = nullptr) {
    AonCapture capture;
    StartAonCapture(capture, 8000, 192);
    for (int16_t x : line) CaptureAonSample(capture, x);
    const std::string s = DecodeAonSymbols(capture.samples);
    if (symbols) *symbols = s;
    return AssembleAonNumber(s);
}

// The number as the answer shows it: the category behind it, adjusted to AonNumberLength 7.
std::string Shown(std::string number) {
    number = MoveAonCategory(number);
    AonNumberSettings settings;
    std::string groups = "322";
    AdjustAonNumber(settings, number, groups, settings.numberLength, kAonNumberPositions);
    return number;
}

TEST(AonDecoder, FrameEndThenStartGivesTheNumberWithItsCategory) {
    std::string symbols;
    const std::string number = Decode(Burst("7654321S37654321"), &symbols);
    EXPECT_EQ(symbols, "7654321S37654321");
    EXPECT_EQ(number, "[12345673]");
    std::string shown = Shown(number);
    EXPECT_EQ(shown, "[1234567]-3");
    CutAonCategory(shown);
    EXPECT_EQ(shown, "[1234567]");
}

struct BurstCase {
    const char* name;
    std::string sent;
    BurstShape shape;
    double noise;      // dBm0, 0 = none
    int requestTone;   // ms of 500 Hz before the burst
    std::string number;
    int silence = 0;   // ms of quiet line before the burst
};

TEST(AonDecoder, BurstsAsTheLineDeliversThem) {
    const BurstCase cases[] = {
        {"whole frames", "S37654321S37654321", {}, 0, 0, "[12345673]"},
        {"doubled digit: a repeat copies the symbol before it", "76542R1S176542R1", {}, 0, 0, "[12245671]"},
        {"two repeats", "S29R8R6R3S29R8R6R", {}, 0, 0, "[36688992]"},
        {"first two digits equal: a repeat right before the start", "S27654R1RS27654R1R", {}, 0, 0, "[11445672]"},
        {"loud", "7654321S37654321", {-6}, 0, 0, "[12345673]"},
        {"quiet", "7654321S37654321", {-20}, 0, 0, "[12345673]"},
        {"frequencies 1.5 % high", "7654321S37654321", {-10, 0.015}, 0, 0, "[12345673]"},
        {"frequencies 1.5 % low", "7654321S37654321", {-10, -0.015}, 0, 0, "[12345673]"},
        {"20 dB signal to noise", "7654321S37654321", {-10}, -30, 0, "[12345673]"},
        {"after the request tone", "S37654321S37654321", {}, -45, 100, "[12345673]"},
        {"a quarter second before the burst", "7654321S37654321", {}, -45, 0, "[12345673]", 250},
    };
    for (const BurstCase& c : cases) {
        Samples line;
        if (c.requestTone) line = test::Sox(std::to_string(c.requestTone / 1000.0) + " sine 500 vol 0.3");
        const Samples quiet = test::Silence(c.silence);
        line.insert(line.end(), quiet.begin(), quiet.end());
        const Samples burst = Burst(c.sent, c.shape);
        line.insert(line.end(), burst.begin(), burst.end());
        test::AddNoise(line, c.noise, 11);
        std::string symbols;
        EXPECT_EQ(Decode(line, &symbols), c.number) << c.name << ": " << symbols;
    }
}

TEST(AonDecoder, DamagedBurstsAreRefusedNotMisread) {
    struct Damaged {
        const char* name;
        Samples line;
        std::string number;
    };
    Samples noise = test::Silence(700);
    test::AddNoise(noise, -20, 5);
    const Damaged cases[] = {
        {"too few symbols", Burst("4321S"), "[xxxxxxxx]"},
        {"no frame start", Burst("7654321765432"), "[xxxxxxxx]"},
        {"a frame one symbol short", Burst("S3765421S3765421"), "[xxxxxxxx]"},
        {"copies that disagree leave the digit unknown", Burst("7654321S37654521"), "[12x45673]"},
        {"a symbol short of a tone: the copy that lost it is refused where it disagrees",
         Burst("7654321S37654321", {-10, 0, 0, 10}), "[1xxxxx73]"},
        {"R1 timing with gaps", test::BellMf("K37654321K37654321"), "[xxxxxxxx]"},
        {"noise", noise, "[xxxxxxxx]"},
        {"silence", test::Silence(700), "[xxxxxxxx]"},
    };
    for (const Damaged& c : cases) {
        std::string symbols;
        EXPECT_EQ(Decode(c.line, &symbols), c.number) << c.name << ": " << symbols;
    }
}

TEST(AonDecoder, ASymbolHeardInTwoBlocksIsStoredOnce) {
    // 60 ms symbols: the block after a symbol's first still hears it.
    Samples line;
    for (char c : std::string("7654321S37654321")) {
        const Samples s = Burst(std::string(1, c));
        line.insert(line.end(), s.begin(), s.end());
        line.insert(line.end(), s.begin(), s.begin() + s.size() / 2);
    }
    std::string symbols;
    EXPECT_EQ(Decode(line, &symbols), "[12345673]");
    EXPECT_EQ(symbols, "7654321S37654321");
}

TEST(AonDecoder, AnyCaptureAndAnySymbolStringGiveAWellFormedNumber) {
    std::mt19937 random(31);
    const std::string alphabet = "0123456789SRx";
    for (int run = 0; run < 2000; ++run) {
        std::string symbols;
        const int length = static_cast<int>(random() % 20);
        for (int i = 0; i < length; ++i) symbols += alphabet[random() % alphabet.size()];
        const std::string number = AssembleAonNumber(symbols);
        ASSERT_EQ(number.size(), 10u) << symbols;
        EXPECT_EQ(number.front(), '[');
        EXPECT_EQ(number.back(), ']');
        for (int p = 1; p <= 8; ++p) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(number[p])) || number[p] == 'x');
    }
    for (int run = 0; run < 50; ++run) {
        std::vector<int8_t> capture(random() % 6000);
        for (int8_t& b : capture) b = static_cast<int8_t>(random());
        const std::string symbols = DecodeAonSymbols(capture);
        EXPECT_LE(symbols.size(), 16u);
        EXPECT_EQ(symbols.find_first_not_of(alphabet), std::string::npos) << symbols;
    }
}

TEST(AonCapture, ResamplesAndScalesToSignedBytes) {
    AonCapture capture;
    StartAonCapture(capture, 9600, 192);
    for (int i = 0; i < 9600; ++i) CaptureAonSample(capture, i % 2 ? 32767 : -640);
    EXPECT_EQ(capture.samples.size(), 8000u);
    EXPECT_EQ(*std::max_element(capture.samples.begin(), capture.samples.end()), 127);
    EXPECT_EQ(*std::min_element(capture.samples.begin(), capture.samples.end()), -10);
    StartAonCapture(capture, 8000, 192);
    for (int i = 0; i < 30000; ++i) CaptureAonSample(capture, 100);
    EXPECT_EQ(capture.samples.size(), kAonCaptureBytes);
}

struct AdjustCase {
    AonNumberSettings settings;
    std::string text;
    int expected, positions;
    std::string result;
    std::string groups;
};

TEST(AonNumber, AdjustedToTheLinesNumberLength) {
    AonNumberSettings local;
    AonNumberSettings sixDigits;
    sixDigits.numberLength = 6;
    AonNumberSettings masked;
    masked.aonMask = "12";
    masked.groups2 = "3322";
    AonNumberSettings callerId;
    callerId.callerIdFormat = true;
    callerId.aonMask = "8495";
    const AdjustCase cases[] = {
        {local, "[1234567]-3", 7, kAonNumberPositions, "[1234567]-3", "322"},
        {sixDigits, "[1234567]-3", 6, kAonNumberPositions, "[234567]-3", "322"},
        {masked, "[1234567]-3", 5, kAonNumberPositions, "[34567]-3", "322"},
        {masked, "[7654321]-3", 5, kAonNumberPositions, "[7654321]-3", "3322"},
        {callerId, "[84951234567]", 11, 11, "[1234567]", "322"},
        {callerId, "[5551234]", 7, 7, "[5551234]", "322"},
        {local, "", 7, 8, "", "322"},
    };
    for (const AdjustCase& c : cases) {
        std::string text = c.text, groups = "322";
        AdjustAonNumber(c.settings, text, groups, c.expected, c.positions);
        EXPECT_EQ(text, c.result) << c.text;
        if (!c.settings.callerIdFormat || !c.settings.aonMask.empty()) {
            EXPECT_EQ(groups, c.groups) << c.text;
        }
    }
}

}  // namespace
}  // namespace voice

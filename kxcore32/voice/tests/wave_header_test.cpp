// The wave header layouts we write, and VoiceFileTime on sound and damaged headers.
#include "kxcore32/kxcore32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kxcore32/voice/tests/voice_fixtures.h"

namespace {

using voice_test::TempFolder;

// One expected header entry. With size 0 only the text counts and the value is ignored.
struct Field {
    int offset;
    int size;  // 2 or 4 bytes little-endian, or 0 for four characters in `text`
    uint32_t value;
    const char* text = nullptr;
};

// Starts at the highest byte and shifts it up: the bytes 0x11, 0x2B read as 0x2B11, which is
// 11025.
uint32_t At(const uint8_t* bytes, int offset, int size) {
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = v << 8 | bytes[offset + i];
    return v;
}

void ExpectLayout(const uint8_t* header, const std::vector<Field>& fields, const char* name) {
    for (const Field& f : fields) {
        if (f.size == 0)
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(header + f.offset), 4), f.text)
                << name << " at " << f.offset;
        else
            EXPECT_EQ(At(header, f.offset, f.size), f.value) << name << " at " << f.offset;
    }
}

constexpr uint32_t D = 51200;  // 200 blocks of 256 bytes

TEST(WavFileHeader, PcmLayoutHoldsTheWholeFileLengthAndAFactChunk) {
    uint8_t h[90];
    ASSERT_EQ(FillWavFileHeader(1, 16, 11025, D, h), 56u);
    // The length field holds the file size with its 56 header bytes, not the size less 8. The fact
    // chunk counts samples, so 51200 bytes of 16-bit sound give 25600.
    ExpectLayout(h, {{0, 0, 0, "RIFF"}, {4, 4, D + 56}, {8, 0, 0, "WAVE"}, {12, 0, 0, "fmt "}, {16, 4, 16},
                     {20, 2, 1}, {22, 2, 1}, {24, 4, 11025}, {28, 4, 22050}, {32, 2, 2}, {34, 2, 16},
                     {36, 0, 0, "fact"}, {40, 4, 4}, {44, 4, D / 2}, {48, 0, 0, "data"}, {52, 4, D}},
                 "PCM");
    // With the last argument true and rate 0, the header describes 8-bit sound at 4800 Hz although
    // 16 bits are passed in. The buffer is reused, so the zero lengths show that the old values
    // were overwritten.
    ASSERT_EQ(FillWavFileHeader(1, 16, 0, 0, h, true), 56u);
    ExpectLayout(h, {{4, 4, 0}, {24, 4, 4800}, {28, 4, 4800}, {32, 2, 1}, {34, 2, 8}, {44, 4, 0}, {52, 4, 0}},
                 "PCM placeholder");
}

TEST(WavFileHeader, ImaAndGsmLayoutsCarryBlockSizesAndSampleCounts) {
    uint8_t h[90];
    ASSERT_EQ(FillWavFileHeader(17, 16, 8000, D, h), 60u);
    // A 256-byte block holds 505 samples: one in its 4-byte header and two in each of the other
    // 252 bytes. The byte rate is 8000 x 256 / 505 = 4055, rounded down, and 200 blocks make
    // 101000 samples.
    ExpectLayout(h, {{4, 4, D + 60}, {16, 4, 20}, {20, 2, 17}, {22, 2, 1}, {24, 4, 8000}, {28, 4, 4055},
                     {32, 2, 256}, {34, 2, 4}, {36, 2, 2}, {38, 2, 505}, {40, 0, 0, "fact"}, {44, 4, 4},
                     {48, 4, 505 * (D / 256)}, {52, 0, 0, "data"}, {56, 4, D}},
                 "IMA");
    // 100 whole blocks of 65 bytes with 320 samples each: 32000 samples, and 8000 x 65 / 320 =
    // 1625 bytes a second.
    const uint32_t gsmData = 65 * 100;
    ASSERT_EQ(FillWavFileHeader(49, 16, 8000, gsmData, h), 60u);
    ExpectLayout(h, {{4, 4, gsmData + 60}, {20, 2, 49}, {28, 4, 1625}, {32, 2, 65}, {34, 2, 0}, {36, 2, 2},
                     {38, 2, 320}, {48, 4, 32000}, {56, 4, gsmData}},
                 "GSM");
    FillWavFileHeader(17, 16, 0, 0, h, true);
    ExpectLayout(h, {{4, 4, 0}, {24, 4, 8000}, {28, 4, 4055}, {48, 4, 0}, {56, 4, 0}}, "IMA placeholder");
}

TEST(WavFileHeader, MicrosoftAdpcmLayoutCarriesTheSevenStandardPairs) {
    uint8_t h[90];
    ASSERT_EQ(FillWavFileHeader(2, 16, 8000, D, h), 90u);
    // Here a block holds 500 samples: two in its 7-byte header and 498 in the other 249 bytes. So
    // the byte rate is 8000 x 256 / 500 = 4096.
    ExpectLayout(h, {{4, 4, D + 90}, {16, 4, 50}, {20, 2, 2}, {22, 2, 1}, {24, 4, 8000}, {28, 4, 4096},
                     {32, 2, 256}, {34, 2, 4}, {36, 2, 32}, {38, 2, 500}, {40, 2, 7}, {70, 0, 0, "fact"},
                     {74, 4, 4}, {78, 4, 500 * (D / 256)}, {82, 0, 0, "data"}, {86, 4, D}},
                 "MS ADPCM");
    const int16_t pairs[14] = {256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232};
    // The seven pairs take 28 bytes from offset 42, which is why the fact chunk starts at 70. The
    // cast brings back the sign that At loses.
    for (int i = 0; i < 14; ++i) EXPECT_EQ(static_cast<int16_t>(At(h, 42 + 2 * i, 2)), pairs[i]) << "pair value " << i;
    // The placeholder's byte rate is half its sample rate, not the 2457 that the block formula
    // would give for 4800 Hz.
    FillWavFileHeader(2, 16, 0, 0, h, true);
    ExpectLayout(h, {{24, 4, 4800}, {28, 4, 2400}}, "MS ADPCM placeholder");
}

// Fills a valid PCM header first and then overwrites the two numbers that the play time is worked
// out from, so the caller's values win. The result is a bare header with no sound after it.
std::vector<uint8_t> Header(uint32_t riffLength, uint32_t bytesPerSecond, const char* fmt = "fmt ") {
    std::vector<uint8_t> h(56);
    FillWavFileHeader(1, 16, 8000, 0, h.data());
    for (int i = 0; i < 4; ++i) {
        h[4 + i] = static_cast<uint8_t>(riffLength >> (8 * i));
        h[28 + i] = static_cast<uint8_t>(bytesPerSecond >> (8 * i));
    }
    std::memcpy(&h[12], fmt, 4);
    return h;
}

TEST(VoiceFileTime, TellsTenthsOfSecondsAndNeverDividesByZeroOrWraps) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int expected;
    };
    std::vector<uint8_t> pcm = Header(8056, 16000);
    pcm.resize(8056);
    // The time is (RIFF length - 30) x 10 / byte rate, rounded down: 8026 x 10 / 8000 = 10, and
    // 8026 x 10 / 16000 = 5. The first case is a file of only 56 bytes, so the length field
    // decides and not the size on disk. A result too big for 32 bits is held at INT32_MAX. Only
    // the first three letters of the chunk name matter, as the fmtX case shows.
    const Case cases[] = {
        {"a second at 8000 bytes/s", Header(8056, 8000), 10},
        {"the same at 16000 bytes/s", pcm, 5},
        {"byte rate 0", Header(8056, 0), -62},
        {"RIFF length below the 30 counted as header", Header(12, 8000), 0},
        {"the largest RIFF length at one byte a second", Header(0xFFFFFFFFu, 1), INT32_MAX},
        {"no fmt chunk", Header(8056, 8000, "LIST"), -62},
        {"fmt without its blank", Header(8056, 8000, "fmtX"), 10},
        {"shorter than a header", {'R', 'I', 'F', 'F'}, -62},
        {"not RIFF", std::vector<uint8_t>(200, 'x'), -62},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const auto path = folder / "v.wav";
        voice_test::WriteBytes(path, c.bytes);
        EXPECT_EQ(VoiceFileTime(path.c_str()), c.expected) << c.what;
    }
    // A file that cannot be opened has its own code, apart from the -62 for contents that make no
    // sense.
    EXPECT_EQ(VoiceFileTime((folder / "missing.wav").c_str()), -61);
}

}  // namespace

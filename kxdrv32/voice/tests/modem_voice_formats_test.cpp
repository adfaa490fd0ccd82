// Each modem voice format against an independent converter: sox for the linear formats, A-law,
// mu-law and GSM 06.10 streams; spandsp for G.721 and the two IMA ADPCM nibble orders.
#include "kxdrv32/voice/modem_voice_formats.h"

#include <gtest/gtest.h>

extern "C" {
#include <spandsp.h>
}

#include <algorithm>
#include <cmath>

#include "kxdrv32/voice/tests/voice_data_fixtures.h"

namespace voice {
namespace {

using voice_test::DecodeStream;
using voice_test::EncodeStream;

std::vector<int16_t> Signal() {
    std::vector<int16_t> s = voice_test::Speech();
    const auto tones = voice_test::Tones(8000, 8000, 30000);
    s.insert(s.end(), tones.begin(), tones.end());
    s.resize(s.size() / 2 * 2);  // whole bytes of the 4-bit formats
    return s;
}

// sox's reading of raw modem bytes as 16-bit samples, and its writing of 16-bit samples.
std::vector<int16_t> SoxDecode(const voice_test::TempFolder& dir, const std::string& type,
                               const std::vector<uint8_t>& bytes) {
    const auto in = dir / "in.raw", out = dir / "out.raw";
    voice_test::WriteBytes(in, bytes);
    if (!voice_test::Run("sox -r 8000 -c 1 " + type + " " + in.string() + " -t raw -e signed -b 16 " + out.string()))
        return {};
    return voice_test::ReadRawSamples(out);
}

std::vector<uint8_t> SoxEncode(const voice_test::TempFolder& dir, const std::string& type,
                               const std::vector<int16_t>& samples) {
    const auto in = dir / "in.raw", out = dir / "out.raw";
    voice_test::WriteRawSamples(in, samples);
    if (!voice_test::Run("sox -D -r 8000 -c 1 -t raw -e signed -b 16 " + in.string() + " -r 8000 -c 1 " + type + " " +
                         out.string()))
        return {};
    return voice_test::ReadBytes(out);
}

// sox rounds the bits a format drops, the modem formats truncate them: sox gets the samples with
// those bits already cleared.
struct SoxFormat {
    int32_t format;
    const char* soxType;
    int droppedBits;
};
const SoxFormat kSoxFormats[] = {
    {kVoiceMuLaw, "-t raw -e mu-law -b 8", 2},
    {kVoiceALaw, "-t raw -e a-law -b 8", 3},
    {kVoiceSigned8, "-t raw -e signed -b 8", 8},
    {kVoicePcm8, "-t raw -e unsigned -b 8", 8},
    {kVoiceSigned16, "-t raw -e signed -b 16 -L", 0},
};

TEST(ModemVoiceFormats, LinearAndCompandedFormatsDecodeAndEncodeAsSox) {
    voice_test::TempFolder dir;
    // Every byte value (every pair for 16 bits is covered by the speech).
    std::vector<uint8_t> allBytes(256);
    for (int i = 0; i < 256; ++i) allBytes[i] = static_cast<uint8_t>(i);
    const auto signal = Signal();
    for (const SoxFormat& f : kSoxFormats) {
        SCOPED_TRACE(f.format);
        if (f.format != kVoiceSigned16) {
            EXPECT_EQ(DecodeStream(f.format, allBytes), SoxDecode(dir, f.soxType, allBytes));
        }
        const auto ours = EncodeStream(f.format, signal);
        std::vector<int16_t> truncated(signal);
        for (auto& x : truncated) x = static_cast<int16_t>(x & ~((1 << f.droppedBits) - 1));
        const auto theirs = SoxEncode(dir, f.soxType, truncated);
        ASSERT_EQ(ours.size(), theirs.size());
        size_t differences = 0;
        for (size_t i = 0; i < ours.size(); ++i) {
            if (ours[i] == theirs[i]) continue;
            ++differences;
            if (f.format == kVoiceSigned16) {
                // 289 sends 0x11 for 0x10: no DLE in the stream.
                ASSERT_TRUE(theirs[i] == 0x10 && ours[i] == 0x11) << i;
            } else {
                // mu-law: sox and the G.711 bias part on a value at a step's edge by one step.
                ASSERT_EQ(f.format, kVoiceMuLaw) << i;
                const int a = DecodeStream(f.format, {ours[i]})[0], b = DecodeStream(f.format, {theirs[i]})[0];
                ASSERT_LE(std::abs(a - b), std::max(16, std::abs(signal[i]) / 8)) << i << " sample " << signal[i];
            }
        }
        if (f.format != kVoiceSigned16) {
            EXPECT_LT(differences, ours.size() / 10);
        }
        if (f.format == kVoiceSigned16) {
            EXPECT_GT(differences, 0u);
            EXPECT_EQ(std::count(ours.begin(), ours.end(), 0x10), 0);
            EXPECT_EQ(DecodeStream(f.format, theirs), signal);
        }
    }
}

TEST(ModemVoiceFormats, G721CodesAndSamplesAreSpandspsG726At32kLowNibbleFirst) {
    const auto signal = Signal();
    g726_state_t* encoder = g726_init(nullptr, 32000, G726_ENCODING_LINEAR, G726_PACKING_RIGHT);
    std::vector<uint8_t> theirs(signal.size() / 2);
    ASSERT_EQ(g726_encode(encoder, theirs.data(), signal.data(), static_cast<int>(signal.size())),
              static_cast<int>(theirs.size()));
    g726_free(encoder);
    EXPECT_EQ(EncodeStream(kVoiceG721, signal), theirs);

    g726_state_t* decoder = g726_init(nullptr, 32000, G726_ENCODING_LINEAR, G726_PACKING_RIGHT);
    std::vector<int16_t> expected(signal.size());
    g726_decode(decoder, expected.data(), theirs.data(), static_cast<int>(theirs.size()));
    g726_free(decoder);
    const auto ours = DecodeStream(kVoiceG721, theirs);
    ASSERT_EQ(ours.size(), expected.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        // spandsp wraps an overloaded value when it scales 14 bits to 16; we clip it.
        if (ours[i] == 32764 || ours[i] == -32768) continue;
        ASSERT_EQ(ours[i], expected[i]) << i;
    }
}

std::vector<uint8_t> SwapAllNibbles(std::vector<uint8_t> bytes) {
    for (auto& b : bytes) b = static_cast<uint8_t>(b << 4 | b >> 4);
    return bytes;
}

TEST(ModemVoiceFormats, ImaNibbleOrdersAreSpandspsDvi4) {
    const auto signal = Signal();
    ima_adpcm_state_t* encoder = ima_adpcm_init(nullptr, IMA_ADPCM_DVI4, 0);
    std::vector<uint8_t> dvi4(signal.size() / 2 + 8);
    dvi4.resize(ima_adpcm_encode(encoder, dvi4.data(), signal.data(), static_cast<int>(signal.size())));
    ima_adpcm_free(encoder);
    // spandsp's DVI4 packet begins with the 4-byte state; the modem stream has none.
    ASSERT_GT(dvi4.size(), 4u);
    std::vector<int16_t> expected(signal.size());
    ima_adpcm_state_t* decoder = ima_adpcm_init(nullptr, IMA_ADPCM_DVI4, 0);
    expected.resize(ima_adpcm_decode(decoder, expected.data(), dvi4.data(), static_cast<int>(dvi4.size())));
    ima_adpcm_free(decoder);
    dvi4.erase(dvi4.begin(), dvi4.begin() + 4);

    // 276 sends DVI4's high-nibble-first order; 17 and 277 the low nibble first.
    EXPECT_EQ(EncodeStream(kVoiceImaKelto, signal), dvi4);
    EXPECT_EQ(DecodeStream(kVoiceImaKelto, dvi4), expected);
    for (int32_t format : {kVoiceImaAdpcm, kVoiceImaUsr}) {
        EXPECT_EQ(EncodeStream(format, signal), SwapAllNibbles(dvi4)) << format;
        EXPECT_EQ(DecodeStream(format, SwapAllNibbles(dvi4)), expected) << format;
    }
}

TEST(ModemVoiceFormats, ThreeBitImaTakesEightCodesFromTheLowBitsOfEachGroup) {
    uint32_t bits = 0;
    for (uint32_t code = 0; code < 8; ++code) bits |= code << (3 * code);
    const std::vector<uint8_t> group = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16)};
    ImaAdpcmState direct;
    ImaAdpcmInit(&direct, 0, 0);
    std::vector<int16_t> expected;
    for (int code = 0; code < 8; ++code) expected.push_back(ImaAdpcmDecode3(&direct, code));
    EXPECT_EQ(DecodeStream(kVoiceIma3, group), expected);
    EXPECT_TRUE(EncodeStream(kVoiceIma3, std::vector<int16_t>(100, 1000)).empty());
}

// Two 33-byte frames of the plain stream are a .gsm file for sox.
TEST(ModemVoiceFormats, GsmStreamsAreSoxsGsmFrames) {
    voice_test::TempFolder dir;
    auto signal = Signal();
    signal.resize(signal.size() / 320 * 320);
    // Our encoder takes its input 6 dB down; sox gets the same input level.
    std::vector<int16_t> halved(signal.size());
    for (size_t i = 0; i < signal.size(); ++i) halved[i] = static_cast<int16_t>(signal[i] >> 1);
    const auto soxFrames = SoxEncode(dir, "-t gsm", halved);
    const auto plain = EncodeStream(kVoiceGsmUsrPlain, signal);
    EXPECT_EQ(plain, soxFrames);
    EXPECT_EQ(DecodeStream(kVoiceGsmUsrPlain, soxFrames), SoxDecode(dir, "-t gsm", soxFrames));

    // The framed stream: the same frames behind sync words, and a decoder that finds the next
    // packet after a lost byte.
    const auto framed = EncodeStream(kVoiceGsmUsrFramed, signal);
    ASSERT_EQ(framed.size(), plain.size() / 66 * 76);
    std::vector<uint8_t> unframed;
    for (size_t p = 0; p < framed.size(); p += 76) {
        EXPECT_EQ(framed[p], 0xFE);
        EXPECT_EQ(framed[p + 38], 0xFE);
        EXPECT_EQ(framed[p + 36], 0xA5);
        unframed.insert(unframed.end(), framed.begin() + p + 2, framed.begin() + p + 35);
        unframed.insert(unframed.end(), framed.begin() + p + 40, framed.begin() + p + 73);
    }
    EXPECT_EQ(unframed, plain);
    const auto decoded = DecodeStream(kVoiceGsmUsrFramed, framed);
    EXPECT_EQ(decoded, DecodeStream(kVoiceGsmUsrPlain, plain));

    std::vector<uint8_t> damaged(framed.begin(), framed.begin() + 4 * 76);
    damaged.erase(damaged.begin() + 76 + 10);  // the second packet loses a byte
    EXPECT_EQ(DecodeStream(kVoiceGsmUsrFramed, damaged).size(), 3u * 320);
}

TEST(ModemVoiceFormats, EveryFormatKeepsItsGrouping) {
    struct Grouping {
        int32_t format;
        int samples, bytes;
    };
    const Grouping groupings[] = {{17, 2, 1},  {64, 2, 1},  {257, 1, 1}, {258, 1, 1}, {259, 1, 1},
                                  {272, 12, 6}, {273, 16, 6}, {274, 24, 6}, {276, 2, 1}, {277, 2, 1},
                                  {288, 1, 1},  {289, 1, 2},  {290, 1, 1},  {322, 4, 1},  {323, 8, 3},
                                  {324, 2, 1},  {338, 4, 1},  {340, 2, 1},  {353, 320, 76}, {354, 320, 66}};
    const std::vector<int16_t> samples(960, 1234);
    for (const Grouping& g : groupings) {
        SCOPED_TRACE(g.format);
        const auto bytes = EncodeStream(g.format, samples);
        EXPECT_EQ(bytes.size(), samples.size() / g.samples * g.bytes);
        EXPECT_EQ(DecodeStream(g.format, bytes).size(), samples.size());
    }
    ModemVoiceCodec codec;
    EXPECT_FALSE(InitModemVoiceCodec(&codec, 999));
    int16_t out[kMaxSamplesPerVoiceByte];
    EXPECT_EQ(DecodeModemVoiceByte(&codec, 0x55, out), 0);
}

}  // namespace
}  // namespace voice

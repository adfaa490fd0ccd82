// The engine's own ADPCM families: the Rockwell codec against mgetty-pvftools' independent
// converters, its step limits and packing; the Kelto codec's decay, range and reordered variants.
#include "kxdrv32/voice/voice_codecs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kxdrv32/voice/tests/voice_data_fixtures.h"

namespace voice {
namespace {

using voice_test::BestSnrDb;
using voice_test::DecodeStream;
using voice_test::EncodeStream;

// Checks two ADPCM codecs at two levels. Some tests step a RockwellState or KeltoState one code at
// a time to pin down how the step moves; others run whole sample vectors through EncodeStream and
// DecodeStream, where a format number selects the codec. The state carries over from code to code,
// so two decoders agree only if they start from the same init and see the same codes in the same
// order. The Rockwell results are also compared with those of external converters, the Kelto
// results with computed references or a second format.
struct RockwellWidth {
    // Also passed to pvftools, both as the compression number and as the bits per sample.
    int bits;
    int32_t format;
    int16_t maxStep;
    // Serves as the floor in two tests: our own round trip, and rmdtopvf's decoding of our stream.
    double minSnrDb;  // encode -> decode on speech
};
constexpr RockwellWidth kRockwellWidths[] = {
    {2, kVoiceRockwell2, 21700, 6},
    {3, kVoiceRockwell3, 15226, 10},
    {4, kVoiceRockwell4, 11989, 15},
};

TEST(RockwellAdpcm, OutermostCodesRaiseTheStepToTheWidthsMaximumAndInnermostBringItTo31) {
    for (const RockwellWidth& w : kRockwellWidths) {
        SCOPED_TRACE(w.bits);
        const int codes = 1 << w.bits;
        // The codes run from one extreme to the other, so both ends raise the step and the middle
        // pair lowers it: at 3 bits 0 and 7 raise, 3 and 4 lower.
        for (int outer : {0, codes - 1}) {
            RockwellState s;
            RockwellInit(&s, w.bits);
            EXPECT_EQ(s.step, 31);
            int16_t highest = 0;
            for (int i = 0; i < 200; ++i) {
                RockwellDecodeCode(&s, outer);
                // The final step alone would not show an overshoot that was later corrected; the
                // highest one does.
                highest = std::max(highest, s.step);
            }
            EXPECT_EQ(s.step, w.maxStep);
            EXPECT_EQ(highest, w.maxStep);
            // Only the first inner code brings the step down from the maximum. The second starts
            // at 31 and shows that the step does not fall below it.
            for (int inner : {codes / 2 - 1, codes / 2}) {
                for (int i = 0; i < 200; ++i) RockwellDecodeCode(&s, inner);
                EXPECT_EQ(s.step, 31);
            }
        }
    }
}

TEST(RockwellAdpcm, ThreeBitBlockSixthCodeSpansTheFirstTwoWords) {
    // Sixth code = 0b101: its low bit is bit 15 of word 0, the others bits 0-1 of word 1.
    const uint16_t words[3] = {0x8000, 0x0002, 0x0000};
    RockwellState packed, direct;
    RockwellInit(&packed, 3);
    RockwellInit(&direct, 3);
    int16_t samples[16];
    RockwellDecodeBlock3(&packed, words, samples);
    // The expected codes are fifteen zeros and a 5 at index 5. The direct decoder must be called
    // for each index in turn, since the zeros before and after the 5 move its state too.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(samples[i], RockwellDecodeCode(&direct, i == 5 ? 5 : 0)) << i;

    // And the encoder puts the codes where the decoder takes them.
    const auto& speech = voice_test::Speech();
    ASSERT_GE(speech.size(), 16u);
    RockwellState encoder, decoder, reference;
    RockwellInit(&encoder, 3);
    RockwellInit(&decoder, 3);
    RockwellInit(&reference, 3);
    uint16_t block[3];
    RockwellEncodeBlock3(&encoder, speech.data() + 4000, block);
    RockwellDecodeBlock3(&decoder, block, samples);
    // Joins the words with word 0 lowest, so code i lies at bit 3 * i; code 5 starts at bit 15 and
    // takes bits 16 and 17 from word 1. The widening to 64 bits must come before the shifts, as a
    // shift by 32 is undefined on a 32-bit int.
    const uint64_t bits = block[0] | uint64_t{block[1]} << 16 | uint64_t{block[2]} << 32;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(samples[i], RockwellDecodeCode(&reference, (bits >> (3 * i)) & 7));
}

TEST(RockwellAdpcm, EncoderAndDecoderStayInStepAndReachTheirSnrOnSpeech) {
    const auto& speech = voice_test::Speech();
    ASSERT_FALSE(speech.empty());
    for (const RockwellWidth& w : kRockwellWidths) {
        const auto bytes = EncodeStream(w.format, speech);
        // A block is 6 bytes at each width. The division comes first because an incomplete last
        // block yields no bytes: at 3 bits, with 16 samples a block, 100 samples make 6 blocks and
        // 36 bytes.
        EXPECT_EQ(bytes.size(), speech.size() / RockwellBlockSamples(w.bits) * 6);
        const auto decoded = DecodeStream(w.format, bytes);
        const double snr = BestSnrDb(speech, decoded, 2);
        std::printf("Rockwell %d-bit encode->decode SNR on speech: %.1f dB\n", w.bits, snr);
        EXPECT_GE(snr, w.minSnrDb) << w.bits;
    }
}

TEST(RockwellAdpcm, PvfToolsDecodesOurStreamAndWeDecodeTheirs) {
    voice_test::TempFolder dir;
    const auto speech = [] {
        std::vector<int16_t> s;
        const auto& at8000 = voice_test::Speech(7200);
        s.assign(at8000.begin(), at8000.end());
        return s;
    }();
    ASSERT_FALSE(speech.empty());
    for (const RockwellWidth& w : kRockwellWidths) {
        SCOPED_TRACE(w.bits);
        // Their encoding of the speech, decoded by both.
        const auto theirBytes = voice_test::PvfToolsEncode(dir, "Rockwell", w.bits, 7200, speech);
        // An empty result means that a converter failed to run or left less than a header.
        ASSERT_FALSE(theirBytes.empty());
        const auto oursOfTheirs = DecodeStream(w.format, theirBytes);
        const auto theirsOfTheirs = voice_test::PvfToolsDecode(dir, "Rockwell", w.bits, 7200, w.bits, theirBytes);
        ASSERT_FALSE(theirsOfTheirs.empty());
        // Both sides decode the same bytes, so this figure shows only how the decoders differ, not
        // the loss from coding.
        const double decodeSnr = BestSnrDb(theirsOfTheirs, oursOfTheirs, 2);
        // Our encoding, decoded by them.
        const auto ourBytes = EncodeStream(w.format, speech);
        const auto theirsOfOurs = voice_test::PvfToolsDecode(dir, "Rockwell", w.bits, 7200, w.bits, ourBytes);
        const double encodeSnr = BestSnrDb(speech, theirsOfOurs, 2);
        const double theirEncodeSnr = BestSnrDb(speech, theirsOfTheirs, 2);
        std::printf("Rockwell %d-bit: our decoding of pvftormd's stream vs rmdtopvf's %.1f dB; speech vs "
                    "rmdtopvf's decoding of our stream %.1f dB (of pvftormd's own %.1f dB)\n",
                    w.bits, decodeSnr, encodeSnr, theirEncodeSnr);
        // 2 and 3 bits decode bit for bit (the figure is the converters' own rounding); 4 bits part
        // on rare roundings of tiny differences and then follow again.
        EXPECT_GE(decodeSnr, w.bits == 4 ? 45.0 : 100.0);
        EXPECT_GE(encodeSnr, w.minSnrDb);
        // The encoders agree byte for byte at 2 and 3 bits (pvftormd adds a last byte of its own).
        ASSERT_GE(theirBytes.size(), ourBytes.size());
        // Counts over our length only, because their stream may be longer; the size check above
        // keeps the index inside it.
        size_t same = 0;
        for (size_t i = 0; i < ourBytes.size(); ++i) same += ourBytes[i] == theirBytes[i];
        std::printf("Rockwell %d-bit: %.1f %% of our encoded bytes equal pvftormd's\n", w.bits, 100.0 * same / ourBytes.size());
        if (w.bits < 4) {
            EXPECT_EQ(same, ourBytes.size());
        } else {
            EXPECT_GE(same, ourBytes.size() * 7 / 10);
        }
    }
}

TEST(KeltoAdpcm, SilenceAfterSpeechDecaysTowardsZero) {
    const auto& speech = voice_test::Speech();
    ASSERT_FALSE(speech.empty());
    std::vector<int16_t> input(speech.begin(), speech.begin() + 8000);
    // The 16000 zeros leave the codec about 12000 samples to settle before the last 4000 are
    // measured.
    input.insert(input.end(), 16000, 0);
    for (int32_t format : {322, 323, 324}) {
        const auto decoded = DecodeStream(format, EncodeStream(format, input));
        int peak = 0;
        for (size_t i = decoded.size() - 4000; i < decoded.size(); ++i) peak = std::max(peak, std::abs(int{decoded[i]}));
        EXPECT_LE(peak, 64) << format;
    }
}

TEST(KeltoAdpcm, StepAndPredictionStayInRangeAndOutputIs14Bits) {
    // A fixed seed repeats the same random codes on each run with the same C library.
    srand(5);
    for (int mode : {1, 2, 3}) {
        KeltoState s;
        KeltoInit(&s, mode, 324);
        const int codes = mode == 1 ? 4 : mode == 2 ? 8 : 16;
        for (int i = 0; i < 100000; ++i) {
            // Long runs of the largest magnitude push the step to its limit.
            const int code = i % 5000 < 2500 ? (s.signBit - 1) | (i & s.signBit) : rand() % codes;
            const int16_t y = KeltoDecodeCode(&s, code);
            ASSERT_GE(y, -8192);
            ASSERT_LE(y, 8191);
            ASSERT_LE(std::abs(s.step), 20000);
            ASSERT_LE(std::abs(s.prediction), 20000);
        }
    }
}

TEST(KeltoAdpcm, FourBitCodeZeroResetsTheStepExceptForFormat340) {
    for (int32_t format : {324, 340}) {
        KeltoState s;
        KeltoInit(&s, 3, format);
        // Moves the step away from small values. At a step of 4 both formulas below would give 3,
        // and the formats could not be told apart.
        for (int i = 0; i < 30; ++i) KeltoDecodeCode(&s, 7);
        const int32_t before = s.step;
        KeltoDecodeCode(&s, 0);
        // One decay by 13654/16384 from a step of 4, with 8192 added to round: 62808 / 16384 gives
        // 3. Format 340 applies the same decay to the current step instead, so 1000 would become
        // 833.
        const int32_t reset = (4 * 13654 + 8192) / 16384;
        if (format == 340) EXPECT_EQ(s.step, (before * 13654 + 8192) / 16384);
        else EXPECT_EQ(s.step, reset);
    }
}

TEST(KeltoAdpcm, ReorderedFormatsEqualThePlainOnesOnSwappedBytes) {
    const auto& speech = voice_test::Speech();
    ASSERT_FALSE(speech.empty());
    const std::vector<int16_t> part(speech.begin(), speech.begin() + 16000);
    struct Pair {
        int32_t plain, reordered;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        uint8_t (*swap)(uint8_t);
    };
    // For 338 the four 2-bit codes of a byte are reversed, so 0x1B becomes 0xE4; for 340 the two
    // 4-bit codes change places, so 0x12 becomes 0x21.
    const Pair pairs[] = {
        {322, 338, [](uint8_t b) { return uint8_t((b & 3) << 6 | (b & 0xC) << 2 | (b & 0x30) >> 2 | b >> 6); }},
        {324, 340, [](uint8_t b) { return uint8_t(b << 4 | b >> 4); }},
    };
    for (const Pair& p : pairs) {
        auto plain = EncodeStream(p.plain, part);
        auto reordered = EncodeStream(p.reordered, part);
        ASSERT_EQ(plain.size(), reordered.size());
        for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(p.swap(plain[i]), reordered[i]) << i;
        // 340 never meets a code 0 from our encoder, so both decode alike too.
        EXPECT_EQ(DecodeStream(p.plain, plain), DecodeStream(p.reordered, reordered));
    }
}

TEST(KeltoAdpcm, RoundTripSnrOnSpeech) {
    const auto& speech = voice_test::Speech();
    ASSERT_FALSE(speech.empty());
    struct Width {
        int32_t format;
        int mode;
        double minSnr;
    };
    for (const Width w : {Width{322, 1, 8}, Width{323, 2, 12}, Width{324, 3, 13}}) {
        const auto bytes = EncodeStream(w.format, speech);
        EXPECT_EQ(bytes.size(), speech.size() / KeltoGroupSamples(w.mode) * KeltoGroupBytes(w.mode));
        // The codec carries 14 bits: compare with the input as the codec sees it (/4, x4).
        std::vector<int16_t> reference(speech.size());
        // Without this the two low bits that the codec drops would count as its noise. The
        // division truncates towards zero: 1003 becomes 1000 and -1003 becomes -1000.
        for (size_t i = 0; i < speech.size(); ++i)
            reference[i] = static_cast<int16_t>(std::clamp(speech[i] / 4, -8192, 8191) * 4);
        const double snr = BestSnrDb(reference, DecodeStream(w.format, bytes), 1);
        std::printf("Kelto format %d encode->decode SNR on speech: %.1f dB\n", w.format, snr);
        EXPECT_GE(snr, w.minSnr) << w.format;
    }
}

}  // namespace
}  // namespace voice

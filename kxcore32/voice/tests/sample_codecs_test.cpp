// The per-sample codecs against spandsp's coders and against the fixed points of the formats.
#include "kxcore32/kxcore32.h"

#include <gtest/gtest.h>
#include <spandsp.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A voice-like test signal: two tones with a slow swell, 0.5 s at 8000 Hz.
std::vector<int16_t> TestSignal(int count = 4000, double amplitude = 12000) {
    std::vector<int16_t> samples(count);
    for (int i = 0; i < count; ++i) {
        // The swell runs from 0.3 up to 1.0 in the middle and back. The tone weights add up to 1,
        // so no sample exceeds the amplitude, and even 20000 fits 16 bits.
        const double swell = 0.3 + 0.7 * std::sin(M_PI * i / count);
        samples[i] = static_cast<int16_t>(
            amplitude * swell * (0.7 * std::sin(i * 2 * M_PI * 440 / 8000) + 0.3 * std::sin(i * 2 * M_PI * 1230 / 8000)));
    }
    return samples;
}

// Signal-to-noise ratio in decibels, from the energy of the reference over the energy of the
// difference. The reference sets the length, so decoded must hold at least as many samples.
double SnrDb(const std::vector<int16_t>& reference, const std::vector<int16_t>& decoded) {
    double signal = 0, noise = 0;
    for (size_t i = 0; i < reference.size(); ++i) {
        signal += double(reference[i]) * reference[i];
        noise += double(reference[i] - decoded[i]) * (reference[i] - decoded[i]);
    }
    // The floor of 1 avoids a division by zero when the signals are equal: a signal energy of
    // 1000000 with no noise gives 60 dB.
    return 10 * std::log10(signal / std::max(noise, 1.0));
}

TEST(G711, EveryLinearSampleCodesAsSpandsp) {
    // The counter is an int because an int16_t could never pass 32767 to end the loop.
    for (int s = -32768; s <= 32767; ++s) {
        ASSERT_EQ(LinearToALaw(static_cast<int16_t>(s)), linear_to_alaw(s)) << "A-law of " << s;
        ASSERT_EQ(LinearToMuLaw(static_cast<int16_t>(s)), linear_to_ulaw(s)) << "mu-law of " << s;
    }
}

TEST(G711, EveryCodeExpandsAsSpandsp) {
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(ALawToLinear(code), alaw_to_linear(static_cast<uint8_t>(code))) << "A-law code " << code;
        EXPECT_EQ(MuLawToLinear(code), ulaw_to_linear(static_cast<uint8_t>(code))) << "mu-law code " << code;
    }
}

struct FixedPoint {
    const char* what;
    int actual;
    int expected;
};

TEST(CompandingCodes, KeepTheFixedPointsOfTheFormats) {
    // The Log8 rows fit a sign bit, three exponent bits and four mantissa bits. Code 0x10 expands
    // to 16 << 4 = 256, and 0x7F to (16 + 15) << 10 = 31744. The magnitude of -32768 does not fit
    // 15 bits, so it takes the top code, and 0x80 is a negative zero that expands to 0.
    const FixedPoint cases[] = {
        {"LinearToLog8(-32768)", LinearToLog8(-32768), 0xFF},
        {"Log8ToLinear(0x80)", Log8ToLinear(0x80), 0},
        {"LinearToLog8(0)", LinearToLog8(0), 0x00},
        {"LinearToLog8(255)", LinearToLog8(255), 0x0F},
        {"LinearToLog8(256)", LinearToLog8(256), 0x10},
        {"Log8ToLinear(0x10)", Log8ToLinear(0x10), 256},
        {"Log8ToLinear(0x7F)", Log8ToLinear(0x7F), 31 << 10},
        {"LinearToALaw(-1)", LinearToALaw(-1), 0x55},
        {"ALawToLinear(0x55)", ALawToLinear(0x55), -8},
        {"LinearToMuLaw(32767)", LinearToMuLaw(32767), 0x80},
        {"LinearToMuLaw(-32768)", LinearToMuLaw(-32768), 0x00},
        {"MuLawToLinear(0xFF)", MuLawToLinear(0xFF), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(CompandingCodes, Log8RoundTripStaysWithinOneStepAndKeepsOrder) {
    int previous = -32768;
    for (int s = -32768; s <= 32767; ++s) {
        const int decoded = Log8ToLinear(LinearToLog8(static_cast<int16_t>(s)));
        // The magnitude of -32768 is 32768, one past the positive range, so it is held to 32767.
        const int magnitude = std::min(std::abs(s), 32767);
        // The step doubles with each power of two from 512 up: 1000 has its top bit at 9, so the
        // step is 1 << (9 - 4) = 32. Below 512 it is a constant 16, which also keeps zero away
        // from __builtin_clz, whose result is undefined there.
        const int step = magnitude < 512 ? 16 : 1 << (31 - __builtin_clz(magnitude) - 4);
        ASSERT_LE(std::abs(std::abs(decoded) - magnitude), step) << s;
        // The check above compares magnitudes only. This one catches a wrong sign, since decoded
        // values must not fall as the input rises.
        ASSERT_GE(decoded, previous) << s;
        previous = decoded;
    }
}

TEST(SearchSegment, FindsTheFirstEntryNotBelowTheValue) {
    const int16_t table[] = {10, 20, 30};
    // A value equal to an entry selects that entry, and one above the whole table returns the
    // table length, 3, so callers must expect an index one past the end.
    const int cases[][2] = {{-5, 0}, {10, 0}, {11, 1}, {30, 2}, {31, 3}};
    for (const auto& c : cases) EXPECT_EQ(SearchSegment(c[0], table, 3), c[1]) << c[0];
}

TEST(ImaAdpcm, DecodesSpandspCodeStreamsAndEncodesTheSameCodes) {
    const auto samples = TestSignal();
    ima_adpcm_state_t* encoder = ima_adpcm_init(nullptr, IMA_ADPCM_DVI4, 0);
    // Two codes share a byte, and the DVI4 header adds four bytes: 4000 samples make 2004 bytes.
    std::vector<uint8_t> stream(samples.size() / 2 + 4);
    const int bytes = ima_adpcm_encode(encoder, stream.data(), samples.data(), static_cast<int>(samples.size()));
    ima_adpcm_free(encoder);
    ASSERT_EQ(bytes, static_cast<int>(samples.size() / 2 + 4));
    ima_adpcm_state_t* decoder = ima_adpcm_init(nullptr, IMA_ADPCM_DVI4, 0);
    std::vector<int16_t> expected(samples.size());
    ASSERT_EQ(ima_adpcm_decode(decoder, expected.data(), stream.data(), bytes), static_cast<int>(samples.size()));
    ima_adpcm_free(decoder);

    // DVI4: a four-byte header (zero here), then codes high nibble first.
    ImaAdpcmState ours{}, encoding{};
    ImaAdpcmInit(&ours, 0, 0);
    ImaAdpcmInit(&encoding, 0, 0);
    for (size_t i = 0; i < samples.size(); ++i) {
        // Even samples sit in the high nibble: samples 0 and 1 come from byte 4, and sample 5 from
        // the low nibble of byte 4 + 5 / 2 = 6.
        const int code = (stream[4 + i / 2] >> ((i & 1) ? 0 : 4)) & 15;
        ASSERT_EQ(ImaAdpcmEncode4(&encoding, samples[i]), code) << "sample " << i;
        ASSERT_EQ(ImaAdpcmDecode4(&ours, code), expected[i]) << "sample " << i;
        // The encoder must track what the decoder reconstructs and not the input itself, otherwise
        // the two would drift apart over the stream.
        ASSERT_EQ(encoding.predictor, ours.predictor);
        ASSERT_EQ(encoding.stepIndex, ours.stepIndex);
    }
}

// The coder from any state a block header can give (every step index byte, predictors to both
// ends) and any difference: the decoder given its code ends in the coder's state, and the code is
// the nearest below the difference, one magnitude more passing it.
TEST(ImaAdpcm, TheCodeOfEveryStateAndDifferenceDecodesToTheCodersState) {
    for (int index = 0; index < 256; ++index) {
        for (int predictor = -32768; predictor <= 32767; predictor += 4099) {
            // The strides of 4099 and 97 thin the sweep to 256 x 16 x 676 cases, about 2.8
            // million.
            for (int sample = -32768; sample <= 32767; sample += 97) {
                ImaAdpcmState coder{static_cast<int16_t>(predictor), static_cast<uint8_t>(index), 0};
                // Copied before the encoder runs, because encoding advances the state.
                ImaAdpcmState decoder = coder;
                const int code = ImaAdpcmEncode4(&coder, static_cast<int16_t>(sample));
                ASSERT_EQ(ImaAdpcmDecode4(&decoder, code), coder.predictor) << index << " " << predictor << " " << sample;
                ASSERT_EQ(decoder.stepIndex, coder.stepIndex);
                // Magnitude 7 is the largest, so there is no further code to try.
                if ((code & 7) == 7) continue;
                ImaAdpcmState further{static_cast<int16_t>(predictor), static_cast<uint8_t>(index), 0};
                // Adding one raises the magnitude and leaves the sign bit (8) alone: 2 becomes 3,
                // and 10 becomes 11.
                const int beyond = ImaAdpcmDecode4(&further, code + 1);
                // The larger code must land beyond the sample on the side of the sign. At either
                // end of the 16-bit range the predictor saturates and cannot pass it, hence the
                // second condition in each branch.
                ASSERT_TRUE((code & 8) ? beyond < sample || beyond == -32768 : beyond > sample || beyond == 32767)
                    << index << " " << predictor << " " << sample;
            }
        }
    }
}

TEST(ImaAdpcm, StepIndexStaysInRangeUnderExtremeCodes) {
    ImaAdpcmState state{};
    // Code 7 raises the index by 8, so it reaches 88, the last step, after 11 codes; the rest push
    // against both limits.
    for (int i = 0; i < 200; ++i) ImaAdpcmDecode4(&state, 7);
    EXPECT_EQ(state.stepIndex, 88);
    EXPECT_EQ(state.predictor, 32767);
    // Code 8 is the sign with magnitude 0. It lowers the index by one each time, so 200 codes are
    // more than enough to go from 88 to 0.
    for (int i = 0; i < 200; ++i) ImaAdpcmDecode4(&state, 8);
    EXPECT_EQ(state.stepIndex, 0);
    // A damaged block header may carry any index byte.
    state.stepIndex = 200;
    ImaAdpcmDecode4(&state, 7);
    EXPECT_EQ(state.stepIndex, 88);
}

TEST(ImaAdpcm, ThreeBitDecoderFollowsItsOwnTables) {
    ImaAdpcmState state{};
    ImaAdpcmInit(&state, 10, 0);  // step 19
    // Magnitude 3 sets both bits: 4 + 19 + 9 = 32 from a predictor of 0. The index then rises by
    // 2, from 10 to 12.
    EXPECT_EQ(ImaAdpcmDecode3(&state, 3), 19 / 4 + 19 + 19 / 2);
    EXPECT_EQ(state.stepIndex, 12);
    // The sign bit here is 4. With no magnitude only the rounding term remains, 23 / 4 = 5, so the
    // predictor goes from 32 to 27 and the index drops by one.
    EXPECT_EQ(ImaAdpcmDecode3(&state, 4), 32 - 23 / 4);  // step 23, sign only
    EXPECT_EQ(state.stepIndex, 11);
}

TEST(MsAdpcm, DeltaNeverFallsBelowSixteen) {
    MsAdpcmState state{0, 16, 0, 0};
    // Code 0 scales delta by 230 / 256, which would take 16 down to 14; the floor holds it at 16.
    for (int i = 0; i < 100; ++i) MsAdpcmDecodeNibble(&state, kMsAdpcmStandardPairs, 0);
    EXPECT_EQ(+state.delta, 16);
    // Nibble 8 is -8 in two's complement. With a prediction of 0 and delta 16 the sample is -8 x
    // 16 = -128.
    EXPECT_EQ(MsAdpcmDecodeNibble(&state, kMsAdpcmStandardPairs, 8), -128);
}

TEST(MsAdpcm, EncoderTracksTheSignalAndTheDecoderFollowsIt) {
    const auto samples = TestSignal();
    MsAdpcmState encoder{0, 16, 0, 0}, decoder{0, 16, 0, 0};
    std::vector<int16_t> decoded;
    for (size_t i = 0; i < samples.size(); ++i) {
        // The predictor pair is chosen afresh for each run of 100 samples, while delta and the
        // sample history carry on.
        if (i % 100 == 0) {
            const int count = static_cast<int>(std::min<size_t>(100, samples.size() - i));
            // The choice depends on the input, which a decoder does not have, so it is handed over
            // as a block header would do. The encoder's own state is set by the call.
            decoder.predictor = static_cast<uint8_t>(
                MsAdpcmChoosePredictor(&encoder, kMsAdpcmStandardPairs, &samples[i], count));
        }
        const int code = MsAdpcmEncodeNibble(&encoder, kMsAdpcmStandardPairs, samples[i]);
        decoded.push_back(MsAdpcmDecodeNibble(&decoder, kMsAdpcmStandardPairs, code));
        // The encoder's sample1 is its reconstruction of the sample just coded, so it must equal
        // the decoder's output.
        ASSERT_EQ(decoded.back(), +encoder.sample1);
    }
    EXPECT_GT(SnrDb(samples, decoded), 18.0);
}

TEST(MsAdpcm, PredictorChoiceOverSilenceKeepsTheFirstPair) {
    // Starting at predictor 5 shows that the call stores its choice. On silence with a zero
    // history each pair predicts 0 without error, and the tie goes to the first.
    MsAdpcmState state{5, 16, 0, 0};
    const std::vector<int16_t> silence(100, 0);
    EXPECT_EQ(MsAdpcmChoosePredictor(&state, kMsAdpcmStandardPairs, silence.data(), 100), 0);
    EXPECT_EQ(+state.predictor, 0);
    EXPECT_EQ(+state.delta, 16);
}

TEST(MsAdpcm, PredictorChoiceTakesTheBestPairAndLeavesTheRestOfTheState) {
    // A steady ramp is predicted exactly by 2 x s1 - s2.
    std::vector<int16_t> ramp(100);
    for (int i = 0; i < 100; ++i) ramp[i] = static_cast<int16_t>(300 + 100 * i);
    // The history continues the ramp backwards, so the very first prediction is exact: 2 x 200 -
    // 100 = 300.
    MsAdpcmState state{0, 50, 200, 100};
    EXPECT_EQ(MsAdpcmChoosePredictor(&state, kMsAdpcmStandardPairs, ramp.data(), 100), 1);
    EXPECT_EQ(+state.delta, 50);
    EXPECT_EQ(+state.sample1, 200);
    EXPECT_EQ(+state.sample2, 100);
}

TEST(FilteredAdpcm, OutputIsEvenAndInRangeForEveryCodeSequence) {
    FilteredAdpcmState state{};
    srand(7);
    for (int i = 0; i < 100000; ++i) {
        // Each run of 1000 begins with 300 codes of 7, which push the state towards its limits,
        // and random codes then start from there.
        const int code = (i % 1000 < 300) ? 7 : rand() & 15;
        const int sample = FilteredAdpcmDecode(&state, code);
        ASSERT_EQ(sample % 2, 0);
        ASSERT_GE(sample, -32768);
        // The top is 32766 and not 32767 because the output is even.
        ASSERT_LE(sample, 32766);
        ASSERT_LE(state.stepIndex, 136);
    }
}

TEST(FilteredAdpcm, EncoderTracksSpeechLikeSignal) {
    const auto samples = TestSignal(8000);
    FilteredAdpcmState encoder{}, decoder{};
    std::vector<int16_t> decoded;
    for (int16_t s : samples) decoded.push_back(FilteredAdpcmDecode(&decoder, FilteredAdpcmEncode(&encoder, s)));
    // Comparing the whole structs shows that the encoder takes its state through the same
    // reconstruction as the decoder, filter history included.
    EXPECT_EQ(0, std::memcmp(&encoder, &decoder, sizeof encoder));
    EXPECT_GT(SnrDb(samples, decoded), 15.0);
}

}  // namespace

namespace {

// spandsp lets an overloaded 14-bit value wrap round when it scales it to 16 bits; we clip it.
void ExpectSameOrClipped(int16_t ours, int16_t spandsp, int& clipped) {
    // A 14-bit value is scaled by 4, so the limits are 8191 x 4 = 32764 and -8192 x 4 = -32768. A
    // sample at a limit is counted and not compared, as spandsp may hold a wrapped value there.
    if (ours == 32764 || ours == -32768) {
        ++clipped;
        return;
    }
    // A failed ASSERT returns from this helper only; the calling loop goes on to the next sample.
    ASSERT_EQ(ours, spandsp);
}

TEST(G721, CodesAndSamplesEqualSpandspG726At32k) {
    std::vector<int16_t> samples = TestSignal(16000, 20000);
    // Loud clipping and silence exercise the scale factor limits and the tone detector.
    for (int i = 0; i < 2000; ++i) samples.push_back(static_cast<int16_t>(i % 16 < 8 ? 32767 : -32768));
    samples.insert(samples.end(), 2000, 0);
    for (int i = 0; i < 4000; ++i) samples.push_back(static_cast<int16_t>(9000 * std::sin(i * 2 * M_PI * 2100 / 8000)));

    // Without packing there is one 4-bit code in each byte, so codes[i] belongs to samples[i].
    g726_state_t* encoder = g726_init(nullptr, 32000, G726_ENCODING_LINEAR, G726_PACKING_NONE);
    std::vector<uint8_t> codes(samples.size());
    ASSERT_EQ(g726_encode(encoder, codes.data(), samples.data(), static_cast<int>(samples.size())),
              static_cast<int>(samples.size()));
    g726_free(encoder);
    g726_state_t* decoder = g726_init(nullptr, 32000, G726_ENCODING_LINEAR, G726_PACKING_NONE);
    std::vector<int16_t> expected(samples.size());
    g726_decode(decoder, expected.data(), codes.data(), static_cast<int>(codes.size()));
    g726_free(decoder);

    G721State ourEncoder, ourDecoder;
    G721Init(&ourEncoder);
    G721Init(&ourDecoder);
    int clipped = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        // Once this holds, our decoder is fed codes that our encoder gives too, so the test covers
        // both directions in one pass.
        ASSERT_EQ(G721Encode(samples[i], &ourEncoder), codes[i]) << "sample " << i;
        ExpectSameOrClipped(G721Decode(codes[i], &ourDecoder), expected[i], clipped);
    }
    EXPECT_GT(clipped, 0) << "the overload part of the signal should reach the limits";
}

TEST(G721, RandomCodesDecodeAsSpandspAndStayInRange) {
    srand(11);
    std::vector<uint8_t> codes(50000);
    // Random codes reach states that coding a real signal may not, such as abrupt jumps at a large
    // scale factor.
    for (auto& c : codes) c = static_cast<uint8_t>(rand() & 15);
    g726_state_t* decoder = g726_init(nullptr, 32000, G726_ENCODING_LINEAR, G726_PACKING_NONE);
    std::vector<int16_t> expected(codes.size());
    g726_decode(decoder, expected.data(), codes.data(), static_cast<int>(codes.size()));
    g726_free(decoder);
    G721State state;
    G721Init(&state);
    int clipped = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
        const int16_t sample = G721Decode(codes[i], &state);
        ASSERT_LE(sample, 32764);
        ExpectSameOrClipped(sample, expected[i], clipped);
    }
}

}  // namespace

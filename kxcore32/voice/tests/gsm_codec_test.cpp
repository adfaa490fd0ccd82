// GSM 06.10 blocks against libgsm, frame by frame, in each block layout.
#include "kxcore32/kxcore32.h"

#include <gsm.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "kxcore32/voice/tests/voice_fixtures.h"

namespace {

// Checks the GSM block encoder and decoder against libgsm, byte for byte and sample for sample.
// LibGsmEncode and LibGsmDecode run a whole signal through one libgsm instance, and the comparison
// tests then walk the result block by block with one GsmState. Both sides carry filter history
// from frame to frame, so blocks must go through in order and each new pass needs a fresh state.
// The later tests cover the spaced layout, the reset bit, refused options and the initial state. A
// block is two GSM frames of 160 samples, hence 320.
constexpr int kBlockSamples = 320;

struct GsmDeleter {
    void operator()(gsm_state* g) const { gsm_destroy(g); }
};
using LibGsm = std::unique_ptr<gsm_state, GsmDeleter>;

LibGsm MakeLibGsm(bool wav49) {
    LibGsm g(gsm_create());
    int on = wav49 ? 1 : 0;
    gsm_option(g.get(), GSM_OPT_WAV49, &on);
    return g;
}

// Speech, then signals that drive the coder to its limits: full-scale square waves, noise,
// silence and a DC step. A whole number of blocks.
std::vector<int16_t> CodecInput() {
    std::vector<int16_t> samples = voice_test::Speech();
    const auto tones = voice_test::Tones(16000, 8000, 30000);
    samples.insert(samples.end(), tones.begin(), tones.end());
    // Each level lasts seven samples: i = 0 to 6 gives -32768, i = 7 to 13 gives 32767.
    for (int i = 0; i < 4800; ++i) samples.push_back(static_cast<int16_t>((i / 7) % 2 ? 32767 : -32768));
    std::mt19937 random(5);
    for (int i = 0; i < 4800; ++i) samples.push_back(static_cast<int16_t>(random()));
    samples.insert(samples.end(), 3200, 0);
    samples.insert(samples.end(), 3200, -20000);
    // Integer division drops the tail that does not fill a block, so the loops over size /
    // kBlockSamples cover every sample.
    samples.resize(samples.size() / kBlockSamples * kBlockSamples);
    return samples;
}

// libgsm takes the 13-bit signal in the top of the word; our encoder takes its input 6 dB down,
// which is libgsm on the samples shifted right by one.
std::vector<uint8_t> LibGsmEncode(const std::vector<int16_t>& samples, bool wav49) {
    LibGsm g = MakeLibGsm(wav49);
    const size_t blocks = samples.size() / kBlockSamples;
    std::vector<uint8_t> out(blocks * (wav49 ? 65 : 66));
    std::vector<gsm_signal> halved(kBlockSamples);
    for (size_t b = 0; b < blocks; ++b) {
        // The shift keeps the sign: -32768 becomes -16384 and 32767 becomes 16383.
        for (int i = 0; i < kBlockSamples; ++i) halved[i] = static_cast<gsm_signal>(samples[b * kBlockSamples + i] >> 1);
        uint8_t* block = &out[b * (wav49 ? 65 : 66)];
        gsm_encode(g.get(), halved.data(), block);
        // A frame has 260 bits, or 32.5 bytes. In WAV49 mode libgsm writes 32 bytes for the first
        // frame and holds back the odd half byte, which opens the 33 bytes of the second: 65 in
        // all. Plain frames take 33 bytes each.
        gsm_encode(g.get(), halved.data() + 160, block + (wav49 ? 32 : 33));
    }
    return out;
}

std::vector<int16_t> LibGsmDecode(const std::vector<uint8_t>& blocks, bool wav49) {
    LibGsm g = MakeLibGsm(wav49);
    const int blockBytes = wav49 ? 65 : 66;
    std::vector<int16_t> out(blocks.size() / blockBytes * kBlockSamples);
    for (size_t b = 0; b < blocks.size() / blockBytes; ++b) {
        // gsm_decode takes a pointer to non-const bytes, so the const input is copied first; 66
        // bytes hold a block of either layout.
        uint8_t block[66];
        std::memcpy(block, &blocks[b * blockBytes], blockBytes);
        gsm_decode(g.get(), block, &out[b * kBlockSamples]);
        // The offset is 33 in both modes. A WAV49 decoder reads 33 bytes for the first frame,
        // keeps the spare half of the last one, and needs just 32 more for the second.
        gsm_decode(g.get(), block + 33, &out[b * kBlockSamples + 160]);
    }
    return out;
}

// Ties an option value of our codec to the libgsm mode that gives the same bytes. The blockBytes
// value must match the 65 or 66 that the libgsm helpers use, or the offsets into the expected data
// drift apart.
struct Layout {
    const char* name;
    int option;
    int blockBytes;
    bool wav49;
};
// Bit 0 is clear in both options, so the state carries over from block to block as it does in
// libgsm.
const Layout kLayouts[] = {{"wave", 0, 65, true}, {"two frames", 2, 66, false}};

TEST(Gsm610, EncodedBlocksEqualLibGsmInEachLayout) {
    const auto input = CodecInput();
    // Without this check a missing speech fixture would leave only the synthetic signals, and the
    // test could still pass.
    ASSERT_GT(voice_test::Speech().size(), 8000u) << "espeak-ng and sox make the test speech";
    for (const Layout& layout : kLayouts) {
        const auto expected = LibGsmEncode(input, layout.wav49);
        GsmState state;
        GsmStateReset(&state);
        std::vector<uint8_t> block(layout.blockBytes);
        for (size_t b = 0; b < input.size() / kBlockSamples; ++b) {
            ASSERT_EQ(GsmEncodeBlock(&state, &input[b * kBlockSamples], block.data(), layout.option), 0);
            // Stops at the first difference, since a state that has diverged would make the later
            // blocks differ as well.
            ASSERT_EQ(0, std::memcmp(block.data(), &expected[b * layout.blockBytes], layout.blockBytes))
                << layout.name << " layout, block " << b;
        }
    }
}

TEST(Gsm610, DecodedSamplesEqualLibGsmInEachLayout) {
    // Frames of real speech, then frames of random bits (damaged frames, lags out of range).
    auto frames = LibGsmEncode(CodecInput(), false);
    std::mt19937 random(9);
    // Adds 300 blocks of two frames. Bytes 0 and 33 keep 0xD in the high nibble, because libgsm
    // refuses a plain frame without that signature; a random 7 gives 0xD7. The remaining bits are
    // free.
    for (int b = 0; b < 300; ++b)
        for (int i = 0; i < 66; ++i)
            frames.push_back(static_cast<uint8_t>(i % 33 == 0 ? 0xD0 | (random() & 15) : random()));
    // The same frames in the wave layout, repacked by libgsm's own round trip.
    const auto wave = LibGsmEncode(LibGsmDecode(frames, false), true);

    for (const Layout& layout : kLayouts) {
        const auto& blocks = layout.wav49 ? wave : frames;
        const auto expected = LibGsmDecode(blocks, layout.wav49);
        GsmState state;
        GsmStateReset(&state);
        std::vector<int16_t> samples(kBlockSamples);
        for (size_t b = 0; b < blocks.size() / layout.blockBytes; ++b) {
            ASSERT_EQ(GsmDecodeBlock(&state, &blocks[b * layout.blockBytes], samples.data(), layout.option), 0);
            ASSERT_EQ(0, std::memcmp(samples.data(), &expected[b * kBlockSamples], sizeof(int16_t) * kBlockSamples))
                << layout.name << " layout, block " << b;
        }
    }
}

TEST(Gsm610, SpacedLayoutCarriesTheSameFramesWithAGapOfZeros) {
    const auto input = voice_test::Tones(kBlockSamples * 10);
    GsmState a, b, decoderA, decoderB;
    GsmStateReset(&a);
    GsmStateReset(&b);
    GsmStateReset(&decoderA);
    GsmStateReset(&decoderB);
    for (int n = 0; n < 10; ++n) {
        uint8_t two[66], spaced[71];
        // The fill shows that the encoder writes the gap itself: bytes it left alone would stay
        // 0xAA and fail the zero check.
        std::memset(spaced, 0xAA, sizeof spaced);
        GsmEncodeBlock(&a, &input[n * kBlockSamples], two, 2);
        GsmEncodeBlock(&b, &input[n * kBlockSamples], spaced, 4);
        EXPECT_EQ(0, std::memcmp(spaced, two, 33));
        // The spaced block is 33 + 5 + 33 = 71 bytes, so the second frame starts at 38.
        EXPECT_EQ(0, std::memcmp(spaced + 38, two + 33, 33));
        for (int i = 33; i < 38; ++i) EXPECT_EQ(spaced[i], 0) << "byte " << i;
        EXPECT_EQ(two[0] >> 4, 0xD);
        EXPECT_EQ(two[33] >> 4, 0xD);

        // The decoder ignores the gap.
        std::memset(spaced + 33, 0x5A, 5);
        int16_t fromTwo[kBlockSamples], fromSpaced[kBlockSamples];
        GsmDecodeBlock(&decoderA, two, fromTwo, 2);
        GsmDecodeBlock(&decoderB, spaced, fromSpaced, 4);
        EXPECT_EQ(0, std::memcmp(fromTwo, fromSpaced, sizeof fromTwo));
    }
}

// The standard codes silence with the smallest pulses (xMc 4), which decode to a residue of at
// most 16, some 66 dB down; libgsm gives the same samples.
TEST(Gsm610, SilenceAfterAResetDecodesToTheStandardsFaintestResidue) {
    GsmState encoder, decoder;
    std::memset(&encoder, 0x55, sizeof encoder);  // a stale state, cleared by option bit 0
    std::memset(&decoder, 0x55, sizeof decoder);
    const std::vector<int16_t> silence(kBlockSamples, 0);
    uint8_t block[65];
    ASSERT_EQ(GsmEncodeBlock(&encoder, silence.data(), block, 1), 0);
    // Starts from 1000 so that samples the decoder failed to write break the limit of 16.
    std::vector<int16_t> out(kBlockSamples, 1000);
    ASSERT_EQ(GsmDecodeBlock(&decoder, block, out.data(), 1), 0);
    for (int16_t s : out) ASSERT_LE(std::abs(s), 16);
    EXPECT_EQ(out, LibGsmDecode(LibGsmEncode(silence, true), true));
}

TEST(Gsm610, UnknownLayoutIsRefusedAndLeavesTheState) {
    GsmState state;
    GsmStateReset(&state);
    state.msr = 123;
    const std::vector<int16_t> samples(kBlockSamples, 100);
    uint8_t block[71] = {};
    // Bit 0 asks for a reset along with the unknown layout. The option must be refused before the
    // reset is done, or the marker 123 in msr would be lost.
    EXPECT_EQ(GsmEncodeBlock(&state, samples.data(), block, 6 | 1), -1);
    int16_t out[kBlockSamples];
    EXPECT_EQ(GsmDecodeBlock(&state, block, out, 6 | 1), -1);
    EXPECT_EQ(state.msr, 123);
}

TEST(Gsm610, ResetSetsTheStandardsInitialValues) {
    GsmState state;
    // A non-zero fill exposes any byte the reset leaves untouched.
    std::memset(&state, 0x7F, sizeof state);
    GsmStateReset(&state);
    GsmState expected;
    std::memset(&expected, 0, sizeof expected);
    // The lag is the one field that does not start at zero; 40 is the shortest lag GSM 06.10
    // allows. The memcmp below covers the whole struct, so a new field with another initial value
    // must be added here.
    expected.nrp = 40;
    EXPECT_EQ(0, std::memcmp(&state, &expected, sizeof state));
}

}  // namespace

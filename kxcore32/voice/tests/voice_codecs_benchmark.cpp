// GSM 06.10 and IMA ADPCM on 60 s of speech, ours side by side with libgsm and spandsp.
#include "kxcore32/kxcore32.h"

#include <benchmark/benchmark.h>
#include <gsm.h>
#include <spandsp.h>

#include <vector>

#include "kxcore32/voice/ima_adpcm_steps.h"
#include "kxcore32/voice/tests/voice_fixtures.h"

namespace {

// Times GSM and IMA ADPCM coding of one shared minute of speech, with a matching libgsm or spandsp
// benchmark for each of ours. Minute builds the input once, and OurGsmBlocks and Dvi4Stream
// prepare the coded data for the decoders before their timed loops begin. Each iteration codes the
// whole minute from a fresh state, so iterations do equal work. The item count is in samples
// throughout, which makes the rates comparable between codecs and directions.
constexpr int kSeconds = 60;
constexpr int kRate = 8000;
// Two GSM frames of 160 samples, coded in 65 bytes in the wave layout.
constexpr int kBlock = 320;

const std::vector<int16_t>& Minute() {
    // Built on the first call and kept for the whole run, so later calls cost only the check that
    // it exists.
    static std::vector<int16_t> samples = [] {
        const auto& speech = voice_test::Speech(kRate);
        std::vector<int16_t> out;
        out.reserve(kSeconds * kRate);
        // Repeats the speech until the minute is full. The test for empty keeps the loop from
        // running for ever when there is no speech; the resize below then yields a minute of
        // zeros.
        while (!speech.empty() && out.size() < size_t{kSeconds} * kRate)
            out.insert(out.end(), speech.begin(), speech.end());
        out.resize(size_t{kSeconds} * kRate);
        return out;
    }();
    return samples;
}

std::vector<uint8_t> OurGsmBlocks() {
    const auto& input = Minute();
    // 480000 samples make 1500 blocks, or 97500 bytes.
    std::vector<uint8_t> blocks(input.size() / kBlock * 65);
    GsmState state;
    GsmStateReset(&state);
    for (size_t b = 0; b < input.size() / kBlock; ++b) GsmEncodeBlock(&state, &input[b * kBlock], &blocks[b * 65], 0);
    return blocks;
}

void GsmEncodeOurs(benchmark::State& run) {
    const auto& input = Minute();
    std::vector<uint8_t> block(65);
    GsmState state;
    for (auto _ : run) {
        // Resetting inside the loop makes each iteration start as the first did.
        GsmStateReset(&state);
        // Each block overwrites the last one in the same 65 bytes, so the loop measures coding and
        // not the filling of a large buffer.
        for (size_t b = 0; b < input.size() / kBlock; ++b) GsmEncodeBlock(&state, &input[b * kBlock], block.data(), 0);
        // Makes the compiler treat the output as used, so it cannot drop the work as dead code.
        benchmark::DoNotOptimize(block.data());
    }
    run.SetItemsProcessed(run.iterations() * input.size());
}

void GsmEncodeLibGsm(benchmark::State& run) {
    // The same samples ours codes.
    std::vector<gsm_signal> input(Minute().begin(), Minute().end());
    uint8_t block[66];
    for (auto _ : run) {
        // Creating and destroying the coder is part of the measured time, but it happens once per
        // 1500 blocks.
        gsm g = gsm_create();
        int on = 1;
        gsm_option(g, GSM_OPT_WAV49, &on);
        for (size_t b = 0; b < input.size() / kBlock; ++b) {
            gsm_encode(g, &input[b * kBlock], block);
            // The first frame fills 32 bytes; its leftover half byte is held in the coder and goes
            // into byte 32 with the second frame.
            gsm_encode(g, &input[b * kBlock + 160], block + 32);
        }
        benchmark::DoNotOptimize(block);
        gsm_destroy(g);
    }
    run.SetItemsProcessed(run.iterations() * input.size());
}

void GsmDecodeOurs(benchmark::State& run) {
    // Coded before the loop, so the encoder is not part of the time.
    const auto blocks = OurGsmBlocks();
    std::vector<int16_t> out(kBlock);
    GsmState state;
    for (auto _ : run) {
        GsmStateReset(&state);
        for (size_t b = 0; b < blocks.size() / 65; ++b) GsmDecodeBlock(&state, &blocks[b * 65], out.data(), 0);
        benchmark::DoNotOptimize(out.data());
    }
    run.SetItemsProcessed(run.iterations() * Minute().size());
}

void GsmDecodeLibGsm(benchmark::State& run) {
    // Not const, because gsm_decode takes a pointer to non-const bytes.
    auto blocks = OurGsmBlocks();
    std::vector<gsm_signal> out(kBlock);
    for (auto _ : run) {
        gsm g = gsm_create();
        int on = 1;
        gsm_option(g, GSM_OPT_WAV49, &on);
        for (size_t b = 0; b < blocks.size() / 65; ++b) {
            gsm_decode(g, &blocks[b * 65], out.data());
            // Decoding splits the block the other way round from encoding: 33 bytes for the first
            // frame, then 32.
            gsm_decode(g, &blocks[b * 65 + 33], out.data() + 160);
        }
        benchmark::DoNotOptimize(out.data());
        gsm_destroy(g);
    }
    run.SetItemsProcessed(run.iterations() * Minute().size());
}

void ImaEncodeOurs(benchmark::State& run) {
    const auto& input = Minute();
    std::vector<uint8_t> out(input.size() / 2);
    for (auto _ : run) {
        ImaAdpcmState state{};
        for (size_t i = 0; i < input.size(); i += 2) {
            // The first code needs a statement of its own. Both calls advance the state, and C++
            // does not fix the order in which the operands of | are evaluated.
            const int low = ImaAdpcmEncode4(&state, input[i]);
            // The shift binds tighter than the |, so codes 3 and 5 give 0x53, with the earlier
            // sample in the low nibble. The input length is even, so i + 1 stays in range.
            out[i / 2] = static_cast<uint8_t>(low | ImaAdpcmEncode4(&state, input[i + 1]) << 4);
        }
        benchmark::DoNotOptimize(out.data());
    }
    run.SetItemsProcessed(run.iterations() * input.size());
}

// The same with the state in registers for the whole stream, as the wave file coder holds it.
void ImaEncodeOursStream(benchmark::State& run) {
    const auto& input = Minute();
    std::vector<uint8_t> out(input.size() / 2);
    for (auto _ : run) {
        // Apart from the state type and the ima::Encode4 call, the loop is the same as in
        // ImaEncodeOurs, so the difference in time comes from how the state is held and the coder
        // called.
        ima::Steps state{0, 0};
        for (size_t i = 0; i < input.size(); i += 2) {
            const int low = ima::Encode4(state, input[i]);
            out[i / 2] = static_cast<uint8_t>(low | ima::Encode4(state, input[i + 1]) << 4);
        }
        benchmark::DoNotOptimize(out.data());
    }
    run.SetItemsProcessed(run.iterations() * input.size());
}

void ImaEncodeSpandsp(benchmark::State& run) {
    const auto& input = Minute();
    // Half a byte per sample, with room to spare for the four-byte DVI4 header.
    std::vector<uint8_t> out(input.size() / 2 + 8);
    for (auto _ : run) {
        // A null first argument makes spandsp allocate the state, so each iteration also pays for
        // one allocation and one release.
        ima_adpcm_state_t* s = ima_adpcm_init(nullptr, IMA_ADPCM_DVI4, 0);
        ima_adpcm_encode(s, out.data(), input.data(), static_cast<int>(input.size()));
        benchmark::DoNotOptimize(out.data());
        ima_adpcm_free(s);
    }
    run.SetItemsProcessed(run.iterations() * input.size());
}

std::vector<uint8_t> Dvi4Stream() {
    const auto& input = Minute();
    std::vector<uint8_t> out(input.size() / 2 + 8);
    ima_adpcm_state_t* s = ima_adpcm_init(nullptr, IMA_ADPCM_DVI4, 0);
    // Trims the buffer to the bytes written. The encode call is an argument, so it finishes before
    // resize changes the vector.
    out.resize(ima_adpcm_encode(s, out.data(), input.data(), static_cast<int>(input.size())));
    ima_adpcm_free(s);
    return out;
}

void ImaDecodeOurs(benchmark::State& run) {
    const auto stream = Dvi4Stream();
    std::vector<int16_t> out(Minute().size());
    for (auto _ : run) {
        ImaAdpcmState state{};
        // Skips the four-byte header. Byte 4 then gives samples 0 and 1, and 240000 code bytes
        // fill the 480000 samples exactly.
        for (size_t i = 4; i < stream.size(); ++i) {
            // DVI4 puts the earlier sample in the high nibble, the reverse of the order
            // ImaEncodeOurs packs, so the two calls must stay in this order.
            out[2 * (i - 4)] = ImaAdpcmDecode4(&state, stream[i] >> 4);
            out[2 * (i - 4) + 1] = ImaAdpcmDecode4(&state, stream[i] & 15);
        }
        benchmark::DoNotOptimize(out.data());
    }
    run.SetItemsProcessed(run.iterations() * out.size());
}

void ImaDecodeOursStream(benchmark::State& run) {
    const auto stream = Dvi4Stream();
    std::vector<int16_t> out(Minute().size());
    for (auto _ : run) {
        // A local Steps value that nothing else refers to can stay in registers across the loop if
        // the calls are inlined.
        ima::Steps state{0, 0};
        for (size_t i = 4; i < stream.size(); ++i) {
            out[2 * (i - 4)] = ima::Decode4(state, stream[i] >> 4);
            out[2 * (i - 4) + 1] = ima::Decode4(state, stream[i] & 15);
        }
        benchmark::DoNotOptimize(out.data());
    }
    run.SetItemsProcessed(run.iterations() * out.size());
}

void ImaDecodeSpandsp(benchmark::State& run) {
    const auto stream = Dvi4Stream();
    std::vector<int16_t> out(Minute().size() + 8);
    for (auto _ : run) {
        ima_adpcm_state_t* s = ima_adpcm_init(nullptr, IMA_ADPCM_DVI4, 0);
        // The stream goes in whole, because spandsp reads the header itself.
        ima_adpcm_decode(s, out.data(), stream.data(), static_cast<int>(stream.size()));
        benchmark::DoNotOptimize(out.data());
        ima_adpcm_free(s);
    }
    // Counts the samples of the minute and not out.size(), which includes the 8 spare entries.
    run.SetItemsProcessed(run.iterations() * Minute().size());
}

// Each iteration covers a full minute of audio, so milliseconds keep the figures readable.
BENCHMARK(GsmEncodeOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(GsmEncodeLibGsm)->Unit(benchmark::kMillisecond);
BENCHMARK(GsmDecodeOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(GsmDecodeLibGsm)->Unit(benchmark::kMillisecond);
BENCHMARK(ImaEncodeOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(ImaEncodeOursStream)->Unit(benchmark::kMillisecond);
BENCHMARK(ImaEncodeSpandsp)->Unit(benchmark::kMillisecond);
BENCHMARK(ImaDecodeOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(ImaDecodeOursStream)->Unit(benchmark::kMillisecond);
BENCHMARK(ImaDecodeSpandsp)->Unit(benchmark::kMillisecond);

}  // namespace

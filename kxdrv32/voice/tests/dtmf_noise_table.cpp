// dtmfnoise: how many DTMF keys the line's software detector and spandsp's DTMF receiver hear on
// the same signals (spandsp's dtmf_tx, 100 ms on / 100 ms off, all 16 keys) through white noise,
// by signal level and noise level. A measurement run by hand; it goes with the benchmarks.
#include <cstdio>
#include <string>

#include "kxcore32/voice/tests/voice_fixtures.h"
#include "kxdrv32/voice/tests/detector_harness.h"

#define SPANDSP_EXPOSE_INTERNAL_STRUCTURES
#include <spandsp.h>

namespace {

using voice::test::Samples;

constexpr const char* kKeys = "0123456789*#ABCD";

// Keys heard in the order sent; wrong or extra keys are counted apart.
void Score(const std::string& heard, int& right, int& wrong) {
    const std::string sent = kKeys;
    size_t at = 0;
    for (char c : heard) {
        const size_t p = sent.find(c, at);
        if (p == std::string::npos) {
            ++wrong;
        } else {
            ++right;
            at = p + 1;
        }
    }
}

std::string Ours(const Samples& s) {
    voice::test::ListeningLine line;
    voice::SoftDetectSettings settings;
    settings.options = voice::kSoftDetectDtmf;
    voice::SoftDetector d = voice::test::MakeDetector(line, voice::kMaskKeyCommands, settings);
    voice::test::Listen(d, s);
    return line.keys;
}

std::string Spandsp(const Samples& s) {
    dtmf_rx_state_t* rx = dtmf_rx_init(nullptr, nullptr, nullptr);
    dtmf_rx(rx, s.data(), static_cast<int>(s.size()));
    char digits[128] = {};
    dtmf_rx_get(rx, digits, 127);
    dtmf_rx_free(rx);
    return digits;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    std::printf("keys heard of %d (wrong keys in brackets), %d runs of 16 keys per cell\n", 16 * runs, runs);
    std::printf("level dBm0  noise dBm0  SNR dB   ours          spandsp\n");
    for (int level : {-10, -20, -30}) {
        for (double noise : {-60.0, -40.0, -35.0, -30.0, -25.0, -20.0}) {
            if (noise > level + 5) continue;
            int ourRight = 0, ourWrong = 0, refRight = 0, refWrong = 0;
            for (int run = 0; run < runs; ++run) {
                Samples s = voice::test::DtmfDigits(kKeys, level);
                voice::test::AddNoise(s, noise, 100 + run);
                Score(Ours(s), ourRight, ourWrong);
                Score(Spandsp(s), refRight, refWrong);
            }
            // Both tones at `level`: the key's power is 3 dB above one tone.
            std::printf("%6d      %6.0f      %4.0f     %4d (%3d)    %4d (%3d)\n", level, noise, level + 3 - noise,
                        ourRight, ourWrong, refRight, refWrong);
        }
    }
    // Twist: the high group below (positive) or above (negative) the low group, at -15 dBm0
    // through -50 dBm0 of noise.
    std::printf("twist dB   ours          spandsp\n");
    for (int twist : {-8, -6, -4, -2, 2, 4, 6, 8}) {
        int ourRight = 0, ourWrong = 0, refRight = 0, refWrong = 0;
        for (int run = 0; run < runs; ++run) {
            Samples s = voice::test::DtmfDigits(kKeys, -15, twist);
            voice::test::AddNoise(s, -50, 200 + run);
            Score(Ours(s), ourRight, ourWrong);
            Score(Spandsp(s), refRight, refWrong);
        }
        std::printf("%5d      %4d (%3d)    %4d (%3d)\n", twist, ourRight, ourWrong, refRight, refWrong);
    }
    // Talk-off: keys heard in speech, where there are none.
    const Samples& speech = voice_test::Speech(8000);
    std::printf("talk-off, %.1f s of speech: ours %zu keys, spandsp %zu keys\n", speech.size() / 8000.0,
                Ours(speech).size(), Spandsp(speech).size());
    return 0;
}

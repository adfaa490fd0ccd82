/*
 * Builds telephone-line test signals as vectors of 16-bit samples. The spandsp functions each set
 * up a fresh sender, draw its audio through `Generated` and free it before returning, while `Sox`
 * reads raw audio from a child process. `AonBurst` strings single-symbol `CadencedTone` results
 * together. `AddNoise` and `Scale` change a finished signal in place and clamp it to the 16-bit
 * range, so their order matters once a signal is loud enough to clip.
 */
#include <map>
#include "kxdrv32/voice/tests/line_signals.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#define SPANDSP_EXPOSE_INTERNAL_STRUCTURES
#include <spandsp.h>

#include "kxcore32/voice/tests/voice_fixtures.h"

namespace voice::test {
namespace {

// Eight samples per millisecond in the length sums below. The command line in `Sox` spells out its
// own 8000, so the two must change together.
constexpr int kRate = 8000;

// Asks for blocks of at most 160 samples until `count` is reached or the generator returns
// nothing. The result is cut to what was really made, so callers that need an exact length pad it
// themselves.
template <typename Generate>
Samples Generated(int count, Generate generate) {
    Samples out(count);
    int done = 0;
    while (done < count) {
        const int n = generate(out.data() + done, std::min(count - done, 160));
        if (n <= 0) break;
        done += n;
    }
    out.resize(done);
    return out;
}

}  // namespace

Samples DtmfDigits(std::string_view digits, int level, int twist, int onMs, int offMs) {
    dtmf_tx_state_t* tx = dtmf_tx_init(nullptr);
    dtmf_tx_set_level(tx, level, twist);
    dtmf_tx_set_timing(tx, onMs, offMs);
    dtmf_tx_put(tx, std::string(digits).c_str(), static_cast<int>(digits.size()));
    // An upper limit with 100 ms to spare: three digits at 100/100 ms give 4800 + 800 = 5600
    // samples. The result is not padded, so it may be shorter.
    const int count = static_cast<int>(digits.size()) * (onMs + offMs) * kRate / 1000 + kRate / 10;
    Samples out = Generated(count, [&](int16_t* a, int n) { return dtmf_tx(tx, a, n); });
    dtmf_tx_free(tx);
    return out;
}

Samples CadencedTone(int f1, int f2, int level, int onMs, int offMs, int repeat) {
    // With `f2` zero its level is zero too, which leaves a single tone. The cadence cycles only
    // when `repeat` is above 1.
    tone_gen_descriptor_t* desc =
        tone_gen_descriptor_init(nullptr, f1, level, f2, f2 ? level : 0, onMs, offMs, 0, 0, repeat > 1);
    tone_gen_state_t* gen = tone_gen_init(nullptr, desc);
    const int count = repeat * (onMs + offMs) * kRate / 1000;
    Samples out = Generated(count, [&](int16_t* a, int n) { return tone_gen(gen, a, n); });
    // Fills up with silence if the generator stops early, so the length is exact: 3 repeats of 400
    // + 200 ms are 14400 samples.
    out.resize(count, 0);
    tone_gen_free(gen);
    tone_gen_descriptor_free(desc);
    return out;
}

Samples ConnectTones(ConnectTone tone, int ms) {
    const int type = tone == ConnectTone::FaxCalling   ? MODEM_CONNECT_TONES_FAX_CNG
                     : tone == ConnectTone::FaxAnswer ? MODEM_CONNECT_TONES_FAX_CED
                                                      : MODEM_CONNECT_TONES_CALLING_TONE;
    modem_connect_tones_tx_state_t* tx = modem_connect_tones_tx_init(nullptr, type);
    Samples out = Generated(ms * kRate / 1000, [&](int16_t* a, int n) { return modem_connect_tones_tx(tx, a, n); });
    out.resize(ms * kRate / 1000, 0);
    modem_connect_tones_tx_free(tx);
    return out;
}

Samples BellMf(std::string_view digits) {
    bell_mf_tx_state_t* tx = bell_mf_tx_init(nullptr);
    bell_mf_tx_put(tx, std::string(digits).c_str(), static_cast<int>(digits.size()));
    // 200 ms a digit is only a ceiling; a 68 ms tone and its 68 ms gap need 136, and the unused
    // rest is cut off.
    Samples out = Generated(static_cast<int>(digits.size()) * 200 * kRate / 1000,
                            [&](int16_t* a, int n) { return bell_mf_tx(tx, a, n); });
    bell_mf_tx_free(tx);
    return out;
}

Samples Sox(const std::string& effects) {
    // The output options must match the `memcpy` below: mono, signed 16-bit, 8000 Hz. `effects`
    // begins with the arguments of `synth` and may go on with further effects.
    const std::string raw =
        voice_test::Capture("sox -n -t raw -r 8000 -e signed -b 16 -c 1 - synth " + effects);
    Samples out(raw.size() / 2);
    std::memcpy(out.data(), raw.data(), out.size() * 2);
    return out;
}

Samples AonBurst(std::string_view symbols, int level, double offset, int oneToneIndex) {
    static const std::map<char, std::pair<int, int>> kTones = {
        {'1', {700, 900}},   {'2', {700, 1100}},  {'3', {900, 1100}}, {'4', {700, 1300}},
        {'5', {900, 1300}},  {'6', {1100, 1300}}, {'7', {700, 1500}}, {'8', {900, 1500}},
        {'9', {1100, 1500}}, {'0', {1300, 1500}}, {'S', {1100, 1700}}, {'R', {1300, 1700}},
    };
    Samples out;
    for (size_t i = 0; i < symbols.size(); ++i) {
        // A symbol outside the table throws `std::out_of_range`.
        auto [f1, f2] = kTones.at(symbols[i]);
        // The shifted frequency is truncated to whole hertz: 700 with an offset of 0.015 is 710.5
        // and becomes 710.
        f1 = static_cast<int>(f1 * (1 + offset));
        f2 = static_cast<int>(f2 * (1 + offset));
        // The pairs list the lower tone first, so clearing `f2` keeps that one. The default index
        // of -1 matches no symbol.
        if (static_cast<int>(i) == oneToneIndex) f2 = 0;
        const Samples s = CadencedTone(f1, f2, level, 40, 0, 1);
        out.insert(out.end(), s.begin(), s.end());
    }
    return out;
}

Samples Silence(int ms) { return Samples(ms * kRate / 1000, 0); }

void AddNoise(Samples& signal, double level, int seed) {
    if (level >= 0) return;
    noise_state_t* n = noise_init_dbm0(nullptr, seed, static_cast<float>(level), NOISE_CLASS_AWGN, 7);
    // The sum is made in 32 bits before clamping, so 32000 + 2000 becomes 32767 instead of
    // wrapping to a negative sample.
    for (int16_t& s : signal)
        s = static_cast<int16_t>(std::clamp(int32_t{s} + noise(n), -32768, 32767));
    noise_free(n);
}

void Scale(Samples& signal, double db) {
    const double g = std::pow(10.0, db / 20);
    // -6 dB is a factor of about 0.501 and turns 10000 into 5012. The limits are `long` because
    // `std::clamp` needs the type that `lround` returns.
    for (int16_t& s : signal) s = static_cast<int16_t>(std::clamp(std::lround(s * g), -32768L, 32767L));
}

Samples Join(std::initializer_list<Samples> parts) {
    Samples out;
    for (const Samples& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace voice::test

// Telephone-line signals for the detector tests, made at test time by independent generators:
// spandsp (DTMF, cadenced tones, fax and modem calling tones, white noise) and sox. 8000 samples/s,
// 16-bit; levels in dBm0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace voice::test {

using Samples = std::vector<int16_t>;

// spandsp's dtmf_tx: the digits, each `onMs` on and `offMs` off, at `level` dBm0 with the high
// group `twist` dB below the low group (negative: above).
Samples DtmfDigits(std::string_view digits, int level = -10, int twist = 0, int onMs = 100, int offMs = 100);

// spandsp's tone generator: f1 (and f2 when nonzero) at `level` dBm0, a cadence of on/off times
// (ms) played `repeat` times.
Samples CadencedTone(int f1, int f2, int level, int onMs, int offMs, int repeat);

enum class ConnectTone { FaxCalling, FaxAnswer, ModemCalling };
// spandsp's modem_connect_tones_tx for `ms`.
Samples ConnectTones(ConnectTone tone, int ms);

// The exchange's caller-ID burst: gapless 40 ms two-tone 2-of-6 symbols ('1'...'0', 'S' start,
// 'R' repeat) at `level` dBm0 per tone, each frequency moved by the relative `offset`; the symbol
// at `oneToneIndex` keeps only its lower tone.
Samples AonBurst(std::string_view symbols, int level = -10, double offset = 0, int oneToneIndex = -1);

// spandsp's Bell MF (R1) sender: 68 ms tones with 68 ms gaps ('K' is 1100 + 1700 Hz).
Samples BellMf(std::string_view digits);

// sox -n ... synth <effects>: the raw samples sox makes.
Samples Sox(const std::string& effects);

// Silence.
Samples Silence(int ms);

// White noise from spandsp's awgn at `level` dBm0 added to the signal (0 dBm0 off: level >= 0).
void AddNoise(Samples& signal, double level, int seed = 1);

// A level change (dB).
void Scale(Samples& signal, double db);

Samples Join(std::initializer_list<Samples> parts);

}  // namespace voice::test

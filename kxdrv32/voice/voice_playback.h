// The data side of playing to the line: the sources ("-f" a tone, "~chars" a multi-frequency
// sequence, a RIFF WAVE file in PCM 8/16, Microsoft ADPCM, IMA ADPCM or GSM 06.10) decoded into
// samples at their own rate, and those samples resampled to the modem's play rate and encoded into
// its `VoiceFormatId`. The play loop opens the source (OpenPlaySource), takes its samples
// (ReadPlaySamples) and hands each to EncodePlaySample, which gives it the modem bytes to queue.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "kxcore32/voice/wave_codec.h"
#include "kxcore32/voice/wave_format.h"
#include "kxdrv32/voice/modem_voice_formats.h"
#include "kxdrv32/voice/wave_files.h"

struct LineContext;

namespace voice {

// Session result codes of opening a source.
constexpr int kResultCannotOpen = 61;  // also a negative tone frequency
constexpr int kResultNotPlayableWave = 62;
constexpr int kResultUnsupportedWave = 63;

constexpr int kPlayReadBytes = 12288;
constexpr int kMaxToneSamples = 24000;
constexpr int kSequenceRate = 6144;
constexpr int kSequenceCharSamples = 245;
constexpr int kMaxSequenceChars = 254;

enum class PlaySourceKind { kNone, kTone, kSequence, kWave };

// What a tone source takes from its caller: the lead-in and tone times (ms), the tone level and
// the square-wave option of the line.
struct ToneSettings {
    int32_t leadInMs = 0;
    int32_t toneMs = 0;
    int32_t level = 256;  // sine x level / 256
    bool squareWave = false;
};

struct PlaySource {
    PlaySourceKind kind = PlaySourceKind::kNone;
    int32_t frequency = 0;  // tones
    uint32_t sampleRate = 0;
    std::vector<int16_t> generated;  // tones and sequences, as 16-bit samples
    size_t next = 0;
    // Wave files.
    std::FILE* file = nullptr;
    wave::WaveInfo info;
    std::unique_ptr<wave::WaveDecoder> decoder;
    uint64_t dataLeft = 0;
    std::vector<uint8_t> chunk;
    size_t chunkFill = 0, chunkNext = 0;
    bool lastChunk = false;
    int channel = 0;  // the channel of the next decoded sample; only the first is played

    PlaySource() = default;
    PlaySource(const PlaySource&) = delete;
    PlaySource& operator=(const PlaySource&) = delete;
    ~PlaySource();
};

// True for the source "-0", which only ends a running playback.
bool IsStopSource(const std::string& source);
// Whether a play source names a file (a wave file or a .mix list), not a tone or a sequence.
bool IsFileSource(const std::string& source);

// Opens `source` from `startMs` on (files: rounded down to whole blocks). 0, or a session result
// code: 61 (no file, or a negative tone), 62 (not a RIFF WAVE file with a format chunk and a
// byte rate), 63 (a format that cannot be played). "-0" opens an empty source.
int OpenPlaySource(PlaySource& src, const std::string& source, int32_t startMs, const ToneSettings& tone = {});

// Up to `max` (at least kGsmBlockSamples) further samples of the source, 16-bit, the first channel
// of a stereo file; 0 at its end.
size_t ReadPlaySamples(PlaySource& src, int16_t* out, size_t max);

void ClosePlaySource(PlaySource& src);

// The multi-frequency sequence of '~' sources (8-bit unsigned samples at 6144 Hz).
std::vector<uint8_t> MakeSequenceSamples(const std::string& chars);
// A tone of `frequency` Hz as the play source makes it (8-bit unsigned samples at its rate).
std::vector<uint8_t> MakeToneSamples(int32_t frequency, uint32_t rate, const ToneSettings& tone);
inline uint32_t ToneSampleRate(int32_t frequency) { return frequency < 902 ? 4000 : 9600; }

// The encoding side of a playback: the resampler from the source's rate to the play rate and the
// modem format's codec.
struct PlayEncoder {
    LinearResampler resampler;
    ModemVoiceCodec codec;
    uint64_t samples = 0;  // at the play rate
};

// Resets the encoder for a new stream in `playFormat` at `playRate` (a play mode's start).
void InitPlayEncoder(PlayEncoder& enc, int32_t playFormat, uint32_t playRate);
// Sets the resampler for a new source.
void SetPlaySourceRate(PlayEncoder& enc, uint32_t sourceRate, uint32_t playRate);

// Takes one source sample; `queue(const uint8_t* bytes, int count)` gets the modem bytes (the
// port layer's data-byte call, which doubles DLE) and returns 0 or a port result that ends the
// playback; `analyze(int16_t)` gets each resampled sample (line listening and the analysis of
// the play loop). Returns 0 or the first nonzero result of `queue`.
template <class Queue, class Analyze>
int EncodePlaySample(PlayEncoder& enc, int16_t sample, Queue&& queue, Analyze&& analyze) {
    int result = 0;
    enc.resampler.Push(sample, [&](int16_t out) {
        if (result != 0) return;
        ++enc.samples;
        analyze(out);
        uint8_t bytes[kMaxBytesPerVoiceSample];
        const int n = EncodeModemVoiceSample(&enc.codec, out, bytes);
        if (n > 0) result = queue(static_cast<const uint8_t*>(bytes), n);
    });
    return result;
}

template <class Queue>
int EncodePlaySample(PlayEncoder& enc, int16_t sample, Queue&& queue) {
    return EncodePlaySample(enc, sample, queue, [](int16_t) {});
}

}  // namespace voice

#include "kxdrv32/voice/voice_playback.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace voice {
namespace {

// A quarter of a sine period in 128 steps (129 values), amplitude 256; a period is 512 steps and
// the phase counts 1/192 of a step.
constexpr int kPeriodSteps = 512;
constexpr int kPhaseUnit = 192;

const std::array<int16_t, 129>& QuarterSine() {
    static const std::array<int16_t, 129> table = [] {
        std::array<int16_t, 129> t{};
        for (int i = 0; i <= 128; ++i) t[i] = static_cast<int16_t>(std::lround(256 * std::sin(M_PI / 2 * i / 128)));
        return t;
    }();
    return table;
}

int Sine(int64_t phase) {
    const int step = static_cast<int>((phase / kPhaseUnit) % kPeriodSteps);
    const int at = step % 128;
    const auto& t = QuarterSine();
    switch (step / 128) {
        case 0: return t[at];
        case 1: return t[128 - at];
        case 2: return -t[at];
        default: return -t[128 - at];
    }
}

int64_t PhaseAdvance(int32_t frequency, uint32_t rate) {
    return int64_t{frequency} * kPeriodSteps * kPhaseUnit / std::max<uint32_t>(rate, 1);
}

struct FrequencyPair {
    char symbol;
    int16_t low, high;
};
constexpr FrequencyPair kSequencePairs[] = {
    {'1', 700, 900},   {'2', 700, 1100},  {'3', 900, 1100},  {'4', 700, 1300},  {'5', 900, 1300},
    {'6', 1100, 1300}, {'7', 700, 1500},  {'8', 900, 1500},  {'9', 1100, 1500}, {'0', 1300, 1500},
    {':', 700, 1700},  {';', 900, 1700},  {'<', 1100, 1700}, {'=', 1300, 1700},
};

std::vector<int16_t> To16Bits(const std::vector<uint8_t>& samples) {
    std::vector<int16_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) out[i] = static_cast<int16_t>(samples[i] * 256 - 32768);
    return out;
}

bool EndsWithMix(const std::string& name) {
    return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".mix") == 0;
}

}  // namespace

PlaySource::~PlaySource() { ClosePlaySource(*this); }

bool IsStopSource(const std::string& source) { return source == "-0"; }

bool IsFileSource(const std::string& source) {
    if (source.empty()) return true;
    if (source[0] == '-') return EndsWithMix(source);
    return source[0] != '~';
}

std::vector<uint8_t> MakeToneSamples(int32_t frequency, uint32_t rate, const ToneSettings& tone) {
    const int64_t leadIn = std::min<int64_t>(int64_t{std::max(tone.leadInMs, 0)} * rate / 1000, kMaxToneSamples);
    const int64_t total =
        std::min<int64_t>(int64_t{std::max(tone.leadInMs, 0) + std::max(tone.toneMs, 0)} * rate / 1000, kMaxToneSamples);
    std::vector<uint8_t> samples(static_cast<size_t>(total), 128);
    const int64_t advance = PhaseAdvance(frequency, rate);
    int64_t phase = 0;
    for (int64_t i = leadIn; i < total; ++i, phase += advance) {
        const int sine = Sine(phase);
        samples[i] = tone.squareWave ? (sine >= 0 ? 255 : 0)
                                     : static_cast<uint8_t>(std::clamp(128 + sine * tone.level / 256, 0, 255));
    }
    // The tone ends half-way to the zero line rather than on a full step.
    if (!samples.empty()) samples.back() = static_cast<uint8_t>(samples.back() / 2);
    return samples;
}

std::vector<uint8_t> MakeSequenceSamples(const std::string& chars) {
    std::vector<uint8_t> samples;
    if (chars.empty()) return samples;
    const int64_t advance = PhaseAdvance(1, kSequenceRate);
    for (int used = 0; used < kMaxSequenceChars && samples.size() <= kMaxToneSamples; ++used) {
        const char c = chars[used % chars.size()];
        const auto* pair = std::find_if(std::begin(kSequencePairs), std::end(kSequencePairs),
                                        [c](const FrequencyPair& p) { return p.symbol == c; });
        if (pair == std::end(kSequencePairs)) continue;
        for (int i = 0; i < kSequenceCharSamples; ++i) {
            const int both = Sine(advance * pair->low * i) + Sine(advance * pair->high * i);
            samples.push_back(static_cast<uint8_t>(std::clamp(128 + both / 5, 0, 255)));
        }
    }
    return samples;
}

int OpenPlaySource(PlaySource& src, const std::string& source, int32_t startMs, const ToneSettings& tone) {
    ClosePlaySource(src);
    if (!IsFileSource(source) && source[0] == '-') {
        const int32_t frequency = static_cast<int32_t>(std::strtol(source.c_str() + 1, nullptr, 10));
        if (frequency < 0) return kResultCannotOpen;
        src.kind = PlaySourceKind::kTone;
        src.frequency = frequency;
        src.sampleRate = ToneSampleRate(frequency);
        if (frequency > 0) src.generated = To16Bits(MakeToneSamples(frequency, src.sampleRate, tone));
        return 0;
    }
    if (!IsFileSource(source)) {
        src.kind = PlaySourceKind::kSequence;
        src.sampleRate = kSequenceRate;
        src.generated = To16Bits(MakeSequenceSamples(source.substr(1)));
        return 0;
    }
    src.file = std::fopen(source.c_str(), "rb");
    if (!src.file) return kResultCannotOpen;
    const int rc = wave::ReadWaveInfo(src.file, src.info);
    if (rc != 0) {
        ClosePlaySource(src);
        return rc == wave::kUnsupported ? kResultUnsupportedWave : kResultNotPlayableWave;
    }
    src.kind = PlaySourceKind::kWave;
    src.sampleRate = src.info.sampleRate;
    const uint64_t offset = std::min(wave::DataOffsetOfMs(src.info, startMs), src.info.dataLength);
    src.dataLeft = src.info.dataLength - offset;
    std::fseek(src.file, static_cast<long>(src.info.dataStart + offset), SEEK_SET);
    src.decoder = std::make_unique<wave::WaveDecoder>(src.info);
    src.decoder->Reset();
    src.chunk.resize(kPlayReadBytes);
    return 0;
}

size_t ReadPlaySamples(PlaySource& src, int16_t* out, size_t max) {
    size_t count = 0;
    if (src.kind == PlaySourceKind::kTone || src.kind == PlaySourceKind::kSequence) {
        count = std::min(max, src.generated.size() - src.next);
        std::copy_n(src.generated.begin() + static_cast<ptrdiff_t>(src.next), count, out);
        src.next += count;
        return count;
    }
    if (src.kind != PlaySourceKind::kWave) return 0;
    // IMA ADPCM decodes its first channel only; the others interleave their channels.
    const int channels = src.info.formatTag == kWavTagImaAdpcm ? 1 : std::max(src.info.channels, 1);
    while (count < max) {
        if (src.chunkNext == src.chunkFill) {
            if (src.lastChunk || src.dataLeft == 0) break;
            src.chunkFill = std::fread(src.chunk.data(), 1, std::min<uint64_t>(src.dataLeft, kPlayReadBytes), src.file);
            src.chunkNext = 0;
            src.dataLeft -= src.chunkFill;
            if (src.chunkFill < kPlayReadBytes) src.lastChunk = true;
            if (src.chunkFill == 0) break;
        }
        // A byte may complete more samples than `max` leaves room for: stop before such a byte.
        if (max - count < static_cast<size_t>(kGsmBlockSamples)) break;
        src.decoder->Byte(src.chunk[src.chunkNext++], [&](int16_t s) {
            if (src.channel == 0) out[count++] = s;
            src.channel = (src.channel + 1) % channels;
        });
    }
    return count;
}

void ClosePlaySource(PlaySource& src) {
    if (src.file) std::fclose(src.file);
    src.file = nullptr;
    src.decoder.reset();
    src.kind = PlaySourceKind::kNone;
    src.generated.clear();
    src.next = 0;
    src.chunkFill = src.chunkNext = 0;
    src.lastChunk = false;
    src.channel = 0;
}

void InitPlayEncoder(PlayEncoder& enc, int32_t playFormat, uint32_t playRate) {
    InitModemVoiceCodec(&enc.codec, playFormat);
    enc.resampler.Set(playRate, playRate);
    enc.samples = 0;
}

void SetPlaySourceRate(PlayEncoder& enc, uint32_t sourceRate, uint32_t playRate) {
    enc.resampler.Set(sourceRate, playRate);
}

}  // namespace voice

/*
 * Changes recorded wave files on disk, either scaling the samples of one file or adding the sound
 * of one file to the end of another. The append path checks the target through a read-only handle,
 * opens it again for writing, then feeds the source's samples one by one through a resampler set
 * for the two rates. The header is rewritten last, once the amount of sound is settled. Both edits
 * work without a line context, in which case nothing is logged.
 */
#include "kxdrv32/voice/wave_editing.h"

#include <cstdio>
#include <memory>

#include "kxcore32/voice/wave_format.h"
#include "kxcore32/voice/wave_rescale.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/voice/voice_playback.h"
#include "kxdrv32/voice/voice_recording.h"

namespace voice {
namespace {

// Turns the wave library's codes into the session's; a code without a case of its own counts as a
// file that cannot be opened.
int ResultOf(int waveResult) {
    switch (waveResult) {
        case 0: return 0;
        case wave::kNotWave: return kResultNotWave;
        case wave::kUnsupported: return kResultUnsupportedWave;
        default: return kResultCannotOpen;
    }
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

int MaximizeWav(LineContext* ctx, const std::string& file, int32_t peak) {
    // Both bounds are inclusive: 599 and 19000 are still rescaled, while 598 and 19001 return 0
    // with the file untouched.
    if (peak < kMaximizeLowestPeak || peak > kMaximizeHighestPeak) return 0;
    if (ctx) {
        SetStatusText(ctx, "Максимизация");
        LogText(ctx, "Maximize from " + std::to_string(peak));
    }
    const int rc = wave::Rescale(file.c_str(), file.c_str(), kMaximizeTarget, peak, 0, 0, true);
    if (ctx) SetStatusText(ctx, "");
    return ResultOf(rc);
}

int AppendWavFile(LineContext* ctx, const std::string& target, const std::string& source, int32_t wavFormat) {
    if (ctx) LogText(ctx, "Append file " + source + " to file " + target);
    PlaySource src;
    if (const int rc = OpenPlaySource(src, source, 0)) {
        if (rc == kResultCannotOpen && ctx) LogText(ctx, "Not open file " + source);
        return rc;
    }
    // The target must be a file of our own layout in the line's format: its header is rewritten
    // in place, and a header of another length would lose or overwrite sound.
    uint32_t rate = 0;
    int bits = 16;
    {
        std::unique_ptr<std::FILE, FileCloser> t(std::fopen(target.c_str(), "rb"));
        if (!t) {
            if (ctx) LogText(ctx, "Not open file " + target);
            return kResultCannotOpen;
        }
        std::fseek(t.get(), 0, SEEK_END);
        // A target of 127 bytes or less returns 0 here, before its header is read, and nothing is
        // appended.
        if (std::ftell(t.get()) < 128) return 0;
        wave::WaveInfo info;
        if (const int rc = wave::ReadWaveInfo(t.get(), info)) return ResultOf(rc);
        const int tag = RecordingFormatTag(wavFormat);
        const bool pcm8 = tag == kWavTagPcm && info.bitsPerSample == 8;
        if (info.formatTag != tag || wave::OwnLayoutHeaderLength(info, pcm8) == 0) return kResultUnsupportedWave;
        rate = info.sampleRate;
        bits = info.bitsPerSample;
    }
    // The block above has closed the read handle by now, so the target is not open twice when it
    // is opened for appending.
    VoiceRecording rec;
    if (const int rc = OpenVoiceFileToAppend(ctx, rec, target, wavFormat)) {
        if (rc == kResultCannotAppend && ctx) LogText(ctx, "Not open file " + target);
        return rc;
    }
    BeginRecordingFile(rec, wavFormat, bits == 8 ? kVoicePcm8 : kVoiceSigned16, static_cast<int32_t>(rate), 0);
    rec.fileRate = rate;
    rec.resampler.Set(src.sampleRate, rate);

    std::vector<int16_t> samples(4096);
    bool failed = false;
    // Reading ends at the first empty block. A failed store ends both loops, and the header is
    // still written for what was stored before it.
    for (size_t n; !failed && (n = ReadPlaySamples(src, samples.data(), samples.size())) > 0;)
        for (size_t i = 0; i < n && !failed; ++i) failed = StoreRecordedSample(ctx, rec, samples[i]) != 0;
    WriteWavHeader(ctx, rec, 0, false);
    return 0;
}

}  // namespace voice

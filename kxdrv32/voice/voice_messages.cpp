#include "kxdrv32/voice/voice_messages.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/fax/session_parameters.h"
#include "kxdrv32/voice/mix_playlists.h"
#include "kxdrv32/voice/voice_call.h"
#include "kxdrv32/voice/voice_line.h"
#include "kxdrv32/voice/voice_playback.h"
#include "kxdrv32/voice/voice_recording.h"
#include "kxdrv32/voice/voice_stream.h"
#include "kxdrv32/voice/wave_editing.h"

namespace voice {
namespace {

constexpr int kRecordEntry = kModePortSpeed | kModeEnterVoice | kModeRecordFormat | kModeStartRecord | kModeSelectDevice;
constexpr int kPlayEntry = kModePortSpeed | kModeEnterVoice | kModePlayFormat | kModeStartPlay | kModeSelectDevice;

// Line record phases of recording and playing.
constexpr int kPhaseRecordStarting = 200;
constexpr int kPhaseRecording = 210;
constexpr int kPhasePlaying = 110;
constexpr int kPhasePlayingTone = 112;

int Failed(VoiceLine& v, int32_t code) {
    v.link.sessionResult = code;
    return fax::kSessionFailed;
}

}  // namespace

int RecordVoice(VoiceLine& v, int modeFlags, const std::string& name, int ticks, uint32_t mask, std::string* file,
                int32_t* tenths) {
    const int savedDisplay = std::exchange(v.displayMode, 8);
    uint32_t flags = mask;
    if (modeFlags & kRecordEarlyBusy) flags |= kMaskBusy;
    if (flags == 0) flags = kMaskPlaceholder;

    VoiceRecording rec;
    int opened = -1;
    const std::string appendPath = v.settings.receiveFolder + name;
    if ((modeFlags & kRecordAppend) && !name.empty()) {
        if (std::FILE* f = std::fopen(appendPath.c_str(), "rb")) {
            std::fclose(f);
            int code = OpenVoiceFileToAppend(v.ctx, rec, appendPath, v.settings.wavFormat);
            if (code) return Failed(v, code);
            opened = 1;
        }
    }
    if (opened < 0) {
        if (CreateVoiceFile(v.ctx, rec, v.settings.receiveFolder, name) != 0) return Failed(v, kResultCannotCreate);
        opened = 0;
    }
    BeginRecordingFile(rec, v.settings.wavFormat, v.profile.recordFormat, v.profile.recordRate,
                       static_cast<int32_t>(flags));
    if (opened == 0) WriteWavHeaderPlaceholder(v.ctx, rec);
    fax::SessionLog(v.link, "\"%s\" is recording", rec.fileName.c_str());
    if (file) *file = rec.fileName;
    // The program names the file and shows its size while it grows.
    LineRecord* record = v.ctx ? v.ctx->statusRecord : nullptr;
    const auto showSize = [&] {
        if (record) record->voiceValue = static_cast<int32_t>(rec.dataBefore + rec.buffer->Total());
    };
    v.line.ShowFileName(rec.fileName);
    showSize();
    v.line.ShowState(fax::kLineModeUnchanged, kPhaseRecordStarting);

    InputGain gain;
    ResetInputGain(gain, static_cast<uint32_t>(v.profile.recordRate));
    const int32_t threshold = ComputeSilenceThreshold(v.level.silenceVolume);
    VoiceReceive job;
    job.modeFlags = (modeFlags & (kRecordEntry | kModeFaxClassAfter));
    job.timeLimitTicks = ticks;
    job.mask = flags;
    job.recordingPhase = kPhaseRecording;
    job.sample = [&](int16_t s) {
        if (v.settings.inputLevel != 0)
            s = ApplyInputGain(gain, v.settings.inputLevel, threshold, static_cast<uint32_t>(v.profile.recordRate), s);
        const int stored = StoreRecordedSample(v.ctx, rec, s);
        showSize();
        return stored;
    };
    int r = ReceiveVoice(v, job);

    RecordingTail tail;
    tail.analysisRate = v.profile.analysisRate;
    tail.blocksNow = static_cast<int32_t>(v.events.blocks);
    tail.silenceLength = v.level.silenceLength;
    const int event = r > 1 || r == kEventLineDropped ? r : 0;
    WriteWavHeader(v.ctx, rec, event, true, tail);
    v.displayMode = savedDisplay;
    if ((modeFlags & kModeHangUpAfter) && v.hangUp) v.hangUp();
    fax::SessionLog(v.link, "Wav-file length is %d.%ds", rec.lengthTenths / 10, rec.lengthTenths % 10);
    if (tenths) *tenths = rec.lengthTenths;
    if (DeleteShortWav(v.ctx, rec, v.settings.minRecTime) == 0) {
        if (!(modeFlags & kRecordNoNormalise)) MaximizeWav(v.ctx, rec.fileName, rec.peak);
    } else if (file) {
        file->clear();
    }
    if (r == kRecordWriteFailed) r = 0;  // the disk is full: the message keeps what reached it
    if (!(mask & kMaskKeyCommands)) v.events.state &= ~kStateKeyInputComplete;
    return r;
}

int PlayVoiceFile(VoiceLine& v, int modeFlags, const std::string& source, uint32_t mask, int32_t startMs) {
    PlaySource src;
    if (int code = OpenPlaySource(src, source, startMs, v.tone)) {
        // The session's record names the file it could not play.
        if (code == kResultCannotOpen && IsFileSource(source) && v.ctx) v.ctx->sessionLog.errorFile = source;
        return Failed(v, code);
    }
    fax::SessionLog(v.link, "\"%s\" is transmitting", source.c_str());
    if (!IsStopSource(source)) {
        v.line.ShowFileName(source);
        v.line.ShowState(fax::kLineModeUnchanged, src.kind == PlaySourceKind::kTone ? kPhasePlayingTone : kPhasePlaying);
    }
    LinearResampler resampler;
    resampler.Set(src.sampleRate, static_cast<uint32_t>(v.profile.playRate));
    std::vector<int16_t> ready;
    size_t readyAt = 0;
    int16_t read[kGsmBlockSamples];
    VoiceTransmit job;
    job.modeFlags = modeFlags & (kPlayEntry | kModeStopAtEnd | kModeFaxClassAfter);
    job.mask = mask;
    job.samples = [&](std::span<int16_t> out) {
        while (ready.size() - readyAt < out.size()) {
            const size_t n = ReadPlaySamples(src, read, std::size(read));
            if (n == 0) break;
            if (readyAt > 0) {
                ready.erase(ready.begin(), ready.begin() + static_cast<std::ptrdiff_t>(readyAt));
                readyAt = 0;
            }
            for (size_t i = 0; i < n; ++i) resampler.Push(read[i], [&](int16_t s) { ready.push_back(s); });
        }
        const size_t n = std::min(out.size(), ready.size() - readyAt);
        std::copy_n(ready.begin() + static_cast<std::ptrdiff_t>(readyAt), n, out.begin());
        readyAt += n;
        return static_cast<int>(n);
    };
    const int savedDisplay = std::exchange(v.displayMode, 4);
    int r = TransmitVoice(v, job);
    ClosePlaySource(src);
    v.displayMode = savedDisplay;
    if ((modeFlags & kModeHangUpAfter) && v.hangUp) v.hangUp();
    if (r == kUserStopped) return Failed(v, fax::kResultUserAbort);
    return r;
}

int PlayVoiceOrMix(VoiceLine& v, int modeFlags, const std::string& source, uint32_t mask, int32_t startMs) {
    std::string lower = source;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".mix") != 0)
        return PlayVoiceFile(v, modeFlags, source, mask, startMs);
    fax::SessionLog(v.link, "\"%s\" is transmitting", source.c_str());
    MixCalls calls;
    calls.play = [&](const MixItem& item, int32_t mode) {
        if (item.kind == MixItem::kText) {
            fax::SessionLog(v.link, "!! Speech not available: %s", item.text.c_str());
            return 0;
        }
        return PlayVoiceFile(v, mode, item.text, mask);
    };
    calls.stop = [&](int32_t mode) { return PlayVoiceFile(v, mode, "-0", mask); };
    calls.dial = [&](const std::string& dial) { return SendVoiceDtmf(v, dial); };
    calls.enterPlayMode = [&](int32_t mode) { return EnterVoicePlayMode(v, mode); };
    int r = PlayMixPlaylist(v.ctx, modeFlags, source, calls);
    if (r == kResultMixCannotOpen) return Failed(v, kResultMixCannotOpen);
    return r;
}

}  // namespace voice

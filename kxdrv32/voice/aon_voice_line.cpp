#include "kxdrv32/voice/aon_voice_line.h"

#include <algorithm>

#include "kxdrv32/voice/line_monitor.h"
#include "kxdrv32/voice/voice_class.h"
#include "kxdrv32/voice/voice_messages.h"
#include "kxdrv32/voice/voice_stream.h"

namespace voice {
namespace {

template <size_t N>
std::string Slot(const char (&slot)[N]) {
    return ProfileText(slot, N);
}

void AddText(std::vector<std::string>& texts, const std::string& text) {
    if (!text.empty()) texts.push_back(text);
}

}  // namespace

void ApplyVoiceProfile(AonSettings& s, const VoiceLine& v) {
    const VoiceProfile& profile = v.profile;
    const ChipProfile& chip = profile.chip();
    if (v.settings.chipCode >= 0) s.chipId = v.settings.chipCode;
    s.chipFlags = profile.chipFlags;
    s.sampleRate = profile.recordRate;
    // The exchange caller-ID set-up is what a decoding modem gets once it is in voice mode.
    s.voiceModeCommand = Slot(chip.callerIdSetup);
    s.callerIdCommand = Slot(chip.callerIdOn);
    s.dialStartText = Slot(chip.enterVoice);
    s.playStartText = Slot(chip.startPlay);
    s.recordText = Slot(chip.startRecord);
    s.lineDeviceText = VoiceDeviceCommand(profile, kDeviceLine, false);
    s.toneCommand = Slot(chip.tone);
    s.playSetupTexts.clear();
    AddText(s.playSetupTexts, profile.playSelect);
    AddText(s.playSetupTexts, profile.playSelect2);
    s.recordSetupTexts.clear();
    AddText(s.recordSetupTexts, profile.recordSelect);
    AddText(s.recordSetupTexts, profile.recordSelect2);
}

void VoiceAonLine::StopListening() {
    if (v_.monitor.state != 1) return;
    StopLineMonitoring(v_.monitor);
    v_.monitor.state = 0;
}

void VoiceAonLine::LoadVoiceProfile(int recordRow, int playRow) {
    voice::LoadVoiceProfile(v_, kDeviceLine, kDeviceLine, playRow, recordRow);
}

void VoiceAonLine::RestoreVoiceProfile(int toneLevel) {
    voice::LoadVoiceProfile(v_, kDeviceLine, kDeviceLine, v_.settings.formatRow, v_.settings.formatRow);
    // The rest of the call plays at the level set for after the caller-ID answer.
    if (toneLevel > 0) v_.settings.playLevel = toneLevel;
}

void VoiceAonLine::SetFormatCodes(int code) { v_.profile.recordFormat = v_.profile.playFormat = code; }

int VoiceAonLine::EnterVoiceClass() { return voice::EnterVoiceClass(v_); }

int VoiceAonLine::PrepareVoiceLine(int flags, int playGain) {
    // The request tone's level holds for this preparation only.
    const int32_t level = v_.settings.playLevel;
    if (playGain >= 0) v_.settings.playLevel = playGain;
    const int r = voice::PrepareVoiceLine(v_, flags);
    v_.settings.playLevel = level;
    return r;
}

int VoiceAonLine::EnterVoicePlayMode(int mode) { return voice::EnterVoicePlayMode(v_, mode); }

int VoiceAonLine::SetRecordPortSpeed() {
    if (!v_.setPortSpeed) return 0;
    return v_.setPortSpeed(v_.profile.recordPortSpeed, v_.profile.chipFlags & kChipSoftwareFlow,
                           v_.profile.chipFlags & kChipHardwareFlow);
}

int VoiceAonLine::PlayList(std::string_view items, int mode) {
    return PlayVoiceOrMix(v_, mode, std::string(items), 0);
}

// The line's tone length is the beeps' own: the request tone borrows it for its play alone.
int VoiceAonLine::PlayTone(std::string_view item, int ms, int mode) {
    const int32_t beep = v_.tone.toneMs;
    v_.tone.toneMs = ms;
    const int r = PlayList(item, mode);
    v_.tone.toneMs = beep;
    return r;
}

int VoiceAonLine::WriteVoiceSamples(std::span<const int16_t> samples) {
    VoiceTransmit job;
    job.modeFlags = kModeStopAtEnd;
    size_t at = 0;
    job.samples = [&](std::span<int16_t> out) {
        const size_t n = std::min(out.size(), samples.size() - at);
        std::copy_n(samples.begin() + at, n, out.begin());
        at += n;
        return static_cast<int>(n);
    };
    return TransmitVoice(v_, job);
}

int VoiceAonLine::CaptureLine(int ticks, int mode, AonCapture& capture) {
    // The line's capture takes the answer's gain.
    v_.settings.aonGain = capture.gain;
    const int r = ListenVoiceLine(v_, mode, ticks, kMaskCallerIdCapture);
    capture.samples = std::move(v_.aonCapture.samples);
    v_.aonCapture.samples.clear();
    return r;
}

void VoiceAonLine::ProcessCallerId(const std::string& number, int /*argument*/) {
    if (callerIdentified) callerIdentified(number);
}

void VoiceAonLine::ShowState(int mode, int phase) {
    if (!detached_) v_.line.ShowState(mode, phase);
}

}  // namespace voice

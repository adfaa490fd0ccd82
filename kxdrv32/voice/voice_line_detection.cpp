#include "kxdrv32/voice/voice_line_detection.h"

#include <algorithm>

#include "kxdrv32/voice/voice_events.h"
#include "kxdrv32/voice/voice_line.h"

namespace voice {

VoiceLineDetection::VoiceLineDetection(VoiceLine& v, const SoftDetectSettings& settings)
    : detector(settings, this), v_(&v) {
    v.detectSample = [this](int code) {
        // A voice function with another mask has started: what the last one heard is forgotten.
        if (v_->recordFlags != detector.eventMask) Start(v_->recordFlags);
        detector.lineLevel = v_->level.level;
        return FeedAnalysisSample(detector, AnalysisSampleOfMuLaw(code));
    };
    v.captureSample = [this](int sample) {
        if (v_->recordFlags != detector.eventMask) Start(v_->recordFlags);
        CaptureAonSample(capture, sample);
    };
}

VoiceLineDetection::~VoiceLineDetection() { Detach(); }

void VoiceLineDetection::Detach() {
    if (!v_) return;
    v_->detectSample = nullptr;
    v_->captureSample = nullptr;
    v_ = nullptr;
}

void VoiceLineDetection::Start(uint32_t eventMask) {
    if (!v_) return;
    detector.silenceVolume = v_->level.silenceVolume;
    detector.lineLevel = v_->level.level;
    StartSoftDetection(detector, eventMask);
    StartAonCapture(capture, v_->profile.analysisRate, v_->settings.aonGain);
}

void VoiceLineDetection::Log(std::string_view text) {
    if (v_) v_->link.port.Log(text);
}

void VoiceLineDetection::ResetLineLevel(int32_t level) {
    if (!v_) return;
    v_->level.sum = int64_t{level} * std::max(v_->profile.analysisRate, 1);
    v_->level.level = level;
}

int VoiceLineDetection::DtmfKey(char key, uint32_t eventMask) {
    if (!v_ || !(eventMask & kMaskKeyCommands)) return 0;
    CollectDtmfKey(*v_, key);
    return CheckKeyEvent(*v_, eventMask);
}

}  // namespace voice

// The software detectors on a voice line: the tone, ring, voice and DTMF detector fed by the
// line's sample analysis, and the capture of the exchange's caller-ID symbols. The line's voice
// functions run them; nothing here waits.
#pragma once

#include "kxdrv32/voice/aon_decoder.h"
#include "kxdrv32/voice/tone_detection.h"

namespace voice {

struct VoiceLine;

class VoiceLineDetection : public SoftDetectLine {
public:
    // Takes over the line's sample hook; the line must outlive the detection, and Detach (or the
    // destructor) gives the hook back.
    VoiceLineDetection(VoiceLine& v, const SoftDetectSettings& settings);
    ~VoiceLineDetection() override;
    VoiceLineDetection(const VoiceLineDetection&) = delete;
    VoiceLineDetection& operator=(const VoiceLineDetection&) = delete;

    // A voice function starts with this event mask: the detector and the capture start over (the
    // sample hook does it by itself when the line's mask changes).
    void Start(uint32_t eventMask);
    void Detach();

    SoftDetector detector;
    AonCapture capture;  // filled while a voice function captures caller-ID samples

    void Log(std::string_view text) override;
    void ResetLineLevel(int32_t level) override;
    int DtmfKey(char key, uint32_t eventMask) override;

private:
    VoiceLine* v_;
};

}  // namespace voice

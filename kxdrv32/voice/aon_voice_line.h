// The caller-ID (AON) answer on a line's voice modem: each step of the answer runs through the
// line's own voice functions (voice class, profile, play and listen loops), and the answer's
// profile texts come from the line's voice profile.
#pragma once

#include <functional>
#include <string>

#include "kxdrv32/voice/aon_answer.h"
#include "kxdrv32/voice/voice_line.h"

namespace voice {

// Takes the line's chip, and the flags, record rate and command texts of its loaded profile, into
// the answer's settings.
void ApplyVoiceProfile(AonSettings& settings, const VoiceLine& v);

class VoiceAonLine : public AonLine {
public:
    explicit VoiceAonLine(VoiceLine& v) : v_(v) {}

    // The caller processing of a number the answer took (the line's caller-ID record).
    std::function<void(const std::string& number)> callerIdentified;

    void StopListening() override;
    void SetRecordDetached(bool detached) override { detached_ = detached; }
    void LoadVoiceProfile(int recordRow, int playRow) override;
    void RestoreVoiceProfile(int toneLevel) override;
    void SetFormatCodes(int code) override;
    int EnterVoiceClass() override;
    int PrepareVoiceLine(int flags, int playGain) override;
    int EnterVoicePlayMode(int mode) override;
    int SetRecordPortSpeed() override;
    int PlayList(std::string_view items, int mode) override;
    int PlayTone(std::string_view item, int ms, int mode) override;
    int WriteVoiceSamples(std::span<const int16_t> samples) override;
    int CaptureLine(int ticks, int mode, AonCapture& capture) override;
    void ProcessCallerId(const std::string& number, int argument) override;
    void ShowState(int mode, int phase) override;

private:
    VoiceLine& v_;
    bool detached_ = false;
};

}  // namespace voice

// Answering a call for the Russian exchange's caller ID (AON): the call goes off hook, the
// exchange is asked for the number with a 500 Hz request tone, and the number comes either from a
// modem that decodes it (per-chip register commands, the ring-cadence register AT+VRH) or from the
// line's samples decoded in software. Also the single tones the line plays (PlayTone).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kxdrv32/fax/fax_port.h"
#include "kxdrv32/voice/aon_decoder.h"
#include "kxdrv32/voice/aon_number.h"

namespace voice {

// AonType bits.
constexpr int32_t kAonModemDecodes = 0x2;
constexpr int32_t kAonToneByCommand = 0x1;
// AonOneStartCmd bits.
constexpr int32_t kAonStartDirectDial = 0x1;
constexpr int32_t kAonStartNoCommand = 0x2;
constexpr int32_t kAonStartNoDialSuffix = 0x4;
constexpr int32_t kAonStartHookAnswer = 0x8;  // "ATH1A" instead of "ATH1"
// Voice-profile flag bits the answer reads.
constexpr uint32_t kChipNoVoiceClassForAon = 0x100;
constexpr uint32_t kChipAonReportsNumber = 0x200;
constexpr uint32_t kChipAonFormat12 = 0x80;
constexpr uint32_t kChipToneTenMs = 0x400;
constexpr uint32_t kChipRingCadenceRegister = 0x10000;

// The settings and voice-profile texts of an AON answer.
struct AonSettings {
    int32_t aonType = 0;
    int32_t time1 = 200;   // ms off hook before the request tone
    int32_t time2 = 100;   // ms of request tone
    int32_t time3 = 700;   // ms of capture
    int32_t gain = 192;    // AonGain
    int32_t level = 60;    // AonLevel, percent
    int32_t level2 = 60;   // AonLevel2
    int32_t quality = -1;  // AonQuality
    bool useModemSetting = false;
    bool modemFormat = false;  // AonModemFormat
    int32_t oneStartCmd = 0;
    bool emulCid = true;
    int32_t emulCidTime = 265;  // ticks
    bool aonManual = false;
    int32_t hooters = 0;        // IntroductoryHooters
    int32_t answerMode = 0;     // the call's working answer bits
    AonNumberSettings number;

    int32_t chipId = 0;
    uint32_t chipFlags = 0;
    int32_t sampleRate = 8000;  // the line's record rate
    std::string voiceModeCommand;    // the profile's voice-mode command
    std::string callerIdCommand;     // the profile's caller-ID enable command
    std::string answerPrepareCommand;
    std::string dialStartText;       // the profile's dial-start text
    std::string endCaptureText;      // sent after a capture started by the direct dial
    std::string dialSuffix;
    std::string playStartText;       // the profile's play start text
    std::string recordText;          // the profile's record text
    std::string lineDeviceText;      // the profile's LINE device text (the off-hook command)
    std::string toneCommand;         // the profile's tone format ("AT+VTS=[%i,%i,%i]")
    std::vector<std::string> playSetupTexts;    // the line's two play-start texts
    std::vector<std::string> recordSetupTexts;  // the line's two record-start texts
};

// The voice work an AON answer asks of the line: the voice profile, modes and streaming loops.
// Every call has a harmless default so a test line overrides only what it looks at.
class AonLine {
public:
    virtual ~AonLine() = default;
    virtual void StopListening() {}
    virtual void SetRecordDetached(bool /*detached*/) {}
    // Loads the voice profile with these format rows (-1 the profile's default).
    virtual void LoadVoiceProfile(int /*recordRow*/, int /*playRow*/) {}
    // The line's own record and play formats again, and its tone level after AON.
    virtual void RestoreVoiceProfile(int /*toneLevel*/) {}
    virtual void SetFormatCodes(int /*code*/) {}
    virtual int EnterVoiceClass() { return 0; }
    virtual int PrepareVoiceLine(int /*flags*/, int /*playGain*/) { return 0; }
    virtual int EnterVoicePlayMode(int /*mode*/) { return 0; }
    virtual int SetRecordPortSpeed() { return 0; }
    // Plays a play list ("-500": a 500 Hz item) with the mode bits.
    virtual int PlayList(std::string_view /*items*/, int /*mode*/) { return 0; }
    // Plays a tone item ("-500") for `ms` milliseconds with the mode bits.
    virtual int PlayTone(std::string_view item, int /*ms*/, int mode) { return PlayList(item, mode); }
    // The line plays its tones itself: the samples go to the modem as voice data.
    virtual bool SoftwareTones() { return false; }
    virtual int WriteVoiceSamples(std::span<const int16_t> /*samples*/) { return 0; }
    // The voice event loop for `ticks` with the line's samples going to `capture` (mode 8 after a
    // played request tone, 0 without); its event code.
    virtual int CaptureLine(int /*ticks*/, int /*mode*/, AonCapture& /*capture*/) { return 0; }
    // The number was taken: caller processing (1 from a modem report, 2 after the answer).
    virtual void ProcessCallerId(const std::string& /*number*/, int /*argument*/) {}
    virtual void ShowState(int /*mode*/, int /*phase*/) {}
};

// What the answer found.
struct AonResult {
    std::string number;   // "[1234567]" ("[xxxxxxx]" unknown), empty without AON in the answer mode
    std::string symbols;  // the symbol string of a software decoding
    uint32_t offHookTick = 0;
};

// The register command of a modem that decodes the number itself, by chip id; empty when the
// chip's table row sends nothing.
std::string AonChipCommand(const AonSettings& settings, bool voiceStage);

// Rewrites the modem's ring-cadence register with the AON timing: 0, or a negative port code.
int SetRingCadence(fax::FaxLink& link, const AonSettings& settings, bool afterAon);

// A triangle-wave tone of `count` samples (peak 16384), the line's software tones.
std::vector<int16_t> TriangleTone(int frequency, int sampleRate, int count);

// Plays one tone on the line: 0 or an error.
int PlayTone(fax::FaxLink& link, AonLine& line, const AonSettings& settings, int frequency, int toneOptions,
             int playFlags, int modeBits, uint32_t offHookTick);

// Takes the call off hook and obtains the number. 0 (off hook; the number in `result`), 1 with
// the session result 8 when the user interrupted, or the error of a modem or voice command.
int AnswerCall(fax::FaxLink& link, AonLine& line, const AonSettings& settings, AonResult& result);

// A number a modem reported (AON format): separators dropped, right-aligned in seven positions,
// non-digits 'x', the category behind it and adjusted to the line's number length.
std::string FormatAonNumber(const AonNumberSettings& settings, std::string_view reported);

}  // namespace voice

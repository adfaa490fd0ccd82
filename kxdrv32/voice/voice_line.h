// What the voice functions of a line work with: its modem link, its voice settings, the profile
// loaded for the operation, the event state of the call and the hooks through which the line's
// scripts, caller processing and software detection take part.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "kxdrv32/fax/fax_call.h"
#include "kxdrv32/voice/aon_decoder.h"
#include "kxdrv32/voice/line_monitor.h"
#include "kxdrv32/voice/modem_format_list.h"
#include "kxdrv32/voice/tone_detection.h"
#include "kxdrv32/voice/voice_events.h"
#include "kxdrv32/voice/voice_playback.h"
#include "kxdrv32/voice/voice_profile.h"

struct LineContext;

namespace voice {

// The line's voice settings, copied at the start of a session.
struct VoiceSettings {
    int32_t chipCode = -1;          // ModemChip, or the identified chip
    int32_t formatRow = 0;          // QualityM: the row of both directions
    int32_t recordLevel = 50;       // WLevelM
    int32_t playLevel = 50;         // RLevelM
    int32_t timeMen = 52;           // detection window setting
    int32_t silenceVolume = 50;     // SilenceVol
    int32_t silenceLength = 200;    // SilenceLen, seconds x 10 ... seconds
    int32_t maxSilenceVar = 0;      // MaxSilenceVar of the snoop's settings while it listens
    int32_t inputLevel = 0;         // InputLevel: 0 none, negative automatic
    uint32_t answerMode = 0;        // AnswerMode (Voice<n>)
    uint32_t voiceSend = 0;         // VoiceSend
    bool pCid = false;              // software caller ID
    bool useAbortPlay = false;
    bool afterVoiceReInit = false;
    int32_t faxClass = 1;           // 1, 2, 3 (the 2.0 family)
    bool class10 = false;           // Class 1.0
    bool class21 = false;           // Class 2.1
    int32_t faxFlowControl = 0;     // bit 0 software, bit 1 hardware
    std::string softwareFlowPrefix = "&K4";
    std::string hardwareFlowPrefix = "&K3";
    bool tapiLine = false;
    bool demoLine = false;
    uint32_t snoopMode = 0;
    std::string dialRulesFile;      // Service/DialRules.ini of the data folder
    uint32_t logFlags = 0;          // FullProtocol
    int32_t waitAnswer = 30;        // s
    int32_t aonGain = 192;          // AonGain: caller-ID samples are divided by 256 - aonGain
    int32_t wavFormat = 2;          // WavFormat: the wave format tag of new recordings
    int32_t minRecTime = 4;         // s: shorter messages are deleted
    int32_t dialSoftDetect = 0;     // DialSoftDetect: keys heard in the sound, bit 0 pulse, bit 1 tone
    int32_t toneDigitMs = 100;      // ToneDigitLen: DTMF length in voice mode (0: the modem's S11, asked once)
    int32_t hookFlashMs = 100;      // HookFlashLen
    int32_t pulseVolume = 1200;     // PulseVol: the click level of pulse dialling heard in the sound
    int32_t answerListenTicks = 45;  // DownerAnalisTime x 9 / 5: how long a played message's answer is heard
    int32_t analysisGain = 3;       // AnalisGain: the shift of the samples analysed at input level 0
    int32_t busyCycles = 5;         // NHBELL: the regular tone cycles the software detector takes as busy
    std::string receiveFolder;      // the folder of received messages, ending in '/'
};

// Bits of the answer mode.
constexpr uint32_t kAnswerListen = 0x400;
constexpr uint32_t kAnswerSpectrum = 0x800;
constexpr uint32_t kAnswerDleAnalysis = 0x1000;

// AnalysisFlags.
constexpr uint32_t kAnalysisSpectrum = 0x1;
constexpr uint32_t kAnalysisDle = 0x2;

// Session result codes of the voice modem functions (the file side has its own).
constexpr int32_t kResultFaxClassRefused = 6;
constexpr int32_t kResultVoiceModeRefused = 7;
constexpr int32_t kResultRecordNotEnded = 70;
constexpr int32_t kResultFormatRefused = 80;
constexpr int32_t kResultGainRefused = 81;
constexpr int32_t kResultDeviceRefused = 82;

struct VoiceLine;

// The line's latest samples for the program's level picture (line record +900).
struct SignalTrace {
    static constexpr size_t kSamples = 80;
    static constexpr uint32_t kBlock = 128;  // samples between two pictures
    std::array<int8_t, kSamples> samples{};
    uint32_t count = 0;
};

// The software detector's calls on its voice line: the log, and the keys it hears handed to the
// dialled-number collection and the key command input.
class VoiceDetectLine : public SoftDetectLine {
public:
    explicit VoiceDetectLine(VoiceLine& voice) : voice_(voice) {}
    VoiceDetectLine(const VoiceDetectLine&) = delete;
    VoiceDetectLine& operator=(const VoiceDetectLine&) = delete;
    void Log(std::string_view text) override;
    int DtmfKey(char key, uint32_t eventMask) override;

private:
    VoiceLine& voice_;
};

struct VoiceLine {
    VoiceLine(fax::FaxLink& lineLink, fax::FaxLine& lineLine, LineContext* lineContext = nullptr)
        : link(lineLink), line(lineLine), ctx(lineContext) {}
    VoiceLine(const VoiceLine&) = delete;
    VoiceLine& operator=(const VoiceLine&) = delete;

    fax::FaxLink& link;
    fax::FaxLine& line;
    LineContext* ctx;  // the engine's line (its message names and log); may be null
    VoiceSettings settings;
    VoiceProfile profile;

    // The call's working copies.
    uint32_t workingAnswerMode = 0;
    uint32_t workingVoiceSend = 0;
    bool recordAfterDial = false;
    uint32_t analysisFlags = 0;
    // The working DialSoftDetect (the detector's options): the setting's from the session's start;
    // the snoop mode sets it for its listening and clears it at its end.
    int32_t dialSoftDetect = 0;

    bool inVoiceClass = false;
    bool recordActive = false;
    bool playActive = false;
    bool pendingStop = false;
    uint32_t recordFlags = 0;   // the VoiceEventMask of the running voice function
    int32_t displayMode = 0;
    bool userStop = false;      // the user asked the voice function to stop

    VoiceEvents events;
    SoftLevel level;
    SignalTrace signal;
    LineMonitor monitor;
    VoiceDetectLine detectorLine{*this};
    SoftDetector detector{SoftDetectSettings{}, &detectorLine};
    ModemFormatList modemFormats;  // the formats the modem offers (the generic V.253 profile)  // the software detection of tones, voices and keys
    AonCapture aonCapture;  // the exchange's caller-ID samples while a voice function captures them
    ToneSettings tone;         // how long a "-f" tone item plays (the line's tone length)

    // Hooks of the line. A key command typed on the phone: 0 when it compiled, kFaxClassChange,
    // or another value when it is not a command.
    std::function<int(std::string_view keys)> compileKeyCommand;
    // Stands in for the software detector (tests): one companded sample, an event code or 0.
    std::function<int(int sample)> detectSample;
    // A response line that is not a line event (caller ID and the like): true when it was taken.
    std::function<bool(std::string_view line)> takeResponseLine;
    // The port's speed and flow control for a voice format: 0 or a port code.
    std::function<int(int32_t speed, bool software, bool hardware)> setPortSpeed;
    // Outside voice mode, the fax class probe of the line (1, 2, 20, 21): 0 or an error.
    std::function<int(int probe)> probeFaxClass;
    // The switch to data mode before the fax class when AfterVoiceReInit is on.
    std::function<int()> switchToDataMode;
    // Puts the modem on hook after a voice function asked for it.
    std::function<int()> hangUp;
};

// Sends a command and waits for OK or VCON: 0, kPortErrorAnswer, or a port code.
int VoiceCommandOk(VoiceLine& v, std::string_view command, int ticks = 162);

}  // namespace voice

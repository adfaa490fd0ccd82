// What happens on the line while it records, plays or waits in voice mode, in one vocabulary: the
// DLE letters of the modem's stream, the line events among its response lines, and what the
// samples themselves show (level, silence, a voice).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace voice {

struct VoiceLine;

// VoiceEventCode: what ended a voice function; 0 none.
enum VoiceEventCode : int {
    kEventNone = 0,
    kEventAnswerTone = 8,
    kEventVoiceAnswer = 10,
    kEventCallingTone = 11,
    kEventThirdTone = 12,
    kEventKeyCommand = 15,
    kEventSilence = 16,
    kEventHandsetDown = 17,
    kEventLetterV = 20,
    kEventVoiceLevel = 21,
    kEventNumberComplete = 22,
    kEventStarKey = 23,
    kEventNoCarrier = 25,
    kEventHandsetLifted = 69,
    kEventListenTimeout = -15,
    kEventLineDropped = -16,  // busy or dial tone
    kEventFaxClassChange = -11111,
};

// VoiceEventMask bits.
constexpr uint32_t kMaskAnswerTone = 0x1;
constexpr uint32_t kMaskVoiceAnswer = 0x4;
constexpr uint32_t kMaskCallingTone = 0x8;
constexpr uint32_t kMaskThirdTone = 0x10;
constexpr uint32_t kMaskBusy = 0x40;
constexpr uint32_t kMaskDialTone = 0x80;
constexpr uint32_t kMaskHandsetLifted = 0x100;
constexpr uint32_t kMaskKeyCommands = 0x200;
constexpr uint32_t kMaskSilence = 0x400;
constexpr uint32_t kMaskHandsetDown = 0x800;
constexpr uint32_t kMaskDialledDigits = 0x1000;
constexpr uint32_t kMaskLetterV = 0x2000;
constexpr uint32_t kMaskPreRecord = 0x4000;
constexpr uint32_t kMaskVoiceLevel = 0x8000;
constexpr uint32_t kMaskDialRules = 0x10000;
constexpr uint32_t kMaskOnlyHandsetLifted = 0x20000;
constexpr uint32_t kMaskCallerIdCapture = 0x40000;
constexpr uint32_t kMaskPlaceholder = 0x80000;
constexpr uint32_t kMaskHandsetLifted2 = 0x100000;
constexpr uint32_t kMaskHandsetDown2 = 0x200000;
constexpr uint32_t kMaskStarKey = 0x400000;
constexpr uint32_t kMaskNoCarrier = 0x1000000;

// Event state bits, kept for the call.
constexpr uint32_t kStateOffHook = 0x1;
constexpr uint32_t kStateBusyNoted = 0x4;
constexpr uint32_t kStateCallingNoted = 0x8;
constexpr uint32_t kStateAnswerNoted = 0x10;
constexpr uint32_t kStateThirdNoted = 0x20;
constexpr uint32_t kStateOffHook2 = 0x80;
constexpr uint32_t kStateKeyInputComplete = 0x100;

constexpr int DLE = 0x10;
constexpr int ETX = 0x03;
constexpr int DC2 = 0x12;
constexpr int XON = 0x11;

struct VoiceEvents {
    uint32_t state = 0;
    uint32_t lastHandsetTick = 0;
    uint32_t lastDleTick = 0;
    std::string keys;            // DTMF keys typed (0-9, A-D, *, #)
    uint32_t lastKeyTick = 0;
    int keyCommandLength = 0;    // a key command is complete at this many keys (0: by terminator)
    char keyTerminator = '#';
    char clearKey = 0;           // empties the keys typed so far (0: none)
    bool keyFlag = false;        // a key came since the last look
    std::string keysHeard;       // every key of the call, for the log and the tests
    int pendingKey = 0;          // a shielded key waiting for its end letter
    bool shieldOpen = false;
    std::string dialled;         // digits dialled on the line (pulse digits with bit 7)
    std::string response;        // a response line being read between data bytes
    bool handsetEventsOff = false;
    uint32_t dialToneNoteBlock = 0;
    uint32_t blocks = 0;         // analysis blocks since the voice function started
    bool parallelCall = false;
};

// The software level meter and silence / voice-start detector.
struct SoftLevel {
    int64_t sum = 0;
    int32_t level = 0;
    int64_t quickSum = 0;            // the level over 1/16 s, that silence is judged by
    int32_t silenceVolume = 50;
    int32_t silenceLength = 200;     // seconds
    int64_t silenceCountdown = 0;    // samples
    int64_t voiceCount = 0;
    int64_t samples = 0;
};

// Events 8, 10, 11, 12, 15, 16, 21, 22 and -16 when the mask asks for them; -9999 unchanged; 0.
int FilterVoiceEvent(int event, uint32_t mask);

// Number of dialable characters: '0'..'C' in character order, '#', '*', 'D'.
int CountDialDigits(std::string_view text);

// Reads at most one byte without waiting: an event code, 0, kPortAbort or kPortFailed.
int PollVoiceEvents(VoiceLine& v, uint32_t mask, bool* idle = nullptr);
// The letter after a DLE while recording or dialling: an event code or 0.
int HandleRecordDleEvent(VoiceLine& v, int letter, uint32_t mask);
// 15 when a key command was typed and compiled, -11111 for a class change, else 0.
int CheckKeyEvent(VoiceLine& v, uint32_t mask);
// A DTMF key from the modem or the detector; true when it was a key.
bool CollectDtmfKey(VoiceLine& v, int key);
// A key the caller typed, once its modem letters are read.
void TypeKey(VoiceLine& v, int key);
// The keys given to the call's line by a command text, typed as the caller's.
void TakeGivenKeys(VoiceLine& v);
// The user's stop of the running voice function: its own, or the stop the line window leaves
// for the step in progress (1), which is taken (2): a second stop then ends the line's job.
bool UserStopRequested(VoiceLine& v);
// A response line: PULSE n, TONE n, OFHK, ONHK, or the line's own (caller ID); 1 when taken.
int ParseLineEvent(VoiceLine& v, std::string_view line);

// Per sample at the analysis rate: the level, silence (16) and voice start (21).
int DetectSoftLevel(VoiceLine& v, int sample);
// Per sample: line listening, then the software detector; an event code or 0.
int AnalyzeVoiceSample(VoiceLine& v, int sample);
// Starts the level meter and silence countdown for a voice function.
void ResetSoftLevel(VoiceLine& v);
// Before a voice mode starts: the software detection cleared for the mask, the level meter reset,
// and what the analysis listens for logged (its silence, gain and key settings with logSettings).
void PrepareVoiceAnalysis(VoiceLine& v, uint32_t mask, bool logSettings = false);

// The caller-ID register commands of the modems that decode exchange caller ID themselves.
struct AonTiming {
    int32_t time1 = 200;  // ms
    int32_t time2 = 100;
    int32_t retries = 4;
    uint32_t snoopFlags = 0;
};
std::string FormatAonTimingCommand(const AonTiming& t, std::string_view middle);
std::string FormatAonModeCommand(const AonTiming& t, std::string_view tail);
// Switches the caller-ID registers off (profiles with ChipFlags bit 24 or 23): the command result.
// `keepCallerId` keeps #CID on (software or emulated caller ID answers).
int DisableAonRegisters(VoiceLine& v, bool keepCallerId);

// Waits for the handset: 0 when it reached the state, 1 after `ms` (or a negative time),
// kPortAbort or kPortFailed.
int WaitOnHook(VoiceLine& v, int ms);
int WaitOffHook(VoiceLine& v, int ms);

// Events noted earlier in the call that end a voice function before it starts (the rules of the
// record and play start), or 0.
int NotedEvent(VoiceLine& v, uint32_t mask);

}  // namespace voice

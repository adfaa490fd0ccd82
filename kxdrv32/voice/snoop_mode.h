// Watching a line shared with ordinary telephones: rings are counted as in the plain wait, a call
// answered or placed on a parallel telephone is noticed (handset lifted, digits dialled, rings
// that stop), registered in the log book with its number and, when asked, recorded; the call goes
// back to the normal answering when the ring limit is reached, the user asks to answer, or a fax
// calling tone is heard.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "kxdrv32/voice/voice_events.h"
#include "kxdrv32/voice/wait_for_call.h"

namespace voice {

struct VoiceLine;

// SnoopMode bits (the normalised setting).
constexpr uint32_t kSnoopOutgoing = 0x1;
constexpr uint32_t kSnoopRecordOutgoing = 0x8;
constexpr uint32_t kSnoopIncoming = 0x100;
constexpr uint32_t kSnoopRecordIncoming = 0x800;
constexpr uint32_t kSnoopCallerId = 0x1000;
constexpr uint32_t kSnoopOwnSessions = 0x10000;  // every call is closed here; the mode goes on
constexpr uint32_t kSnoopRegisters = 0x20000;
constexpr uint32_t kSnoopUntilPutDown = 0x40000;
constexpr uint32_t kSnoopUntilSilence = 0x80000;
constexpr uint32_t kSnoopHidden = 0x100000;  // heard through "LINE without connection"
constexpr uint32_t kSnoopWarning = 0x200000;
constexpr uint32_t kSnoopDialRules = 0x400000;
constexpr uint32_t kSnoopCallingTone = 0x800000;
constexpr uint32_t kSnoopS196 = 0x2000000;
constexpr uint32_t kSnoopWatched = kSnoopOutgoing | kSnoopIncoming;

// Entry reasons.
constexpr int kSnoopHandsetUp = 0x1;
constexpr int kSnoopRinging = 0x2;

// Results for the wait.
constexpr int kSnoopAnswerNow = 0;
constexpr int kSnoopNothing = 3;
constexpr int kSnoopCallingToneHeard = 11;
constexpr int kSnoopIncomingRegistered = 14;
constexpr int kSnoopOutgoingRegistered = 18;
constexpr int kSnoopNotWatched = 19;

constexpr int32_t kResultThirdToneHeard = 65;
constexpr int kRingLimitNeverAnswers = 97;

struct SnoopSettings {
    uint32_t flags = 0;
    int32_t recordTicks = 3600 * 18;     // RecTime; negative: no limit of its own
    int32_t maxRecordTicks = 30 * 1080;  // the line's longest recording (Voice Hours and Minutes)
    int32_t blockingT1 = 0, blockingT2 = 0, blockingT3 = 0;  // ms
    int32_t outPause = 7;                // s
    int32_t maxRingPause = 9;            // s
    std::string warning;
    int32_t silenceVolume = 30, silenceLength = 9, maxSilenceVar = 0, dialSoftDetect = 0;
    bool cutNumber = false;
    int32_t lineDirectIn = 0;
    int32_t minRecTime = 4;              // s
    std::string initString;
    bool autoReceive = true;
    bool comLine = true;
    std::string cidCommand;              // the line's own caller-ID command, else the profile's
    int64_t reserveBytes = 16 << 20;     // free disk space a recording leaves to everything else
    AonTiming aon;
};

// What the mode asks of the engine's line; an empty hook is one the line does without.
struct SnoopCalls {
    // A "RING" line came while a command waited for its answer (taken once).
    std::function<bool()> ringNoted;
    // A call begins: its start time for the record.
    std::function<void()> callStarts;
    // The registered call's facts for its log book record: the message file (may be empty), its
    // length in tenths, the direction and the number text.
    std::function<void(const std::string& file, int32_t tenths, bool outgoing, const std::string& number)> callFacts;
    // Closes a session here: `flag` 1 for a record in the middle of the call.
    std::function<void(int32_t result, bool outgoing, int flag)> endSession;
    // After a call the mode closed itself: logs flushed, the line's settings and session reset.
    std::function<void(int32_t result)> afterSession;
    std::function<int()> postSessionCommand;
    // The name the next received message gets (for the message of a held call).
    std::function<std::string()> nextMessageName;
    // Free bytes of the folder's file system; negative when unknown.
    std::function<int64_t(const std::string& folder)> freeBytes;
};

// The watch line of the log: "~InOn: RecOff, AONOff; ~OutOn: RecOff" and the like.
std::string SnoopWatchText(uint32_t flags);

// The longest recording of one snooped call in ticks: RecTime (a negative one means the line's
// longest recording), never past the line's longest recording when RecTime is negative, and never
// more than the free disk space holds beyond the reserve at `bytesPerSecond`. 0: nothing may be
// recorded. `freeBytes` negative: unknown, not limited.
int32_t SnoopRecordLimit(const SnoopSettings& s, int64_t freeBytes, int32_t bytesPerSecond);

// Free bytes of the file system of `folder` (statvfs), or -1.
int64_t FolderFreeBytes(const std::string& folder);

// Switches the call reports on again on a line that closes its own sessions: the distinctive-ring
// reports and the caller-ID report. 0 or kPortAbort.
int ReenableCallReports(VoiceLine& v, const WaitSettings& w, const SnoopSettings& s);

// One run of the mode, started by the wait with its reasons.
int RunSnoopMode(VoiceLine& v, const WaitSettings& w, RingState& ring, WaitLine& waitLine, const SnoopSettings& s,
                 const SnoopCalls& calls, int reason);

// The wait's entry: the caller-ID registers of the modems that have them, then the mode.
int SnoopEntry(VoiceLine& v, const WaitSettings& w, RingState& ring, WaitLine& waitLine, const SnoopSettings& s,
               const SnoopCalls& calls);

class ModemCallLine;
// The entry on an engine's line: its settings and the engine's calls.
int SnoopOnEngineLine(ModemCallLine& line, RingState& ring);

}  // namespace voice

// LineRecord: the per-line shared record through which the engine publishes a line's state and
// the desktop programs send it command texts. 4734 bytes, packed, little-endian; texts are
// Windows-1251. "E" fields are written by the engine, "P" fields by the programs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <atomic>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lock/named_mutex.h"
#include "platform/shm/shared_memory.h"

constexpr int kLineRecordSize = 4734;
constexpr int kCommandTextSize = 400;
constexpr int kCommandTextMax = kCommandTextSize - 1;  // characters, before the terminating zero

// Bits of the flags word (offset 64).
constexpr uint32_t kRecordFlagConfirmStart = 0x01;  // P: wait for the start of a manual session
constexpr uint32_t kRecordFlagConfirmBreak = 0x02;  // P: wait for commands after the session
constexpr uint32_t kRecordFlagDtmfWaiting = 0x0C;   // P: digits wait at dtmfToDial (either bit)
constexpr uint32_t kRecordFlagDtmfAdded = 0x04;     // the bit the main program sets for them
constexpr uint32_t kRecordFlagRotatePreview = 0x10;  // E, P: the page is sent rotated
// E: error correction in use. It has a bit of its own, since the rotation mark above is read by
// the main program's preview.
constexpr uint32_t kRecordFlagEcmInUse = 0x20;

// Line states (offset 0).
enum LineRecordState : int32_t {
  kLineStateNone = 0,
  kLineStateWaiting = 1,
  kLineStateSending = 2,
  kLineStateReceiving = 3,
  kLineStateEngineGone = 4,
  kLineStateModemInit = 5,
  kLineStateVoice = 6,
  kLineStateAnsweringMachine = 7,
  kLineStateScript = 8,
  kLineStateMemoryModem = 9,
  kLineStatePortLent = 10,
};

// PendingNotice kinds (byte 897), for the controller that relays them in service mode.
enum PendingNoticeKind : uint8_t {
  kNoticeNone = 0,
  kNoticeEvent = 1,        // an event whose code is at lastEventCode
  kNoticeAutoReceive = 2,  // the automatic answering setting changed
  kNoticeAnswerReply = 3,  // the greeting in force changed
};

constexpr int32_t kStatusNoRing = 384;  // 384 + n after n rings

#pragma pack(push, 1)
struct LineRecord {
  int32_t lineState;          // E
  int32_t statusCode;         // E: phase; 384 + n after n rings
  int32_t pageNumber;         // E
  int32_t pageCount;          // E
  int32_t pageLines;          // E: fax lines of the page processed, plus 1
  int32_t speed;              // E: bit/s
  int32_t resolutionFlags;    // E
  int32_t jobTime;            // E: ticks
  uint32_t lamps;             // E
  int32_t faxClass;           // E
  int32_t detectionResult;    // E
  int16_t reservedMain[2];    // P
  int16_t faxSessionFlag;     // E
  int16_t faxSessionValue;    // E
  int32_t faxSessionValue2;   // E
  int32_t faxSessionValue3;   // E
  int32_t voiceValue;         // E
  uint32_t flags;             // E, P
  uint32_t mainWindow;        // P: where the engine posts its notices
  uint32_t engineWindow;      // E
  uint32_t levelPanel;        // P
  uint32_t paperPanel;        // P
  char documentName[256];     // E
  char company[128];          // P, E
  char addressee[128];        // P, E
  char phoneNumber[128];      // E
  char dtmfToDial[128];       // P
  int32_t callValues[7];      // E: voice, ring and caller-ID values; [2] = rings to answer
  int32_t commandPending;     // P, E
  int32_t lastEventCode;      // E
  uint8_t statusMirror[7];    // E: mode, waiting, handset, new message, BlinkIcon, demo, auto answer
  uint8_t newSamples;         // E
  uint8_t callerIdRequest;    // E, P
  uint8_t pendingNotice;      // E, P
  uint8_t controllerFlags;    // E, P
  uint8_t reserved899;
  uint8_t signalSamples[80];  // E: the line's latest samples / 256, as signed bytes
  char engineCommandText[kCommandTextSize];  // P, E
  char scriptSection[64];     // E
  char scriptCommand[22];     // E
  int32_t scriptOpIndex;      // E
  uint8_t reserved1470[4];
  char lastAtCommand[128];    // E
  uint8_t reserved1602[256];
  int32_t reserved1858;       // E
  char dtmfReceived[22];      // E
  int32_t voiceProgress;      // E: seconds
  char scriptFile[256];       // E
  int16_t lineSlots;          // E
  int32_t scriptLine;         // E
  uint8_t spectrum[176];      // E
  uint8_t abonRecord[1124];   // E: the caller's phonebook record (1121 bytes) and 3 spare
  char callerIdWindowText[256];  // E
  int32_t missedCall;         // E
  // Modem identification, moved out of the command text it used to overlap.
  int16_t modemIdCode;        // E
  uint8_t reserved3712[2];
  char modemIdAnswers[4][80];  // E
  char modemIdAnswer5[56];     // E
  uint8_t reserved4090[644];
};
#pragma pack(pop)

static_assert(sizeof(LineRecord) == kLineRecordSize);
static_assert(offsetof(LineRecord, flags) == 64);
static_assert(offsetof(LineRecord, mainWindow) == 68);
static_assert(offsetof(LineRecord, documentName) == 84);
static_assert(offsetof(LineRecord, company) == 340);
static_assert(offsetof(LineRecord, phoneNumber) == 596);
static_assert(offsetof(LineRecord, callValues) == 852);
static_assert(offsetof(LineRecord, commandPending) == 880);
static_assert(offsetof(LineRecord, statusMirror) == 888);
static_assert(offsetof(LineRecord, pendingNotice) == 897);
static_assert(offsetof(LineRecord, engineCommandText) == 980);
static_assert(offsetof(LineRecord, scriptSection) == 1380);
static_assert(offsetof(LineRecord, lastAtCommand) == 1474);
static_assert(offsetof(LineRecord, dtmfReceived) == 1862);
static_assert(offsetof(LineRecord, lineSlots) == 2144);
static_assert(offsetof(LineRecord, abonRecord) == 2326);
static_assert(offsetof(LineRecord, callerIdWindowText) == 3450);
static_assert(offsetof(LineRecord, missedCall) == 3706);
static_assert(offsetof(LineRecord, modemIdCode) == 3710);
static_assert(offsetof(LineRecord, modemIdAnswers) == 3714);
static_assert(offsetof(LineRecord, faxSessionFlag) == 48);
static_assert(offsetof(LineRecord, faxSessionValue) == 50);
static_assert(offsetof(LineRecord, engineWindow) == 72);
static_assert(offsetof(LineRecord, lastEventCode) == 884);
static_assert(offsetof(LineRecord, callerIdRequest) == 896);
static_assert(offsetof(LineRecord, controllerFlags) == 898);
static_assert(offsetof(LineRecord, signalSamples) == 900);
static_assert(offsetof(LineRecord, reserved1858) == 1858);
static_assert(offsetof(LineRecord, scriptLine) == 2146);
// The modem identification no longer shares bytes with the command text.
static_assert(offsetof(LineRecord, modemIdCode) >= offsetof(LineRecord, engineCommandText) + kCommandTextSize);
static_assert((kRecordFlagEcmInUse & kRecordFlagRotatePreview) == 0);

constexpr int kMirrorAutoReceive = 6;  // statusMirror index of byte 894
constexpr int kCallValueRingsToAnswer = 2;  // callValues index of byte 860
constexpr int kCallValueRingCadence = 4;    // callValues [4] and [5], bytes 868-875
constexpr int kCallValueRingType = 6;       // callValues index of byte 876
constexpr size_t kRingCadenceBytes = 8;

// --- Access shared by the engine and every program that maps a line record -------------------

// A per-line object's name: the base with the line number, behind the "Global\" prefix of the
// service-wide namespace when the engine runs as a service.
std::string LineObjectName(std::string_view base, int line, bool serviceWide);
// "MovraFax_MMF<line>".
std::string LineRecordName(int line, bool serviceWide);

// The lock the running engine holds: "kxdrv32" on the desktop (per user), "Global\kxdrv32" for the
// service.
std::string EngineLockName(bool serviceWide);
// An engine of that mode runs now: one holds its lock. A look that never keeps an engine starting
// meanwhile from its lock.
bool EngineOfModeRuns(bool serviceWide);

// Writes a Windows-1251 text into a text field of the record, cut to the field and terminated.
template <size_t N>
void SetRecordText(char (&field)[N], std::string_view cp1251Text) {
  const size_t n = std::min(cp1251Text.size(), N - 1);
  for (size_t i = 0; i < n; ++i) field[i] = cp1251Text[i];
  field[n] = 0;
}

// The last ring the engine typed: its first on and off times (100 ms units), then its type.
inline const uint8_t* RingCadenceBytes(const LineRecord* record) {
  return reinterpret_cast<const uint8_t*>(&record->callValues[kCallValueRingCadence]);
}
inline uint8_t* RingCadenceBytes(LineRecord* record) {
  return reinterpret_cast<uint8_t*>(&record->callValues[kCallValueRingCadence]);
}
inline int RingTypeOfRecord(const LineRecord* record) { return RingCadenceBytes(record)[kRingCadenceBytes]; }
// The engine's side: the first eight values of the ring's cadence (zeros after a shorter one)
// and its type 0..4.
void PublishRingCadence(LineRecord* record, std::span<const uint8_t> cadence, int type);

// A word of the record that two processes hand to each other (the pending flag).
inline std::atomic_ref<int32_t> RecordWord(LineRecord* record, size_t offset) {
  return std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(reinterpret_cast<char*>(record) + offset));
}
inline std::atomic_ref<int32_t> CommandPendingWord(LineRecord* record) {
  return RecordWord(record, offsetof(LineRecord, commandPending));
}

// The per-line lock under which command texts are appended and taken, so that two writers, or a
// writer and the engine, never meet inside the text.
class CommandTextLock {
 public:
  // Waits at most timeoutMs; true when held.
  bool Acquire(int line, bool serviceWide, int timeoutMs);
  void Release() { mutex_.Release(); }
  bool held() const { return mutex_.held(); }

 private:
  platform::NamedMutex mutex_;
};

constexpr int kCommandLockWaitMs = 2000;

// With the line's command lock held: appends a Windows-1251 text to the command text waiting in
// the record (a blank between them when neither side has one), cut to kCommandTextMax characters,
// and sets the pending flag. Returns the number of characters that did not fit.
int AppendCommandText(LineRecord* record, std::string_view cp1251Text);
// With the line's command lock held: the waiting command text (Windows-1251); the text and the
// pending flag are cleared.
std::string TakeCommandText(LineRecord* record);

// With the line's command lock held: appends DTMF digits for the call in progress to those
// waiting in the record, cut to the field, and marks them waiting.
void AppendDtmfText(LineRecord* record, std::string_view digits);
// With the line's command lock held: the waiting DTMF digits, "" when none wait; the digits and
// their mark are cleared.
std::string TakeDtmfText(LineRecord* record);

enum class CommandSendResult {
  kSent,
  kCut,         // sent, but the waiting text had no room for all of it
  kNoRecord,    // no engine record of that line exists
  kLockFailed,  // the line's command lock could not be had in time
  kNoEngine,    // the record exists, but no engine runs the line (no engine window in it)
  kAlreadyWaiting,  // nothing added: the same switches wait already, whole and in order
  kNoRoom,      // nothing added: the waiting text has no room for the whole of it
};
// A program's whole step: maps the existing record of the line, appends the UTF-8 text under the
// line's lock and sets the pending flag.
CommandSendResult SendCommandText(int line, bool serviceWide, std::string_view utf8Text);

// The desktop programs' step: like SendCommandText for a line whose engine runs, except that a
// text whose switches end the waiting text, whole and in the same order, is not added again (a
// command repeated before the engine took the first copy runs once), and a text that does not fit
// whole is refused, so the engine never runs a cut switch or file name.
CommandSendResult SendCommandTextOnce(int line, bool serviceWide, std::string_view utf8Text);
// The same on a record the caller has mapped, with the line's command lock held.
CommandSendResult AppendCommandTextOnce(LineRecord* record, std::string_view cp1251Text);
// The switches of a command text: split at blanks outside double quotes (a doubled quote inside
// quotes stays part of its switch).
std::vector<std::string_view> CommandSwitches(std::string_view text);
// True when the switches of `text` end `pending` as a run of whole switches: the same command
// again. One that other switches followed is a new request (a play asked again after its stop).
bool CommandWaitsAlready(std::string_view pending, std::string_view text);

// An argument for a command text: in double quotes, a double quote inside doubled, so that any
// file name passes whole.
std::string QuoteCommandArgument(std::string_view text);

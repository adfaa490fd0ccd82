// The modem block of a line context: the port and its two output slots, the byte reader, the
// last response and command, and the DLE event state the voice code reads. Only the line's own
// thread touches it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "kxdrv32/fax/fax_results.h"
#include "platform/serial/serial_port.h"

struct LineContext;

// Results of the modem functions. A byte read (0..255) is a success too.
constexpr int kModemOk = 0;
constexpr int kModemOutputTimeout = -2;  // output not written within its limit
constexpr int kModemRejected = -3;       // "NO ...", "ERROR" or "+CME ERROR"
// -1 (result detail 21): the port failed, the device is gone or refuses I/O (the fax layer's
// kPortFailed).
constexpr int kModemPortError = -1;
constexpr int kModemTimeout = -6;        // no byte or no complete line in time
constexpr int kModemAborted = -9999;     // the line was asked to stop; the modem was hung up
constexpr int kPortOpenFailed = -11111;  // the port could not be opened or set up

// The line was interrupted or the port failed: nothing more comes from the modem, and a wait
// ends at once (the fax layer's own test, on the same codes).
constexpr bool ModemResultFatal(int rc) { return fax::PortStopped(rc); }

// Result details of this layer.
constexpr int kDetailClassRefused = 6;
constexpr int kDetailStopped = 8;
constexpr int kDetailPortFailed = 21;  // kModemPortError: the detail is 20 - code
constexpr int kDetailPortNotOpened = 32;
constexpr int kDetailPortSettingsRejected = 33;
constexpr int kDetailInitStringRefused = 35;
constexpr int kDetailCallMissed = 38;
constexpr int kDetailTapiStartFailed = 100;
constexpr int kDetailTapiLineAbsent = 101;
constexpr int kDetailTapiLineNotOpened = 102;
constexpr int kDetailTapiCallFailed = 103;
constexpr int kDetailInvalidNumber = 110;
constexpr int kDetailInvalidCountryCode = 111;
constexpr int kDetailInvalidCard = 112;
constexpr int kDetailTranslationFailed = 113;
constexpr int kDetailHandoffFailed = 114;
constexpr int kDetailHandoffRefused = 115;
constexpr int kDetailHandoffNoConnection = 116;
constexpr int kDetailHandedOff = 119;

// Status codes of the line record while the modem is made ready.
enum ModemStatusCode : int32_t {
  kStatusInitStarted = 256,
  kStatusPortSpeedSet = 257,
  kStatusInitString = 258,
  kStatusAdditionalInit = 260,
  kStatusClassSwitch = 261,
  kStatusCapabilities = 262,
  kStatusTransmitRates = 263,
  kStatusClassDetection = 266,
  kStatusDetectionDone = 267,
};

// EnableFaxClass bits: the fax classes the modem was found to have.
enum FaxClassBits : int32_t {
  kFaxClass1Bit = 0x1,
  kFaxClass2Bit = 0x2,
  kFaxClass20Bit = 0x4,
  kFaxClass10Bit = 0x8,
  kFaxClass21Bits = 0x30,
  kFaxClassV34Bit = 0x20,  // with Class 1.0: V.34 fax
};

// Fax class codes of the line record: the working class and its variant.
enum FaxClassCode : int32_t {
  kClassNone = 0,
  kClass1 = 1,
  kClass2 = 2,
  kClass20 = 3,
  kClass10 = 4,
  kClass21 = 5,
  kClassVoiceOnly = 80,  // a voice job that needs no fax class
};

constexpr int kChipNotDetected = 65465;  // the record's identification code when none was found
constexpr int kChipGsm = 160;

constexpr int kModemSlotBytes = 4024;
constexpr int kModemReadBytes = 512;
constexpr int kModemFirstChunk = 80;
constexpr int kModemMaxChunk = 4000;
constexpr int kModemMaxQueue = 8192;
constexpr int kResponseLineMax = 127;
constexpr int kCommandMax = 511;
constexpr int kDtmfInputMax = 31;
constexpr int kDialledNumberMax = 124;

constexpr uint8_t kDle = 0x10;
constexpr uint8_t kEtx = 0x03;
constexpr uint8_t kXon = 0x11;
constexpr uint8_t kXoff = 0x13;

// Event word bits set by the DLE events.
enum ModemEventBits : int32_t {
  kEventHandsetOffHook = 0x1,
  kEventDialTone = 0x2,
  kEventBusy = 0x4,
  kEventFaxCallingTone = 0x8,
  kEventAnswerTone = 0x10,
  kEventDataCallingTone = 0x20,
  kEventProfileV = 0x40,
  kEventLetter10 = 0x80,
  kEventDtmfComplete = 0x100,
};

// Positions in the DLE letters of a chipset profile.
enum DleLetter : int {
  kDleDialTone = 0,
  kDleBusy = 1,
  kDleAnswerTone = 2,
  kDleFaxCallingTone = 3,
  kDleDataCallingTone = 4,
  kDleSub = 5,
  kDleRing = 6,
  kDleHandsetOnHook = 7,
  kDleHandsetOffHook = 8,
  kDleClear80 = 9,
  kDleSet80 = 10,
  kDleDtmfEnd = 15,
  kDleLetters = 16,
};

// What the initialisation and the detection found and keep for the line. The working class,
// the Class 1.0 flag and the rate codes live in the fax session block, which the fax protocols
// read.
struct ModemSetup {
  int32_t class21 = 0;         // the working class 3 is Class 2.1
  int32_t pageLengthCap = 0;   // 0..2
  int32_t ecmCap = 0;
  int32_t fclUnsupported = 0;  // "+FCL" refused
  int32_t voiceReceive = 0;    // "+VDR": 1 supported, -1 refused, 0 not asked
  int32_t readyMark = 0;       // nonzero: the next initialisation needs no basic reset
  int32_t lineBreakMark = 0;   // a line break reset the modem during the job
  int32_t gsmTerminal = 0;     // the detection found a GSM phone
  // Going on line and the speakerphone ask the hang-up for the escape only (1); it answers 2.
  int32_t escapeOnly = 0;
  uint32_t sessionStartTick = 0;
};

// The telephony line of a line without a COM port, and its modem's values.
struct TapiLineState {
  std::atomic<uint32_t> lineHandle{0};
  std::atomic<uint32_t> callHandle{0};   // the engine's call, once connected
  std::atomic<uint32_t> offeredCall{0};  // offered and not taken yet
  std::atomic<int32_t> callTransferState{0};  // 1 the call is a data call, 2 handed off
  uint32_t deviceId = 0, addresses = 0, apiVersion = 0, capabilityFlags = 0, mediaModes = 0, bearerModes = 0,
           maxRate = 0, permanentLineId = 0;
  std::string lineName, registryKey, deviceMatchId, attachedPort;
  std::string device;  // the modem device behind the line
  std::string flowControlSoft, flowControlHard;  // "+IFC=1,1;" ready for a class command to follow
  std::array<std::string, 6> speaker;  // off, on, on until connect, volume low, medium, high
  std::string distinctiveRingCommand, callerIdCommand, callSetupTimer;
  std::array<std::string, 2> initStrings;
  int32_t keysSet = 0;
  std::atomic<int32_t> pendingRequest{0}, dropPending{0}, bearerChangePending{0};
  std::atomic<int32_t> waiting{0};         // the line waits for calls
  std::atomic<int32_t> ringTimer{0};       // ticks until an unanswered call counts as gone
  std::atomic<int32_t> ringsCounted{0};
  std::atomic<int32_t> rejected{0};        // the caller-ID rules refused the call
  std::atomic<int32_t> callerHandled{0};
  uint32_t callStartTime = 0;
};

struct ModemState {
  // --- The port ---
  int32_t portNumber = 0;  // COMPort; 0 for a TAPI line
  std::unique_ptr<platform::SerialPort> comPort;   // a COM port opened by the engine
  std::unique_ptr<platform::SerialPort> tapiPort;  // the port of the TAPI call
  platform::SerialPort* port = nullptr;            // in use for all reads and writes
  bool portWaitsBreak = false;                     // its reads end at a request (requestWord)
  platform::SerialSettings portSettings;           // as last read or set
  platform::SerialQueues portStatus;               // as the last status read found it
  int32_t outQueueSize = 0, inQueueSize = 0;
  int32_t chunkSize = kModemFirstChunk;  // queued data bytes after which a data write goes out
  int32_t queuedCount = 0;               // bytes waiting in the current slot
  int32_t currentSlot = 0;
  std::array<std::array<uint8_t, kModemSlotBytes>, platform::kSerialWriteSlots> slots{};
  std::array<uint8_t, kModemReadBytes> readBuffer{};
  int32_t readPosition = 0, readCount = 0;
  uint32_t bytesSent = 0, bytesReceived = 0;
  // The data stream the modem sends on the line at `bitRate` (0: none) since `startTick`, from
  // byte `startBytes` of those sent: the modem is busy with what it took for their line time.
  struct LineTime {
    int32_t bitRate = 0;
    uint32_t startTick = 0, startBytes = 0;
  } lineTime;
  std::array<uint8_t, kModemFirstChunk> firstChunk{};
  int32_t portSpeed = 0;        // bit/s to set when the port is opened
  int32_t flowControlMode = 0;  // bit 0x2: hardware (CTS) flow control
  int32_t speedLock = 0;        // the speed is only ever raised
  int32_t ecmSession = 0;       // a Class 2 / 2.0 session runs with error correction
  int32_t lastPortError = 0;    // the error last logged, so a dead port logs once
  bool inputChecked = false, inputSeen = false;  // the last look for input while writing data
  uint32_t inputCheckMs = 0;
  std::string resetString;      // the modem reset string of the line
  std::string tapiLineName;     // the TAPI line chosen for the line

  // --- The demo line's pacing ---
  int32_t demoBytesPerPause = 0;
  int32_t demoEndOfData = 0;
  int32_t demoCount = 0;

  // --- Responses and commands ---
  char responseLine[256] = {};  // upper case, at most 127 characters
  char lastCommand[kCommandMax + 1] = {};
  int32_t ringSeen = 0;
  int32_t dialMarker = 0;
  uint32_t dialMarkerTick = 0;
  int32_t monitorMode = 0;     // the line listens to a parallel telephone
  int32_t logSuppressed = 0;   // commands are not copied into the line record
  int32_t awaitRingAfterCallerId = 0;

  // --- V.34 fax ---
  int32_t v34Mode = 0;
  int32_t v34ChannelState = 0;  // 1 end of transmission, 2 primary, 3 control channel
  int32_t v34PrimaryFlag = 0;
  int32_t v34ControlRate = 0;   // 0: 1200 bit/s, 1: 2400 bit/s
  int32_t v34PrimaryRate = 0;   // 0..13: 2400..33600 bit/s
  int32_t v34RatePending = 0;

  // --- DLE events, DTMF and parallel-telephone digits ---
  int32_t voiceEventsOn = 0;
  std::array<char, kDleLetters> dleLetters{};  // of the line's chipset profile
  int32_t detectionFlags = 0;  // bit 0x2 enables the tone events
  int32_t handsetEventsOff = 0;
  int32_t eventWord = 0;
  uint32_t lastDleTime = 0;  // ms
  int32_t pendingDigit = 0;
  char dtmfInput[kDtmfInputMax + 1] = {};
  int32_t dtmfCount = 0;
  uint32_t firstDigitTime = 0, lastDigitTime = 0;  // ms
  int32_t expectedInput = 0;  // 1..31 digits, or the code of the key that completes the input
  int32_t clearKey = 0;
  char dialledNumber[128] = {};
  int32_t monitorFlags = 0;   // bit 0x1 tone digits only, bit 0x2 no tone digits
  std::array<int32_t, 2> silenceCounters{};  // of the voice functions

  // --- Initialisation, detection and the telephony line ---
  ModemSetup setup;
  TapiLineState tapi;
};

// What the modem layer needs of Parts built elsewhere (the hang-up, TAPI calls, the voice and
// caller-ID code). Each is optional: without it the step is left out.
int ModemHangUp(LineContext* ctx);
int OpenTapiCallPort(LineContext* ctx);

struct ModemCalls {
  int (*hangUp)(LineContext* ctx) = ModemHangUp;  // brings the modem out of any state; always 0
  // Opens the port of the line's TAPI call into ctx->modem.tapiPort; 0 or a negative result.
  int (*openTapiPort)(LineContext* ctx) = OpenTapiCallPort;
  // Reads the events pending in the input while data is written; nonzero ends the write.
  int (*pollVoiceEvents)(LineContext* ctx, int flags) = nullptr;
  // True when the text holds a caller; ProcessCallerId then handles it.
  bool (*parseCallerIdText)(LineContext* ctx, const char* text) = nullptr;
  int (*processCallerId)(LineContext* ctx) = nullptr;
  // A parallel telephone's PULSE/TONE/OFHK/ONHK line: 1 when taken, 0 when not, or kModemAborted.
  int (*parseLineEvent)(LineContext* ctx, const char* text) = nullptr;
  // The voice functions leave their mode for the hang-up; 0 or a negative result.
  int (*leaveVoiceMode)(LineContext* ctx) = nullptr;
  // Loads the voice profile of the line's chipset (ctx->chipCodeInUse).
  void (*loadVoiceProfile)(LineContext* ctx, bool atInitialisation) = nullptr;
  // Rings of a call were counted before the initialisation and the answer mode wants the caller
  // first: the initialisation listens for the caller ID before its strings.
  bool (*callerIdCatchWanted)(LineContext* ctx) = nullptr;
  // Hands the caller of the catch (or "[x]") on; 0 or kModemAborted.
  int (*callerIdAfterCatch)(LineContext* ctx) = nullptr;
  // The ring cadence of a memory modem; 0 or a negative result.
  int (*setRingCadence)(LineContext* ctx, int on) = nullptr;
  // Sleeps of the modem layer; tests put a clock of their own here.
  void (*sleepMs)(int ms) = nullptr;
};
extern ModemCalls gModemCalls;

// The line thread: one per line at a time, started by the line window for one job. It opens and
// initialises the modem, does the job through the fax code, the voice code or the engine's own
// modem functions, ends the session through EndSession and, when it ends, starts the next job by
// posting to the line window (or, on the engine's stop, closes the tray window).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct LineContext;

// A line thread's stack. The original 48 KB holds too little for this code on a 64-bit system.
constexpr size_t kLineThreadStackBytes = 8u << 20;

// Starts the line thread for the window command `startCode` (52 send, 56 wait for calls, 57
// receive now ...) unless one runs. Called on the main thread, which hands the thread its job:
// the context's job block as it stands at this call. Returns 0.
int StartLineThread(LineContext* ctx, int startCode);

// What the line thread calls of the layers built beside it. Each layer fills its rows when the
// engine starts; an empty row is a function this engine does not have, and its job ends with the
// result the system gives for it being unavailable, with a log line.
// The result detail of a fax job the line has no protocol for.
constexpr int32_t kDetailFaxNotAvailable = 6;

// The voice value of the record job for a conversation in progress, which the idle-line record job refuses.
constexpr int kRecordConversation = -2;

struct LineJobCalls {
  // Modem initialisation and waiting: the class code (0..5) or a negative result.
  int (*modemInitialize)(LineContext* ctx, int faxClass, int chip) = nullptr;
  int (*prepareWaiting)(LineContext* ctx, int faxClass) = nullptr;  // 0, 1 probe failed, or an error
  int (*modemHangUp)(LineContext* ctx) = nullptr;
  int (*modemSetupClass0)(LineContext* ctx) = nullptr;  // the memory modem's class-0 set-up
  bool (*modemBreakReset)(LineContext* ctx) = nullptr;  // a line break reset the modem this job
  int (*waitForTapiCall)(LineContext* ctx) = nullptr;
  // Fax sessions: SendFax (first and last page, the last 0 for the document's end; polling;
  // number or empty; document) and ReceiveFax (mode 2 waits for a call, 0 answers now); the
  // demonstration line's sessions; port lending.
  int (*sendFax)(LineContext* ctx, int firstPage, int lastPage, int polling, std::string_view number,
                 std::string_view document) = nullptr;
  int (*receiveFax)(LineContext* ctx, int mode) = nullptr;
  int (*runDemoSend)(LineContext* ctx, std::string_view number) = nullptr;
  int (*runDemoReceive)(LineContext* ctx) = nullptr;
  int (*runFossilMode)(LineContext* ctx) = nullptr;
  // Voice.
  int (*sendVoiceMessage)(LineContext* ctx, std::string_view file, std::string_view number, int kind) = nullptr;
  int (*playIntoLine)(LineContext* ctx, std::string_view file) = nullptr;  // a manual voice send
  int (*runDialMode)(LineContext* ctx, std::string_view number) = nullptr;
  int (*runGoOnlineMode)(LineContext* ctx) = nullptr;
  int (*runListenLineMode)(LineContext* ctx) = nullptr;
  // voiceValue: the devices of " /v:n" (-1 the line's own), or kRecordConversation for a call in progress.
  int (*recordVoice)(LineContext* ctx, int voiceValue) = nullptr;
  int (*memoryModemJob)(LineContext* ctx, int subCommand) = nullptr;  // 0 done
  // The schedule and e-mail.
  void (*finishScheduledJob)(LineContext* ctx, int32_t result) = nullptr;
  void (*startEmailDelivery)(LineContext* ctx) = nullptr;
};
extern LineJobCalls gLineJobs;

// Job kind bits: bit 0 a job of the send schedule, 4 and 8 voice and text jobs.
constexpr int32_t kKindScheduled = 0x1, kKindVoice = 0x4, kKindTextOrPlaylist = 0x8;

// The number a scheduled send dials on its attempt: the list's entries (";"-separated, blanks
// removed, at most 7 of 128 characters) taken in turn.
std::string ScheduleNumber(std::string_view list, int attempts);
// The entries of such a list.
std::vector<std::string> ScheduleNumbers(std::string_view list);

// The session kind that ends a wait for calls with `result` (after the negative results were
// mapped), or -1 when no session end is written.
int WaitSessionKind(int32_t result, int32_t detail, bool missedCall, bool answered);

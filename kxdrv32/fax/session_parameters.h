// The small shared routines of a fax session: its speed limits, the V.34 set-up, the dial-time
// estimate, the result codes it leaves, the session log lines and the end of an empty received
// file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kxdrv32/fax/fax_call.h"

namespace fax {

// V34Allowed bits.
constexpr uint32_t kV34Receive = 0x1;
constexpr uint32_t kV34Send = 0x2;

constexpr int32_t kSpeedCode14400 = '5';
constexpr int32_t kSpeedCode33600 = '=';

// Sets MaxSendCode and MaxRecvCode from the line's limits and the modem's, and logs them.
void ComputeSessionSpeeds(FaxLink& link, const FaxCallSettings& settings);

// Asks the modem for V.34 fax before dialling, when V.34 sending is allowed: 0 or the modem's
// result.
int SetupV34Fax(FaxLink& link);

// The end of a V.34 session: DLE EOT after one that `wentWell`, and V.34 is off.
void EndV34Session(FaxLink& link, bool wentWell);

// Ticks a dial string takes to dial: tone digits quickly, pulse digits by their pulses, a ','
// `pauseTicks`, a 'W' a dial-tone wait. The string starts in pulse mode unless `startTone`.
int EstimateDialTime(std::string_view dialString, int pauseTicks, bool startTone = false);

// Received-file formats of DeleteEmptyFaxFile.
constexpr int kReceivedFormatKxf = 0;
constexpr int kReceivedFormatTiff = 2;

// Deletes a received file that holds no page: 1 deleted, 0 kept, -1 it cannot be opened.
int DeleteEmptyFaxFile(const std::string& path, int format);

// Stores a session result unless one is stored already: a result is decided once.
void StoreSessionResult(FaxLink& link, int32_t result);

// The session's result after a step failed with a negative code: an abort is result 8, an end by
// the remote keeps the result already stored, any other port code r becomes 20 - r. Nothing is
// overwritten that is stored already.
void StorePortFailure(FaxLink& link, int code);

// What a session hands back after the turnaround session it ran (polling, or sending a polled
// document) returned `r`: the turnaround's result stays; a negative r is stored as a result once,
// and the command that failed is kept as the line's error command.
void TakeTurnaroundResult(FaxCall& call, int r);

// Reports the documents of a send from `from` on as not sent: each gets its log book record with
// the session's result and no page.
void ReportDocumentsNotSent(FaxLine& line, FaxLink& link, const std::vector<std::string>& documents, size_t from);

// Takes the page just received out of the document again (the sender trained again, or the page
// was refused): the copy sent again takes its place; a document of that page alone goes. 0, or
// -1 with the result stored.
int DropReceivedPage(ReceivePages& pages);

// While the line's record asks to wait for the start of a reception (the user takes the call by
// hand): the line shows it is ready and sends the DTMF digits the user leaves. 0, or the code of
// the DTMF command or kPortAbort.
int WaitForReceptionStart(FaxLink& link, FaxLine& line);

// "NO ECM, Fine Quality" and the like.
void LogSessionQuality(FaxLink& link);
// "%d Lines in the page %d/%d transmitted".
void LogPageSent(FaxLink& link, int lines, int page, int pages);
// "RTC=%d, %d/%d Lines in the page %d received".
void LogPageReceived(FaxLink& link, int lines, int badLines, int page);

// A line of the session's log, printf style.
[[gnu::format(printf, 2, 3)]] void SessionLog(FaxLink& link, const char* format, ...);

}  // namespace fax

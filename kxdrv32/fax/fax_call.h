// A fax call as the Class 1 session state machines see it: the frame link to the modem, the line
// around it (its record, dialling and answering, the log book), the pages of the documents sent
// and received, and the settings of the session. The engine fills it from the line's context;
// tests fill it with lines and pages of their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kxdrv32/fax/capabilities.h"
#include "kxdrv32/fax/fax_port.h"

namespace fax {

class CodedPageOutput;

// Line record modes while a fax session runs.
enum FaxLineMode : int32_t {
    kLineModeUnchanged = -1,
    kLineModeIdle = 0,
    kLineModeWaiting = 1,
    kLineModeSending = 2,
    kLineModeReceiving = 3,
};

// Line record phase codes of the fax sessions.
enum FaxLinePhase : int32_t {
    kPhaseDialling = 16,
    kPhaseConnecting = 20,
    kPhaseFaxAnswer = 21,
    kPhaseTraining = 22,
    kPhaseSendingPage = 32,
    kPhaseEcmCorrecting = 34,
    kPhasePageSent = 36,
    kPhaseEcmBlockSent = 37,
    kPhaseSendEnd = 64,
    kPhaseAnswering = 146,
    kPhaseRxTraining = 148,
    kPhaseReceivingPage = 160,
    kPhaseRxCorrecting = 162,
    kPhasePageReceived = 174,
    kPhaseRxBlockCheck = 175,
    kPhaseReceiveEnd = 176,
    kPhaseReadyToStart = 500,
    kPhaseReadyToBreak = 502,
};

// Bits of the line record's flags word the sessions read.
constexpr uint32_t kRecordWaitForStart = 0x01;
constexpr uint32_t kRecordWaitForCommands = 0x02;

// Session markers of the line: which way page data flows.
enum FaxTransferMode : int32_t {
    kTransferIdle = 0,
    kTransferReceiving = 1,
    kTransferSending = 2,
};

// What the line shows of the page in progress.
struct PageDisplay {
    int32_t page = 0;
    int32_t pages = 0;
    int32_t rate = 0;        // bit/s
    int32_t resolution = 0;  // the session's resolution code
    bool ecm = false;
    bool rotated = false;
    int32_t ecmFrames = 0;     // error correction frames of the page so far
    int32_t ecmBadFrames = 0;  // frames sent again (sending) or missing (receiving) in the session
};

// The line around a fax session. Every call has a harmless default, so a test line overrides only
// what it looks at; the engine's line implements them all.
class FaxLine {
public:
    virtual ~FaxLine() = default;

    // The line record and the line window.
    virtual void ShowState(int /*mode*/, int /*phase*/) {}  // kLineModeUnchanged keeps the mode
    virtual void ShowPage(const PageDisplay& /*page*/) {}
    virtual void ShowFileName(std::string_view /*name*/) {}
    virtual void ClearSessionTime() {}
    virtual void ResetPageView() {}
    virtual void SetSessionMarkers(int /*transferMode*/) {}
    // The demonstration line's simulated port takes this many bytes at a time (0: as it was).
    virtual void SetDemoPortCapacity(int /*bytes*/) {}
    virtual uint32_t RecordFlags() { return 0; }
    virtual void ClearRecordFlags() {}

    // Calls. PlaceCall dials (or takes over a call the user made) and leaves the modem dialling:
    // 0, 1 with the session result stored, or a negative code. WaitDialResult waits for the
    // connection for `ticks` beyond the dial time: 0 on CONNECT, 1 with the result stored.
    virtual int PlaceCall(std::string_view /*dialString*/) { return 1; }
    virtual int WaitDialResult(int /*ticks*/) { return 1; }
    // The dial time estimated for the call just placed, in ticks.
    virtual int DialTimeTicks() { return 0; }
    // Waits for a call and takes it (rings counted, caller id read): 0 when the fax receiver is
    // to answer, another value ends the reception with it.
    virtual int WaitForCall() { return 1; }
    // The line's fax answer preparation command; 0 or a port code.
    virtual int PrepareAnswer() { return 0; }
    // Puts the modem back on hook.
    virtual int HangUp() { return 0; }
    // DTMF digits the user left for the call; 0 or a port code.
    virtual int SendPendingDtmf() { return 0; }
    // The line's command after a waited reception; 0 or kPortAbort.
    virtual int RunPostSessionCommand() { return 0; }

    // A document of a call that carries several ends: its log book record is written now, with the
    // pages the remote confirmed (sending) or that arrived (receiving).
    virtual void EndDocument(const std::string& /*file*/, int32_t /*result*/, int32_t /*pages*/) {}

    // The user asked to break the call off after the current page.
    virtual bool BreakRequested() { return false; }
    // A follow-up mode of the user waits: the line stays as it is after the session.
    virtual bool FollowUpModePending() { return false; }
    // The line keeps its connection after a session (the call goes on in another mode).
    virtual bool KeepsConnection() { return false; }
    // An answering script runs the call.
    virtual bool RunsUnderScript() { return false; }
    // The first page of a reception began.
    virtual void ActivateOnFirstPage() {}
    // A received page is complete in the file.
    virtual void PrintReceivedPage(const std::string& /*file*/, int /*page*/) {}
    // The page view of a page being received: made before its data, ended after it. A view that
    // cannot be made is left out; the page is received all the same.
    virtual void CreateViewMapping() {}
    virtual void CloseViewMapping() {}
    // The received file of a finished reception is kept: the PDF conversion and the like.
    virtual void ReceivedFileKept(const std::string& /*file*/) {}
};

// The documents a session sends, one page at a time.
class SendPages {
public:
    virtual ~SendPages() = default;
    // Checks a document before it is sent from `firstPage`: 0, or 1 with the session result
    // stored. Sets the session's resolution code and document attributes.
    virtual int CheckDocument(const std::string& file, int firstPage) = 0;
    // The last page to send of the document checked last.
    virtual int PageCount() = 0;
    // Loads a page for sending, rotated by 180 degrees when the session says so: 0, or a negative
    // code with the session result stored.
    virtual int LoadPage(const std::string& file, int page) = 0;
    // Sends the coded lines of the loaded page, each line at least the session's minimum line
    // length: with error correction into `ecm` (the block sender), else to the modem while its
    // carrier is up. 0, a negative code, or an end code of 256 or more.
    virtual int SendPageData(CodedPageOutput* ecm) = 0;
    // Lines of the page sent last.
    virtual int PageLines() = 0;
    virtual void ReleasePageBitmaps() {}
};

// What the session needs to know of the page just received.
struct ReceivedPageFacts {
    int32_t pages = 0;          // pages of the document so far, this one included
    int32_t pageBytes = 0;      // data bytes of this page
    int32_t documentBytes = 0;  // data bytes of the document
    int32_t lines = 0;
    int32_t badLines = 0;
    bool failed = false;        // the data reader marked the page failed
};

// The document a session receives into the line's received-message file.
class ReceivePages {
public:
    virtual ~ReceivePages() = default;
    // Creates the received file: 0, or -1 with the session result stored.
    virtual int CreateFile() = 0;
    virtual bool HasFile() = 0;
    virtual std::string FilePath() = 0;
    // A new page begins: 0, or -1 with the session result stored.
    virtual int BeginPage() = 0;
    // Reads the page data from the modem while its carrier is up, up to the end of the data and
    // the modem's final answer after it: 0 or an end code of 256 or more when the data ended, or
    // a negative code. Sets the session's RtcDetected.
    virtual int ReceivePageData() = 0;
    // Writes what came of the page and its directory: 0, or -1 with the session result stored.
    virtual int WritePage() = 0;
    // After WritePage: the page's lines go to the document's totals and the page is finished.
    virtual void FinishPage() = 0;
    virtual ReceivedPageFacts Facts() = 0;
    // Takes the page just received out of the file again: 0, or -1 with the result stored.
    virtual int DiscardPage() = 0;
    virtual void DeleteFile() = 0;
    // The document is complete: the next one of the call starts a file of its own.
    virtual void CloseDocument() = 0;
    // The modem corrects errors itself (Class 2 with ECM): its data may pause while it does.
    virtual void SetModemCorrects(bool /*corrects*/) {}
};

// The settings of a fax session, taken from the line's settings when the session starts.
struct FaxCallSettings {
    std::string localId;           // the station id sent in TSI and CSI
    int32_t waitConnect = 30;      // s: the phase B wait
    int32_t waitAnswer = 30;       // s: the answer of the called station
    int32_t maxSendRate = 0, maxRecRate = 0;  // speed codes, 0 none
    int32_t modemCmdPause = 20;    // ms
    int32_t maxPagesRep = 1;       // repeats of a page the receiver rejected
    int32_t rtnRotatePage = 0;
    int32_t rtnSpeedReduction = 1;
    int32_t testQuality = 25;      // % of the training check that must be zeros
    int32_t rtnQuality = 50;       // % of good lines a page needs
    int32_t fttOn = 0;
    int32_t mcfOn = 0;
    int32_t endPageDetect = 0;
    int32_t faxCarrierLossTimeout = 10;
    int32_t options = 0;           // bit 1 ECM when receiving, bit 2 ECM when sending
    int32_t ecmMaxRepOut = 8;      // PPRs the sender answers for one block
    int32_t ecmMaxErrFrameOut = 1; // bad frames a block may keep when the sender gives up correcting
    int32_t ecmMaxRepInp = 5;      // PPRs the receiver sends for one block
    int32_t ecmMaxErrFrameInp = 1; // missing frames the receiver accepts after those PPRs
    int32_t direction = 0;         // received data arrive bit-reversed
    int32_t adaptiveAnswer = 0;    // the line's adaptive answering state
    std::string pollingFile;       // sent when a caller polls
    // A modem that runs T.30 itself (Class 2, 2.0): its error correction value and the port's
    // flow control it is told of.
    int32_t modemEcm = 0;
    bool hardwareFlow = false;
    CapabilitySettings capabilities;
    bool demoLine = false;
};

struct FaxCall {
    FaxCall(FaxLink& callLink, FaxLine& callLine) : link(callLink), line(callLine) {}

    FaxLink& link;
    FaxLine& line;
    SendPages* sendPages = nullptr;
    ReceivePages* receivePages = nullptr;
    FaxCallSettings settings;

    // What the session leaves for the log book record of the document it ended with: the pages
    // the remote confirmed (sending) or that were received, and the documents done before it.
    int32_t pagesDone = 0;
    int32_t documentsDone = 0;
    // The document the session ended with (sending).
    std::string currentDocument;
    // The command a failed turnaround left, for the log book's error text.
    std::string errorCommand;
};

}  // namespace fax

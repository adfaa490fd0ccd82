// The transmitter over a modem that runs T.30 itself: dial, the modem's negotiation, then per page
// AT+FDT, the coded page, its end and the modem's word on how the remote took it. A state machine
// like the Class 1 one, so its steps stand in the log the same way.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kxdrv32/fax/class1_frames.h"
#include "kxdrv32/fax/class2_sessions.h"
#include "kxdrv32/fax/hdlc_exchange.h"
#include "kxdrv32/fax/page_data_end.h"
#include "kxdrv32/fax/post_session.h"
#include "kxdrv32/fax/session_parameters.h"
#include "kxdrv32/fax/session_steps.h"
#include "kxdrv32/fax/t30_protocol.h"

namespace fax {
namespace {

constexpr int kStartPauseTicks = 10;
constexpr int kAnswerExtraTicks = 90;
constexpr int kPageStartTicks = 1080;    // AT+FDT: the modem trains before it answers
constexpr int kStatusReadTicks = 648;    // each answer after a page
constexpr int kStatusTicks = 1080;       // all of them
constexpr int kStatusTicksEcm = 1620;
constexpr int kMarkStatusTicks = 1080;   // Class 2.0: the answer to the page's end mark
constexpr int kMarkStatusTicksEcm = 2160;
constexpr int kStatusQueryTicks = 36;    // AT+FPS?
constexpr int kStatusQueries = 2;
constexpr int kTerminateTicks = 54;
constexpr int kHangUpReportTicks = 90;   // after the last page the modem reports its hang-up
constexpr int kHangUpReadTicks = 18;
constexpr int kPrePageZeros = 80;        // fill before the first EOL of a page

constexpr char kStatusConnection[] = "Соединение";
constexpr char kStatusTraining[] = "Определение скорости";
constexpr char kStatusSending[] = "Передача";
constexpr char kStatusPreparing[] = "Подготовка";
constexpr char kStatusDisconnecting[] = "Разъединение";
constexpr char kStatusError[] = "Ошибка";
constexpr char kStatusNoFaxConnection[] = "Факс-связь не установлена";

enum class Phase {
    kDial,          // dial and let the modem set the session up
    kPoll,          // turn around: receive what the called station holds
    kStartPage,     // AT+FDT: the modem negotiates and trains, CONNECT
    kPage,          // the page's data and its end
    kPageStatus,    // the remote's verdict on the page
    kNextDocument,  // the next document of the call
    kDisconnect,    // everything was sent
    kFailed,
    kEnd,
};

enum class Event {
    kConnected,
    kPollReady,
    kPageStarted,
    kPageSent,
    kNextPage,
    kNextDocument,
    kDocumentReady,
    kAllSent,
    kDone,
    kFailed,
    kAborted,
};

using Transition = SessionTransition<Phase, Event>;

constexpr Transition kTransitions[] = {
    {Phase::kDial, Event::kConnected, Phase::kStartPage},
    {Phase::kDial, Event::kPollReady, Phase::kPoll},
    {Phase::kPoll, Event::kDone, Phase::kEnd},
    {Phase::kStartPage, Event::kPageStarted, Phase::kPage},
    {Phase::kPage, Event::kPageSent, Phase::kPageStatus},
    {Phase::kPageStatus, Event::kNextPage, Phase::kStartPage},
    {Phase::kPageStatus, Event::kNextDocument, Phase::kNextDocument},
    {Phase::kPageStatus, Event::kAllSent, Phase::kDisconnect},
    {Phase::kNextDocument, Event::kDocumentReady, Phase::kStartPage},
    {Phase::kDisconnect, Event::kDone, Phase::kEnd},
    {Phase::kFailed, Event::kDone, Phase::kEnd},
};

const char* PhaseName(Phase phase) {
    switch (phase) {
        case Phase::kDial: return "Dial";
        case Phase::kPoll: return "Poll";
        case Phase::kStartPage: return "StartPage";
        case Phase::kPage: return "Page";
        case Phase::kPageStatus: return "PageStatus";
        case Phase::kNextDocument: return "NextDocument";
        case Phase::kDisconnect: return "Disconnect";
        case Phase::kFailed: return "Failed";
        case Phase::kEnd: return "End";
    }
    return "?";
}

const char* EventName(Event event) {
    switch (event) {
        case Event::kConnected: return "connected";
        case Event::kPollReady: return "poll";
        case Event::kPageStarted: return "CONNECT";
        case Event::kPageSent: return "page sent";
        case Event::kNextPage: return "next page";
        case Event::kNextDocument: return "next document";
        case Event::kDocumentReady: return "document ready";
        case Event::kAllSent: return "all sent";
        case Event::kDone: return "done";
        case Event::kFailed: return "failed";
        case Event::kAborted: return "aborted";
    }
    return "?";
}

struct Transmitter {
    Transmitter(FaxCall& faxCall, Class2Dialect commandSet, int sendMode, std::string_view dialString,
                const std::vector<std::string>& list)
        : call(faxCall), link(faxCall.link), s(faxCall.link.session), line(faxCall.line), settings(faxCall.settings),
          dialect(commandSet), mode(sendMode), dial(dialString), documents(list) {}

    FaxCall& call;
    FaxLink& link;
    FaxSessionParams& s;
    FaxLine& line;
    const FaxCallSettings& settings;
    const Class2Dialect dialect;
    const int mode;
    const std::string dial;
    const std::vector<std::string>& documents;

    size_t document = 0;
    int page = 1;
    int pageCount = 0;
    bool connected = false;  // the modem holds a call: a failure ends it with AT+FK
    bool hungUp = false;     // the modem reported the end of the call
    bool pagesSent = false;  // page data went out: a failure is 20, not 18
    bool ecm = false;        // the modem corrects errors on this page
    int postPage = kPostEop;
    int pageStatus = 0;
    int pageRepeats = 0;
    int confirmedPages = 0;  // of the current document
    int rejectedPages = 0;   // of the current document: refused and not sent again successfully
    int32_t failure = 0;
    int portCode = 0;
    int ret = 0;

    bool Class20() const { return dialect == Class2Dialect::kClass20; }
    const std::string& Document() const { return documents[document]; }
    bool LastDocument() const { return document + 1 >= documents.size(); }
    void Status(std::string_view text) const {
        if (link.showStatus) link.showStatus(text);
    }
};

Event Fail(Transmitter& t, int32_t result = 0) {
    if (result) t.failure = result;
    return Event::kFailed;
}

Event FailWithCode(Transmitter& t, int code) {
    if (code == kPortAbort) return Event::kAborted;
    if (code != kSessionEndedByRemote) t.portCode = code;
    return Event::kFailed;
}

int32_t FailureResult(const Transmitter& t) { return t.pagesSent ? kResultDisconnected : kResultNoFaxConnection; }

void ShowPage(Transmitter& t) {
    PageDisplay display;
    display.page = t.page;
    display.pages = t.pageCount;
    display.rate = BitRateOfIndex(t.s.SpeedIndex);
    display.resolution = t.s.FineMode ? 1 : 0;
    display.ecm = t.ecm;
    display.rotated = t.s.RotatePage != 0;
    t.line.ShowPage(display);
}

int LoadPage(Transmitter& t, int page) {
    t.page = page;
    int r = t.call.sendPages->LoadPage(t.Document(), page);
    if (r) StoreSessionResult(t.link, kResultNoPage);
    return r;
}

// Asks the modem to end the session and reads its answer.
int Terminate(Transmitter& t) {
    std::string answer;
    int r = CommandAnswer(t.link, Class2TerminateCommand(t.dialect), kTerminateTicks, answer);
    t.connected = false;
    return PortStopped(r) ? r : 0;
}

// A hang-up report of the modem: the call is over. 0 for a normal end, else its code.
int TakeHangUp(Transmitter& t, const Class2Report& report) {
    t.hungUp = true;
    t.connected = false;
    t.link.port.Log("Hang-up " + Class2HangUpText(t.dialect, report.code));
    return report.code;
}

// --- Phases ---

Event Dial(Transmitter& t) {
    FaxLink& link = t.link;
    t.s.XBit = 1;
    // The modem's session parameters go in before the dial command, in the line's call set-up;
    // a poll also asks the modem to turn the call around, naming this station as the poller.
    link.classCallSetUp = [&t] {
        int r = SetClass2Params(t.link, t.settings, t.dialect, false);
        if (r || t.mode != kSendPoll) return r;
        if ((r = CommandOk(t.link, t.Class20() ? "AT+FSP=1" : "AT+FSPL=1")) != 0) return r;
        const std::string id = CheckedStationId(t.settings.localId);
        if (id.empty()) return 0;
        char command[48];
        std::snprintf(command, sizeof command, "%s\"%20s\"", t.Class20() ? "AT+FPI=" : "AT+FCIG=", id.c_str());
        r = CommandOk(t.link, command, 72);
        return PortStopped(r) ? r : 0;
    };
    int r = t.line.PlaceCall(t.dial);
    link.classCallSetUp = nullptr;
    if (PortStopped(r)) return FailWithCode(t, r);
    if (r != 0) {
        if (link.showStatus) link.showStatus(kStatusError);
        return FailWithCode(t, r == 1 ? kSessionEndedByRemote : r);
    }
    t.connected = true;
    if (t.mode != kSendPoll) {
        t.s.RotatePage = t.s.RotateDocument;
        if (LoadPage(t, t.page)) return Fail(t);
    }
    Class2Setup setup;
    setup.answerTicks = t.line.DialTimeTicks() + t.settings.waitAnswer * 18 + kAnswerExtraTicks;
    setup.phaseBTicks = t.settings.waitConnect * 18;
    r = ParseClass2Response(link, t.dialect, false, setup);
    t.hungUp = setup.hungUp;
    if (PortStopped(r)) return FailWithCode(t, r);
    if (r != 0) {
        // No fax answered the call: a dialled number that gave no answer had no fax behind it.
        if (!t.dial.empty() && link.sessionResult == kResultNoAnswer)
            link.sessionResult = t.s.CallAnswered ? kResultNoFaxAfterAnswer : kResultNoFaxAnswer;
        if (t.hungUp || link.sessionResult == kResultBusy || link.sessionResult == kResultNoDialtone)
            t.connected = false;
        return FailWithCode(t, r == 1 ? kSessionEndedByRemote : r);
    }
    t.Status(kStatusConnection);
    t.line.ShowState(kLineModeSending, kPhaseFaxAnswer);
    if (t.mode == kSendPoll) return Event::kPollReady;
    t.line.ShowState(kLineModeUnchanged, kPhaseTraining);
    SessionLog(link, "\"%s\" is transmitting", t.Document().c_str());
    t.line.SetSessionMarkers(kTransferSending);
    return Event::kConnected;
}

Event Poll(Transmitter& t) {
    if (t.call.sendPages) t.call.sendPages->ReleasePageBitmaps();
    int r = Class2FamilyReceive(t.call, t.dialect, kReceiveTurnaround);
    TakeTurnaroundResult(t.call, r);
    t.ret = r == kPortAbort ? kPortAbort : kSessionTurnedAround;
    t.connected = false;  // the receive session ended the call
    return Event::kDone;
}

// The session parameters the modem agreed with the remote for the page.
Event TakePageParameters(Transmitter& t, const Class2Report& report) {
    FaxSessionParams& s = t.s;
    const int vr = report.fields[kFieldVr];
    const int br = report.fields[kFieldBr];
    s.RemoteFine = vr > 0 ? 1 : 0;
    s.FineMode = (PageAttributes(s, t.page) & 0x1) && s.RemoteFine ? 1 : 0;
    s.SpeedIndex = br >= 0 && br <= 13 ? br : 3;
    s.ScanTimeIndex = std::max(report.fields[kFieldSt], 0);
    // V.34 rates need error correction, whatever the report says of it.
    t.ecm = report.fields[kFieldEc] > 0 || (t.Class20() && s.SpeedIndex > 5);
    ShowPage(t);
    if (s.SpeedIndex < t.link.minSendIndex) {
        SessionLog(t.link, "The rate %d is below the lowest allowed", BitRateOfIndex(s.SpeedIndex));
        if (int code = Terminate(t); PortStopped(code)) return FailWithCode(t, code);
        return Fail(t, kResultNoFaxConnection);
    }
    return Event::kPageStarted;
}

Event StartPage(Transmitter& t) {
    FaxLink& link = t.link;
    t.line.ResetPageView();
    t.Status(kStatusTraining);
    link.lastCommand = "AT+FDT";
    if (int r = link.port.SendCommand("AT+FDT")) return FailWithCode(t, r);
    const uint32_t start = link.port.Ticks();
    bool parameters = false;
    std::string answer;
    for (;;) {
        int left = kPageStartTicks - static_cast<int>(TicksSince(link, start));
        if (left <= 0) break;
        int r = link.port.ReadResponse(left, answer);
        if (PortStopped(r)) return FailWithCode(t, r);
        if (r != 0) break;
        const Class2Report report = ParseClass2Report(t.dialect, answer);
        if (report.kind == Class2Line::kRemoteId) {
            TakeClass2RemoteId(link, report);
        } else if (report.kind == Class2Line::kSession) {
            Event e = TakePageParameters(t, report);
            if (e != Event::kPageStarted) return e;
            parameters = true;
        } else if (report.kind == Class2Line::kCapabilities) {
            t.s.RemoteFine = report.fields[kFieldVr] > 0 ? 1 : 0;
        } else if (report.kind == Class2Line::kConnect) {
            if (!parameters) {
                // The modem kept the parameters of the page before (or of the set-up).
                t.s.FineMode = (PageAttributes(t.s, t.page) & 0x1) && t.s.RemoteFine ? 1 : 0;
            }
            return Event::kPageStarted;
        } else if (report.kind == Class2Line::kHangUp) {
            TakeHangUp(t, report);
            break;
        } else if (report.kind == Class2Line::kError || report.kind == Class2Line::kNoOther ||
                   report.kind == Class2Line::kBusy || report.kind == Class2Line::kNoDialTone) {
            break;
        }
    }
    t.Status(kStatusNoFaxConnection);
    return Fail(t, FailureResult(t));
}

// Class 2.0 ends a page's data with a mark of what follows: DLE ',' another page, DLE ';' another
// document, DLE '.' the end.
uint8_t EndOfPageMark(int postPage) {
    return postPage == kPostMps ? ',' : postPage == kPostEom ? ';' : '.';
}

Event SendPage(Transmitter& t) {
    FaxLink& link = t.link;
    FaxSessionParams& s = t.s;
    t.Status(kStatusSending);
    link.lastCommand = kStatusSending;
    if (int r = SetFaxPortMode(link, true)) return FailWithCode(t, r);
    s.MinLineBits = t.ecm ? 0 : MinimumLineBits(s.ScanTimeIndex, s.SpeedIndex);
    if (t.page == 1 || !t.pagesSent) LogSessionQuality(link);
    t.line.ShowState(kLineModeUnchanged, kPhaseSendingPage);
    ShowPage(t);
    std::vector<uint8_t> preamble(kPrePageZeros, 0x00);
    preamble.push_back(0x80);
    StartDataStream(link);
    if (int r = link.port.WriteBytes(preamble)) return FailWithCode(t, r);
    int r = t.call.sendPages->SendPageData(nullptr);
    t.pagesSent = true;
    t.call.sendPages->ReleasePageBitmaps();
    const bool lastPage = t.page >= t.pageCount;
    t.postPage = !lastPage ? kPostMps : t.LastDocument() ? kPostEop : kPostEom;
    if (r) {
        // The page cannot go on: what was sent is ended, so the modem is back in command state.
        if (!t.Class20() && r == kPortOutputTimeout) SendRtcAndEndPage(link, t.ecm);
        else AbandonDataStream(link);
        return FailWithCode(t, r < 0 ? r : kPortErrorAnswer);
    }
    if (t.Class20()) {
        link.port.PurgeInput();
        std::span<const uint8_t> rtc = ReturnToControl((s.SessionFlags & kSessionMr) != 0);
        std::vector<uint8_t> end(rtc.begin(), rtc.end());
        end.push_back(DLE);
        end.push_back(EndOfPageMark(t.line.BreakRequested() ? kPostMps : t.postPage));
        r = link.port.WriteBytes(end);
        CloseDataStream(link);
        if (r) return FailWithCode(t, r);
    } else {
        r = SendRtcAndEndPage(link, t.ecm);
        if (r == 1) return Fail(t, kResultDisconnected);
        if (r) return FailWithCode(t, r);
    }
    LogPageSent(link, t.call.sendPages->PageLines(), t.page, t.pageCount);
    const bool more = t.postPage != kPostEop && !t.line.BreakRequested();
    t.line.ShowState(kLineModeUnchanged, more ? kPhasePageSent : kPhaseSendEnd);
    t.Status(more ? kStatusPreparing : kStatusDisconnecting);
    return Event::kPageSent;
}

// Reads the page's outcome until the modem's OK: +FPTS / +FPS give it, a hang-up report ends the
// call (normally or not). 0 with t.pageStatus set (0 when the modem reported none), 1 with the
// result stored, or a port code.
int ReadPageStatus(Transmitter& t, int totalTicks, int eachTicks) {
    FaxLink& link = t.link;
    const uint32_t start = link.port.Ticks();
    std::string answer;
    for (;;) {
        int left = std::min(totalTicks - static_cast<int>(TicksSince(link, start)), eachTicks);
        if (left <= 0) return kPortTimeout;
        int r = link.port.ReadResponse(left, answer);
        if (r) return r;
        const Class2Report report = ParseClass2Report(t.dialect, answer);
        switch (report.kind) {
            case Class2Line::kPageStatus:
                t.pageStatus = report.code;
                break;
            case Class2Line::kHangUp:
                if (TakeHangUp(t, report) != 0) {
                    StoreSessionResult(link, kResultDisconnected);
                    return kSessionFailed;
                }
                // A normal end: the modem says its last exchange went well.
                if (!t.Class20()) break;
                link.port.ReadResponse(36, answer);
                return 0;
            case Class2Line::kOk:
                return 0;
            case Class2Line::kError:
            case Class2Line::kNoOther:
            case Class2Line::kConnect:
                StoreSessionResult(link, kResultDisconnected);
                return kSessionFailed;
            default:
                break;
        }
    }
}

// Class 2.0 that answered OK without the page's status: it is asked for it.
int QueryPageStatus(Transmitter& t) {
    for (int attempt = 0; attempt < kStatusQueries && t.pageStatus <= 0; ++attempt) {
        std::string answer;
        int r = CommandAnswer(t.link, "AT+FPS?", kStatusQueryTicks, answer);
        if (PortStopped(r)) return r;
        if (r != 0) continue;
        const Class2Report report = ParseClass2Report(t.dialect, answer);
        int status = report.kind == Class2Line::kPageStatus ? report.code
                     : !answer.empty() && answer[0] >= '0' && answer[0] <= '9' ? answer[0] - '0'
                                                                               : -1;
        if (status >= 0) {
            t.pageStatus = status;
            t.link.port.ReadResponse(18, answer);
        }
    }
    return 0;
}

// The remote took the page: on to what the page's end announced.
Event PageConfirmed(Transmitter& t) {
    ++t.confirmedPages;
    t.pageRepeats = 0;
    t.s.RotatePage = t.s.RotateDocument;
    if (t.postPage == kPostEop) return Event::kAllSent;
    if (t.postPage == kPostEom) return Event::kNextDocument;
    if (LoadPage(t, t.page + 1)) return Fail(t);
    return Event::kNextPage;
}

// The remote refused the page (RTN, PIN): it goes again while repeats are left; beyond them it
// was not sent, whatever follows.
Event PageRefused(Transmitter& t) {
    FaxSessionParams& s = t.s;
    if (!t.hungUp && ++t.pageRepeats <= t.settings.maxPagesRep) {
        if (t.settings.rtnRotatePage) s.RotatePage = !s.RotatePage;
        if (LoadPage(t, t.page)) return Fail(t);
        // The page goes again as the document's next: the modem ends it as announced before.
        return Event::kNextPage;
    }
    ++t.rejectedPages;
    SessionLog(t.link, "Page %d refused by the receiver and not sent", t.page);
    t.pageRepeats = 0;
    s.RotatePage = s.RotateDocument;
    if (t.postPage == kPostEop || t.hungUp) return Event::kAllSent;
    if (t.postPage == kPostEom) return Event::kNextDocument;
    if (LoadPage(t, t.page + 1)) return Fail(t);
    return Event::kNextPage;
}

Event PageStatus(Transmitter& t) {
    FaxLink& link = t.link;
    t.pageStatus = 0;
    if (int r = SetFaxPortMode(link, false)) return FailWithCode(t, r);
    int r;
    if (t.Class20()) {
        const int ticks = t.ecm ? kMarkStatusTicksEcm : kMarkStatusTicks;
        r = ReadPageStatus(t, ticks, ticks);
        if (r == 0 && t.pageStatus <= 0 && !t.hungUp) r = QueryPageStatus(t);
    } else {
        char command[16];
        std::snprintf(command, sizeof command, "AT+FET=%d", t.line.BreakRequested() ? kPostMps : t.postPage);
        link.lastCommand = command;
        r = link.port.SendCommand(command);
        if (r == 0) r = ReadPageStatus(t, t.ecm ? kStatusTicksEcm : kStatusTicks, kStatusReadTicks);
    }
    if (PortStopped(r)) return FailWithCode(t, r);
    if (r == kSessionFailed) return Fail(t);
    if (r) return Fail(t, kResultDisconnected);
    if (t.line.BreakRequested()) {
        if (!t.hungUp) {
            if (int code = Terminate(t); PortStopped(code)) return FailWithCode(t, code);
        }
        if (t.pageStatus == kPageMcf || t.pageStatus == kPageRtp || t.pageStatus == kPagePip) ++t.confirmedPages;
        return Event::kAborted;
    }
    switch (t.pageStatus) {
        case kPageMcf:
        case kPageRtp:
        case kPagePip:
            return PageConfirmed(t);
        case kPageRtn:
        case kPagePin:
            return PageRefused(t);
        case 0:
            // No verdict, but the modem ended the call normally: after the last page that is the
            // remote's confirmation; before it the rest of the document was not sent.
            if (t.hungUp && t.postPage == kPostEop) return PageConfirmed(t);
            [[fallthrough]];
        default:
            SessionLog(link, "The page's outcome is unknown (%d): it counts as not sent", t.pageStatus);
            return Fail(t, kResultDisconnected);
    }
}

// The result of the document just finished: refused pages make it a failure.
int32_t DocumentResult(const Transmitter& t) { return t.rejectedPages ? kResultTooManyErrors : kResultOk; }

Event NextDocument(Transmitter& t) {
    FaxLink& link = t.link;
    FaxSessionParams& s = t.s;
    t.line.EndDocument(t.Document(), DocumentResult(t), t.confirmedPages);
    ++t.call.documentsDone;
    ++t.document;
    t.confirmedPages = 0;
    t.rejectedPages = 0;
    t.pageRepeats = 0;
    if (t.call.sendPages->CheckDocument(t.Document(), 1)) return Fail(t);
    t.pageCount = t.call.sendPages->PageCount();
    s.RotatePage = s.RotateDocument;
    if (LoadPage(t, 1)) return Fail(t);
    t.line.ShowFileName(t.Document());
    // The new document's resolution for the modem's next negotiation.
    const int highest = t.Class20() ? 13 : 5;
    const int br = std::clamp(s.MaxSendCode ? SpeedIndexOfCode(s.MaxSendCode) : 3, 0, highest);
    const int ec = (t.settings.options & 0x4) ? t.settings.modemEcm : 0;
    int r = CommandOk(link, Class2ParameterCommand(t.dialect, s.ResolutionCode & 1, br, s.PageLengthCode, ec));
    if (PortStopped(r)) return FailWithCode(t, r);
    SessionLog(link, "Next document \"%s\"", t.Document().c_str());
    return Event::kDocumentReady;
}

Event Disconnect(Transmitter& t) {
    FaxLink& link = t.link;
    t.line.ShowState(kLineModeUnchanged, kPhaseSendEnd);
    t.Status(kStatusDisconnecting);
    if (!t.hungUp) {
        // The modem ends the call after the last page by itself; it is asked to when it does not.
        const uint32_t start = link.port.Ticks();
        std::string answer;
        while (!t.hungUp) {
            int left = kHangUpReportTicks - static_cast<int>(TicksSince(link, start));
            if (left <= 0 || link.port.ReadResponse(left, answer) != 0) break;
            const Class2Report report = ParseClass2Report(t.dialect, answer);
            if (report.kind == Class2Line::kHangUp) TakeHangUp(t, report);
        }
        if (!t.hungUp && Terminate(t) == kPortAbort) {
            t.ret = kPortAbort;
            return Event::kDone;
        }
    }
    link.lastCommand.clear();
    if (t.rejectedPages) {
        StoreSessionResult(link, kResultTooManyErrors);
        t.ret = kSessionFailed;
    } else {
        t.ret = 0;
    }
    return Event::kDone;
}

Event Failed(Transmitter& t) {
    FaxLink& link = t.link;
    AbandonDataStream(link);
    if (t.connected && !t.hungUp) Terminate(t);
    if (t.failure) StoreSessionResult(link, t.failure);
    else if (t.portCode) StorePortFailure(link, t.portCode);
    else StoreSessionResult(link, FailureResult(t));
    t.ret = kSessionFailed;
    return Event::kDone;
}

Event RunPhase(Transmitter& t, Phase phase) {
    switch (phase) {
        case Phase::kDial: return Dial(t);
        case Phase::kPoll: return Poll(t);
        case Phase::kStartPage: return StartPage(t);
        case Phase::kPage: return SendPage(t);
        case Phase::kPageStatus: return PageStatus(t);
        case Phase::kNextDocument: return NextDocument(t);
        case Phase::kDisconnect: return Disconnect(t);
        case Phase::kFailed: return Failed(t);
        case Phase::kEnd: break;
    }
    return Event::kDone;
}

int StartSession(Transmitter& t, int firstPage) {
    FaxSessionParams& s = t.s;
    FaxLink& link = t.link;
    s.SpeedIndex = 3;
    s.Ecm = FaxEcmState{};
    s.SessionFlags = 0;
    s.CarrierOn = 0;
    link.lastCommand.clear();
    link.sessionResult = kResultOk;
    CloseDataStream(link);
    t.call.pagesDone = 0;
    t.call.documentsDone = 0;
    t.page = firstPage > 0 ? firstPage : 1;
    if (t.mode == kSendPoll) {
        s.ResolutionCode = 1;
        s.FineMode = 1;
    } else {
        if (!t.call.sendPages || t.documents.empty()) {
            StoreSessionResult(link, kResultNoPage);
            return kSessionFailed;
        }
        if (t.call.sendPages->CheckDocument(t.Document(), t.page)) {
            StoreSessionResult(link, kResultReadError);
            return kSessionFailed;
        }
        s.FineMode = s.ResolutionCode & 1;
        t.pageCount = t.call.sendPages->PageCount();
        t.line.ShowFileName(t.Document());
    }
    PageDisplay display;
    display.pages = t.pageCount;
    display.resolution = s.FineMode;
    t.line.ShowPage(display);
    t.line.ClearSessionTime();
    if (int r = SetFaxPortMode(link, true)) {
        StorePortFailure(link, r);
        return r == kPortAbort ? kPortAbort : kSessionFailed;
    }
    if (link.port.Sleep(kStartPauseTicks * kTickMs)) return kPortAbort;
    return 0;
}

int EndSession(Transmitter& t) {
    FaxLink& link = t.link;
    if (t.ret == kPortAbort) StoreSessionResult(link, kResultUserAbort);
    if (t.ret == kSessionFailed && t.mode != kSendPoll)
        ReportDocumentsNotSent(t.line, link, t.documents, t.document + 1);
    // After a poll the pages are the ones the receive session took.
    if (t.ret != kSessionTurnedAround) t.call.pagesDone = t.confirmedPages;
    t.call.currentDocument = t.mode == kSendPoll || t.documents.empty() ? std::string() : t.Document();
    int kept = WaitPostSessionCommands(t.call, t.ret);
    if (!t.line.FollowUpModePending()) {
        if (kept == 0) link.lastCommand.clear();
        else if (kept != kPortAbort) t.Status(kStatusError);
    }
    SetFaxPortMode(link, false);
    t.line.ClearRecordFlags();
    if (t.mode != kSendOnCall && !t.line.KeepsConnection()) {
        std::string ignored;
        link.port.ReadResponse(kHangUpReadTicks, ignored);
        t.line.HangUp();
    }
    t.line.SetSessionMarkers(kTransferIdle);
    if (t.call.sendPages) t.call.sendPages->ReleasePageBitmaps();
    return kept;
}

}  // namespace

int Class2FamilySend(FaxCall& call, Class2Dialect dialect, int firstPage, int mode, std::string_view dialString,
                     const std::vector<std::string>& documents) {
    Transmitter t(call, dialect, mode, dialString, documents);
    if (int r = StartSession(t, firstPage)) {
        t.ret = r;
        return EndSession(t);
    }
    Phase phase = Phase::kDial;
    if (mode == kSendOnCall) {
        // A polled document on the call a caller made: the modem is connected already.
        t.connected = true;
        t.line.ShowState(kLineModeSending, kPhaseFaxAnswer);
        t.line.SetSessionMarkers(kTransferSending);
        phase = LoadPage(t, t.page) ? Phase::kFailed : Phase::kStartPage;
    }
    RunSessionPhases(t, call.link, dialect == Class2Dialect::kClass20 ? "Tx2.0" : "Tx2", kTransitions, phase);
    return EndSession(t);
}

}  // namespace fax

// The transmitter over a modem that runs T.30 itself: dial, the modem's negotiation, then per page
// AT+FDT, the coded page, its end and the modem's word on how the remote took it. A state machine
// like the Class 1 one, so its steps stand in the log the same way, on the same skeleton
// (send_session.h).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kxdrv32/fax/class1_frames.h"
#include "kxdrv32/fax/class2_sessions.h"
#include "kxdrv32/fax/hdlc_exchange.h"
#include "kxdrv32/fax/page_data_end.h"
#include "kxdrv32/fax/send_session.h"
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

struct Transmitter : SendSession {
    using PhaseEvent = Event;
    Transmitter(FaxCall& faxCall, Class2Dialect commandSet, int sendMode, std::string_view dialString,
                const std::vector<std::string>& list)
        : SendSession(faxCall, sendMode, dialString, list), dialect(commandSet) {}

    const Class2Dialect dialect;
    bool hungUp = false;  // the modem reported the end of the call
    bool ecm = false;     // the modem corrects errors on this page
    int pageStatus = 0;

    bool Class20() const { return dialect == Class2Dialect::kClass20; }
};

Transmitter& Of(SendSession& t) { return static_cast<Transmitter&>(t); }

void ShowPage(Transmitter& t) {
    PageDisplay display = SendPageDisplay(t);
    display.resolution = t.s.FineMode ? 1 : 0;
    display.ecm = t.ecm;
    t.line.ShowPage(display);
}

// The +FET code (and AT+FET argument) that announces what follows the page.
int PostPageCode(AfterPage follows) {
    return follows == AfterPage::kNextPage ? kPostMps : follows == AfterPage::kNextDocument ? kPostEom : kPostEop;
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
        if (LoadSendPage(t, t.page)) return Fail(t);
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
    EndPoll(t, Class2FamilyReceive(t.call, t.dialect, kReceiveTurnaround));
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
    return Fail(t, SendFailureResult(t));
}

// Class 2.0 ends a page's data with a mark of what follows: DLE ',' another page, DLE ';' another
// document, DLE '.' the end.
uint8_t EndOfPageMark(AfterPage follows) {
    return follows == AfterPage::kNextPage ? ',' : follows == AfterPage::kNextDocument ? ';' : '.';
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
    t.follows = FollowingPage(t);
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
        end.push_back(EndOfPageMark(t.line.BreakRequested() ? AfterPage::kNextPage : t.follows));
        r = link.port.WriteBytes(end);
        CloseDataStream(link);
        if (r) return FailWithCode(t, r);
    } else {
        r = SendRtcAndEndPage(link, t.ecm);
        if (r == 1) return Fail(t, kResultDisconnected);
        if (r) return FailWithCode(t, r);
    }
    LogPageSent(link, t.call.sendPages->PageLines(), t.page, t.pageCount);
    const bool more = t.follows != AfterPage::kEnd && !t.line.BreakRequested();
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
        std::snprintf(command, sizeof command, "AT+FET=%d",
                      PostPageCode(t.line.BreakRequested() ? AfterPage::kNextPage : t.follows));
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
            return SendStepEvent(PageConfirmed(t), Event::kNextPage);
        case kPageRtn:
        case kPagePin:
            // The page goes again as the document's next: the modem ends it as announced before.
            // After the modem's hang-up nothing goes again.
            return SendStepEvent(PageRefused(t, !t.hungUp), Event::kNextPage);
        case 0:
            // No verdict, but the modem ended the call normally: after the last page that is the
            // remote's confirmation; before it the rest of the document was not sent.
            if (t.hungUp && t.follows == AfterPage::kEnd) return SendStepEvent(PageConfirmed(t), Event::kNextPage);
            [[fallthrough]];
        default:
            SessionLog(link, "The page's outcome is unknown (%d): it counts as not sent", t.pageStatus);
            return Fail(t, kResultDisconnected);
    }
}

Event NextDocument(Transmitter& t) {
    FaxLink& link = t.link;
    FaxSessionParams& s = t.s;
    if (StartNextDocument(t)) return Fail(t);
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
    EndAllSent(t);
    return Event::kDone;
}

Event Failed(Transmitter& t) {
    FaxLink& link = t.link;
    AbandonDataStream(link);
    if (t.connected && !t.hungUp) Terminate(t);
    StoreSendFailure(t);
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

// --- The skeleton's steps ---

void ClearSession(SendSession& t) {
    FaxSessionParams& s = t.s;
    s.SpeedIndex = 3;
    s.Ecm = FaxEcmState{};
    s.SessionFlags = 0;
    s.CarrierOn = 0;
    if (t.mode == kSendPoll) {
        s.ResolutionCode = 1;
        s.FineMode = 1;
    }
}

void DocumentChecked(SendSession& t) { t.s.FineMode = t.s.ResolutionCode & 1; }

int StartResolution(const SendSession& t) { return t.s.FineMode; }

int Ready(SendSession& t) {
    FaxLink& link = t.link;
    if (int r = SetFaxPortMode(link, true)) {
        StorePortFailure(link, r);
        return r == kPortAbort ? kPortAbort : kSessionFailed;
    }
    if (link.port.Sleep(kStartPauseTicks * kTickMs)) return kPortAbort;
    return 0;
}

void RunPhases(SendSession& session) {
    Transmitter& t = Of(session);
    Phase phase = Phase::kDial;
    if (t.mode == kSendOnCall) {
        t.line.SetSessionMarkers(kTransferSending);
        phase = LoadSendPage(t, t.page) ? Phase::kFailed : Phase::kStartPage;
    }
    RunSessionPhases(t, t.link, t.Class20() ? "Tx2.0" : "Tx2", kTransitions, phase);
}

constexpr SendProtocol kClass2Protocol = {
    .clearSession = ClearSession,
    .documentChecked = DocumentChecked,
    .startResolution = StartResolution,
    .ready = Ready,
    .runPhases = RunPhases,
};

}  // namespace

int Class2FamilySend(FaxCall& call, Class2Dialect dialect, int firstPage, int mode, std::string_view dialString,
                     const std::vector<std::string>& documents) {
    Transmitter t(call, dialect, mode, dialString, documents);
    return RunSendSession(t, firstPage, kClass2Protocol);
}

}  // namespace fax

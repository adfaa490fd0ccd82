// The receiver over a modem that runs T.30 itself: answer, the modem's negotiation, then per page
// AT+FDR, the page's data into the received file, the post-page message the modem reports and
// this station's verdict on the page. A state machine like the Class 1 one, on the same skeleton
// (receive_session.h).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "kxdrv32/fax/class1_frames.h"
#include "kxdrv32/fax/class2_sessions.h"
#include "kxdrv32/fax/hdlc_exchange.h"
#include "kxdrv32/fax/receive_session.h"
#include "kxdrv32/fax/received_fax_writer.h"
#include "kxdrv32/fax/session_parameters.h"
#include "kxdrv32/fax/session_steps.h"
#include "kxdrv32/fax/t30_protocol.h"

namespace fax {
namespace {

constexpr int kSetupTicks = 720;        // the caller's negotiation after ATA
constexpr int kPageCommandTicks = 1080; // AT+FDR: the next page, or the call's end
constexpr int kPostPageTicks = 540;     // the post-page message after the page's data
constexpr int kPostPageTicksAfterRtc = 360;
constexpr int kVerdictTicks = 54;       // the answer to AT+FPTS=2 / AT+FPS=2
constexpr int kEndTicks = 271;          // after the last page: the modem's hang-up and OK
constexpr int kEndReadTicks = 36;
constexpr int kTerminateTicks = 54;
constexpr int kFewDataBytes = 100;      // a page broken off with less than this was no fax
constexpr int kBadPagesInARow = 3;      // the fourth bad page in a row ends the call
constexpr int kMinimumLines = 10;
constexpr int kTinyPageBytes = 150;
constexpr int kTinyPageLines = 4;
constexpr int kV34Index = 6;            // 2.0 rates from here on are V.34, with error correction

constexpr char kStatusInit[] = "Инициализация";
constexpr char kStatusConnection[] = "Соединение";
constexpr char kStatusConfirming[] = "Подтверждение";
constexpr char kStatusError[] = "Ошибка";
constexpr char kStatusNoFaxConnection[] = "Факс-связь не установлена";

enum class Phase {
    kAnswer,     // answer the call (or wait for it first) and let the modem set the session up
    kPolled,     // the caller polls: send the polling file on this call
    kNextPage,   // AT+FDR: the modem negotiates the next page, CONNECT
    kPage,       // the page's data
    kPostPage,   // the post-page message and the verdict
    kEndOfCall,  // the last page was taken: the modem's hang-up
    kFailed,
    kEnd,
};

enum class Event {
    kAnswered,
    kPollAsked,
    kPageComing,
    kPageReceived,
    kNextPage,
    kLastPage,
    kDisconnected,
    kDone,
    kFailed,
    kAborted,
};

using Transition = SessionTransition<Phase, Event>;

constexpr Transition kTransitions[] = {
    {Phase::kAnswer, Event::kAnswered, Phase::kNextPage},
    {Phase::kAnswer, Event::kPollAsked, Phase::kPolled},
    {Phase::kAnswer, Event::kDone, Phase::kEnd},
    {Phase::kPolled, Event::kDone, Phase::kEnd},
    {Phase::kNextPage, Event::kPageComing, Phase::kPage},
    {Phase::kNextPage, Event::kDisconnected, Phase::kEnd},
    {Phase::kPage, Event::kPageReceived, Phase::kPostPage},
    {Phase::kPostPage, Event::kNextPage, Phase::kNextPage},
    {Phase::kPostPage, Event::kLastPage, Phase::kEndOfCall},
    {Phase::kPostPage, Event::kDisconnected, Phase::kEnd},
    {Phase::kEndOfCall, Event::kNextPage, Phase::kNextPage},
    {Phase::kEndOfCall, Event::kDisconnected, Phase::kEnd},
    {Phase::kFailed, Event::kDone, Phase::kEnd},
};

const char* PhaseName(Phase phase) {
    switch (phase) {
        case Phase::kAnswer: return "Answer";
        case Phase::kPolled: return "Polled";
        case Phase::kNextPage: return "NextPage";
        case Phase::kPage: return "Page";
        case Phase::kPostPage: return "PostPage";
        case Phase::kEndOfCall: return "EndOfCall";
        case Phase::kFailed: return "Failed";
        case Phase::kEnd: return "End";
    }
    return "?";
}

const char* EventName(Event event) {
    switch (event) {
        case Event::kAnswered: return "answered";
        case Event::kPollAsked: return "poll";
        case Event::kPageComing: return "CONNECT";
        case Event::kPageReceived: return "page received";
        case Event::kNextPage: return "next page";
        case Event::kLastPage: return "last page";
        case Event::kDisconnected: return "hang-up";
        case Event::kDone: return "done";
        case Event::kFailed: return "failed";
        case Event::kAborted: return "aborted";
    }
    return "?";
}

struct Receiver : ReceiveSession {
    using PhaseEvent = Event;
    Receiver(FaxCall& faxCall, Class2Dialect commandSet, int receiveMode)
        : ReceiveSession(faxCall, receiveMode), dialect(commandSet) {}

    const Class2Dialect dialect;
    bool connected = false;   // the modem holds a call: a failure ends it with AT+FK
    bool hungUp = false;
    bool ecm = false;
    int postPage = -1;        // the last +FET of the call; -1 none yet
    int badPagesInARow = 0;
    int pagesTaken = 0;       // pages of the call whose data came

    bool Class20() const { return dialect == Class2Dialect::kClass20; }
};

Receiver& Of(ReceiveSession& r) { return static_cast<Receiver&>(r); }

int32_t FailureResult(const Receiver& r) { return r.pagesTaken ? kResultDisconnected : kResultNoFaxConnection; }

int TakeHangUp(Receiver& r, const Class2Report& report) {
    r.hungUp = true;
    r.connected = false;
    r.link.port.Log("Hang-up " + Class2HangUpText(r.dialect, report.code));
    return report.code;
}

// --- Phases ---

Event Answer(Receiver& r) {
    FaxLink& link = r.link;
    FaxSessionParams& s = r.s;
    if (int waited = AwaitCall(r)) return waited == kPortAbort ? Event::kAborted : Event::kDone;
    if (r.mode != kReceiveTurnaround) {
        // The call was taken: the modem's parameters for answering, set again after the wait's
        // initialisation reset them.
        r.Status(kStatusInit);
        int e = SetClass2Params(link, r.settings, r.dialect, true);
        if (e) return FailWithCode(r, e);
    }
    r.Status(kStatusConnection);
    if (r.mode != kReceiveTurnaround) {
        s.XBit = 0;
        if (int e = WaitForReceptionStart(link, r.line)) return FailWithCode(r, e);
        r.line.ShowState(kLineModeReceiving, kPhaseAnswering);
        if (r.mode == kReceiveAnswer && r.line.PrepareAnswer() == kPortAbort) return Event::kAborted;
        if (r.settings.adaptiveAnswer == 1)
            link.port.Log("Adaptive answering: no data hand-off on this system, the call is taken as fax");
    }
    if (int e = SetFaxPortMode(link, false)) return FailWithCode(r, e);
    if (r.mode == kReceiveTurnaround) {
        // This station's own call turns around: the modem, told to poll before it dialled,
        // receives what the remote holds.
        r.connected = true;
        return Event::kAnswered;
    }
    link.lastCommand = "ATA";
    if (int e = link.port.SendCommand("ATA")) return FailWithCode(r, e);
    r.connected = true;
    Class2Setup setup;
    setup.answerTicks = kSetupTicks;
    setup.phaseBTicks = kSetupTicks;
    int e = ParseClass2Response(link, r.dialect, true, setup);
    r.hungUp = setup.hungUp;
    if (r.hungUp) r.connected = false;
    if (PortStopped(e)) return FailWithCode(r, e);
    if (e == kClass2PollRequested)
        return r.settings.pollingFile.empty() ? Fail(r, kResultNoFaxConnection) : Event::kPollAsked;
    if (e != 0) return FailWithCode(r, e == 1 ? kSessionEndedByRemote : e);
    return Event::kAnswered;
}

Event Polled(Receiver& r) {
    std::vector<std::string> documents{r.settings.pollingFile};
    EndPolled(r, Class2FamilySend(r.call, r.dialect, 1, kSendOnCall, "", documents));
    r.connected = false;
    return Event::kDone;
}

// The parameters the modem agreed for the page to come.
// The page to come after an EOM begins the next document of the call.
void StartAnnouncedDocument(Receiver& r) {
    if (r.postPage == kPostEom && r.pages.HasFile()) CloseReceivedDocument(r);
    r.postPage = -1;
}

void TakePageParameters(Receiver& r, const Class2Report& report) {
    FaxSessionParams& s = r.s;
    StartAnnouncedDocument(r);
    const int ec = TakeClass2SessionReport(s, report);
    s.FineMode = s.ResolutionCode;
    r.ecm = ec > 0 || (r.Class20() && s.SpeedIndex >= kV34Index);
    const int page = r.pages.Facts().pages + 1;
    ShowReceivedPage(r, page, page, r.ecm);
}

// AT+FDR and its answers, up to CONNECT or the end of the call.
Event NextPage(Receiver& r) {
    FaxLink& link = r.link;
    r.line.ShowState(kLineModeReceiving, kPhaseRxTraining);
    link.lastCommand = "AT+FDR";
    if (int e = link.port.SendCommand("AT+FDR")) return FailWithCode(r, e);
    const uint32_t start = link.port.Ticks();
    std::string answer;
    for (;;) {
        int left = kPageCommandTicks - static_cast<int>(TicksSince(link, start));
        if (left <= 0) return Fail(r, FailureResult(r));
        int e = link.port.ReadResponse(left, answer);
        if (PortStopped(e)) return FailWithCode(r, e);
        if (e != 0) return Fail(r, FailureResult(r));
        const Class2Report report = ParseClass2Report(r.dialect, answer);
        switch (report.kind) {
            case Class2Line::kRemoteId:
                TakeClass2RemoteId(link, report);
                break;
            case Class2Line::kSession:
                TakePageParameters(r, report);
                break;
            case Class2Line::kConnect:
                StartAnnouncedDocument(r);
                return Event::kPageComing;
            case Class2Line::kHangUp:
                TakeHangUp(r, report);
                if (report.code == 0 && r.endSeen) return Event::kDisconnected;
                return Fail(r, FailureResult(r));
            case Class2Line::kNoOther:
            case Class2Line::kError:
                return Fail(r, FailureResult(r));
            default:
                break;  // +FDIS, +FCFR, OK and the like
        }
    }
}

// Judges the page just received; true when it is good.
bool JudgePage(Receiver& r, const ReceivedPageFacts& facts) {
    if (r.ecm) return !facts.failed;
    const int goodLines = facts.lines - facts.badLines;
    return facts.lines >= kMinimumLines && !facts.failed && goodLines * 100 >= r.settings.rtnQuality * facts.lines &&
           (r.s.RtcDetected || !r.settings.endPageDetect);
}

Event ReceivePage(Receiver& r) {
    FaxLink& link = r.link;
    FaxSessionParams& s = r.s;
    ReceivePages& pages = r.pages;
    r.line.SetSessionMarkers(kTransferReceiving);
    s.FineMode = s.ResolutionCode & 1;
    if (!pages.HasFile()) {
        if (pages.CreateFile()) return Fail(r, kResultFileCreate);
        SessionLog(link, "\"%s\" is receiving", pages.FilePath().c_str());
    }
    if (r.pagesTaken == 0) LogSessionQuality(link);
    pages.SetModemCorrects(r.ecm);
    // The modem holds the page's data back until this station is ready for it.
    const uint8_t ready[] = {DC2, XON};
    if (int e = link.port.WriteBytes(std::span<const uint8_t>(ready, r.Class20() ? 1 : 2))) return FailWithCode(r, e);
    ReceivedPageFacts facts;
    if (BeginReceivedPage(r, r.ecm, facts)) return Fail(r, kResultFileWrite);
    if (facts.pages == 1 && r.pagesTaken == 0) r.line.ActivateOnFirstPage();
    r.line.CreateViewMapping();
    int e = pages.ReceivePageData();
    r.line.CloseViewMapping();
    if (pages.WritePage()) return Fail(r, kResultFileWrite);
    facts = pages.Facts();
    LogPageReceived(link, facts.lines, facts.badLines, facts.pages);
    if (e < 0) {
        // A page whose data broke off was never confirmed: the file keeps the pages before it.
        const bool fewBytes = facts.documentBytes < kFewDataBytes;
        if (DropPage(r)) return Fail(r, kResultFileWrite);
        if (PortStopped(e)) return FailWithCode(r, e);
        return Fail(r, fewBytes && r.pagesTaken == 0 ? kResultNoFaxConnection : kResultDisconnected);
    }
    ++r.pagesTaken;
    if (r.ecm && s.PostPageCode == kPostPageFailed) return Fail(r, kResultTooManyErrors);
    if (facts.pages == 1 && (facts.pageBytes < kTinyPageBytes || facts.lines < kTinyPageLines)) {
        pages.DeleteFile();
        r.pageBad = true;
    } else {
        r.pageBad = !JudgePage(r, facts);
        if (r.pageBad) {
            if (DropPage(r)) return Fail(r, kResultFileWrite);
        } else {
            // The page stands in the file from here on, whatever the call does next.
            pages.FinishPage();
            ++r.goodPages;
            if (facts.lines >= kTinyPageLines) r.line.PrintReceivedPage(pages.FilePath(), facts.pages);
        }
    }
    r.line.ShowState(kLineModeUnchanged, kPhasePageReceived);
    r.Status(kStatusConfirming);
    link.lastCommand = kStatusConfirming;
    return Event::kPageReceived;
}

// The call broke off before the page's post-page message: a page whose end (RTC) did not come
// either is a broken page and leaves the file; one that ended stays.
Event PostPageLost(Receiver& r) {
    if (!r.pageBad && !r.s.RtcDetected && r.goodPages > 0) {
        r.link.port.Log("The page ended without its end of page and post-page message: it is dropped");
        if (DropPage(r)) return Fail(r, kResultFileWrite);
        --r.goodPages;
    }
    return Fail(r, kResultDisconnected);
}

Event PostPage(Receiver& r) {
    FaxLink& link = r.link;
    const int wait = r.s.RtcDetected ? kPostPageTicksAfterRtc : kPostPageTicks;
    const uint32_t start = link.port.Ticks();
    int postPage = -1;
    std::string answer;
    for (bool ok = false; !ok;) {
        int left = wait - static_cast<int>(TicksSince(link, start));
        if (left <= 0) return PostPageLost(r);
        int e = link.port.ReadResponse(left, answer);
        if (PortStopped(e)) return FailWithCode(r, e);
        if (e != 0) return PostPageLost(r);
        const Class2Report report = ParseClass2Report(r.dialect, answer);
        switch (report.kind) {
            case Class2Line::kPostPage:
                postPage = report.code;
                break;
            case Class2Line::kHangUp:
                if (TakeHangUp(r, report) != 0) return PostPageLost(r);
                // The sender ended the call after the page: what arrived stays, its end was not
                // announced, so the page may be a document's last without its EOP.
                if (r.Class20()) return PostPageLost(r);
                break;
            case Class2Line::kError:
                return PostPageLost(r);
            case Class2Line::kOk:
                ok = true;
                break;
            default:
                break;  // +FPTS / +FPS: the modem's own view of the page
        }
    }
    // A modem that named no post-page message: the next AT+FDR tells what follows.
    r.postPage = postPage < 0 ? kPostMps : postPage;
    r.s.PostPageCode = r.postPage;
    if (r.pageBad) {
        link.port.Log("The page is refused");
        if (++r.badPagesInARow > kBadPagesInARow) {
            r.Status(kStatusError);
            std::string ignored;
            CommandAnswer(link, Class2TerminateCommand(r.dialect), kTerminateTicks, ignored);
            r.connected = false;
            return Fail(r, kResultTooManyErrors);
        }
        std::string verdict;
        int e = CommandAnswer(link, r.Class20() ? "AT+FPS=2" : "AT+FPTS=2", kVerdictTicks, verdict);
        if (PortStopped(e)) return FailWithCode(r, e);
        return Event::kNextPage;
    }
    r.badPagesInARow = 0;
    if (r.postPage == kPostEop) {
        r.endSeen = true;
        return Event::kLastPage;
    }
    return Event::kNextPage;
}

// After the last page: AT+FDR lets the modem answer the remote and end the call.
Event EndOfCall(Receiver& r) {
    FaxLink& link = r.link;
    r.line.ShowState(kLineModeUnchanged, kPhaseReceiveEnd);
    link.lastCommand = "AT+FDR";
    if (int e = link.port.SendCommand("AT+FDR")) return FailWithCode(r, e);
    const uint32_t start = link.port.Ticks();
    std::string answer;
    for (;;) {
        int left = std::min(kEndTicks - static_cast<int>(TicksSince(link, start)), kEndReadTicks);
        if (left <= 0) return Fail(r, kResultDisconnected);
        int e = link.port.ReadResponse(left, answer);
        if (PortStopped(e)) return FailWithCode(r, e);
        if (e != 0) continue;
        const Class2Report report = ParseClass2Report(r.dialect, answer);
        if (report.kind == Class2Line::kHangUp) {
            if (TakeHangUp(r, report) != 0) return Fail(r, kResultDisconnected);
        } else if (report.kind == Class2Line::kOk && r.hungUp) {
            break;
        } else if (report.kind == Class2Line::kSession || report.kind == Class2Line::kConnect) {
            // The sender goes on after all (a page sent again): back to the page loop.
            link.port.Log("The sender goes on after the end of its document");
            if (report.kind == Class2Line::kSession) TakePageParameters(r, report);
            r.endSeen = false;
            return report.kind == Class2Line::kConnect ? Fail(r, kResultDisconnected) : Event::kNextPage;
        } else if (report.kind == Class2Line::kOk || report.kind == Class2Line::kError) {
            break;
        }
    }
    link.lastCommand.clear();
    r.ret = 0;
    return Event::kDisconnected;
}

// The result of a call that did not end normally after its last page and named none.
int32_t UnnamedFailureResult(ReceiveSession& r) { return FailureResult(Of(r)); }

Event Failed(Receiver& r) {
    FaxLink& link = r.link;
    if (r.connected && !r.hungUp) {
        std::string ignored;
        CommandAnswer(link, Class2TerminateCommand(r.dialect), kTerminateTicks, ignored);
        r.connected = false;
    }
    const int32_t result = ReceiveFailureResult(r, UnnamedFailureResult);
    if (result == kResultNoFaxConnection) r.Status(kStatusNoFaxConnection);
    StoreReceiveResult(r, result);
    return Event::kDone;
}

Event RunPhase(Receiver& r, Phase phase) {
    switch (phase) {
        case Phase::kAnswer: return Answer(r);
        case Phase::kPolled: return Polled(r);
        case Phase::kNextPage: return NextPage(r);
        case Phase::kPage: return ReceivePage(r);
        case Phase::kPostPage: return PostPage(r);
        case Phase::kEndOfCall: return EndOfCall(r);
        case Phase::kFailed: return Failed(r);
        case Phase::kEnd: break;
    }
    return Event::kDone;
}

// --- The skeleton's steps ---

void ClearSession(ReceiveSession& session) {
    Receiver& r = Of(session);
    FaxSessionParams& s = r.s;
    s.V34Active = 0;
    s.SessionFlags = 0;
    // Class 2 modems deliver the data of a page with its bits the other way round, Class 2.0
    // modems as they came; the line's Direction setting says the modem does the opposite.
    const bool reversed = r.settings.direction != 0;
    s.ReverseBitOrder = r.Class20() ? reversed : !reversed;
    r.link.lastCommand.clear();
}

void RunPhases(ReceiveSession& session) {
    Receiver& r = Of(session);
    RunSessionPhases(r, r.link, r.Class20() ? "Rx2.0" : "Rx2", kTransitions, Phase::kAnswer);
}

constexpr ReceiveProtocol kClass2Protocol = {
    .clearSession = ClearSession,
    .runPhases = RunPhases,
};

}  // namespace

int Class2FamilyReceive(FaxCall& call, Class2Dialect dialect, int mode) {
    if (!CanReceive(call)) return kSessionFailed;
    Receiver r(call, dialect, mode);
    return RunReceiveSession(r, kClass2Protocol);
}

}  // namespace fax

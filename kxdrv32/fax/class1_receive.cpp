// The Class 1 receiver: a state machine over the T.30 phases of the called (or polling) station.
// Each phase is one function that returns an event; the transition table says where each event
// leads, and every transition is logged. The wait for the call, the received document, the polled
// document, the start and the end are the receivers' skeleton's (receive_session.h).
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kxdrv32/fax/answer_connect.h"
#include "kxdrv32/fax/capabilities.h"
#include "kxdrv32/fax/class1_frames.h"
#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/hdlc_exchange.h"
#include "kxdrv32/fax/post_session.h"
#include "kxdrv32/fax/receive_session.h"
#include "kxdrv32/fax/received_fax_writer.h"
#include "kxdrv32/fax/session_parameters.h"
#include "kxdrv32/fax/session_steps.h"
#include "kxdrv32/fax/t30_protocol.h"

namespace fax {
namespace {

constexpr int kPhaseBExtraTicks = 144;
constexpr int kAdaptiveExtraTicks = 360;
constexpr int kAnswerTicks = 360;
constexpr int kAdaptiveAnswerTicks = 720;
constexpr int kCommandReadTicks = 90;    // frames of phase B
constexpr int kPostPageReadTicks = 144;  // each read of the post-page message
constexpr int kAfterEomReadTicks = 81;
constexpr int kPostPageWaitTicks = 720;
constexpr int kPostPageWaitAfterRtcTicks = 540;
constexpr int kPostPageReads = 10;
constexpr int kRtnWaitTicks = 540;
constexpr int kDcnWaitTicks = 540;
constexpr int kTcfCommandTicks = 72;
constexpr int kTcfByteTicks = 54;
constexpr int kTcfEndTicks = 54;
constexpr int kTcfMinimumTicks = 41;  // the training's answer goes no sooner after its start
constexpr int kAnswerGapMs = 110;
constexpr int kPageCarrierTicks = 126;
constexpr int kDisAttempts = 6;           // without a usable DCS
constexpr int kDisAttemptsAfterDcs = 9;
constexpr int kBadPagesUnjudged = 2;      // a third unjudged bad page ends the call
constexpr int kJudgedDocumentBytes = 200;
constexpr int kJudgedGoodLines = 5;
constexpr int kMinimumLines = 10;
constexpr int kTinyPageBytes = 150;
constexpr int kTinyPageLines = 4;
constexpr int kTcfBytesPerIndex = 450;
// The longest run of zeros a training check needs at TestQuality 100, by speed index.
constexpr int kTcfBase[6] = {300, 720, 1080, 1440, 1800, 2160};
constexpr int kFastTrainingIndex = 4;  // 12000 bit/s: a bad training there is answered with FTT
constexpr int32_t kSpeedCode7200 = '2';
constexpr int kTrainingCheckMissing = -100;  // below every threshold, and no port code

constexpr char kStatusConnection[] = "Соединение";
constexpr char kStatusTraining[] = "Определение скорости";
constexpr char kStatusConfirming[] = "Подтверждение";
constexpr char kStatusError[] = "Ошибка";
constexpr char kStatusNoAnswer[] = "Нет ответа";
constexpr char kStatusNoFaxConnection[] = "Факс-связь не установлена";

enum class Phase {
    kAnswer,        // answer the call (or wait for it first)
    kPhaseB,        // CSI and DIS (DTC when polling), then the sender's frames
    kAwaitDcs,      // after FTT: the sender's next DCS without a new DIS
    kPolled,        // the caller polls: send the polling file on this call
    kTraining,      // the training check after a DCS
    kPage,          // the carrier and the data of one page
    kPostPage,      // MPS, EOM or EOP and our verdict on the page
    kNextDocument,  // the next document of the call
    kAwaitDcn,      // the last page confirmed: the sender's DCN
    kFailed,
    kEnd,
};

enum class Event {
    kAnswered,
    kDcs,
    kNoDcs,
    kPollAsked,
    kTrainingGood,
    kNewDis,
    kFttSent,
    kPageReceived,
    kNextPage,
    kNextDocument,
    kLastPage,
    kDisconnected,
    kDone,
    kFailed,
    kAborted,
};

using Transition = SessionTransition<Phase, Event>;

// Failures and aborts lead from every phase to kFailed and kEnd; the rest is here.
constexpr Transition kTransitions[] = {
    {Phase::kAnswer, Event::kAnswered, Phase::kPhaseB},
    {Phase::kAnswer, Event::kDone, Phase::kEnd},  // the wait for a call ended without one
    {Phase::kPhaseB, Event::kDcs, Phase::kTraining},
    {Phase::kPhaseB, Event::kNoDcs, Phase::kPhaseB},
    {Phase::kPhaseB, Event::kPollAsked, Phase::kPolled},
    {Phase::kPhaseB, Event::kTrainingGood, Phase::kPage},  // V.34: no training check
    {Phase::kAwaitDcs, Event::kDcs, Phase::kTraining},
    {Phase::kAwaitDcs, Event::kNoDcs, Phase::kPhaseB},
    {Phase::kAwaitDcs, Event::kPollAsked, Phase::kPolled},
    {Phase::kTraining, Event::kTrainingGood, Phase::kPage},
    {Phase::kTraining, Event::kNewDis, Phase::kPhaseB},
    {Phase::kTraining, Event::kFttSent, Phase::kAwaitDcs},
    {Phase::kPage, Event::kPageReceived, Phase::kPostPage},
    // Error correction: the page's last block exchange answered its post-page command already.
    {Phase::kPage, Event::kNextPage, Phase::kPage},
    {Phase::kPage, Event::kNextDocument, Phase::kNextDocument},
    {Phase::kPage, Event::kLastPage, Phase::kAwaitDcn},
    {Phase::kPage, Event::kDisconnected, Phase::kEnd},
    {Phase::kPostPage, Event::kNextPage, Phase::kPage},
    {Phase::kPostPage, Event::kDcs, Phase::kTraining},
    {Phase::kPostPage, Event::kNextDocument, Phase::kNextDocument},
    {Phase::kPostPage, Event::kLastPage, Phase::kAwaitDcn},
    {Phase::kNextDocument, Event::kDcs, Phase::kTraining},
    {Phase::kNextDocument, Event::kNoDcs, Phase::kPhaseB},
    {Phase::kAwaitDcn, Event::kDisconnected, Phase::kEnd},
    {Phase::kPolled, Event::kDone, Phase::kEnd},
    {Phase::kFailed, Event::kDone, Phase::kEnd},
};

const char* PhaseName(Phase phase) {
    switch (phase) {
        case Phase::kAnswer: return "Answer";
        case Phase::kPhaseB: return "PhaseB";
        case Phase::kAwaitDcs: return "AwaitDcs";
        case Phase::kPolled: return "Polled";
        case Phase::kTraining: return "Training";
        case Phase::kPage: return "Page";
        case Phase::kPostPage: return "PostPage";
        case Phase::kNextDocument: return "NextDocument";
        case Phase::kAwaitDcn: return "AwaitDcn";
        case Phase::kFailed: return "Failed";
        case Phase::kEnd: return "End";
    }
    return "?";
}

const char* EventName(Event event) {
    switch (event) {
        case Event::kAnswered: return "answered";
        case Event::kDcs: return "DCS";
        case Event::kNoDcs: return "no DCS";
        case Event::kPollAsked: return "DTC";
        case Event::kTrainingGood: return "CFR";
        case Event::kNewDis: return "new DIS";
        case Event::kFttSent: return "FTT";
        case Event::kPageReceived: return "page received";
        case Event::kNextPage: return "next page";
        case Event::kNextDocument: return "next document";
        case Event::kLastPage: return "last page";
        case Event::kDisconnected: return "DCN";
        case Event::kDone: return "done";
        case Event::kFailed: return "failed";
        case Event::kAborted: return "aborted";
    }
    return "?";
}

struct Receiver : ReceiveSession {
    using PhaseEvent = Event;
    Receiver(FaxCall& faxCall, int receiveMode) : ReceiveSession(faxCall, receiveMode) {}

    int offeredIndex = 3;       // the highest rate our DIS offers
    int attemptsWithoutDcs = 0;
    bool dcsSeen = false;       // a DCS came in this call
    bool anyFrame = false;      // a frame came in this call
    bool documentDone = false;  // a document of the call was completed
    bool afterDocument = false; // a DCS or a page came after the last completed document
    bool remoteDcn = false;
    bool pollingAsked = false;
    bool sendNeedsCommand = false;  // the next frame sent needs AT+FTH=3
    bool earlierPageBad = false;
    int badPages = 0;
    int minimumFailures = 0;
    uint8_t postPageCommand = 0;
    bool frameWaiting = false;  // the frame after the last block's MCF is in the buffer, unread
    bool frameAsked = false;    // AT+FRH=3 for the post-page command went out at the page's end
    uint32_t phaseBStart = 0;
    int phaseBTicks = 0;
    int32_t fttAtStart = 0;
    bool dcnSent = false;

    int MinIndex() const { return link.minRecIndex; }
};

Receiver& Of(ReceiveSession& r) { return static_cast<Receiver&>(r); }

// The DIS we offer follows the highest receive rate we are ready for.
void OfferIndex(Receiver& r, int index) {
    r.offeredIndex = std::clamp(index, 0, 5);
    r.s.MaxRecvCode = SpeedCode(r.offeredIndex);
}

// --- Phases ---

Event Answer(Receiver& r) {
    FaxLink& link = r.link;
    FaxSessionParams& s = r.s;
    if (int waited = AwaitCall(r)) return waited == kPortAbort ? Event::kAborted : Event::kDone;
    r.Status(kStatusConnection);
    if (r.mode == kReceiveTurnaround) {
        r.sendNeedsCommand = true;
    } else {
        s.XBit = 0;
        if (int e = WaitForReceptionStart(link, r.line)) return FailWithCode(r, e);
        r.line.ShowState(kLineModeReceiving, kPhaseAnswering);
        if (r.mode == kReceiveAnswer) {
            int e = r.line.PrepareAnswer();
            if (PortStopped(e)) return FailWithCode(r, e);
        }
        if (r.settings.adaptiveAnswer == 1)
            link.port.Log("Adaptive answering: no data hand-off on this system, the call is taken as fax");
    }
    if (int e = SetFaxPortMode(link, true)) return FailWithCode(r, e);
    if ((s.V34Allowed & kV34Receive) && r.mode != kReceiveTurnaround) {
        if (int code = CommandOk(link, "AT+A8E=,5"); PortStopped(code)) return FailWithCode(r, code);
        char command[48];
        std::snprintf(command, sizeof command, "AT+F34=%d,%d,0", s.MaxRecvCode - 47, link.minRecIndex + 1);
        if (int code = CommandOk(link, command); PortStopped(code)) return FailWithCode(r, code);
    }
    if (r.mode != kReceiveTurnaround) {
        link.lastCommand = "ATA";
        if (int e = link.port.SendCommand("ATA")) return FailWithCode(r, e);
        AnswerState answer;
        answer.demoLine = r.settings.demoLine;
        int e = WaitAnswerConnect(link, answer, kAnswerTicks, "CONNECT");
        if (PortStopped(e)) return FailWithCode(r, e);
        if (e != 0) {
            // No fax connected after ATA: a modem that refused the command says so; NO CARRIER or
            // no answer in time means that no fax answered.
            link.sessionResult = kResultOk;
            r.dcnSent = true;
            return Fail(r, answer.refused ? kResultErrorAnswer : kResultNoFaxAnswer);
        }
        r.sendNeedsCommand = false;  // after ATA the modem sends flags already
    }
    if (!s.V34Active) {
        OfferIndex(r, std::min(r.offeredIndex, 5));
        if (link.port.Sleep(3 * kTickMs)) return Event::kAborted;
    }
    r.phaseBStart = link.port.Ticks();
    return Event::kAnswered;
}

// Recovers the modem after a failed read of phase B.
int RecoverAfterRead(Receiver& r, int readResult) {
    FaxLink& link = r.link;
    if (readResult == 1) {
        if (link.port.Sleep(9 * kTickMs)) return kPortAbort;
        if (int e = ModemSendSilence(link); PortStopped(e)) return e;
        return link.port.Sleep(9 * kTickMs) ? kPortAbort : 0;
    }
    if (!r.s.V34Active) {
        std::string answer;
        if (int e = CommandAnswer(link, "AT", 8, answer); PortStopped(e)) return e;
    }
    return 0;
}

// Takes a received DCS: the session follows it, and our offer follows the sender's choice.
Event TakeDcs(Receiver& r) {
    FaxSessionParams& s = r.s;
    std::span<const uint8_t> dcs(s.ReceivedFrame, static_cast<size_t>(s.ReceivedFrameLength));
    if (ReadReceivedDcs(s, dcs) < 0) return Event::kNoDcs;
    r.dcsSeen = true;
    r.afterDocument = true;
    if (s.SpeedIndex > r.offeredIndex) {
        if (r.offeredIndex != 2) s.FttMode = 1;
    } else {
        OfferIndex(r, s.SpeedIndex);
    }
    return Event::kDcs;
}

// Reads the sender's frames up to a final one: its DCS (with TSI), a DTC, or its DCN.
Event ReadCommandFrames(Receiver& r) {
    FaxLink& link = r.link;
    bool dcs = false;
    for (;;) {
        int e = ReceiveHdlcFrame(link, true, kCommandReadTicks);
        if (PortStopped(e)) return FailWithCode(r, e);
        if (e != 0) {
            if (int code = RecoverAfterRead(r, e); PortStopped(code)) return FailWithCode(r, code);
            break;
        }
        r.anyFrame = true;
        uint8_t fcf = ReceivedFcf(link);
        if (fcf == FCF_DTC) r.pollingAsked = true;
        if (fcf == FCF_DCS) dcs = TakeDcs(r) == Event::kDcs;
        if (fcf == FCF_DCN) {
            r.remoteDcn = true;
            return Fail(r);
        }
        if (ReceivedFinalFrame(link)) break;
    }
    if (r.pollingAsked && r.mode != kReceiveTurnaround && !r.settings.pollingFile.empty()) return Event::kPollAsked;
    if (dcs) return Event::kDcs;
    // No usable DCS this time. Once a DCS was seen, the sender trained and we missed it.
    int limit = r.dcsSeen ? kDisAttemptsAfterDcs : kDisAttempts;
    if (++r.attemptsWithoutDcs >= limit) return Fail(r);
    return Event::kNoDcs;
}

Event PhaseB(Receiver& r) {
    FaxLink& link = r.link;
    FaxSessionParams& s = r.s;
    if (int e = SetFaxPortMode(link, true)) return FailWithCode(r, e);
    r.line.ShowState(kLineModeReceiving, s.V34Active ? kPhaseRxTraining : kPhaseAnswering);
    if (static_cast<int>(TicksSince(link, r.phaseBStart)) >= r.phaseBTicks) return Fail(r);
    s.RemoteColourFlags = 0;
    s.SessionFlags = 0;
    bool first = r.sendNeedsCommand;
    r.sendNeedsCommand = true;
    if (!r.settings.localId.empty()) {
        // The poller names itself with CIG, the called station with CSI.
        uint8_t fcf = r.mode == kReceiveTurnaround ? FCF_CIG : FCF_CSI;
        int e = SendIdentificationFrame(link, fcf, r.settings.localId, first);
        if (PortStopped(e)) return FailWithCode(r, e);
        if (e < 0 && e != kPortEcho) {
            if (int code = ResetFaxCarrier(link); PortStopped(code)) return FailWithCode(r, code);
            return ++r.attemptsWithoutDcs >= kDisAttempts ? Fail(r) : Event::kNoDcs;
        }
        first = e != 0;
    }
    int length = BuildDisFrame(s, r.settings.capabilities, r.mode == kReceiveTurnaround);
    int e = SendHdlcFrame(link, first, std::span<const uint8_t>(s.Templates.Capabilities, static_cast<size_t>(length)));
    if (PortStopped(e)) return FailWithCode(r, e);
    if (e < 0 && e != kPortEcho) {
        if (int code = ResetFaxCarrier(link); PortStopped(code)) return FailWithCode(r, code);
        return ++r.attemptsWithoutDcs >= kDisAttempts ? Fail(r) : Event::kNoDcs;
    }
    if (e == 0) {
        const uint8_t end[] = {DLE, ETX};
        link.port.WriteBytes(end);
    }
    if (int f = SetFaxPortMode(link, false)) return FailWithCode(r, f);
    Event event = ReadCommandFrames(r);
    if (event == Event::kDcs && s.V34Active) {
        // V.34 trains in the modem: no training check, CFR at once.
        if (int code = SendShortFrame(link, FCF_CFR); PortStopped(code)) return FailWithCode(r, code);
        return Event::kTrainingGood;
    }
    return event;
}

Event AwaitDcs(Receiver& r) {
    if (int e = SetFaxPortMode(r.link, false)) return FailWithCode(r, e);
    return ReadCommandFrames(r);
}

Event Polled(Receiver& r) {
    std::vector<std::string> documents{r.settings.pollingFile};
    EndPolled(r, Class1Send(r.call, 1, kSendOnCall, "", documents));
    r.dcnSent = true;
    return Event::kDone;
}

// Reads the training check: the longest run of zero bytes, kTrainingCheckMissing when the data did
// not come, or the code that stopped the port.
int ReadTrainingCheck(Receiver& r, int& bytes) {
    FaxLink& link = r.link;
    FaxSessionParams& s = r.s;
    int limit = 2 * kTcfBytesPerIndex * (s.SpeedIndex + 1);
    int longest = 0, run = 0;
    bytes = 0;
    bool ended = false;
    for (;;) {
        int c = ReadStreamByte(link, kTcfByteTicks);
        if (PortStopped(c)) return c;
        if (c < 0) break;
        if (c == kStreamEnded) {
            link.port.Log("DleEtx");
            ended = true;
            break;
        }
        ++bytes;
        run = c == 0 ? run + 1 : 0;
        longest = std::max(longest, run);
        if (bytes > limit) {
            link.port.Log("Too long TCF");
            const uint8_t cancel[] = {CAN};
            link.port.WriteBytes(cancel);
            std::string answer;
            ReadFinalAnswer(link, 18, answer);
            return longest;
        }
    }
    std::string answer;
    if (!ended) {
        // The data stopped without its end: the modem is brought back to command state.
        int e = CommandOk(link, "AT", 18);
        if (PortStopped(e)) return e;
        if (e == 0) return longest;
    }
    int e = ReadFinalAnswer(link, kTcfEndTicks, answer);
    if (PortStopped(e)) return e;
    if (e != 0) {
        CommandAnswer(link, "AT", 8, answer);
        return kTrainingCheckMissing;
    }
    return longest;
}

// Waits until `ticks` have passed since `start`, then `ms` more.
int WaitSince(FaxLink& link, uint32_t start, int ticks, int ms) {
    int left = ticks - static_cast<int>(TicksSince(link, start));
    if (left > 0 && link.port.Sleep(left * kTickMs)) return kPortAbort;
    return ms > 0 ? link.port.Sleep(ms) : 0;
}

Event BadTraining(Receiver& r, uint32_t trainingStart) {
    FaxLink& link = r.link;
    FaxSessionParams& s = r.s;
    if (static_cast<int>(TicksSince(link, r.phaseBStart)) >= r.phaseBTicks) return Fail(r);
    if (WaitSince(link, trainingStart, kTcfMinimumTicks, kAnswerGapMs)) return Event::kAborted;
    if (s.SpeedIndex < r.MinIndex()) return Fail(r);
    if (s.SpeedIndex == r.MinIndex() && ++r.minimumFailures >= 2) return Fail(r);
    if (!s.FttMode) {
        if (s.SpeedIndex < kFastTrainingIndex) {
            OfferIndex(r, std::max(s.SpeedIndex - 1, r.MinIndex()));
            return Event::kNewDis;
        }
        s.FttMode = 1;
    }
    if (int e = SetFaxPortMode(link, true)) return FailWithCode(r, e);
    int e = SendShortFrame(link, FCF_FTT);
    if (PortStopped(e)) return FailWithCode(r, e);
    if (e == 0) {
        if (int code = ResetFaxCarrier(link); PortStopped(code)) return FailWithCode(r, code);
    }
    return Event::kFttSent;
}

Event Training(Receiver& r) {
    FaxLink& link = r.link;
    FaxSessionParams& s = r.s;
    uint32_t start = link.port.Ticks();
    if (int e = SetFaxPortMode(link, false)) return FailWithCode(r, e);
    std::string command = s.RecvLongCommand ? s.RecvLongCommand : ReceiveCommand(s.SpeedIndex, s.V17Mode, false);
    bool carrierLoss = s.Class10 && r.settings.faxCarrierLossTimeout >= 1 && !s.NoCarrierLossCommand;
    if (carrierLoss) command = "AT+FCL=0;" + command.substr(2);
    r.line.ShowState(kLineModeUnchanged, kPhaseRxTraining);
    ShowReceivedPage(r, 0, 0, s.Ecm.EcmMode != 0);
    r.Status(kStatusTraining);
    int e = CommandConnect(link, command, kTcfCommandTicks);
    if (e != 0 && !PortStopped(e)) e = CommandConnect(link, command, kTcfCommandTicks);
    if (PortStopped(e)) return FailWithCode(r, e);
    int longest = -1, bytes = 0;
    if (e != 0) {
        std::string answer;
        CommandAnswer(link, "AT", 8, answer);
    } else {
        longest = ReadTrainingCheck(r, bytes);
        if (PortStopped(longest)) return FailWithCode(r, longest);
    }
    int index = std::clamp(s.SpeedIndex, 0, 5);
    int threshold = kTcfBase[index] * r.settings.testQuality / 100;
    SessionLog(link, "%d(%d)/%d %s", std::max(longest, 0), threshold, bytes, "Bytes in the TCF received");
    bool good = longest >= threshold;
    if (s.MaxRecvCode == kSpeedCode7200 && s.SpeedIndex > 2) {
        // The sender chose a rate above what we offered.
        good = false;
        s.FttMode = 1;
    }
    if (!good) return BadTraining(r, start);
    if (WaitSince(link, start, kTcfMinimumTicks, 0)) return Event::kAborted;
    if (s.SpeedIndex < r.MinIndex()) return Fail(r);
    if (link.port.Sleep(kAnswerGapMs)) return Event::kAborted;
    if (carrierLoss) {
        char fcl[32];
        std::snprintf(fcl, sizeof fcl, "AT+FCL=%i", r.settings.faxCarrierLossTimeout);
        if (int code = CommandOk(link, fcl, 36); PortStopped(code)) return FailWithCode(r, code);
    }
    if (!r.pages.HasFile()) {
        if (r.pages.CreateFile()) return Fail(r, kResultFileCreate);
        SessionLog(link, "\"%s\" is receiving", r.pages.FilePath().c_str());
    }
    if ((e = SetFaxPortMode(link, true))) return FailWithCode(r, e);
    e = SendShortFrame(link, FCF_CFR);
    if (PortStopped(e)) return FailWithCode(r, e);
    if (e < 0) return BadTraining(r, start);
    LogSessionQuality(link);
    return Event::kTrainingGood;
}

// A bad page the quality rule could not judge: the third in a row ends the call.
void CountUnjudgedBadPage(Receiver& r) {
    if (r.badPages >= kBadPagesUnjudged) {
        r.Status(kStatusError);
        r.failure = kResultTooManyErrors;
    }
    ++r.badPages;
}

// Judges the page just received; true when it is good.
bool JudgePage(Receiver& r, const ReceivedPageFacts& facts) {
    int goodLines = facts.lines - facts.badLines;
    bool judged = (facts.documentBytes >= kJudgedDocumentBytes && goodLines >= kJudgedGoodLines) ||
                  (facts.pages > 1 && !r.earlierPageBad);
    if (!judged) {
        CountUnjudgedBadPage(r);
        return false;
    }
    bool bad = facts.lines < kMinimumLines || facts.failed ||
               goodLines * 100 < r.settings.rtnQuality * facts.lines ||
               (!r.s.RtcDetected && r.settings.endPageDetect);
    if (bad) ++r.badPages;
    else r.badPages = 0;
    return !bad;
}

// An error correction page is judged by its blocks: the last one's exchange answered the
// post-page command already, and what it announced follows.
Event EcmPageEnd(Receiver& r) {
    FaxLink& link = r.link;
    const int32_t code = r.s.PostPageCode;
    if (code == kPostPageFailed) return Fail(r, kResultTooManyErrors);
    if (code != kPostPageEcmMps && code != kPostPageEcmEom && code != kPostPageEcmEop) {
        link.port.Log("The page's data ended without its block exchange");
        return Fail(r);
    }
    ++r.goodPages;
    r.badPages = 0;
    if (code == kPostPageEcmMps) {
        r.postPageCommand = FCF_MPS;
        return Event::kNextPage;
    }
    r.endSeen = true;
    // The frame that followed the MCF, if one came, is the session's to take.
    const uint8_t fcf = ReceivedFcf(link);
    r.frameWaiting = fcf != FCF_PPS;
    if (code == kPostPageEcmEom) {
        r.postPageCommand = FCF_EOM;
        return Event::kNextDocument;
    }
    r.postPageCommand = FCF_EOP;
    if (r.frameWaiting && fcf == FCF_DCN) {
        r.remoteDcn = true;
        r.ret = 0;
        return Event::kDisconnected;
    }
    return Event::kLastPage;
}

Event ReceivePage(Receiver& r) {
    FaxLink& link = r.link;
    FaxSessionParams& s = r.s;
    ReceivePages& pages = r.pages;
    r.line.SetSessionMarkers(kTransferReceiving);
    if (int e = SetFaxPortMode(link, false)) return FailWithCode(r, e);
    if (!pages.HasFile()) {
        if (pages.CreateFile()) return Fail(r, kResultFileCreate);
        SessionLog(link, "\"%s\" is receiving", pages.FilePath().c_str());
    }
    std::string command = s.RecvShortCommand ? s.RecvShortCommand : ReceiveCommand(s.SpeedIndex, s.V17Mode, true);
    // After an error correction page ended with MPS the next page's carrier is up already.
    int e = s.CarrierOn ? 0 : CommandConnect(link, command, kPageCarrierTicks);
    s.CarrierOn = 0;
    if (PortStopped(e)) return FailWithCode(r, e);
    r.afterDocument = true;
    ReceivedPageFacts facts;
    if (BeginReceivedPage(r, s.Ecm.EcmMode != 0, facts)) return Fail(r, kResultFileWrite);
    s.BadFrameScore = 0;
    if (facts.pages == 1) r.line.ActivateOnFirstPage();
    if (e != 0) {
        // No carrier for the page: it counts as received, and as bad.
        link.port.Log("No carrier for the page");
        r.pageBad = true;
        r.earlierPageBad = true;
        if (DropPage(r)) return Fail(r, kResultFileWrite);
        CountUnjudgedBadPage(r);
        return r.failure == kResultTooManyErrors ? Event::kFailed : Event::kPageReceived;
    }
    r.line.CreateViewMapping();
    e = pages.ReceivePageData();
    r.line.CloseViewMapping();
    const bool ecm = s.Ecm.EcmMode != 0;
    // The sender's post-page command follows the page's carrier at once: the modem listens for
    // it while the page is written, judged and printed.
    if (!ecm && e >= 0) {
        int asked = AskHdlcFrame(link);
        if (PortStopped(asked)) return FailWithCode(r, asked);
        r.frameAsked = asked == 0;
    }
    if (pages.WritePage()) return Fail(r, kResultFileWrite);
    facts = pages.Facts();
    if (!ecm) LogPageReceived(link, facts.lines, facts.badLines, facts.pages);
    if (e < 0) {
        // A page whose data broke off was never confirmed: the file keeps the pages before it.
        if (DropPage(r)) return Fail(r, kResultFileWrite);
        if (e == kSessionEndedByRemote) {
            r.line.ShowState(kLineModeUnchanged, kPhaseReceiveEnd);
            SendShortFrame(link, FCF_DCN);
            r.dcnSent = true;
            return Event::kFailed;
        }
        return FailWithCode(r, e);
    }
    if (facts.pages == 1 && (facts.pageBytes < kTinyPageBytes || facts.lines < kTinyPageLines)) {
        pages.DeleteFile();
        r.goodPages = 0;
    } else {
        pages.FinishPage();
        if (facts.lines >= kTinyPageLines) r.line.PrintReceivedPage(pages.FilePath(), facts.pages);
    }
    if (ecm) return EcmPageEnd(r);
    r.pageBad = !JudgePage(r, facts);
    if (r.failure == kResultTooManyErrors) return Event::kFailed;
    if (r.pageBad) r.earlierPageBad = true;
    r.line.ShowState(kLineModeUnchanged, kPhasePageReceived);
    r.Status(kStatusConfirming);
    return Event::kPageReceived;
}

// RTN until the sender trains again (its DCS) or gives up (DCN). The refused page leaves the
// document, so the copy sent again does not stand beside it; pages taken before stay.
Event RefusePage(Receiver& r) {
    FaxLink& link = r.link;
    if (DropPage(r)) return Fail(r, kResultFileWrite);
    uint32_t start = link.port.Ticks();
    while (static_cast<int>(TicksSince(link, start)) < kRtnWaitTicks) {
        if (int e = SetFaxPortMode(link, true)) return FailWithCode(r, e);
        int e = SendShortFrame(link, FCF_RTN);
        if (PortStopped(e)) return FailWithCode(r, e);
        if (int f = SetFaxPortMode(link, false)) return FailWithCode(r, f);
        for (;;) {
            e = ReceiveHdlcFrame(link, true, kAfterEomReadTicks);
            if (e != 0 || ReceivedFinalFrame(link)) break;
            if (ReceivedFcf(link) == FCF_TSI) continue;
        }
        if (PortStopped(e)) return FailWithCode(r, e);
        if (e != 0) continue;
        uint8_t fcf = ReceivedFcf(link);
        if (fcf == FCF_DCS) {
            r.s.FttMode = 1;
            return TakeDcs(r) == Event::kDcs ? Event::kDcs : Fail(r);
        }
        if (fcf == FCF_DCN) {
            r.remoteDcn = true;
            return Fail(r);
        }
    }
    return Fail(r);
}

bool IsEndOfProcedure(uint8_t fcf) {
    return fcf == FCF_EOP || fcf == FCF_PRI_EOP || fcf == FCF_PRI_MPS || fcf == FCF_PRI_EOM;
}

Event PostPage(Receiver& r) {
    FaxLink& link = r.link;
    FaxSessionParams& s = r.s;
    int wait = s.RtcDetected ? kPostPageWaitAfterRtcTicks : kPostPageWaitTicks;
    uint32_t start = link.port.Ticks();
    BadCommandFrames badFrames;
    uint8_t command = 0;
    for (int reads = 0; reads < kPostPageReads && static_cast<int>(TicksSince(link, start)) < wait; ++reads) {
        int e = r.frameAsked ? ReceiveAskedHdlcFrame(link, kPostPageReadTicks)
                             : ReceiveHdlcFrame(link, true, kPostPageReadTicks);
        r.frameAsked = false;
        if (PortStopped(e)) return FailWithCode(r, e);
        if (e == 1) {
            if (int code = AnswerBadCommandFrame(link, badFrames); PortStopped(code)) return FailWithCode(r, code);
            continue;
        }
        if (e < 0) {
            if (int code = ModemSendSilence(link); PortStopped(code)) return FailWithCode(r, code);
            continue;
        }
        r.anyFrame = true;
        uint8_t fcf = ReceivedFcf(link);
        if (fcf == FCF_DCS) {
            // The sender trained again instead of ending the page: the page goes again.
            link.port.Log("DCS instead of the post-page message: the page is dropped");
            if (DropPage(r)) return Fail(r, kResultFileWrite);
            return TakeDcs(r) == Event::kDcs ? Event::kDcs : Fail(r);
        }
        if (fcf == FCF_DCN) {
            r.remoteDcn = true;
            return Fail(r);
        }
        if (IsEndOfProcedure(fcf)) command = FCF_EOP;
        else if (fcf == FCF_MPS || fcf == FCF_EOM) command = fcf;
        if (command && ReceivedFinalFrame(link)) break;
    }
    if (!command) return Fail(r);
    r.postPageCommand = command;
    s.PostPageCode = command;
    if (r.pageBad) return RefusePage(r);
    ++r.goodPages;
    if (int e = SetFaxPortMode(link, true)) return FailWithCode(r, e);
    if (command == FCF_MPS) {
        if (int code = SendShortFrame(link, FCF_MCF); PortStopped(code)) return FailWithCode(r, code);
        return Event::kNextPage;
    }
    if (command == FCF_EOM) {
        if (int code = SendShortFrame(link, FCF_MCF); PortStopped(code)) return FailWithCode(r, code);
        r.endSeen = true;
        return Event::kNextDocument;
    }
    r.line.ShowState(kLineModeUnchanged, kPhaseReceiveEnd);
    r.endSeen = true;
    if (int code = SendShortFrame(link, r.settings.mcfOn ? FCF_MCF : FCF_RTP); PortStopped(code))
        return FailWithCode(r, code);
    return Event::kLastPage;
}

Event NextDocument(Receiver& r) {
    FaxLink& link = r.link;
    SetFaxPortMode(link, false);
    int e = 0;
    if (r.frameWaiting) r.frameWaiting = false;
    else e = ReceiveHdlcFrame(link, true, kAfterEomReadTicks);
    if (PortStopped(e)) return FailWithCode(r, e);
    uint8_t fcf = e == 0 ? ReceivedFcf(link) : static_cast<uint8_t>(FCF_UNKNOWN);
    if (e == 0) r.anyFrame = true;
    if (fcf == FCF_DCN) {
        r.remoteDcn = true;
        return Fail(r);
    }
    if (IsEndOfProcedure(fcf)) {
        SetFaxPortMode(link, true);
        SendShortFrame(link, FCF_DCN);
        r.dcnSent = true;
        return Fail(r);
    }
    CloseReceivedDocument(r);
    r.documentDone = true;
    r.afterDocument = false;
    r.endSeen = false;
    r.earlierPageBad = false;
    r.badPages = 0;
    r.s.FttMode = 1;
    r.attemptsWithoutDcs = 0;
    r.phaseBStart = link.port.Ticks();
    if (e == 0 && fcf == FCF_DCS) return TakeDcs(r);
    return Event::kNoDcs;
}

Event AwaitDcn(Receiver& r) {
    FaxLink& link = r.link;
    SetFaxPortMode(link, false);
    uint32_t start = link.port.Ticks();
    while (static_cast<int>(TicksSince(link, start)) < kDcnWaitTicks) {
        int e = ReceiveHdlcFrame(link, true, kPostPageReadTicks);
        if (PortStopped(e)) return FailWithCode(r, e);
        if (e != 0) continue;
        uint8_t fcf = ReceivedFcf(link);
        if (fcf == FCF_DCN) {
            r.remoteDcn = true;
            r.ret = 0;
            return Event::kDisconnected;
        }
        const bool ecmAgain = fcf == FCF_PPS && r.s.Ecm.EcmMode;
        if (IsEndOfProcedure(fcf) || ecmAgain) {
            // Our answer went missing: it goes again.
            SetFaxPortMode(link, true);
            uint8_t answer = ecmAgain || r.settings.mcfOn ? FCF_MCF : FCF_RTP;
            if (int code = SendShortFrame(link, answer); PortStopped(code)) return FailWithCode(r, code);
            SetFaxPortMode(link, false);
        }
    }
    return Fail(r);  // every page came; the rules below count it a normal end
}

// The result of a call that did not end with DCN after its last page.
int32_t FailureResult(ReceiveSession& session) {
    Receiver& r = Of(session);
    ReceivePages& pages = r.pages;
    if (!r.anyFrame) {
        r.Status(kStatusNoAnswer);
        return kResultNoFaxAnswer;
    }
    ReceivedPageFacts facts = pages.Facts();
    bool nothingKept = !pages.HasFile() || r.goodPages == 0 ||
                       (facts.pages == 1 && facts.pageBytes < kTinyPageBytes);
    if (nothingKept) {
        if (pages.HasFile()) pages.DeleteFile();
        if (!r.documentDone) {
            r.Status(kStatusNoFaxConnection);
            return kResultNoFaxConnection;
        }
        return r.afterDocument ? kResultDisconnected : kResultOk;
    }
    return r.endSeen ? kResultOk : kResultDisconnected;
}

Event Failed(Receiver& r) {
    FaxLink& link = r.link;
    if (!r.dcnSent && !r.remoteDcn) {
        if (!r.s.V34Active) {
            std::string answer;
            CommandAnswer(link, "AT", 8, answer);
        }
        SetFaxPortMode(link, true);
        SendShortFrame(link, FCF_DCN);
        r.dcnSent = true;
    }
    StoreReceiveResult(r, ReceiveFailureResult(r, FailureResult));
    return Event::kDone;
}

Event RunPhase(Receiver& r, Phase phase) {
    switch (phase) {
        case Phase::kAnswer: return Answer(r);
        case Phase::kPhaseB: return PhaseB(r);
        case Phase::kAwaitDcs: return AwaitDcs(r);
        case Phase::kPolled: return Polled(r);
        case Phase::kTraining: return Training(r);
        case Phase::kPage: return ReceivePage(r);
        case Phase::kPostPage: return PostPage(r);
        case Phase::kNextDocument: return NextDocument(r);
        case Phase::kAwaitDcn: return AwaitDcn(r);
        case Phase::kFailed: return Failed(r);
        case Phase::kEnd: break;
    }
    return Event::kDone;
}

// --- The skeleton's steps ---

void ClearSession(ReceiveSession& session) {
    Receiver& r = Of(session);
    FaxSessionParams& s = r.s;
    s.EcmAllowed = (r.settings.options & 0x2) ? 1 : 0;
    if (r.mode != kReceiveTurnaround) s.V34Active = 0;
    s.ReverseBitOrder = r.settings.direction != 0;
    r.phaseBTicks = r.settings.waitConnect * 18 + kPhaseBExtraTicks +
                    (r.settings.adaptiveAnswer == 1 ? kAdaptiveExtraTicks : 0);
    ComputeSessionSpeeds(r.link, r.settings);
    s.SpeedIndex = 0;
    OfferIndex(r, s.MaxRecvCode ? SpeedIndexOfCode(s.MaxRecvCode) : 3);
    if (r.settings.fttOn) s.FttMode = 1;
    r.fttAtStart = s.FttMode;
}

void RunPhases(ReceiveSession& r) { RunSessionPhases(Of(r), r.link, "Rx", kTransitions, Phase::kAnswer); }

// The V.34 session's end; the FTT setting the session changed goes back.
void EndCall(ReceiveSession& session) {
    Receiver& r = Of(session);
    EndV34Session(r.link, r.ret == 0);
    if (!r.settings.fttOn) r.s.FttMode = r.fttAtStart ? 0 : 1;
}

// Adaptive answering keeps the line, and so does an answering script that goes on with the call.
bool LineStays(ReceiveSession& r, int kept) { return r.settings.adaptiveAnswer != 0 || ScriptGoesOn(r.call, kept); }

constexpr ReceiveProtocol kClass1Protocol = {
    .clearSession = ClearSession,
    .runPhases = RunPhases,
    .endCall = EndCall,
    .lineStays = LineStays,
};

}  // namespace

int Class1Receive(FaxCall& call, int mode) {
    if (!CanReceive(call)) return kSessionFailed;
    Receiver r(call, mode);
    return RunReceiveSession(r, kClass1Protocol);
}

}  // namespace fax

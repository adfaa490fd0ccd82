// The Class 1 transmitter: a state machine over the T.30 phases of the calling (or polled)
// station. Each phase is one function that returns an event; the transition table says where each
// event leads, and every transition is logged. The documents, the verdicts on the pages, the start
// and the end are the transmitters' skeleton's (send_session.h).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "kxdrv32/fax/capabilities.h"
#include "kxdrv32/fax/class1_frames.h"
#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/ecm_sender.h"
#include "kxdrv32/fax/hdlc_exchange.h"
#include "kxdrv32/fax/page_data_end.h"
#include "kxdrv32/fax/post_session.h"
#include "kxdrv32/fax/send_session.h"
#include "kxdrv32/fax/session_parameters.h"
#include "kxdrv32/fax/session_steps.h"
#include "kxdrv32/fax/t30_protocol.h"

namespace fax {
namespace {

constexpr int kStartPauseTicks = 10;
constexpr int kAnswerExtraTicks = 90;
constexpr int kDisReadTicks = 144;
constexpr int kResponseReadTicks = 90;   // after DCS and TCF
constexpr int kResponseGraceTicks = 72;  // the training response may end this long after T1
constexpr int kPostPageReadTicks = 81;
constexpr int kTrainCommandTicks = 90;
constexpr int kTcfAnswerTicks = 72;
constexpr int kPageCarrierTicks = 90;
constexpr int kRetryPauseTicks = 18;
constexpr int kAfterDisMs = 165;
constexpr int kPostPageGapMs = 60;
constexpr int kSameSpeedAttempts = 5;  // the fifth training at one rate fails the session
constexpr int kFttAtMinimum = 3;       // the third FTT at the lowest rate fails it
constexpr int kPostPageAttempts = 5;
constexpr int kTcfBytesPerIndex = 450;  // 1.5 s of zeros at 2400 bit/s
constexpr int kPrePageZeros = 90;       // fill before the first EOL of a page

constexpr char kStatusConnection[] = "Соединение";
constexpr char kStatusTraining[] = "Определение скорости";
constexpr char kStatusSending[] = "Передача";
constexpr char kStatusPreparing[] = "Подготовка";
constexpr char kStatusConfirming[] = "Подтверждение";
constexpr char kStatusDisconnecting[] = "Разъединение";

enum class Phase {
    kDial,           // dial and wait for the connection
    kAwaitDis,       // phase B: the called station's CSI and DIS (or the poller's DTC)
    kPoll,           // turn around: receive what the called station holds
    kTrain,          // TSI, DCS and the training check
    kTrainResponse,  // CFR, FTT, or a new DIS
    kPage,           // the page's data at high speed
    kPostPage,       // MPS, EOM or EOP and the receiver's verdict
    kNextDocument,   // the next document of the call
    kDisconnect,     // everything was sent: DCN
    kFailed,         // the call failed: DCN when it was connected
    kEnd,
};

enum class Event {
    kConnected,
    kDisAccepted,
    kPollReady,
    kTrainingSent,
    kConfirmed,
    kRetrain,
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

// Failures and aborts lead from every phase to kFailed and kEnd; the rest is here.
constexpr Transition kTransitions[] = {
    {Phase::kDial, Event::kConnected, Phase::kAwaitDis},
    {Phase::kAwaitDis, Event::kDisAccepted, Phase::kTrain},
    {Phase::kAwaitDis, Event::kPollReady, Phase::kPoll},
    {Phase::kPoll, Event::kDone, Phase::kEnd},
    {Phase::kTrain, Event::kTrainingSent, Phase::kTrainResponse},
    {Phase::kTrain, Event::kRetrain, Phase::kTrain},
    {Phase::kTrainResponse, Event::kConfirmed, Phase::kPage},
    {Phase::kTrainResponse, Event::kRetrain, Phase::kTrain},
    {Phase::kPage, Event::kPageSent, Phase::kPostPage},
    {Phase::kPostPage, Event::kNextPage, Phase::kPage},
    {Phase::kPostPage, Event::kRetrain, Phase::kTrain},
    {Phase::kPostPage, Event::kNextDocument, Phase::kNextDocument},
    {Phase::kPostPage, Event::kAllSent, Phase::kDisconnect},
    {Phase::kNextDocument, Event::kDocumentReady, Phase::kAwaitDis},
    {Phase::kDisconnect, Event::kDone, Phase::kEnd},
    {Phase::kFailed, Event::kDone, Phase::kEnd},
};

const char* PhaseName(Phase phase) {
    switch (phase) {
        case Phase::kDial: return "Dial";
        case Phase::kAwaitDis: return "AwaitDis";
        case Phase::kPoll: return "Poll";
        case Phase::kTrain: return "Train";
        case Phase::kTrainResponse: return "TrainResponse";
        case Phase::kPage: return "Page";
        case Phase::kPostPage: return "PostPage";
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
        case Event::kDisAccepted: return "DIS";
        case Event::kPollReady: return "poll";
        case Event::kTrainingSent: return "trained";
        case Event::kConfirmed: return "CFR";
        case Event::kRetrain: return "retrain";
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
    Transmitter(FaxCall& faxCall, int sendMode, std::string_view dialString, const std::vector<std::string>& list)
        : SendSession(faxCall, sendMode, dialString, list) {}

    bool readNeedsCommand = false;
    bool frameInBuffer = false;  // the DIS or DTC already received (sending on an established call)
    bool tsiDue = false;
    uint32_t phaseBStart = 0;
    int sameSpeedAttempts = 0;
    int lastSpeed = -1;
    int fttAtMinimum = 0;
    uint32_t pageEndTick = 0;
    std::unique_ptr<EcmPageSender> ecm;  // the block sender of error correction pages

    int PhaseBTicks() const { return settings.waitConnect * 18; }
};

Transmitter& Of(SendSession& t) { return static_cast<Transmitter&>(t); }

void ShowPage(Transmitter& t) {
    PageDisplay display = SendPageDisplay(t);
    display.resolution = t.s.ResolutionCode & ~0x40;
    display.ecm = t.s.Ecm.EcmMode != 0;
    display.ecmFrames = t.s.Ecm.EcmFramesTotal;
    display.ecmBadFrames = t.s.Ecm.EcmBadFramesTotal;
    t.line.ShowPage(display);
}

// The post-page command that announces what follows the page.
uint8_t PostPageCommand(AfterPage follows) {
    return follows == AfterPage::kNextPage ? FCF_MPS : follows == AfterPage::kNextDocument ? FCF_EOM : FCF_EOP;
}

// --- Phases ---

Event Dial(Transmitter& t) {
    t.s.XBit = 1;
    int r = t.line.PlaceCall(t.dial);
    if (PortStopped(r)) return FailWithCode(t, r);
    if (r != 0) return FailWithCode(t, r == 1 ? kSessionEndedByRemote : r);
    r = t.line.WaitDialResult(t.line.DialTimeTicks() + t.settings.waitAnswer * 18 + kAnswerExtraTicks);
    if (PortStopped(r)) return FailWithCode(t, r);
    if (r != 0) {
        // No fax answered the call: say why as well as the line knows it.
        int32_t& result = t.link.sessionResult;
        if (!t.dial.empty() && result == kResultNoAnswer)
            result = t.s.CallAnswered ? kResultNoFaxAfterAnswer
                     : t.s.FaxToneDuringIntro ? kResultNoFaxConnection : kResultNoFaxAnswer;
        else if (result == kResultBusy && t.s.FaxToneDuringIntro)
            result = kResultNoFaxConnection;
        return FailWithCode(t, r < 0 ? r : kSessionEndedByRemote);
    }
    t.connected = true;
    t.Status(kStatusConnection);
    t.line.ShowState(kLineModeSending, kPhaseFaxAnswer);
    t.readNeedsCommand = false;  // after ATD the modem listens for the frames already
    if (t.mode == kSendPoll) return Event::kConnected;
    t.s.RotatePage = t.s.RotateDocument;
    if (LoadSendPage(t, t.page)) return Fail(t);
    return Event::kConnected;
}

Event AwaitDis(Transmitter& t) {
    FaxLink& link = t.link;
    t.phaseBStart = link.port.Ticks();
    bool disTaken = false;
    for (;;) {
        if (t.frameInBuffer) {
            t.frameInBuffer = false;
        } else {
            if (static_cast<int>(TicksSince(link, t.phaseBStart)) >= t.PhaseBTicks()) return Fail(t);
            int r = ReceiveHdlcFrame(link, t.readNeedsCommand, kDisReadTicks);
            t.readNeedsCommand = true;
            if (PortStopped(r)) return FailWithCode(t, r);
            if (r == 1 && disTaken) break;
            if (r == 1) continue;
            if (r < 0) {
                if (r != kPortEcho) {
                    if (int code = ModemSendSilence(link); PortStopped(code)) return FailWithCode(t, code);
                }
                continue;
            }
        }
        uint8_t fcf = ReceivedFcf(link);
        if (fcf == FCF_DIS || fcf == FCF_DTC) {
            std::span<const uint8_t> dis(t.s.ReceivedFrame, static_cast<size_t>(t.s.ReceivedFrameLength));
            if (int32_t result = ChooseTransmission(t.s, t.settings.capabilities, dis, t.page, t.pagesSent))
                return Fail(t, result);
            disTaken = true;
        } else if (fcf == FCF_DCN) {
            return Fail(t);
        }
        if (disTaken && ReceivedFinalFrame(link)) break;
    }
    if (link.port.Sleep(kAfterDisMs)) return Event::kAborted;
    if (t.mode == kSendPoll) return Event::kPollReady;
    SessionLog(link, "\"%s\" is transmitting", t.Document().c_str());
    t.tsiDue = !t.settings.localId.empty();
    t.sameSpeedAttempts = 0;
    t.lastSpeed = -1;
    t.fttAtMinimum = 0;
    return Event::kDisAccepted;
}

Event Poll(Transmitter& t) {
    if (t.call.sendPages) t.call.sendPages->ReleasePageBitmaps();
    EndPoll(t, Class1Receive(t.call, kReceiveTurnaround));
    return Event::kDone;
}

// Writes the training check: two ones, 1.5 s of zeros at the rate, the end of data.
int SendTrainingCheck(Transmitter& t) {
    FaxLink& link = t.link;
    std::vector<uint8_t> tcf(2 + kTcfBytesPerIndex * (t.s.SpeedIndex + 1), 0x00);
    tcf[0] = tcf[1] = 0xFF;
    int bytes = static_cast<int>(tcf.size());
    tcf.push_back(DLE);
    tcf.push_back(ETX);
    if (int r = link.port.WriteBytes(tcf)) return r;
    ShowPage(t);
    std::string answer;
    int r = ReadFinalAnswer(link, kTcfAnswerTicks, answer);
    if (r == kPortTimeout) {
        const uint8_t end[] = {DLE, ETX};
        if ((r = link.port.WriteBytes(end))) return r;
        r = ReadFinalAnswer(link, kTcfAnswerTicks, answer);
    }
    if (r) return r;
    if (answer != "OK") return kPortErrorAnswer;
    SessionLog(link, "%d %s", bytes, "Bytes in the TCF transmitted");
    return 0;
}

Event Train(Transmitter& t) {
    FaxLink& link = t.link;
    FaxSessionParams& s = t.s;
    if (s.SpeedIndex == t.lastSpeed) {
        ++t.sameSpeedAttempts;
    } else {
        t.sameSpeedAttempts = 1;
        t.lastSpeed = s.SpeedIndex;
    }
    if (t.sameSpeedAttempts >= kSameSpeedAttempts) return Fail(t);
    if (static_cast<int>(TicksSince(link, t.phaseBStart)) >= t.PhaseBTicks()) return Fail(t);
    t.line.ShowState(kLineModeUnchanged, kPhaseTraining);
    t.Status(kStatusTraining);
    if (int r = SetFaxPortMode(link, true)) return FailWithCode(t, r);
    int length = BuildDcsFrame(s, t.page);
    bool first = true;
    if (t.tsiDue) {
        t.tsiDue = false;
        int r = SendIdentificationFrame(link, FCF_TSI, t.settings.localId, true);
        if (PortStopped(r)) return FailWithCode(t, r);
        first = r != 0;
    }
    int r = SendHdlcFrame(link, first, std::span<const uint8_t>(s.Templates.Command, static_cast<size_t>(length)));
    if (PortStopped(r)) return FailWithCode(t, r);
    if (r < 0) {
        if (int code = ModemAttention(link); PortStopped(code)) return FailWithCode(t, code);
        return Event::kRetrain;
    }
    if (s.V34Active) {
        ShowPage(t);
        return Event::kTrainingSent;
    }
    // T.30 asks for 75 ms of silence between DCS and the training; the modem would start the
    // training at once after the frame, and the receiver then misses its start.
    if (int code = ModemSendSilence(link); PortStopped(code)) return FailWithCode(t, code);
    r = CommandConnect(link, s.LongTrainCommand, kTrainCommandTicks);
    if (PortStopped(r)) return FailWithCode(t, r);
    if (r != 0) {
        if (int code = ResetFaxCarrier(link); PortStopped(code)) return FailWithCode(t, code);
        return Event::kTrainingSent;
    }
    r = SendTrainingCheck(t);
    if (r) return FailWithCode(t, r);
    return Event::kTrainingSent;
}

Event TrainResponse(Transmitter& t) {
    FaxLink& link = t.link;
    FaxSessionParams& s = t.s;
    if (int r = SetFaxPortMode(link, false)) return FailWithCode(t, r);
    for (;;) {
        if (static_cast<int>(TicksSince(link, t.phaseBStart)) >= t.PhaseBTicks() + kResponseGraceTicks)
            return Fail(t);
        int r = ReceiveHdlcFrame(link, true, kResponseReadTicks);
        if (PortStopped(r)) return FailWithCode(t, r);
        if (r != 0) {
            if (r != kPortEcho) {
                if (int code = ModemSendSilence(link); PortStopped(code)) return FailWithCode(t, code);
            }
            return Event::kRetrain;
        }
        if (!ReceivedFinalFrame(link)) continue;  // NSF or CSI before a new DIS
        switch (ReceivedFcf(link)) {
            case FCF_CFR:
                return Event::kConfirmed;
            case FCF_FTT:
                if (s.SpeedIndex > t.settings.capabilities.minSendIndex) --s.SpeedIndex;
                else if (++t.fttAtMinimum >= kFttAtMinimum) return Fail(t);
                return Event::kRetrain;
            case FCF_DIS: {
                std::span<const uint8_t> dis(s.ReceivedFrame, static_cast<size_t>(s.ReceivedFrameLength));
                if (int32_t result = ChooseTransmission(s, t.settings.capabilities, dis, t.page, t.pagesSent))
                    return Fail(t, result);
                return Event::kRetrain;
            }
            case FCF_DCN:
                return Fail(t);
            default:
                return Event::kRetrain;
        }
    }
}

// The fill and the first EOL in front of a page's coded lines.
int SendPagePreamble(FaxLink& link) {
    std::vector<uint8_t> preamble(kPrePageZeros, 0x00);
    preamble.push_back(0x80);
    return link.port.WriteBytes(preamble);
}

Event SendPage(Transmitter& t) {
    FaxLink& link = t.link;
    FaxSessionParams& s = t.s;
    const bool ecm = s.Ecm.EcmMode != 0 && t.ecm;
    t.line.SetSessionMarkers(kTransferSending);
    LogSessionQuality(link);
    if (int r = SetFaxPortMode(link, true)) return FailWithCode(t, r);
    if (link.port.Sleep(2 * kTickMs)) return Event::kAborted;
    t.line.ResetPageView();
    if (ecm) s.ScanTimeIndex = 0;
    s.MinLineBits = ecm ? 0 : MinimumLineBits(s.ScanTimeIndex, s.SpeedIndex);
    int r;
    if (ecm) {
        // The block's first frame starts the carrier.
        t.ecm->StartPage(t.page);
    } else {
        r = CommandConnect(link, s.ShortTrainCommand, kPageCarrierTicks);
        if (r) return FailWithCode(t, r == kPortTimeout ? kPortErrorAnswer : r);
        s.CarrierOn = 1;
        StartDataStream(link);
    }
    t.Status(kStatusSending);
    link.lastCommand = kStatusSending;
    const bool twoDimensional = (s.SessionFlags & kSessionMr) != 0;
    if (ecm) {
        const uint8_t firstEol[] = {0x00, 0x80};
        r = (s.SessionFlags & kSessionColour) ? 0 : t.ecm->PutCodedBytes(firstEol);
    } else {
        r = SendPagePreamble(link);
    }
    if (r) return FailWithCode(t, r);
    t.line.ShowState(kLineModeUnchanged, kPhaseSendingPage);
    ShowPage(t);
    // The view stays while the page goes out, past the coding: the next page or the session's
    // end closes it.
    t.line.CreateViewMapping();
    r = t.call.sendPages->SendPageData(ecm ? t.ecm.get() : nullptr);
    t.pagesSent = true;
    if (r) {
        s.CarrierOn = 0;
        return FailWithCode(t, r < 0 ? r : kPortErrorAnswer);
    }
    if (ecm) {
        // A JPEG page ends with its own end-of-image marker: no return to control follows it.
        r = (s.SessionFlags & kSessionColour) ? 0 : t.ecm->PutCodedBytes(ReturnToControl(twoDimensional));
        if (r == 0) r = t.ecm->FlushBlock();
        if (r) return FailWithCode(t, r);
    } else {
        r = SendRtcAndEndPage(link);
        s.CarrierOn = 0;
        if (r == 1) return Fail(t);
        if (r) return FailWithCode(t, r);
    }
    t.pageEndTick = link.port.Ticks();
    if ((r = SetFaxPortMode(link, false))) return FailWithCode(t, r);
    if (t.line.BreakRequested()) {
        t.line.ShowState(kLineModeUnchanged, kPhaseSendEnd);
        t.Status(kStatusDisconnecting);
        SendShortFrame(link, FCF_DCN);
        t.connected = false;
        return Event::kAborted;
    }
    return Event::kPageSent;
}

// The remote took the page: the next one follows, trained again first where the remote asked.
Event TakeConfirmedPage(Transmitter& t, bool retrain) {
    return SendStepEvent(PageConfirmed(t), retrain ? Event::kRetrain : Event::kNextPage);
}

// The page the remote refused, or the one after it, goes after training again, at a lower rate
// where the settings ask.
Event TakeRefusedPage(Transmitter& t) {
    FaxSessionParams& s = t.s;
    const SendStep step = PageRefused(t, true);
    if (step == SendStep::kFailed) return Fail(t);
    if (t.settings.rtnSpeedReduction && s.SpeedIndex > t.settings.capabilities.minSendIndex) --s.SpeedIndex;
    return SendStepEvent(step, Event::kRetrain);
}

// The post-page command of an error correction page travels in the PPS of its last block.
Event EcmPostPage(Transmitter& t) {
    const uint8_t command = t.follows == AfterPage::kNextPage       ? kEcmMps
                            : t.follows == AfterPage::kNextDocument ? kEcmEom
                                                                    : kEcmEop;
    LogPageSent(t.link, t.call.sendPages->PageLines(), t.page, t.pageCount);
    t.line.ShowState(kLineModeUnchanged, kPhaseEcmBlockSent);
    t.Status(kStatusConfirming);
    int r = t.ecm->ConfirmLastBlock(command);
    ShowPage(t);
    if (r == 0) return TakeConfirmedPage(t, false);
    if (r == kEcmConfirmedRetrain) return TakeConfirmedPage(t, true);
    return FailWithCode(t, r);
}

Event PostPage(Transmitter& t) {
    FaxLink& link = t.link;
    t.follows = FollowingPage(t);
    if (link.port.Ticks() == t.pageEndTick && link.port.Sleep(kPostPageGapMs)) return Event::kAborted;
    if (t.s.Ecm.EcmMode && t.ecm) return EcmPostPage(t);
    LogPageSent(link, t.call.sendPages->PageLines(), t.page, t.pageCount);
    bool more = t.follows != AfterPage::kEnd;
    t.line.ShowState(kLineModeUnchanged, more ? kPhasePageSent : kPhaseSendEnd);
    t.Status(more ? kStatusPreparing : kStatusDisconnecting);
    for (int attempt = 0; attempt < kPostPageAttempts; ++attempt) {
        int r = SendShortFrame(link, PostPageCommand(t.follows));
        if (PortStopped(r)) return FailWithCode(t, r);
        if (r < 0) {
            if (link.port.Sleep(kRetryPauseTicks * kTickMs)) return Event::kAborted;
            continue;
        }
        r = ReceiveHdlcFrame(link, true, kPostPageReadTicks);
        if (PortStopped(r)) return FailWithCode(t, r);
        if (r != 0) {
            if (int code = ModemAttention(link); PortStopped(code)) return FailWithCode(t, code);
            continue;
        }
        switch (ReceivedFcf(link)) {
            case FCF_MCF:
                return TakeConfirmedPage(t, false);
            case FCF_RTP:
            case FCF_PIP:
                return TakeConfirmedPage(t, true);
            case FCF_RTN:
            case FCF_PIN:
                return TakeRefusedPage(t);
            case FCF_DCN:
                // Even after EOP: a page the receiver did not confirm may not have arrived.
                return Fail(t, kResultDisconnected);
            default:
                // RNR belongs to error correction; like any other frame it is asked again.
                if (link.port.Sleep(kRetryPauseTicks * kTickMs)) return Event::kAborted;
                break;
        }
    }
    return Fail(t, kResultDisconnected);
}

Event NextDocument(Transmitter& t) {
    if (StartNextDocument(t)) return Fail(t);
    ShowPage(t);
    t.line.ResetPageView();
    // T.30: after MCF to EOM the transmitter is back in phase B, where the receiver speaks first.
    t.readNeedsCommand = true;
    SessionLog(t.link, "Next document \"%s\": awaiting the receiver's DIS", t.Document().c_str());
    return Event::kDocumentReady;
}

Event Disconnect(Transmitter& t) {
    t.line.ShowState(kLineModeUnchanged, kPhaseSendEnd);
    t.Status(kStatusDisconnecting);
    int r = SendShortFrame(t.link, FCF_DCN);
    t.connected = false;
    if (r == kPortAbort) {
        t.ret = kPortAbort;
        return Event::kDone;
    }
    EndAllSent(t);
    return Event::kDone;
}

Event Failed(Transmitter& t) {
    FaxLink& link = t.link;
    AbandonDataStream(link);
    if (t.connected) {
        if (!t.s.V34Active) {
            std::string answer;
            CommandAnswer(link, "AT", 8, answer);
        }
        SendShortFrame(link, FCF_DCN);
        t.connected = false;
    }
    StoreSendFailure(t);
    return Event::kDone;
}

Event RunPhase(Transmitter& t, Phase phase) {
    switch (phase) {
        case Phase::kDial: return Dial(t);
        case Phase::kAwaitDis: return AwaitDis(t);
        case Phase::kPoll: return Poll(t);
        case Phase::kTrain: return Train(t);
        case Phase::kTrainResponse: return TrainResponse(t);
        case Phase::kPage: return SendPage(t);
        case Phase::kPostPage: return PostPage(t);
        case Phase::kNextDocument: return NextDocument(t);
        case Phase::kDisconnect: return Disconnect(t);
        case Phase::kFailed: return Failed(t);
        case Phase::kEnd: break;
    }
    return Event::kDone;
}

// --- The skeleton's steps ---

void ClearSession(SendSession& session) {
    Transmitter& t = Of(session);
    FaxSessionParams& s = t.s;
    s.SpeedIndex = 0;
    s.V17Mode = 0;
    s.Ecm = FaxEcmState{};
    s.SessionFlags = 0;
    s.EcmAllowed = (t.settings.options & 0x4) ? 1 : 0;
    s.CarrierOn = 0;
    if (t.mode != kSendPoll) {
        EcmSendLimits limits;
        limits.maxRepeats = EcmRepeatLimit(t.settings.ecmMaxRepOut);
        limits.maxBadFrames = t.settings.ecmMaxErrFrameOut;
        limits.minSpeedIndex = t.settings.capabilities.minSendIndex;
        t.ecm = std::make_unique<EcmPageSender>(t.link, limits);
    }
    ComputeSessionSpeeds(t.link, t.settings);
}

int StartResolution(const SendSession& t) { return t.s.ResolutionCode & ~0x40; }

int Ready(SendSession& t) {
    if (t.mode != kSendOnCall && t.link.port.Sleep(kStartPauseTicks * kTickMs)) return kPortAbort;
    return 0;
}

void RunPhases(SendSession& session) {
    Transmitter& t = Of(session);
    Phase phase = Phase::kDial;
    if (t.mode == kSendOnCall) {
        t.readNeedsCommand = true;
        t.frameInBuffer = true;
        phase = LoadSendPage(t, t.page) ? Phase::kFailed : Phase::kAwaitDis;
    }
    RunSessionPhases(t, t.link, "Tx", kTransitions, phase);
}

void EndV34Call(SendSession& t) { EndV34Session(t.link, t.ret == 0); }

// An answering script that goes on with the call keeps the line.
bool LineStays(SendSession& t, int kept) { return ScriptGoesOn(t.call, kept); }

constexpr SendProtocol kClass1Protocol = {
    .clearSession = ClearSession,
    .startResolution = StartResolution,
    .ready = Ready,
    .runPhases = RunPhases,
    .endCall = EndV34Call,
    .lineStays = LineStays,
};

}  // namespace

int Class1Send(FaxCall& call, int firstPage, int mode, std::string_view dialString,
               const std::vector<std::string>& documents) {
    Transmitter t(call, mode, dialString, documents);
    return RunSendSession(t, firstPage, kClass1Protocol);
}

}  // namespace fax

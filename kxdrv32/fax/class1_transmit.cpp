// The Class 1 transmitter: a state machine over the T.30 phases of the calling (or polled)
// station. Each phase is one function that returns an event; the transition table says where each
// event leads, and every transition is logged.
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
constexpr int kHangUpReadTicks = 18;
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
constexpr char kStatusError[] = "Ошибка";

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

struct Transmitter {
    Transmitter(FaxCall& faxCall, int sendMode, std::string_view dialString, const std::vector<std::string>& list)
        : call(faxCall), link(faxCall.link), s(faxCall.link.session), line(faxCall.line), settings(faxCall.settings),
          mode(sendMode), dial(dialString), documents(list) {}

    FaxCall& call;
    FaxLink& link;
    FaxSessionParams& s;
    FaxLine& line;
    const FaxCallSettings& settings;
    const int mode;
    const std::string dial;
    const std::vector<std::string>& documents;

    size_t document = 0;
    int page = 1;
    int pageCount = 0;
    bool connected = false;     // a failure sends DCN
    bool pagesSent = false;     // page data went out: a failure is 20, not 18
    bool readNeedsCommand = false;
    bool frameInBuffer = false;  // the DIS or DTC already received (sending on an established call)
    bool tsiDue = false;
    uint32_t phaseBStart = 0;
    int sameSpeedAttempts = 0;
    int lastSpeed = -1;
    int fttAtMinimum = 0;
    int pageRepeats = 0;
    uint8_t postPageCommand = FCF_EOP;
    uint32_t pageEndTick = 0;
    int confirmedPages = 0;   // of the current document
    int rejectedPages = 0;    // of the current document: refused and not sent again successfully
    int32_t failure = 0;      // the result a failure stores; 0: 18 before any page, else 20
    int portCode = 0;         // the code of the step that failed, when it was the modem's
    bool dcnSent = false;
    int ret = 0;
    std::unique_ptr<EcmPageSender> ecm;  // the block sender of error correction pages

    const std::string& Document() const { return documents[document]; }
    bool LastDocument() const { return document + 1 >= documents.size(); }
    int PhaseBTicks() const { return settings.waitConnect * 18; }
    void Status(std::string_view text) const {
        if (link.showStatus) link.showStatus(text);
    }
};

Event Fail(Transmitter& t, int32_t result = 0) {
    if (result) t.failure = result;
    return Event::kFailed;
}

// A negative code of a step: an abort ends the session at once; any other fails it.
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
    display.resolution = t.s.ResolutionCode & ~0x40;
    display.ecm = t.s.Ecm.EcmMode != 0;
    display.rotated = t.s.RotatePage != 0;
    display.ecmFrames = t.s.Ecm.EcmFramesTotal;
    display.ecmBadFrames = t.s.Ecm.EcmBadFramesTotal;
    t.line.ShowPage(display);
}

// Loads the page to send next; 0, or the failure event's code.
int LoadPage(Transmitter& t, int page) {
    t.page = page;
    int r = t.call.sendPages->LoadPage(t.Document(), page);
    if (r) StoreSessionResult(t.link, kResultNoPage);
    return r;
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
    if (LoadPage(t, t.page)) return Fail(t);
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
    int r = Class1Receive(t.call, kReceiveTurnaround);
    TakeTurnaroundResult(t.call, r);
    t.ret = r == kPortAbort ? kPortAbort : kSessionTurnedAround;
    t.dcnSent = true;  // the receive session ended the call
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
        t.dcnSent = true;
        return Event::kAborted;
    }
    return Event::kPageSent;
}

// The remote took the page: on to what the post-page command announced.
Event PageConfirmed(Transmitter& t, bool retrain) {
    ++t.confirmedPages;
    t.pageRepeats = 0;
    t.s.RotatePage = t.s.RotateDocument;
    if (t.postPageCommand == FCF_EOP) return Event::kAllSent;
    if (t.postPageCommand == FCF_EOM) return Event::kNextDocument;
    if (LoadPage(t, t.page + 1)) return Fail(t);
    return retrain ? Event::kRetrain : Event::kNextPage;
}

// The remote refused the page (RTN, PIN): it goes again while repeats are left; a page refused
// beyond them was not sent, whatever follows.
Event PageRefused(Transmitter& t) {
    FaxSessionParams& s = t.s;
    Event next;
    if (++t.pageRepeats <= t.settings.maxPagesRep) {
        if (t.settings.rtnRotatePage) s.RotatePage = !s.RotatePage;
        if (LoadPage(t, t.page)) return Fail(t);
        next = Event::kRetrain;
    } else {
        ++t.rejectedPages;
        SessionLog(t.link, "Page %d refused by the receiver and not sent", t.page);
        t.pageRepeats = 0;
        s.RotatePage = s.RotateDocument;
        if (t.postPageCommand == FCF_EOP) next = Event::kAllSent;
        else if (t.postPageCommand == FCF_EOM) next = Event::kNextDocument;
        else if (LoadPage(t, t.page + 1)) return Fail(t);
        else next = Event::kRetrain;
    }
    if (t.settings.rtnSpeedReduction && s.SpeedIndex > t.settings.capabilities.minSendIndex) --s.SpeedIndex;
    return next;
}

// The post-page command of an error correction page travels in the PPS of its last block.
Event EcmPostPage(Transmitter& t) {
    const uint8_t command = t.postPageCommand == FCF_MPS ? kEcmMps : t.postPageCommand == FCF_EOM ? kEcmEom : kEcmEop;
    LogPageSent(t.link, t.call.sendPages->PageLines(), t.page, t.pageCount);
    t.line.ShowState(kLineModeUnchanged, kPhaseEcmBlockSent);
    t.Status(kStatusConfirming);
    int r = t.ecm->ConfirmLastBlock(command);
    ShowPage(t);
    if (r == 0) return PageConfirmed(t, false);
    if (r == kEcmConfirmedRetrain) return PageConfirmed(t, true);
    return FailWithCode(t, r);
}

Event PostPage(Transmitter& t) {
    FaxLink& link = t.link;
    bool lastPage = t.page >= t.pageCount;
    t.postPageCommand = !lastPage ? FCF_MPS : t.LastDocument() ? FCF_EOP : FCF_EOM;
    if (link.port.Ticks() == t.pageEndTick && link.port.Sleep(kPostPageGapMs)) return Event::kAborted;
    if (t.s.Ecm.EcmMode && t.ecm) return EcmPostPage(t);
    LogPageSent(link, t.call.sendPages->PageLines(), t.page, t.pageCount);
    bool more = !lastPage || !t.LastDocument();
    t.line.ShowState(kLineModeUnchanged, more ? kPhasePageSent : kPhaseSendEnd);
    t.Status(more ? kStatusPreparing : kStatusDisconnecting);
    for (int attempt = 0; attempt < kPostPageAttempts; ++attempt) {
        int r = SendShortFrame(link, t.postPageCommand);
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
                return PageConfirmed(t, false);
            case FCF_RTP:
            case FCF_PIP:
                return PageConfirmed(t, true);
            case FCF_RTN:
            case FCF_PIN:
                return PageRefused(t);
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

// The result of the document just finished: refused pages make it a failure.
int32_t DocumentResult(const Transmitter& t) { return t.rejectedPages ? kResultTooManyErrors : kResultOk; }

Event NextDocument(Transmitter& t) {
    FaxLink& link = t.link;
    t.line.EndDocument(t.Document(), DocumentResult(t), t.confirmedPages);
    ++t.call.documentsDone;
    ++t.document;
    t.confirmedPages = 0;
    t.rejectedPages = 0;
    t.pageRepeats = 0;
    if (t.call.sendPages->CheckDocument(t.Document(), 1)) return Fail(t);
    t.pageCount = t.call.sendPages->PageCount();
    t.s.RotatePage = t.s.RotateDocument;
    if (LoadPage(t, 1)) return Fail(t);
    t.line.ShowFileName(t.Document());
    ShowPage(t);
    t.line.ResetPageView();
    // T.30: after MCF to EOM the transmitter is back in phase B, where the receiver speaks first.
    t.readNeedsCommand = true;
    SessionLog(link, "Next document \"%s\": awaiting the receiver's DIS", t.Document().c_str());
    return Event::kDocumentReady;
}

Event Disconnect(Transmitter& t) {
    t.line.ShowState(kLineModeUnchanged, kPhaseSendEnd);
    t.Status(kStatusDisconnecting);
    int r = SendShortFrame(t.link, FCF_DCN);
    t.dcnSent = true;
    if (r == kPortAbort) {
        t.ret = kPortAbort;
        return Event::kDone;
    }
    if (t.rejectedPages) {
        StoreSessionResult(t.link, kResultTooManyErrors);
        t.ret = kSessionFailed;
    } else {
        t.ret = 0;
    }
    return Event::kDone;
}

Event Failed(Transmitter& t) {
    FaxLink& link = t.link;
    AbandonDataStream(link);
    if (t.connected && !t.dcnSent) {
        if (!t.s.V34Active) {
            std::string answer;
            CommandAnswer(link, "AT", 8, answer);
        }
        SendShortFrame(link, FCF_DCN);
        t.dcnSent = true;
    }
    if (t.failure) StoreSessionResult(link, t.failure);
    else if (t.portCode) StorePortFailure(link, t.portCode);
    else StoreSessionResult(link, FailureResult(t));
    t.ret = kSessionFailed;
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

// Clears the session for a new call and checks the first document. 0, or 1 with the result.
int StartSession(Transmitter& t, int firstPage) {
    FaxSessionParams& s = t.s;
    FaxLink& link = t.link;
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
        t.ecm = std::make_unique<EcmPageSender>(link, limits);
    }
    link.lastCommand.clear();
    link.sessionResult = kResultOk;
    CloseDataStream(link);
    t.call.pagesDone = 0;
    t.call.documentsDone = 0;
    ComputeSessionSpeeds(link, t.settings);
    t.page = firstPage > 0 ? firstPage : 1;
    if (t.mode != kSendPoll) {
        if (!t.call.sendPages || t.documents.empty()) {
            StoreSessionResult(link, kResultNoPage);
            return kSessionFailed;
        }
        if (t.call.sendPages->CheckDocument(t.Document(), t.page)) {
            StoreSessionResult(link, kResultReadError);
            return kSessionFailed;
        }
        t.pageCount = t.call.sendPages->PageCount();
        t.line.ShowFileName(t.Document());
    }
    PageDisplay display;
    display.pages = t.pageCount;
    display.resolution = s.ResolutionCode & ~0x40;
    t.line.ShowPage(display);
    t.line.ClearSessionTime();
    if (t.mode != kSendOnCall && link.port.Sleep(kStartPauseTicks * kTickMs)) return kPortAbort;
    return 0;
}

// What every session end does, whatever the result.
int EndSession(Transmitter& t) {
    FaxLink& link = t.link;
    FaxSessionParams& s = t.s;
    if (s.V34Active) {
        if (t.ret == 0) {
            const uint8_t endOfCall[] = {DLE, EOT};
            link.port.WriteBytes(endOfCall);
            std::string ignored;
            link.port.ReadResponse(2, ignored);
        }
        s.V34Active = 0;
    }
    if (t.ret == kPortAbort) StoreSessionResult(link, kResultUserAbort);
    // Every document the call did not get to is reported as not sent, in a record of its own.
    if (t.ret == kSessionFailed && t.mode != kSendPoll)
        ReportDocumentsNotSent(t.line, link, t.documents, t.document + 1);
    // After a poll the pages are the ones the receive session took.
    if (t.ret != kSessionTurnedAround) t.call.pagesDone = t.confirmedPages;
    t.call.currentDocument = t.mode == kSendPoll || t.documents.empty() ? std::string() : t.Document();
    int kept = WaitPostSessionCommands(t.call, t.ret);
    if (!t.line.FollowUpModePending()) {
        if (kept == 0) link.lastCommand.clear();
        else if (kept != kPortAbort && link.showStatus) link.showStatus(kStatusError);
    }
    SetFaxPortMode(link, false);
    t.line.ClearRecordFlags();
    if (t.mode != kSendOnCall && !t.line.KeepsConnection()) {
        int32_t result = link.sessionResult;
        bool scriptGoesOn = t.line.RunsUnderScript() && kept >= 0 &&
                            (kept == 0 || result == kResultNoFaxConnection || result == kResultDisconnected ||
                             result == kResultNoFaxAnswer);
        if (!scriptGoesOn) {
            std::string ignored;
            link.port.ReadResponse(kHangUpReadTicks, ignored);
            t.line.HangUp();
        }
    }
    s.Ecm = FaxEcmState{};
    t.line.SetSessionMarkers(kTransferIdle);
    if (t.call.sendPages) t.call.sendPages->ReleasePageBitmaps();
    return kept;
}

}  // namespace

int Class1Send(FaxCall& call, int firstPage, int mode, std::string_view dialString,
               const std::vector<std::string>& documents) {
    Transmitter t(call, mode, dialString, documents);
    int r = StartSession(t, firstPage);
    if (r) {
        t.ret = r;
        return EndSession(t);
    }
    Phase phase = Phase::kDial;
    if (mode == kSendOnCall) {
        t.connected = true;
        t.line.ShowState(kLineModeSending, kPhaseFaxAnswer);
        t.readNeedsCommand = true;
        t.frameInBuffer = true;
        phase = LoadPage(t, t.page) ? Phase::kFailed : Phase::kAwaitDis;
    }
    RunSessionPhases(t, call.link, "Tx", kTransitions, phase);
    return EndSession(t);
}

}  // namespace fax

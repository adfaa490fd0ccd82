#include "kxdrv32/fax/ecm_receiver.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "kxdrv32/fax/capabilities.h"
#include "kxdrv32/fax/class1_frames.h"
#include "kxdrv32/fax/hdlc_coding.h"
#include "kxdrv32/fax/hdlc_exchange.h"
#include "kxdrv32/fax/received_fax_writer.h"
#include "kxdrv32/fax/row_routines.h"
#include "kxdrv32/fax/session_parameters.h"
#include "kxdrv32/fax/t30_protocol.h"

namespace fax {
namespace {

constexpr int kFrameReadTicks = 144;
constexpr int kAfterEomReadTicks = 81;
constexpr int kBlockTicks = 540;      // each wait of the exchange for the sender
constexpr int kLastBlockTicks = 270;  // after the MCF of a page's last block
constexpr int kCarrierTicks = 126;
constexpr int kDataByteTicks = 162;
constexpr int kAnswerLineTicks = 18;
constexpr int kCancelOkTicks = 72;
constexpr int kPprsBeforeChoice = 4;  // after every fourth PPR the sender chooses: CTC, EOR or PPS
constexpr int kAwaitPps = 2;          // a step's result: the next PPS is awaited

constexpr char kStatusReceiving[] = "Прием";
constexpr char kStatusConfirming[] = "Подтверждение";
constexpr char kStatusCorrecting[] = "Коррекция";

class BlockReceiver {
public:
    BlockReceiver(FaxPages& pages, FaxLine& line, const EcmReceiveLimits& limits)
        : pages_(pages), line_(line), limits_(limits), link_(pages.link), s_(pages.link.session),
          rx_(pages.received) {}

    int Run(int timeoutTicks);

private:
    int Failed(int32_t result) {
        StoreSessionResult(link_, result);
        return kSessionEndedByRemote;
    }
    // A step of the exchange that did not go through (`r` not 0) ends the call, unless aborted.
    int Lost(int r) { return PortStopped(r) ? r : Failed(kResultDisconnected); }
    void LogPage() {
        const FaxPageCounters& c = pages_.counters;
        LogPageReceived(link_, c.pageLines, c.pageBadLines, c.documentPages);
    }
    void Status(const char* text) {
        if (link_.showStatus) link_.showStatus(text);
    }
    void ShowFrames(int phase);
    int ReadCommand(uint32_t deadline);
    int AwaitCommand();
    int SendFrame(const std::vector<uint8_t>& frame);
    int ConnectHighSpeed(const char* command, uint32_t deadline);
    int TakePps();
    int Confirm(uint8_t command, int frames);
    int AfterLastBlock(bool eom);
    int AskAgain(int frames);
    int CorrectionCommand(int fcf, int frames);
    int EndOfRetransmission(uint8_t command);
    int ReceiveFramesAgain(int frames, bool longTraining);
    int ReadFramesAgain(int frames);
    int StopData();
    int NextBlockFollows(uint32_t deadline);
    int NextPageFollows(uint32_t deadline);

    FaxPages& pages_;
    FaxLine& line_;
    const EcmReceiveLimits& limits_;
    FaxLink& link_;
    FaxSessionParams& s_;
    ReceivedStream& rx_;
    BadCommandFrames bad_;
    int waitTicks_ = kBlockTicks;
};

void BlockReceiver::ShowFrames(int phase) {
    line_.ShowState(kLineModeUnchanged, phase);
    PageDisplay display;
    display.page = pages_.counters.documentPages;
    display.pages = pages_.counters.documentPages;
    display.rate = BitRateOfIndex(s_.SpeedIndex);
    display.resolution = s_.ResolutionCode;
    display.ecm = true;
    display.ecmFrames = s_.Ecm.EcmFramesTotal + rx_.nextFrame;
    display.ecmBadFrames = s_.Ecm.EcmBadFramesTotal;
    line_.ShowPage(display);
}

// The next final frame of the sender before `deadline`: its control field, or a negative code
// (kPortTimeout when the time passed). Bad frames may be answered with CRP.
int BlockReceiver::ReadCommand(uint32_t deadline) {
    for (;;) {
        const int left = static_cast<int>(deadline - link_.port.Ticks());
        if (left <= 0) return kPortTimeout;
        int r = ReceiveHdlcFrame(link_, true, std::min(left, kFrameReadTicks));
        if (PortStopped(r)) return r;
        if (r == 1) {
            if (int code = AnswerBadCommandFrame(link_, bad_); PortStopped(code)) return code;
            continue;
        }
        if (r < 0) {
            if (r != kPortTimeout) {
                if (int code = ModemSendSilence(link_); PortStopped(code)) return code;
            }
            continue;
        }
        if (ReceivedFinalFrame(link_)) return ReceivedFcf(link_);
    }
}

int BlockReceiver::SendFrame(const std::vector<uint8_t>& frame) {
    if (int r = SetFaxPortMode(link_, true)) return r;
    int r = SendHdlcFrame(link_, true, frame);
    SetFaxPortMode(link_, false);
    return r < 0 ? r : 0;
}

// The high-speed receive command until CONNECT, while the sender may still be on its way.
int BlockReceiver::ConnectHighSpeed(const char* command, uint32_t deadline) {
    HdlcResetReceiver(s_.SoftHdlcRx);
    for (;;) {
        const int left = static_cast<int>(deadline - link_.port.Ticks());
        if (left <= 0) return kPortTimeout;
        int r = CommandConnect(link_, command, std::min(left, kCarrierTicks));
        if (r == 0 || PortStopped(r)) return r;
        if (r == kPortTimeout) {
            std::string answer;
            if (int code = CommandAnswer(link_, "AT", 8, answer); PortStopped(code)) return code;
        }
    }
}

int BlockReceiver::Run(int timeoutTicks) {
    ShowFrames(kPhaseRxBlockCheck);
    Status(kStatusConfirming);
    SetFaxPortMode(link_, false);
    waitTicks_ = timeoutTicks;
    for (;;) {
        int r = s_.Ecm.EcmPpsPending ? FCF_PPS : AwaitCommand();
        s_.Ecm.EcmPpsPending = 0;
        if (r == FCF_PPS) r = TakePps();
        if (r != kAwaitPps) return r;
    }
}

// Waits for the sender's PPS: FCF_PPS when it came, else what the exchange gives.
int BlockReceiver::AwaitCommand() {
    const uint32_t deadline = link_.port.Ticks() + uint32_t(waitTicks_);
    for (;;) {
        int fcf = ReadCommand(deadline);
        if (PortStopped(fcf)) return fcf;
        if (fcf < 0) {
            link_.port.Log("No PPS from the sender");
            return Failed(kResultDisconnected);
        }
        if (fcf == FCF_DCN) return Failed(kResultDisconnected);
        if (fcf == FCF_PPS) return FCF_PPS;
        // A CTC or EOR here: the sender counted our PPRs otherwise and chose already.
        if ((fcf == FCF_CTC || fcf == FCF_EOR) && rx_.pprsInBlock > 0) return CorrectionCommand(fcf, rx_.blockFrames);
    }
}

int BlockReceiver::TakePps() {
    if (s_.ReceivedFrameLength < 7) {
        // A PPS without its counts: the sender says it again.
        waitTicks_ = kBlockTicks;
        return kAwaitPps;
    }
    const uint8_t command = PlainEcmCommand(s_.ReceivedFrame[3]);
    // A PPS after frames sent again may count only those (the sender's burst); the block has the
    // most frames any of its PPS named.
    rx_.blockFrames = std::max<int32_t>(rx_.blockFrames, s_.ReceivedFrame[6] + 1);
    const int frames = rx_.blockFrames;
    if (!rx_.blockFilled) {
        // The frames that never came get their places now, so frames sent again can go there.
        rx_.blockFilled = 1;
        if (rx_.nextFrame < frames && (link_.logFlags & kLogFrameDetail))
            SessionLog(link_, "Clear Block %d: %d-%d", rx_.blockNumber, rx_.nextFrame, frames - 1);
        if (CompleteReceivedEcmBlock(pages_, rx_.blockNumber, frames)) return kSessionEndedByRemote;
    }
    const int missing = rx_.frameMap.CountMissing(frames);
    SessionLog(link_, "Bad frames %i from %i in block", missing, frames);
    if (missing == 0) return Confirm(command, frames);
    if (rx_.pprsInBlock >= limits_.maxRepeats) {
        const bool colour = (s_.SessionFlags & kSessionColour) != 0;
        if (colour || missing > limits_.maxBadFrames) {
            link_.port.Log("Break Reception");
            return Failed(kResultDisconnected);
        }
        link_.port.Log("Break Correction");
        return Confirm(command, frames);
    }
    return AskAgain(frames);
}

// The next block of the page: its carrier, and a fresh frame map.
int BlockReceiver::NextBlockFollows(uint32_t deadline) {
    if (int r = ConnectHighSpeed(s_.RecvShortCommand, deadline)) return Lost(r);
    ++rx_.blockNumber;
    rx_.nextFrame = 0;
    rx_.frameMap.SetAll();
    rx_.blockFilled = 0;
    rx_.blockFrames = 0;
    rx_.pprsInBlock = 0;
    s_.Ecm.RcpReceived = 0;
    Status(kStatusReceiving);
    return 0;
}

// The page is complete and the next one (MPS) follows: its carrier is up when the session goes on.
int BlockReceiver::NextPageFollows(uint32_t deadline) {
    LogPage();
    if (int r = ConnectHighSpeed(s_.RecvShortCommand, deadline)) return Lost(r);
    s_.CarrierOn = 1;
    s_.PostPageCode = kPostPageEcmMps;
    return 1;
}

// The block is whole (or accepted as it is): MCF, and what its command announced.
int BlockReceiver::Confirm(uint8_t command, int frames) {
    const uint32_t deadline = link_.port.Ticks() + kBlockTicks;
    switch (command) {
        case kEcmNull:
            s_.Ecm.EcmFramesTotal += kEcmFramesPerBlock;
            if (int r = SendFrame(ShortFrame(FCF_MCF))) return Lost(r);
            return NextBlockFollows(deadline);
        case kEcmMps:
            s_.Ecm.EcmFramesTotal += frames;
            if (int r = SendFrame(ShortFrame(FCF_MCF))) return Lost(r);
            return NextPageFollows(deadline);
        case kEcmEop:
        case kEcmEom:
            s_.Ecm.EcmFramesTotal += frames;
            s_.PostPageCode = command == kEcmEop ? kPostPageEcmEop : kPostPageEcmEom;
            LogPage();
            return AfterLastBlock(command == kEcmEom);
        default:
            waitTicks_ = kBlockTicks;
            return kAwaitPps;
    }
}

// MCF to the page's last block; a PPS said again (our MCF was lost) gets it again. Any other
// frame is left for the session.
int BlockReceiver::AfterLastBlock(bool eom) {
    line_.ShowState(kLineModeUnchanged, kPhaseReceiveEnd);
    const uint32_t deadline = link_.port.Ticks() + kLastBlockTicks;
    for (;;) {
        if (int r = SendFrame(ShortFrame(FCF_MCF)); PortStopped(r)) return r;
        for (;;) {
            const int left = static_cast<int>(deadline - link_.port.Ticks());
            if (left <= 0) return 1;
            int r = ReceiveHdlcFrame(link_, true, std::min(left, eom ? kAfterEomReadTicks : kFrameReadTicks));
            if (PortStopped(r)) return r;
            if (r == 1) {
                if (int code = AnswerBadCommandFrame(link_, bad_); PortStopped(code)) return code;
                continue;
            }
            if (r < 0) {
                if (int code = ModemSendSilence(link_); PortStopped(code)) return code;
                if (eom) return 1;
                continue;
            }
            if (!ReceivedFinalFrame(link_)) continue;
            if (ReceivedFcf(link_) == FCF_PPS) break;
            return 1;
        }
    }
}

// PPR for the frames still missing, then their reception.
int BlockReceiver::AskAgain(int frames) {
    line_.ShowState(kLineModeUnchanged, kPhaseRxCorrecting);
    Status(kStatusCorrecting);
    s_.Ecm.EcmBadFramesTotal += rx_.frameMap.CountMissing(frames);
    for (;;) {
        EcmFrameMap request = rx_.frameMap;
        // Frames beyond the block's count are none of the sender's: they are not asked for.
        for (int f = frames; f < kEcmFramesPerBlock; ++f) request.Clear(f);
        if (int r = SendFrame(PprFrame(request)); PortStopped(r)) return r;
        ++rx_.pprsInBlock;
        rx_.pageCorrected = 1;
        if (rx_.pprsInBlock % kPprsBeforeChoice != 0) return ReceiveFramesAgain(frames, false);
        // After every fourth PPR the sender chooses: it lowers its rate (CTC), gives the block
        // up (EOR), or says its PPS again, which gets the same PPR.
        const uint32_t deadline = link_.port.Ticks() + kBlockTicks;
        int fcf;
        do {
            fcf = ReadCommand(deadline);
            if (PortStopped(fcf)) return fcf;
            if (fcf < 0 || fcf == FCF_DCN) return Failed(kResultDisconnected);
        } while (fcf != FCF_PPS && fcf != FCF_CTC && fcf != FCF_EOR);
        if (fcf != FCF_PPS) return CorrectionCommand(fcf, frames);
    }
}

// A CTC or EOR of the sender after a PPR.
int BlockReceiver::CorrectionCommand(int fcf, int frames) {
    if (fcf == FCF_EOR) return EndOfRetransmission(PlainEcmCommand(s_.ReceivedFrame[3]));
    std::span<const uint8_t> ctc(s_.ReceivedFrame, size_t(s_.ReceivedFrameLength));
    const int index = TakeCtcRate(s_, ctc);
    if (index < 0 || index < limits_.minSpeedIndex) {
        link_.port.Log("CTC to a rate below the lowest allowed");
        return Failed(kResultDisconnected);
    }
    SessionLog(link_, "Continue to correct at %d", BitRateOfIndex(index));
    if (int r = SendFrame(ShortFrame(FCF_CTR))) return Lost(r);
    return ReceiveFramesAgain(frames, true);
}

// The sender gave the block up: ERR, and the block counts as ended with what came of it.
int BlockReceiver::EndOfRetransmission(uint8_t command) {
    link_.port.Log("End of retransmission");
    if (int r = SendFrame(ShortFrame(FCF_ERR))) return Lost(r);
    const uint32_t deadline = link_.port.Ticks() + kBlockTicks;
    switch (command) {
        case kEcmEop:
        case kEcmEom:
            s_.PostPageCode = command == kEcmEop ? kPostPageEcmEop : kPostPageEcmEom;
            LogPage();
            return 1;
        case kEcmMps:
            return NextPageFollows(deadline);
        case kEcmNull:
            return NextBlockFollows(deadline);
        default:
            return Failed(kResultDisconnected);
    }
}

// The frames sent again, after the receive command of the rate (long training after a CTC):
// each good one goes to its place in the received file. Then the next PPS is awaited.
int BlockReceiver::ReceiveFramesAgain(int frames, bool longTraining) {
    const uint32_t deadline = link_.port.Ticks() + kBlockTicks;
    if (int r = ConnectHighSpeed(longTraining ? s_.RecvLongCommand : s_.RecvShortCommand, deadline)) {
        if (PortStopped(r)) return r;
        // No carrier: the sender did not hear us and says its command again.
        waitTicks_ = kBlockTicks;
        return kAwaitPps;
    }
    Status(kStatusReceiving);
    const int before = rx_.frameMap.CountMissing(frames);
    if (int r = ReadFramesAgain(frames)) return r;
    const int stillMissing = rx_.frameMap.CountMissing(frames);
    SessionLog(link_, "%d of %d frames received again", before - stillMissing, before);
    waitTicks_ = s_.Ecm.RcpReceived ? kBlockTicks : EcmBlockWaitTicks(stillMissing, s_.SpeedIndex);
    ShowFrames(kPhaseRxBlockCheck);
    Status(kStatusConfirming);
    return kAwaitPps;
}

int BlockReceiver::ReadFramesAgain(int frames) {
    FaxPort& port = link_.port;
    const int frameSize = s_.Ecm.EcmFrameSize;
    const int noFrameLimit = frameSize * 128;
    const int afterRcpLimit = 70 * s_.SpeedIndex + 200;
    s_.Ecm.RcpReceived = 0;
    int withoutFrame = 0, afterRcp = 0;
    for (;;) {
        int c = ReadStreamByte(link_, kDataByteTicks);
        if (PortStopped(c)) return c;
        if (c < 0) {
            port.Log("Input Error");
            return c;
        }
        if (c == kStreamEnded) break;
        uint8_t byte = s_.ReverseBitOrder ? ReversedBits(uint8_t(c)) : uint8_t(c);
        int length = FeedSoftHdlcByte(link_, byte);
        if (length >= kEcmFcdHeaderBytes + frameSize) {
            const uint8_t* frame = s_.SoftHdlcRx.done;
            const int number = frame[3];
            if (number < frames && rx_.frameMap.Missing(number)) {
                std::span<const uint8_t> data(frame + kEcmFcdHeaderBytes, size_t(frameSize));
                if (WriteReceivedEcmFrame(pages_, rx_.blockNumber, number, data)) return kSessionEndedByRemote;
                rx_.frameMap.Clear(number);
            }
            withoutFrame = 0;
            continue;
        }
        if (++withoutFrame > noFrameLimit || (s_.Ecm.RcpReceived && ++afterRcp > afterRcpLimit)) {
            port.Log("To many bytes running - no lines");
            return StopData();
        }
    }
    std::string answer;
    int r = port.ReadResponse(kAnswerLineTicks, answer);
    return PortStopped(r) ? r : 0;
}

// The data go on with nothing in them: CAN makes the modem leave them.
int BlockReceiver::StopData() {
    const uint8_t cancel = CAN;
    if (int r = link_.port.WriteBytes(std::span<const uint8_t>(&cancel, 1)); PortStopped(r)) return r;
    std::string answer;
    int r = ReadFinalAnswer(link_, kCancelOkTicks, answer);
    return PortStopped(r) ? r : 0;
}

}  // namespace

int ReceiveEcmBlock(FaxPages& pages, FaxLine& line, const EcmReceiveLimits& limits, int timeoutTicks) {
    BlockReceiver receiver(pages, line, limits);
    return receiver.Run(timeoutTicks);
}

}  // namespace fax

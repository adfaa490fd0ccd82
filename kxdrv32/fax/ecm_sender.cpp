#include "kxdrv32/fax/ecm_sender.h"

#include <algorithm>
#include <string>

#include "kxdrv32/fax/capabilities.h"
#include "kxdrv32/fax/class1_frames.h"
#include "kxdrv32/fax/hdlc_exchange.h"
#include "kxdrv32/fax/page_data_end.h"
#include "kxdrv32/fax/session_parameters.h"
#include "kxdrv32/fax/t30_protocol.h"

namespace fax {
namespace {

constexpr int kResponseTicks = 108;
constexpr int kRetryPauseTicks = 18;
constexpr int kPpsAttempts = 5;
constexpr int kEorAttempts = 4;
constexpr int kEndOfDataTicks = 1080;
constexpr int kReceiveReadyTicks = 1080;
constexpr int kCtcTicks = 450;
constexpr int kShortAnswerTicks = 81;
constexpr int kPprsBeforeCtc = 4;

}  // namespace

int EcmRepeatLimit(int setting) { return setting < 1 ? 4 : std::min(setting, 20); }

EcmPageSender::EcmPageSender(FaxLink& link, EcmSendLimits limits) : link_(link), limits_(limits) {}

void EcmPageSender::StartPage(int page) {
    page_ = page;
    block_ = EcmSendBlock(link_.session.Ecm.EcmFrameSize);
    firstOfTransmission_ = true;
}

// The command byte carries this station's X bit, as the frames' control fields do.
uint8_t EcmPageSender::Command(uint8_t command) const {
    if (command == kEcmNull) return command;
    return uint8_t((command & ~FCF_X_BIT) | (link_.session.XBit ? FCF_X_BIT : 0));
}

void EcmPageSender::Status(const char* text) const {
    if (link_.showStatus) link_.showStatus(text);
}

int EcmPageSender::Failed(int32_t result) {
    StoreSessionResult(link_, result);
    return kSessionEndedByRemote;
}

// A frame at high speed; the first of a transmission starts the carrier.
int EcmPageSender::SendFrame(std::span<const uint8_t> frame) {
    FaxSessionParams& s = link_.session;
    const char* shortTrain = s.ShortTrainCommand;
    if (firstOfTransmission_ && longTraining_) s.ShortTrainCommand = s.LongTrainCommand;
    int r = SendSoftHdlcFrame(link_, firstOfTransmission_, frame);
    s.ShortTrainCommand = shortTrain;
    firstOfTransmission_ = false;
    return r;
}

int EcmPageSender::SendRcps() {
    for (int i = 0; i < 3; ++i) {
        if (int r = SendFrame(RcpFrame(i == 2))) return r;
    }
    return EndData();
}

// The end of the high-speed data: DLE ETX, and the modem's OK once it has sent everything.
int EcmPageSender::EndData() {
    firstOfTransmission_ = true;
    if (link_.session.V34Active) return 0;
    std::string answer;
    if (int r = EndDataStream(link_, kEndOfDataTicks, answer)) return r;
    return answer == "OK" ? 0 : kPortErrorAnswer;
}

int EcmPageSender::PutCodedBytes(std::span<const uint8_t> bytes) {
    for (uint8_t byte : bytes) {
        if (!block_.Put(byte)) continue;
        const int frame = block_.Frames() - 1;
        if (int r = SendFrame(block_.Fcd(frame))) return r;
        ++framesSent_;
        ++link_.session.Ecm.EcmFramesTotal;
        if (!block_.Full()) continue;
        if (int r = SendRcps()) return r;
        if (int r = Exchange(kEcmNull, block_.Frames())) return r;
        block_.NextBlock();
    }
    return 0;
}

int EcmPageSender::FlushBlock() {
    if (block_.PadFrame()) {
        if (int r = SendFrame(block_.Fcd(block_.Frames() - 1))) return r;
        ++framesSent_;
        ++link_.session.Ecm.EcmFramesTotal;
    }
    return SendRcps();
}

int EcmPageSender::ConfirmLastBlock(uint8_t command) {
    int r = Exchange(command, block_.Frames());
    if (r == 0) block_.NextBlock();
    return r;
}

// The PPS of the block and what the receiver answers, until it took the block.
int EcmPageSender::Exchange(uint8_t command, int frames) {
    FaxPort& port = link_.port;
    SetFaxPortMode(link_, false);
    int pprs = 0, pprsSinceCtc = 0;
    int sentInPass = frames;  // the PPS counts the frames of the last transmission
    for (int attempt = 0; attempt < kPpsAttempts;) {
        const std::vector<uint8_t> pps = PpsFrame(Command(command), page_, block_.BlockNumber(), sentInPass);
        int r = SendHdlcFrame(link_, true, pps);
        if (PortStopped(r)) return r;
        if (r < 0) {
            ++attempt;
            if (port.Sleep(kRetryPauseTicks * kTickMs)) return kPortAbort;
            continue;
        }
        r = ReceiveHdlcFrame(link_, true, kResponseTicks);
        if (PortStopped(r)) return r;
        if (r != 0) {
            ++attempt;
            if (int code = ModemAttention(link_); PortStopped(code)) return code;
            continue;
        }
        const uint8_t fcf = ReceivedFcf(link_);
        if ((fcf == FCF_RTP || fcf == FCF_PIP) && command != kEcmNull) {
            // Taken, with a new training asked for (a block inside the page cannot be).
            longTraining_ = false;
            if ((r = SetFaxPortMode(link_, true))) return r;
            return kEcmConfirmedRetrain;
        }
        if (fcf == FCF_MCF) longTraining_ = false;
        switch (fcf) {
            case FCF_MCF:
                return SetFaxPortMode(link_, true);
            case FCF_DCN:
                return Failed(kResultDisconnected);
            case FCF_RNR:
                if ((r = ReceiveReady())) return r;
                // The receiver's answer after RR is read as the answer to the PPS.
                if (ReceivedFcf(link_) == FCF_MCF) return SetFaxPortMode(link_, true);
                if (ReceivedFcf(link_) != FCF_PPR) continue;
                [[fallthrough]];
            case FCF_PPR: {
                EcmFrameMap map;
                if (!ReadPprMap(std::span<const uint8_t>(link_.session.ReceivedFrame,
                                                         size_t(link_.session.ReceivedFrameLength)),
                                map)) {
                    ++attempt;
                    continue;
                }
                ++pprs;
                if (longTraining_ && map.CountMissing(frames) < missingAtRateChange_) longTraining_ = false;
                if (++pprsSinceCtc >= kPprsBeforeCtc) {
                    pprsSinceCtc = 0;
                    if (pprs >= limits_.maxRepeats) return GiveUp(command, frames, map);
                    if (!link_.session.V34Active && (r = ContinueToCorrect())) return r;
                    missingAtRateChange_ = map.CountMissing(frames);
                }
                if ((r = Resend(command, frames, map, sentInPass))) return r;
                attempt = 0;
                break;
            }
            default:
                // An answer that does not belong here is never taken for a confirmation.
                ++attempt;
                if (port.Sleep(kRetryPauseTicks * kTickMs)) return kPortAbort;
                break;
        }
    }
    return Failed(kResultDisconnected);
}

// One pass of a PPR: the frames its map names go again, then three RCP frames.
int EcmPageSender::Resend(uint8_t command, int frames, const EcmFrameMap& map, int& sent) {
    (void)command;
    SessionLog(link_, "Bad frames %i from %i in block", map.CountMissing(frames), frames);
    Status("Коррекция");
    SetFaxPortMode(link_, true);
    sent = 0;
    for (int f = 0; f < frames; ++f) {
        if (!map.Missing(f)) continue;
        if (int r = SendFrame(block_.Fcd(f))) return r;
        ++sent;
        ++framesResent_;
    }
    link_.session.Ecm.EcmBadFramesTotal += sent;
    if (int r = SendRcps()) return r;
    Status("Подтверждение");
    SetFaxPortMode(link_, false);
    return 0;
}

// Correcting is given up: with few bad frames left the block ends by EOR, else the session.
int EcmPageSender::GiveUp(uint8_t command, int frames, const EcmFrameMap& map) {
    if (map.CountMissing(frames) > limits_.maxBadFrames) {
        link_.port.Log("Break Transmission");
        return Failed(kResultDisconnected);
    }
    link_.port.Log("Break Correction");
    for (int attempt = 0; attempt < kEorAttempts; ++attempt) {
        int r = SendHdlcFrame(link_, true, EorFrame(Command(command)));
        if (PortStopped(r)) return r;
        if (r < 0) {
            if (link_.port.Sleep(kRetryPauseTicks * kTickMs)) return kPortAbort;
            continue;
        }
        r = ReceiveHdlcFrame(link_, true, kResponseTicks);
        if (PortStopped(r)) return r;
        if (r != 0) continue;
        const uint8_t fcf = ReceivedFcf(link_);
        if (fcf == FCF_ERR) {
            longTraining_ = false;
            return SetFaxPortMode(link_, true);
        }
        if (fcf == FCF_DCN) break;
        if (fcf == FCF_RNR && (r = ReceiveReady())) return r;
        if (ReceivedFcf(link_) == FCF_ERR) return SetFaxPortMode(link_, true);
    }
    return Failed(kResultEcmRetransmission);
}

// RR until the receiver is ready: 0 with its answer as the frame received last.
int EcmPageSender::ReceiveReady() {
    const uint32_t start = link_.port.Ticks();
    while (TicksSince(link_, start) < uint32_t(kReceiveReadyTicks)) {
        int r = SendHdlcFrame(link_, true, ShortFrame(FCF_RR));
        if (PortStopped(r)) return r;
        if (r < 0) {
            if (link_.port.Sleep(kRetryPauseTicks * kTickMs)) return kPortAbort;
            continue;
        }
        r = ReceiveHdlcFrame(link_, true, kShortAnswerTicks);
        if (PortStopped(r)) return r;
        if (r != 0) {
            if (int code = ModemSendSilence(link_); PortStopped(code)) return code;
            continue;
        }
        const uint8_t fcf = ReceivedFcf(link_);
        if (fcf == FCF_DCN) return Failed(kResultDisconnected);
        if (fcf != FCF_RNR) return 0;
        if (link_.port.Sleep(kRetryPauseTicks * kTickMs)) return kPortAbort;
    }
    return Failed(kResultDisconnected);
}

// CTC: one rate lower, and long training for the next transmission.
int EcmPageSender::ContinueToCorrect() {
    FaxSessionParams& s = link_.session;
    if (s.SpeedIndex > limits_.minSpeedIndex) --s.SpeedIndex;
    BuildDcsFrame(s, page_);
    std::vector<uint8_t> ctc = {HDLC_ADDRESS, HDLC_CONTROL_FINAL, FCF_CTC, s.Templates.Command[3],
                                s.Templates.Command[4]};
    SessionLog(link_, "Continue to correct at %d", 2400 * (s.SpeedIndex + 1));
    const uint32_t start = link_.port.Ticks();
    while (TicksSince(link_, start) < uint32_t(kCtcTicks)) {
        int r = SendHdlcFrame(link_, true, ctc);
        if (PortStopped(r)) return r;
        if (r >= 0) r = ReceiveHdlcFrame(link_, true, kShortAnswerTicks);
        if (PortStopped(r)) return r;
        if (r == 0 && ReceivedFcf(link_) == FCF_CTR) {
            longTraining_ = true;
            return 0;
        }
        if (r == 0 && ReceivedFcf(link_) == FCF_DCN) return Failed(kResultDisconnected);
        if (r == 0 && !ReceivedFinalFrame(link_)) {
            if (link_.port.Sleep(kRetryPauseTicks * kTickMs)) return kPortAbort;
        } else if (int code = ModemSendSilence(link_); PortStopped(code)) {
            return code;
        }
    }
    return Failed(kResultDisconnected);
}

}  // namespace fax

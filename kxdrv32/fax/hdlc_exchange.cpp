/*
 * Carries T.30 frames over a modem, either with Class 1 commands or in V.34 mode, where frames
 * pass without those commands and their answers. Control frames go out after AT+FTH=3 and come in
 * after AT+FRH=3, with the modem doing the HDLC work. Error correction frames outside V.34 are
 * coded and decoded here and travel in the high-speed data stream. The routines share the
 * session's parameters: V34Active selects the path, and an accepted control frame is left in
 * ReceivedFrame. A command's answer has to be read before the next command goes out, or it would
 * be taken for the answer to that one.
 */
#include "kxdrv32/fax/hdlc_exchange.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kxdrv32/fax/answer_connect.h"
#include "kxdrv32/fax/capabilities.h"
#include "kxdrv32/fax/hdlc_coding.h"
#include "kxdrv32/fax/hdlc_frames.h"
#include "kxdrv32/fax/page_data_end.h"

namespace fax {
namespace {

// At 55 ms a tick, 72 ticks are 3.96 s, 91 are about 5 s and 162 are 8.91 s.
constexpr int kFthAnswerTicks = 72;
constexpr int kFrameAnswerTicks = 91;  // all answers after a frame
constexpr int kAnswerReadTicks = 90;   // one of them
constexpr int kFrameByteTicks = 80;
constexpr int kResultLineTicks = 54;
constexpr int kDrainLimitTicks = 162;
constexpr int kDrainLogBytes = 510;
constexpr int kFrhAttempts = 5;
constexpr int kCheckOctets = 2;  // the modem's FCS (or stand-in) octets after a received frame
constexpr int kBadFrameLimit = 30;

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The answer to a command that should have been CONNECT: the modem's echo of the command, or a
// refusal.
int RefusedAnswer(const FaxLink& link, const std::string& answer) {
    // Five characters are enough to tell the two apart: an echo of AT+FRH=3 starts with "AT+FR",
    // while "ERROR" does not match it. A command shorter than five characters is never reported as
    // echoed.
    bool echo = answer.size() >= 5 && link.lastCommand.size() >= 5 &&
                answer.compare(0, 5, link.lastCommand, 0, 5) == 0;
    return echo ? kPortEcho : kPortErrorAnswer;
}

// Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFFE to 3 gives 5.
uint32_t TicksSince(FaxLink& link, uint32_t start) { return link.port.Ticks() - start; }

bool IsDataFrame(std::span<const uint8_t> frame) {
    if (frame.size() < 3) return false;
    uint8_t fcf = frame[2] & ~FCF_X_BIT;
    return fcf == FCF_FCD || fcf == FCF_RCP;
}

// The frame's log line and raw bytes; V.34 data frames only under the detail flags.
void LogFrame(FaxLink& link, bool sent, std::span<const uint8_t> frame) {
    // Control frames are logged with their bytes whatever the flags say. A V.34 data frame needs
    // kLogFrameDetail for its text line, and kLogFrameBytes as well for its bytes.
    bool detailOnly = link.session.V34Active && IsDataFrame(frame);
    if (detailOnly && !(link.logFlags & kLogFrameDetail)) return;
    LogT30Frame(link, sent, frame);
    if (!detailOnly || (link.logFlags & kLogFrameBytes)) link.port.LogBytes(sent, frame);
}

// The remote's id from a received CSI or TSI.
void TakeRemoteId(FaxLink& link, std::span<const uint8_t> frame) {
    std::string id = DecodeStationId(frame.subspan(3));
    std::snprintf(link.session.RemoteId, sizeof link.session.RemoteId, "%s", id.c_str());
    link.port.Log("Remote ID: " + id);
    if (link.showNumberText) link.showNumberText("Fax ID: " + TrimmedStationId(id));
}

// After a frame was read: stores it and its consequences. The modem passes the frame check
// sequence (or two stand-in octets) before DLE ETX; without them a length check would read those
// octets as capability bits.
void AcceptFrame(FaxLink& link, const std::vector<uint8_t>& received) {
    // Expects 3 to kMaxReceivedFrame bytes, which ReceiveFrame has checked; the copy and the read
    // of the FCF below rely on it.
    FaxSessionParams& s = link.session;
    int length = static_cast<int>(received.size());
    // A frame of five bytes or more loses its last two, so a 5-byte frame is stored as 3. Shorter
    // ones are kept whole, as cutting them would take away the FCF.
    if (length >= 3 + kCheckOctets) length -= kCheckOctets;
    std::copy_n(received.begin(), length, s.ReceivedFrame);
    s.ReceivedFrameLength = length;
    std::span<const uint8_t> frame(s.ReceivedFrame, static_cast<size_t>(length));
    // Logged before the X bit is cleared, so the log shows the FCF as it came.
    LogFrame(link, false, frame);
    uint8_t fcf = s.ReceivedFrame[2];
    // Clearing the X bit lets later comparisons work whichever station sent the frame. DTC is left
    // out because the bit is part of its code.
    if (fcf != FCF_DTC) s.ReceivedFrame[2] = fcf & ~FCF_X_BIT;
    uint8_t bare = s.ReceivedFrame[2];
    if (bare == FCF_CSI || bare == FCF_TSI) TakeRemoteId(link, frame);
    // Address, control, FCF, frame number and two check octets are not data: 262 received bytes
    // give 256.
    if (s.V34Active && bare == FCF_FCD && received.size() > 4)
        s.Ecm.FcdDataLength = static_cast<int32_t>(received.size()) - 6;
}

}  // namespace

int CommandAnswer(FaxLink& link, std::string_view command, int ticks, std::string& answer) {
    // Stored before sending, so that RefusedAnswer can compare the answer with this command.
    link.lastCommand = command;
    if (int r = link.port.SendCommand(command)) return r;
    return link.port.ReadResponse(ticks, answer);
}

void LogT30Frame(FaxLink& link, bool, std::span<const uint8_t> frame) {
    std::string text = T30FrameLogText(frame);
    if (!text.empty()) link.port.Log(text);
}

void LogDleCode(FaxLink& link, int code) {
    if (!(link.logFlags & kLogDleCodes)) return;
    char text[32];
    std::snprintf(text, sizeof text, "Dle+0x%02X(%c)", code & 0xFF, code >= 0x20 && code < 0x7F ? code : '.');
    link.port.Log(text);
}

int SetFaxPortMode(FaxLink& link, bool sending) { return link.port.SetFlowMode(sending); }

// Returns 1 when the modem answered OK and the transmission is over, 0 when it answered CONNECT
// and waits for another frame, or a negative code. In V.34 mode it returns 1 right after the
// write, with no answer to wait for.
int SendHdlcFrame(FaxLink& link, bool first, std::span<const uint8_t> frame) {
    FaxSessionParams& s = link.session;
    FaxPort& port = link.port;
    std::vector<uint8_t> out(frame.begin(), frame.end());
    // The bit is set in the copy, so the caller's frame stays unchanged.
    if (out.size() >= 3 && s.XBit) out[2] |= FCF_X_BIT;
    // On the V.34 control channel a frame equal to the last one sent counts as a repeat; a
    // different one replaces it and restarts the count. The comparison includes the X bit.
    if (s.V34Active && s.V34ChannelState == 3) {
        size_t length = std::min(out.size(), sizeof s.LastFrame);
        if (static_cast<int>(length) == s.LastFrameLength && std::equal(out.begin(), out.begin() + length, s.LastFrame)) {
            ++s.LastFrameRepeats;
            port.Log("Rep CMD");
        } else {
            std::copy_n(out.begin(), length, s.LastFrame);
            s.LastFrameLength = static_cast<int32_t>(length);
            s.LastFrameRepeats = 0;
        }
        s.LastFrameTick = port.Ticks();
    }
    // Only the first frame of a Class 1 transmission asks for the carrier. For a later one the
    // modem has already said CONNECT, so leftover input is drained instead and the frame is
    // written directly.
    if (first && !s.V34Active) {
        if (int r = port.Sleep(110)) return r;
        std::string answer;
        int r = CommandAnswer(link, "AT+FTH=3", kFthAnswerTicks, answer);
        if (PortStopped(r)) return r;
        if (r != 0) return kPortErrorAnswer;
        if (!StartsWith(answer, "CONNECT")) return RefusedAnswer(link, answer);
    } else if (int r = DrainModemInput(link); PortStopped(r)) {
        return r;
    }
    if (!s.V34Active)
        if (int r = port.Sleep(kTickMs)) return r;
    std::vector<uint8_t> stream;
    AppendDleFrame(out, stream);
    if (int r = port.WriteBytes(stream)) return r;
    LogFrame(link, true, out);
    if (s.V34Active) return 1;
    uint32_t start = port.Ticks();
    // Lines other than OK, CONNECT and ERROR are skipped, but the limit covers the whole wait, so
    // a run of such lines cannot prolong it. Silence is reported as kPortErrorAnswer, not as a
    // time-out.
    for (;;) {
        int left = kFrameAnswerTicks - static_cast<int>(TicksSince(link, start));
        if (left <= 0) return kPortErrorAnswer;
        std::string answer;
        int r = port.ReadResponse(std::min(left, kAnswerReadTicks), answer);
        if (PortStopped(r)) return r;
        if (r != 0) return kPortErrorAnswer;
        if (answer == "OK") return 1;
        if (StartsWith(answer, "CONNECT")) return 0;
        if (answer == "ERROR") return kPortErrorAnswer;
    }
}

namespace {

// ReceiveHdlcFrame; `asked`: the first AT+FRH=3 went out already, its answer is read.
int ReceiveFrame(FaxLink& link, bool first, bool asked, int timeoutTicks) {
    FaxSessionParams& s = link.session;
    FaxPort& port = link.port;
    uint32_t start = port.Ticks();
    bool commandDue = first && !s.V34Active;
    int attempts = 0;
    for (;;) {
        // Checked only between rounds: a read already under way runs to its own limit, so the call
        // can last longer than `timeoutTicks`.
        if (static_cast<int>(TicksSince(link, start)) >= timeoutTicks) return kPortTimeout;
        if (s.V34Active && s.V34ChannelState == 1) return kPortTimeout;
        if (commandDue) {
            // The count is not reset by a CONNECT, so rounds restarted after dropped frames use up
            // the same five attempts.
            if (attempts == kFrhAttempts) return kPortErrorAnswer;
            ++attempts;
            std::string answer;
            int r;
            if (asked) {
                // Cleared at once, so a second attempt sends the command itself.
                asked = false;
                r = port.ReadResponse(timeoutTicks, answer);
            } else {
                if ((r = SetFaxPortMode(link, false))) return r;
                if ((r = port.Sleep(25))) return r;
                r = CommandAnswer(link, "AT+FRH=3", timeoutTicks, answer);
            }
            if (PortStopped(r)) return r;
            if (r != 0) continue;  // unanswered: the next attempt, while time is left
            if (StartsWith(answer, "NO CARRIER")) {
                if ((r = port.Sleep(4 * kTickMs))) return r;
                std::string ignored;
                // The answer is read and dropped, so that it cannot be taken for the answer to the
                // caller's next command.
                if (PortStopped(r = CommandAnswer(link, "AT+FTS=8", 36, ignored))) return r;
                return 1;
            }
            if (!StartsWith(answer, "CONNECT")) return RefusedAnswer(link, answer);
            commandDue = false;
        }

        std::vector<uint8_t> frame;
        bool bad = false;
        bool restart = false;
        for (;;) {
            int c = port.ReadByte(kFrameByteTicks);
            if (c < 0) return c;
            // An accepted frame starts with HDLC_ADDRESS, so a CR in first place can only belong
            // to a result line. Later in the frame it is data.
            if (c == '\r' && frame.empty()) {
                // A result line instead of a frame. A CONNECT said again (the modem does so when
                // the carrier came before the command) still has the frame after it.
                std::string line;
                int r = port.ReadResponse(kResultLineTicks, line);
                if (PortStopped(r)) return r;
                if (r == 0 && StartsWith(line, "CONNECT")) continue;
                restart = true;
                break;
            }
            if (c == DLE) {
                int code = port.ReadByte(kFrameByteTicks);
                if (code < 0) return code;
                if (code == ETX) {
                    LogDleCode(link, code);
                    break;
                }
                if (code == DLE_BAD_FRAME && s.V34Active) {
                    LogDleCode(link, code);
                    bad = true;
                    break;
                }
                // Undoes the modem's shielding: DLE DLE is one DLE, DLE SUB is two, and DLE Q and
                // DLE S stand for XON and XOFF. Other codes are events and add nothing to the
                // frame.
                if (code == DLE) frame.push_back(DLE);
                else if (code == SUB) frame.insert(frame.end(), {DLE, DLE});
                else if (code == 'Q') frame.push_back(XON);
                else if (code == 'S') frame.push_back(XOFF);
                else port.HandleDleEvent(code);
            } else {
                frame.push_back(static_cast<uint8_t>(c));
            }
            if (static_cast<int>(frame.size()) > kMaxReceivedFrame) {
                port.LogBytes(false, frame);
                ModemAttention(link);
                restart = true;
                break;
            }
        }
        if (restart) {
            // Class 1 needs a new AT+FRH=3 for the next frame; in V.34 mode reading simply goes
            // on.
            commandDue = !s.V34Active;
            continue;
        }
        if (frame.size() < 3 || frame[0] != HDLC_ADDRESS) {
            // The modem's result for the dropped frame would otherwise answer the next command.
            if (!s.V34Active) {
                std::string ignored;
                if (int r = port.ReadResponse(kAnswerReadTicks, ignored); PortStopped(r)) return r;
            }
            commandDue = !s.V34Active;
            continue;
        }
        if (s.V34Active) {
            if (bad) {
                // A bad frame adds 5 and a good one takes off 1, never below 0. From 0, six bad
                // frames in a row give 30, which is still allowed; the seventh gives 35 and asks
                // for a lower speed.
                s.BadFrameScore += 5;
                if (s.BadFrameScore > kBadFrameLimit) RequestSpeedReduction(link, 0);
                return 1;
            }
            s.BadFrameScore = std::max(0, s.BadFrameScore - 1);
        } else {
            std::string answer;
            int r = port.ReadResponse(kAnswerReadTicks, answer);
            if (PortStopped(r)) return r;
            // ERROR after the frame means that its check sequence was wrong, so it is not stored.
            // The short read takes in a line that may follow.
            if (r == 0 && answer == "ERROR") {
                std::string ignored;
                if (int e = port.ReadResponse(4, ignored); PortStopped(e)) return e;
                return 1;
            }
            if (r != 0 || (answer != "OK" && !StartsWith(answer, "NO CARRIER"))) return kPortErrorAnswer;
        }
        AcceptFrame(link, frame);
        return 0;
    }
}

}  // namespace

int ReceiveHdlcFrame(FaxLink& link, bool first, int timeoutTicks) { return ReceiveFrame(link, first, false, timeoutTicks); }

// Sends the request without waiting, so the caller can do other work before ReceiveAskedHdlcFrame
// reads the answer. In V.34 mode there is nothing to ask, and the receiver reads frames directly.
int AskHdlcFrame(FaxLink& link) {
    if (link.session.V34Active) return 0;
    if (int r = SetFaxPortMode(link, false)) return r;
    // CommandAnswer is not used here, so the command is noted by hand for the echo test.
    link.lastCommand = "AT+FRH=3";
    return link.port.SendCommand("AT+FRH=3");
}

int ReceiveAskedHdlcFrame(FaxLink& link, int timeoutTicks) { return ReceiveFrame(link, true, true, timeoutTicks); }

int DrainModemInput(FaxLink& link) {
    FaxPort& port = link.port;
    std::vector<uint8_t> unasked;
    uint32_t start = port.Ticks();
    int r;
    // The loop ends on a negative code, so the result is never 0: kPortTimeout is the normal end,
    // with the input empty. Callers therefore test it with PortStopped.
    while ((r = port.ReadByte(0)) >= 0) {
        if (r == DLE) {
            int code = port.ReadByte(1);
            if (PortStopped(code)) return code;
            // Bytes past the first 510 are still read, only not kept for the log.
            if (code >= 0) port.HandleDleEvent(code);
        } else if (unasked.size() < kDrainLogBytes) {
            unasked.push_back(static_cast<uint8_t>(r));
        }
        // A modem that keeps sending would hold the loop for ever; after 162 ticks the rest is
        // purged.
        if (static_cast<int>(TicksSince(link, start)) >= kDrainLimitTicks) {
            port.PurgeInput();
            return kPortTimeout;
        }
    }
    if (!unasked.empty()) port.LogBytes(false, unasked);
    return r;
}

// Any answer line counts as success, as its text is not looked at.
int ModemAttention(FaxLink& link) {
    if (int r = link.port.Sleep(110)) return r;
    std::string answer;
    return CommandAnswer(link, "AT", 18, answer);
}

int ResetFaxCarrier(FaxLink& link) {
    if (link.session.V34Active) return 0;
    std::string answer;
    int r = CommandAnswer(link, "AT", 4, answer);
    // A missing or odd answer to the plain AT is accepted; the answer to AT+FTS=1 decides the
    // result.
    if (PortStopped(r)) return r;
    r = CommandAnswer(link, "AT+FTS=1", 72, answer);
    if (r) return r;
    return answer == "OK" ? 0 : kPortErrorAnswer;
}

// Returns 0 or a negative code on both paths; the 1 of SendHdlcFrame is mapped to 0. A Class 1
// block must begin with `first` set, since that brings up the carrier and clears bits left from an
// earlier stream.
int SendSoftHdlcFrame(FaxLink& link, bool first, std::span<const uint8_t> frame) {
    FaxSessionParams& s = link.session;
    FaxPort& port = link.port;
    if (s.V34Active) {
        if (s.V34ChannelState == 1) {
            // The result is stored first because kSessionEndedByRemote tells the caller that it is
            // there.
            link.sessionResult = kResultDisconnected;
            return kSessionEndedByRemote;
        }
        int r = SendHdlcFrame(link, false, frame);
        return r < 0 ? r : 0;
    }
    std::vector<uint8_t> stream;
    int preamble = HdlcPreambleFlags(s.SpeedIndex);
    if (first) {
        if (int r = port.Sleep(3 * kTickMs)) return r;
        std::string answer;
        int r = CommandAnswer(link, s.ShortTrainCommand ? s.ShortTrainCommand : TransmitCommand(s.SpeedIndex, s.V17Mode, true), 108, answer);
        if (PortStopped(r)) return r;
        if (r != 0 || !StartsWith(answer, "CONNECT")) return kPortErrorAnswer;
        StartDataStream(link);
        // Empty data appends nothing and only resets the bit state, so the frame starts on a byte
        // boundary right after the preamble flags.
        HdlcStuffBits(s.SoftHdlcTx, stream, {}, 0);
        stream.assign(preamble, HDLC_FLAG);
    }
    if (link.logFlags & kLogFrameDetail) {
        bool rcp = frame.size() >= 3 && (frame[2] & ~FCF_X_BIT) == FCF_RCP;
        port.Log(rcp ? std::string("RCP") : "FCD " + std::to_string(FifByte(frame, 1)));
    }
    bool final = frame.size() >= 2 && (frame[1] & HDLC_FINAL_BIT);
    std::vector<uint8_t> stuffed;
    // The order matters: the check sequence is stuffed along with the data, and DLE shielding
    // comes last, on the finished bytes. At speed index 5 the preamble is 360 flags, so a final
    // frame is closed by 72 flags, 40 ms at 14400 bit/s; other frames get 3.
    HdlcStuffBits(s.SoftHdlcTx, stuffed, WithFcs(frame), final ? preamble / 5 : 3);
    AppendDleData(stuffed, stream);
    return port.WriteBytes(stream);
}

// Returns 0 while no frame has ended, the length without check octets for a good FCD frame, and -1
// for any other ended frame. The FCD bytes are then in SoftHdlcRx.done, until the next good frame
// overwrites them.
int FeedSoftHdlcByte(FaxLink& link, uint8_t byte) {
    HdlcRxEvent event = HdlcReceiveByte(link.session.SoftHdlcRx, byte);
    char text[64];
    auto log = [&](const char* format, auto... args) {
        std::snprintf(text, sizeof text, format, args...);
        link.port.Log(text);
    };
    bool detail = (link.logFlags & kLogFrameDetail) != 0;
    switch (event.kind) {
        case HdlcRxEvent::kNone: return 0;
        case HdlcRxEvent::kTooLong: log("Frame to long, L=%i", event.length); return -1;
        case HdlcRxEvent::kAlignment: log("Frame alignment error, L=%i", event.length); return -1;
        case HdlcRxEvent::kTooShort: log("Frame to short, L=%i", event.length); return -1;
        case HdlcRxEvent::kCrcError: log("Frame CRC error, L=%i", event.length); return -1;
        case HdlcRxEvent::kFrame: break;
    }
    // The receiver rejects frames of four bytes or fewer, so at least three remain here without
    // the check octets.
    uint8_t fcf = event.frame[2] & ~FCF_X_BIT;
    if (fcf == FCF_RCP) {
        // RCP also returns -1, like a damaged frame; this field is how the caller tells the end of
        // the block.
        link.session.Ecm.RcpReceived = 1;
        if (detail) log("%s, L=%i", FcfName(fcf), event.length);
        return -1;
    }
    if (fcf == FCF_FCD) {
        if (detail) log("FCD %i, L=%i", FifByte(event.frame, 1), event.length);
        return static_cast<int>(event.frame.size());
    }
    if (detail) log("Unknown frame %2X, L=%i", event.frame[2], event.length);
    return -1;
}

}  // namespace fax

#include "kxdrv32/fax/tests/scripted_modem.h"

#include <algorithm>

#include "kxdrv32/fax/hdlc_frames.h"
#include "kxdrv32/fax/t30_protocol.h"

namespace fax::test {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The frame and the two check octets the modem passes on after it.
Bytes WithCheckOctets(const Bytes& frame) {
    Bytes out(frame.size() + 2);
    std::copy(frame.begin(), frame.end(), out.begin());
    out[frame.size()] = 0x5A;
    out[frame.size() + 1] = 0xA5;
    return out;
}

}  // namespace

Bytes Frame(uint8_t fcf, Bytes fif, bool final) {
    Bytes frame(3 + fif.size());
    frame[0] = HDLC_ADDRESS;
    frame[1] = final ? HDLC_CONTROL_FINAL : HDLC_CONTROL_MORE;
    frame[2] = fcf;
    std::copy(fif.begin(), fif.end(), frame.begin() + 3);
    return frame;
}

Bytes IdFrame(uint8_t fcf, const std::string& id) {
    Bytes fif(kStationIdLength);
    EncodeStationId(id, fif.data());
    return Frame(fcf, fif, false);
}

Bytes V17Dis() { return Frame(FCF_DIS, {0x00, 0x6E, 0x70, 0x00}); }

Bytes DcsFor(int speedIndex, bool v17) {
    static constexpr uint8_t kRates[2][6] = {{0x00, 0x08, 0x0C, 0x04, 0x28, 0x20}, {0x00, 0x08, 0x2C, 0x24, 0x28, 0x20}};
    return Frame(FCF_DCS | FCF_X_BIT, {0x00, static_cast<uint8_t>(0x42 | kRates[v17][speedIndex]), 0x70, 0x00});
}

std::vector<uint8_t> ScriptedModem::SentFcfs() const {
    std::vector<uint8_t> fcfs;
    for (const Bytes& frame : sentFrames)
        if (frame.size() >= 3) fcfs.push_back(frame[2] == FCF_DTC ? frame[2] : frame[2] & ~FCF_X_BIT);
    return fcfs;
}

bool ScriptedModem::Logged(std::string_view text) const {
    return std::find(log.begin(), log.end(), text) != log.end();
}

int ScriptedModem::ReadByte(int ticks) {
    if (input_.empty()) {
        now_ += static_cast<uint32_t>(std::max(ticks, 1));
        return kPortTimeout;
    }
    uint8_t c = input_.front();
    input_.pop_front();
    return c;
}

int ScriptedModem::ReadResponse(int ticks, std::string& line) {
    line.clear();
    for (;;) {
        int c = ReadByte(ticks);
        if (c < 0) return c;
        if (c == '\n') {
            if (!line.empty()) return 0;
            continue;
        }
        if (c != '\r') line += static_cast<char>(c);
    }
}

int ScriptedModem::Sleep(int ms) {
    now_ += static_cast<uint32_t>(std::max(ms / kTickMs, 1));
    return 0;
}

void ScriptedModem::DeliverFrame() {
    if (receptions.empty()) return;
    Reception next = receptions.front();
    receptions.pop_front();
    if (next.kind != Reception::kFrame) return;
    Bytes stream;
    AppendDleFrame(WithCheckOctets(next.bytes), stream);
    Send("\r\nCONNECT\r\n");
    input_.insert(input_.end(), stream.begin(), stream.end());
    Send("\r\nOK\r\n");
}

void ScriptedModem::DeliverData() {
    if (receptions.empty()) return;
    Reception next = receptions.front();
    receptions.pop_front();
    if (next.kind != Reception::kData) {
        if (next.kind == Reception::kFrame) Send("\r\n+FCERROR\r\n");
        return;
    }
    Bytes stream;
    AppendDleData(next.bytes, stream);
    Send("\r\nCONNECT\r\n");
    input_.insert(input_.end(), stream.begin(), stream.end());
    input_.insert(input_.end(), {DLE, ETX});
    Send("\r\nNO CARRIER\r\n");
}

int ScriptedModem::SendCommand(std::string_view text) {
    commands.emplace_back(text);
    mode_ = Mode::kCommand;
    written_.clear();
    dlePending_ = false;
    if (StartsWith(text, "ATD")) {
        Send("\r\nCONNECT\r\n");
        // The modem listens for the answering fax's frames at once; the first one comes without
        // a command.
        if (!receptions.empty() && receptions.front().kind == Reception::kFrame) {
            Reception next = receptions.front();
            receptions.pop_front();
            Bytes stream;
            AppendDleFrame(WithCheckOctets(next.bytes), stream);
            input_.insert(input_.end(), stream.begin(), stream.end());
            Send("\r\nOK\r\n");
        }
    } else if (text == "ATA") {
        Send("\r\n" + answerToAta + "\r\n");
        if (answerToAta == "CONNECT") mode_ = Mode::kFrames;
    } else if (text == "AT+FRH=3") {
        DeliverFrame();
    } else if (text == "AT+FTH=3") {
        Send("\r\nCONNECT\r\n");
        mode_ = Mode::kFrames;
    } else if (StartsWith(text, "AT+FTM=")) {
        Send("\r\nCONNECT\r\n");
        mode_ = Mode::kData;
    } else if (StartsWith(text, "AT+FRM=")) {
        DeliverData();
    } else {
        Send("\r\nOK\r\n");
    }
    return 0;
}

int ScriptedModem::WriteBytes(std::span<const uint8_t> bytes) {
    bytesWritten_ += static_cast<uint32_t>(bytes.size());
    if (mode_ == Mode::kCommand) return 0;
    for (uint8_t b : bytes) {
        if (dlePending_) {
            dlePending_ = false;
            if (b == ETX) {
                if (mode_ == Mode::kFrames) {
                    sentFrames.push_back(written_);
                    bool more = written_.size() >= 2 && written_[1] == HDLC_CONTROL_MORE;
                    Send(more ? "\r\nCONNECT\r\n" : "\r\nOK\r\n");
                    if (!more) mode_ = Mode::kCommand;
                } else {
                    sentData.push_back(written_);
                    Send("\r\nOK\r\n");
                    mode_ = Mode::kCommand;
                }
                written_.clear();
                if (mode_ == Mode::kCommand) return 0;
                continue;
            }
            written_.push_back(b);  // DLE DLE
            continue;
        }
        if (b == DLE) dlePending_ = true;
        else written_.push_back(b);
    }
    return 0;
}

}  // namespace fax::test

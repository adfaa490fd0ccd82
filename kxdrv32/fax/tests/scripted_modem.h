// A Class 1 modem whose far end is a script: every AT+FRH=3 (and the frame that follows ATD)
// delivers the next scripted frame, every AT+FRM delivers the next scripted high-speed data, and
// what the session sends (frames, training checks, pages) is kept for the test. Time passes only
// while a read waits for input that is not there.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "kxdrv32/fax/fax_port.h"

namespace fax::test {

using Bytes = std::vector<uint8_t>;

// What the far end does when the session listens.
struct Reception {
    enum Kind { kFrame, kData, kSilence } kind = kSilence;
    Bytes bytes;  // a frame from the address byte on, or high-speed data

    static Reception Frame(Bytes frame) { return {kFrame, std::move(frame)}; }
    static Reception Data(Bytes data) { return {kData, std::move(data)}; }
    static Reception Silence() { return {kSilence, {}}; }
};

// A frame from its control field and information bytes: FF, 13 (final) or 03, fcf, fif...
Bytes Frame(uint8_t fcf, Bytes fif = {}, bool final = true);
// An identification frame (CSI, TSI) with the id as a fax sends it.
Bytes IdFrame(uint8_t fcf, const std::string& id);
// A DIS offering V.27, V.29 and V.17, fine resolution, 0 ms scan time, no ECM.
Bytes V17Dis();
// A DCS for a speed index (V.29 rates up to 9600), fine resolution.
Bytes DcsFor(int speedIndex, bool v17 = false);

class ScriptedModem : public FaxPort {
public:
    std::deque<Reception> receptions;  // consumed in order
    std::string answerToAta = "CONNECT";  // NO CARRIER: no fax on the line to take

    // What the session sent.
    std::vector<Bytes> sentFrames;       // without the DLE shielding
    std::vector<Bytes> sentData;         // training checks and pages, as the modem would send them
    std::vector<std::string> commands;
    std::vector<std::string> log;

    // The control fields of the frames sent, X bit cleared.
    std::vector<uint8_t> SentFcfs() const;
    bool Logged(std::string_view text) const;

    int ReadByte(int ticks) override;
    int WriteBytes(std::span<const uint8_t> bytes) override;
    int SendCommand(std::string_view text) override;
    int ReadResponse(int ticks, std::string& line) override;
    int Sleep(int ms) override;
    uint32_t Ticks() override { return now_; }
    int SetFlowMode(bool) override { return 0; }
    void PurgeInput() override {}
    void PurgeOutput() override {}
    uint32_t BytesWritten() override { return bytesWritten_; }
    void HandleDleEvent(int) override {}
    void Log(std::string_view text) override { log.emplace_back(text); }
    void LogBytes(bool, std::span<const uint8_t>) override {}

private:
    enum class Mode { kCommand, kFrames, kData };
    void Send(std::string_view text) { input_.insert(input_.end(), text.begin(), text.end()); }
    void DeliverFrame();
    void DeliverData();

    std::deque<uint8_t> input_;
    Bytes written_;
    bool dlePending_ = false;
    Mode mode_ = Mode::kCommand;
    uint32_t now_ = 1000;
    uint32_t bytesWritten_ = 0;
};

}  // namespace fax::test

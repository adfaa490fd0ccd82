// The fax port of a test line on the platform's serial port: a COM port number mapped to the
// faxsim bench's pseudo-terminal, as a line's settings map it to a modem. The engine's own port
// layer takes this place in the product. On a bench line that runs faster than real time the
// port's clock runs as fast, so that the session's time-outs keep their length in line time.
#pragma once

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kxdrv32/fax/fax_port.h"
#include "kxdrv32/fax/t30_protocol.h"
#include "platform/serial/com_ports.h"

namespace fax {

class SerialFaxPort : public FaxPort {
public:
    // Opens COM `number` on `device`, its clock `lineSpeed` times real time; check Ok() afterwards.
    SerialFaxPort(int number, const std::string& device, double lineSpeed = 1) : lineSpeed_(lineSpeed) {
        platform::SetComPortDevice(number, device);
        int error = 0;
        port_ = platform::OpenComPort(number, &error);
        if (port_) port_->Configure(settings_);
    }
    ~SerialFaxPort() override { platform::ClearComPortDevices(); }
    bool Ok() const { return port_ != nullptr; }

    int ReadByte(int ticks) override {
        uint8_t c;
        int n = port_->Read({&c, 1}, WallMs(ticks * kTickMs));
        return n == 1 ? c : kPortTimeout;
    }
    int WriteBytes(std::span<const uint8_t> bytes) override {
        int written = port_->Write(bytes, 60000);
        if (written > 0) bytesWritten_ += static_cast<uint32_t>(written);
        return written == static_cast<int>(bytes.size()) ? 0 : kPortOutputTimeout;
    }
    int SendCommand(std::string_view text) override {
        std::string line = std::string(text) + "\r";
        return WriteBytes({reinterpret_cast<const uint8_t*>(line.data()), line.size()});
    }
    int ReadResponse(int ticks, std::string& line) override {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WallMs(ticks * kTickMs));
        line.clear();
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            uint8_t c;
            if (port_->Read({&c, 1}, static_cast<int>(std::max<int64_t>(left.count(), 0))) != 1) return kPortTimeout;
            if (c == '\n') {
                if (!line.empty()) return 0;
                continue;
            }
            if (c == DLE) {
                int code = ReadByte(1);
                if (code >= 0) HandleDleEvent(code);
                continue;
            }
            if (c == '\r' || c == XON || c == XOFF) continue;
            line += static_cast<char>(c);
        }
    }
    int Sleep(int ms) override {
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(ms * 1000 / lineSpeed_)));
        return 0;
    }
    uint32_t Ticks() override {
        auto since = std::chrono::steady_clock::now().time_since_epoch();
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
        return static_cast<uint32_t>(static_cast<int64_t>(ms * lineSpeed_) / kTickMs);
    }
    int SetFlowMode(bool sending) override {
        settings_.xonOutput = sending;
        return port_->Configure(settings_) == 0 ? 0 : kPortErrorAnswer;
    }
    void PurgeInput() override { port_->Purge(true, false); }
    void PurgeOutput() override { port_->Purge(false, true); }
    uint32_t BytesWritten() override { return bytesWritten_; }
    void HandleDleEvent(int code) override { dleEvents.push_back(code); }
    void Log(std::string_view text) override { log.emplace_back(text); }
    void LogBytes(bool, std::span<const uint8_t>) override {}

    std::vector<std::string> log;
    std::vector<int> dleEvents;

private:
    // Wall time of `ms` of line time; a wait never shrinks to nothing.
    int WallMs(int ms) const { return ms > 0 ? std::max(1, static_cast<int>(ms / lineSpeed_)) : ms; }

    double lineSpeed_;
    std::unique_ptr<platform::SerialPort> port_;
    platform::SerialSettings settings_;
    uint32_t bytesWritten_ = 0;
};

}  // namespace fax

// A serial port that hands every call to another and counts the looks for input (reads and
// waits) and the bytes that cross it: a test sees whether a line whose device has gone keeps
// asking it, and how far a transfer has come.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/serial/com_ports.h"
#include "platform/serial/serial_port.h"

namespace platform::testing {

struct PortCounts {
    std::atomic<int> looks{0};
    std::atomic<int64_t> bytesRead{0};
    std::atomic<int64_t> bytesWritten{0};  // taken by the port, pending slot writes included
};

class CountingPort final : public SerialPort {
public:
    CountingPort(std::unique_ptr<SerialPort> port, PortCounts& counts) : port_(std::move(port)), counts_(counts) {}

    std::string_view Device() const override { return port_->Device(); }
    int Configure(const SerialSettings& settings) override { return port_->Configure(settings); }
    int ReadSettings(SerialSettings* settings) override { return port_->ReadSettings(settings); }
    int Read(std::span<uint8_t> buffer, int timeoutMs) override {
        ++counts_.looks;
        return Counted(counts_.bytesRead, port_->Read(buffer, timeoutMs));
    }
    bool SetWaitBreaker(const WaitBreaker* breaker) override { return port_->SetWaitBreaker(breaker); }
    int WaitReadable(int timeoutMs) override {
        ++counts_.looks;
        return port_->WaitReadable(timeoutMs);
    }
    int Write(std::span<const uint8_t> bytes, int timeoutMs) override {
        return Counted(counts_.bytesWritten, port_->Write(bytes, timeoutMs));
    }
    int StartWrite(int slot, std::span<const uint8_t> bytes) override {
        const int rc = port_->StartWrite(slot, bytes);
        if (rc >= 0) counts_.bytesWritten += static_cast<int64_t>(bytes.size());
        return rc;
    }
    int WaitWrite(int slot, int timeoutMs) override { return port_->WaitWrite(slot, timeoutMs); }
    int Queues(SerialQueues* queues) override { return port_->Queues(queues); }
    int Purge(bool input, bool output) override { return port_->Purge(input, output); }
    int SetDtr(bool on) override { return port_->SetDtr(on); }
    int SetRts(bool on) override { return port_->SetRts(on); }
    int SetBreak(bool on) override { return port_->SetBreak(on); }
    int ModemLines(uint32_t* lines) override { return port_->ModemLines(lines); }
    int WaitModemLines(uint32_t mask, int timeoutMs, uint32_t* lines) override {
        ++counts_.looks;
        return port_->WaitModemLines(mask, timeoutMs, lines);
    }

private:
    static int Counted(std::atomic<int64_t>& total, int rc) {
        if (rc > 0) total += rc;
        return rc;
    }

    std::unique_ptr<SerialPort> port_;
    PortCounts& counts_;
};

// While it lives, every COM port opens the terminal device that `device` names at the time of
// the open, counting the looks for input on it and the bytes that cross it.
class CountedComPorts {
public:
    explicit CountedComPorts(std::function<std::string()> device) {
        SetComPortOpener([this, device = std::move(device)](int, int* error) -> std::unique_ptr<SerialPort> {
            auto port = OpenSerialDevice(device(), error);
            if (!port) return nullptr;
            return std::make_unique<CountingPort>(std::move(port), counts_);
        });
    }
    ~CountedComPorts() { SetComPortOpener({}); }
    CountedComPorts(const CountedComPorts&) = delete;
    CountedComPorts& operator=(const CountedComPorts&) = delete;
    int Looks() const { return counts_.looks; }
    int64_t BytesRead() const { return counts_.bytesRead; }
    int64_t BytesWritten() const { return counts_.bytesWritten; }

private:
    PortCounts counts_;
};

}  // namespace platform::testing

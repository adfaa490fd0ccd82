// The fax port of a test line: the faxsim bench's pseudo-terminal, on the wall clock.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "kxdrv32/fax/fax_port.h"
#include "kxdrv32/fax/t30_protocol.h"
#include "tools/faxsim/faxsim_client.h"

namespace fax {

// Carries the FaxPort calls to a terminal it borrows, turning tick counts into milliseconds with
// kTickMs. ReadByte hands on raw bytes, DLE included, while ReadResponse builds text lines and
// gives the DLE codes it meets to HandleDleEvent. Those codes and the log lines gather in public
// vectors for a test to read. The terminal is held by reference, so it must outlive the port.
class PtyFaxPort : public FaxPort {
public:
    explicit PtyFaxPort(faxsim::Terminal& terminal) : terminal_(terminal) {}

    int ReadByte(int ticks) override {
        int c = terminal_.ReadByte(ticks * kTickMs);
        return c < 0 ? kPortTimeout : c;
    }
    int WriteBytes(std::span<const uint8_t> bytes) override {
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return terminal_.Write(text) ? 0 : kPortOutputTimeout;
    }
    int SendCommand(std::string_view text) override {
        return terminal_.Write(std::string(text) + "\r") ? 0 : kPortOutputTimeout;
    }
    int ReadResponse(int ticks, std::string& line) override {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ticks * kTickMs);
        line.clear();
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // The deadline is fixed once for the whole line, and past it the wait is held at 0,
            // not negative.
            int c = terminal_.ReadByte(static_cast<int>(std::max<int64_t>(left.count(), 0)));
            if (c < 0) return kPortTimeout;
            if (c == '\n') {
                // In "\r\nOK\r\n" the first line feed finds an empty line and is skipped; the
                // second returns "OK".
                if (!line.empty()) return 0;
                continue;
            }
            if (c == DLE) {
                // The code after a DLE is taken here so that it never lands in the text.
                int code = terminal_.ReadByte(kTickMs);
                if (code >= 0) HandleDleEvent(code);
                continue;
            }
            if (c == '\r' || c == XON || c == XOFF) continue;
            line += static_cast<char>(c);
        }
    }
    int Sleep(int ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return 0;
    }
    uint32_t Ticks() override {
        auto since = std::chrono::steady_clock::now().time_since_epoch();
        // The count wraps at 32 bits, so only differences between readings mean anything.
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count() / kTickMs);
    }
    int SetFlowMode(bool sending) override {
        terminal_.SetSoftwareFlow(sending);
        return 0;
    }
    void PurgeInput() override {
        while (terminal_.ReadByte(0) >= 0) {
        }
    }
    void HandleDleEvent(int code) override { dleEvents.push_back(code); }
    void Log(std::string_view text) override { log.emplace_back(text); }
    void LogBytes(bool, std::span<const uint8_t>) override {}

    std::vector<std::string> log;
    std::vector<int> dleEvents;

private:
    faxsim::Terminal& terminal_;
};

}  // namespace fax

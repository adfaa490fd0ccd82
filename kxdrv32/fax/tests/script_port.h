// A modem port that plays a script: what the "modem" sends is queued by the test, optionally in
// answer to a command line; time passes only when a read waits for input that is not there.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kxdrv32/fax/fax_port.h"

namespace fax {

class ScriptPort : public FaxPort {
public:
    // Bytes the modem sends next.
    void Send(std::string_view bytes) { input.insert(input.end(), bytes.begin(), bytes.end()); }
    void Send(const std::vector<uint8_t>& bytes) { input.insert(input.end(), bytes.begin(), bytes.end()); }
    // What the modem sends once the command line comes (each answer is used once, in order).
    void Answer(const std::string& command, std::string bytes) { answers[command].push_back(std::move(bytes)); }

    int ReadByte(int ticks) override {
        if (input.empty()) {
            now += static_cast<uint32_t>(std::max(ticks, 1));
            return kPortTimeout;
        }
        uint8_t c = static_cast<uint8_t>(input.front());
        input.pop_front();
        return c;
    }
    int WriteBytes(std::span<const uint8_t> bytes) override {
        written.insert(written.end(), bytes.begin(), bytes.end());
        if (onWrite) onWrite(bytes);
        return 0;
    }
    int SendCommand(std::string_view text) override {
        commands.emplace_back(text);
        auto it = answers.find(std::string(text));
        if (it != answers.end() && !it->second.empty()) {
            Send(it->second.front());
            it->second.erase(it->second.begin());
        }
        return 0;
    }
    int ReadResponse(int ticks, std::string& line) override {
        line.clear();
        for (;;) {
            int c = ReadByte(ticks);
            if (c < 0) return c;
            if (c == '\n') {
                if (!line.empty()) return 0;
                continue;
            }
            if (c == '\r' || c == 0x11 || c == 0x13) continue;
            line += static_cast<char>(c);
        }
    }
    int Sleep(int ms) override {
        now += static_cast<uint32_t>(ms / kTickMs);
        return 0;
    }
    uint32_t Ticks() override { return now; }
    int SetFlowMode(bool sending) override {
        flowModes.push_back(sending);
        return 0;
    }
    void PurgeInput() override { input.clear(); }
    void PurgeOutput() override { ++outputPurges; }
    uint32_t BytesWritten() override { return static_cast<uint32_t>(written.size()); }
    void HandleDleEvent(int code) override { dleEvents.push_back(code); }
    void Log(std::string_view text) override { log.emplace_back(text); }
    void LogBytes(bool sent, std::span<const uint8_t> bytes) override {
        byteLogs.emplace_back(sent, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }

    bool Logged(std::string_view text) const {
        for (const std::string& line : log)
            if (line == text) return true;
        return false;
    }

    std::deque<char> input;
    std::map<std::string, std::vector<std::string>> answers;
    std::vector<std::string> commands;
    std::vector<uint8_t> written;
    int outputPurges = 0;
    std::function<void(std::span<const uint8_t>)> onWrite;
    std::vector<bool> flowModes;
    std::vector<int> dleEvents;
    std::vector<std::string> log;
    std::vector<std::pair<bool, std::vector<uint8_t>>> byteLogs;
    uint32_t now = 1000;
};

}  // namespace fax

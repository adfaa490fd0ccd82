// A scripted modem port whose far end also speaks on its own: lines that arrive at given ticks
// (rings, caller ID, cadence reports), on the port's clock, which moves only while a read waits.
#pragma once

#include <algorithm>
#include <deque>
#include <string>

#include "kxdrv32/fax/tests/script_port.h"

namespace voice::test {

class TimedPort : public fax::ScriptPort {
public:
    // A line the modem sends `ticks` after the start (events in time order).
    void At(uint32_t ticks, const std::string& text) {
        events_.push_back({start_ + ticks, text + "\r\n"});
        lastEvent_ = start_ + ticks;
    }

    // The line's state is raised `ticks` after the start: the read waiting then is broken off.
    void AbortAt(uint32_t ticks) {
        events_.push_back({start_ + ticks, {}});
        lastEvent_ = start_ + ticks;
    }

    int ReadByte(int ticks) override {
        // A far end that has said all it will: a wait that still goes on is a fault, not a hang.
        if (events_.empty() && input.empty() && now > lastEvent_ + kGiveUpTicks) return fax::kPortAbort;
        if (aborted_) {
            aborted_ = false;
            return fax::kPortAbort;
        }
        Release();
        uint32_t until = now + static_cast<uint32_t>(std::max(ticks, 1));
        if (input.empty() && !events_.empty() && events_.front().tick <= until) {
            now = std::max(now, events_.front().tick);
            Release();
        }
        if (aborted_) {
            aborted_ = false;
            return fax::kPortAbort;
        }
        return ScriptPort::ReadByte(ticks);
    }

    bool SentCommand(const std::string& command) const {
        return std::find(commands.begin(), commands.end(), command) != commands.end();
    }

private:
    void Release() {
        while (!events_.empty() && events_.front().tick <= now) {
            if (events_.front().text.empty()) aborted_ = true;
            else Send(events_.front().text);
            events_.pop_front();
            if (aborted_) break;
        }
    }

    struct Event {
        uint32_t tick;
        std::string text;
    };
    std::deque<Event> events_;
    uint32_t start_ = now;
    uint32_t lastEvent_ = now;
    bool aborted_ = false;
    static constexpr uint32_t kGiveUpTicks = 5000;
};

}  // namespace voice::test

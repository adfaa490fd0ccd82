/*
 * Turns a scenario text into calls on a ModemSim in two passes. The first reads the text line by
 * line, splits each line into words, checks them and stores a closure for the call they stand for.
 * The second runs the closures in script order, once every line has been accepted. The time of an
 * "at" line goes to the sim as a delay, which the sim counts from the moment of the call; the
 * other instructions are settings made at once.
 */
#include "tools/modemsim/script.h"

#include "tools/modemsim/at_commands.h"

#include <functional>
#include <sstream>
#include <vector>

namespace modemsim {
namespace {

// Joins the words from index `first` with single spaces, so a run of blanks in the script shrinks
// to one. An index at or past the end gives an empty string.
std::string JoinFrom(const std::vector<std::string>& words, size_t first) {
    std::string out;
    for (size_t i = first; i < words.size(); ++i) out += (i > first ? " " : "") + words[i];
    return out;
}

// "<result words> [delay=<ms>]"
bool ParseResult(const std::vector<std::string>& words, size_t first, std::string* result, int* delayMs) {
    *delayMs = 0;
    // The delay word may stand anywhere among the result words and is taken out of them: "CONNECT
    // 9600 delay=500" gives the result "CONNECT 9600" and 500 ms. If it is repeated, the last one
    // counts.
    std::vector<std::string> kept;
    for (size_t i = first; i < words.size(); ++i) {
        if (words[i].rfind("delay=", 0) == 0) {
            if (!ParseDecimal(words[i].substr(6), delayMs)) return false;
        } else {
            kept.push_back(words[i]);
        }
    }
    *result = JoinFrom(kept, 0);
    // A line with a delay but no result words is refused.
    return !result->empty();
}

// Reads a DLE code written as one character or as 0x and two hex digits. A single digit is the
// character itself: "5" gives '5', not the value 5.
bool ParseDleCode(const std::string& word, char* code) {
    if (word.size() == 1) {
        *code = word[0];
        return true;
    }
    // Exactly two digits are required, so the value cannot exceed one byte.
    if (word.size() != 4 || word[0] != '0' || (word[1] != 'x' && word[1] != 'X')) return false;
    int value = 0;
    for (char c : word.substr(2)) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return false;
        // "0x1b" goes from 0 to 1, then to 1 * 16 + 11 = 27.
        value = value * 16 + digit;
    }
    *code = static_cast<char>(value);
    return true;
}

}  // namespace

bool ApplyScript(ModemSim& sim, std::string_view script, std::string* error) {
    // Nothing touches the sim while lines are being read, so a return through `fail` leaves it as
    // it was.
    std::vector<std::function<void()>> steps;
    std::istringstream in{std::string(script)};
    int lineNumber = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    for (std::string line; std::getline(in, line);) {
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in the text.
        ++lineNumber;
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words_in(line);
        std::vector<std::string> w;
        for (std::string word; words_in >> word;) w.push_back(word);
        if (w.empty()) continue;

        if (w[0] == "at") {
            int at = 0;
            // The size check also makes w[2] valid for every event below.
            if (w.size() < 3 || !ParseDecimal(w[1], &at)) return fail("at <ms> <event>");
            const std::string& what = w[2];
            if (what == "ring") {
                RingPlan plan;
                plan.firstAfterMs = at;
                size_t i = 3;
                // Both numbers are optional, and a word that does not parse is not consumed. In
                // "at 0 ring cid 555" the index stays at 3, where the cid check finds its word;
                // "ring 2 3000 cid 555" moves it to 5.
                if (i < w.size() && ParseDecimal(w[i], &plan.rings)) ++i;
                if (i < w.size() && ParseDecimal(w[i], &plan.intervalMs)) ++i;
                if (i < w.size() && w[i] == "cid") {
                    if (i + 1 >= w.size()) return fail("cid <number> [<name>]");
                    plan.withCallerId = true;
                    plan.callerId.number = w[i + 1];
                    // The name is everything after the number, and empty when nothing follows.
                    plan.callerId.name = JoinFrom(w, i + 2);
                } else if (i < w.size()) {
                    return fail("ring [<rings> [<interval ms>]] [cid <number> [<name>]]");
                }
                // The plan is captured by value because the closure runs after this loop's locals
                // are gone; the sim outlives the closures, so a reference will do.
                steps.push_back([&sim, plan] { sim.Ring(plan); });
            } else if (what == "line" || what == "nocr") {
                // Without further words the text is empty, which is accepted.
                std::string text = JoinFrom(w, 3);
                if (what == "line")
                    steps.push_back([&sim, text, at] { sim.SendLine(text, at); });
                else
                    steps.push_back([&sim, text, at] { sim.SendLineWithoutCr(text, at); });
            } else if (what == "dle") {
                char code = 0;
                if (w.size() != 4 || !ParseDleCode(w[3], &code)) return fail("dle <letter or 0xNN>");
                steps.push_back([&sim, code, at] { sim.SendDle(code, at); });
            } else if (what == "dtmf") {
                int gap = 200;
                // The gap is parsed only when a fifth word exists; otherwise 200 ms stands.
                if (w.size() < 4 || (w.size() > 4 && !ParseDecimal(w[4], &gap))) return fail("dtmf <keys> [<gap ms>]");
                std::string keys = w[3];
                steps.push_back([&sim, keys, at, gap] { sim.SendDtmf(keys, at, gap); });
            } else if (what == "handset") {
                // A missing word becomes an empty string, which matches no branch and ends in the
                // usage error.
                const std::string how = w.size() > 3 ? w[3] : "";
                int gap = 200;
                if (how == "up" && w.size() == 4) {
                    steps.push_back([&sim, at] { sim.LiftHandset(at); });
                } else if (how == "down" && w.size() == 4) {
                    steps.push_back([&sim, at] { sim.PutDownHandset(at); });
                } else if (how == "dial" && (w.size() == 5 || (w.size() == 6 && ParseDecimal(w[5], &gap)))) {
                    std::string digits = w[4];
                    steps.push_back([&sim, digits, at, gap] { sim.DialOnHandset(digits, at, gap); });
                } else {
                    return fail("handset up | down | dial <digits> [<gap ms>]");
                }
            } else if (what == "garbage") {
                int count = 0;
                if (w.size() != 4 || !ParseDecimal(w[3], &count)) return fail("garbage <count>");
                steps.push_back([&sim, count, at] { sim.SendGarbage(count, at); });
            } else if (what == "mute" || what == "unmute") {
                bool mute = what == "mute";
                steps.push_back([&sim, mute, at] { sim.SetMute(mute, at); });
            } else if (what == "vanish") {
                steps.push_back([&sim, at] { sim.Vanish(at); });
            } else {
                return fail("unknown event '" + what + "'");
            }
        } else if (w[0] == "flood") {
            int rings = 0;
            int interval = 0;
            if (w.size() < 4 || !ParseDecimal(w[2], &rings) || !ParseDecimal(w[3], &interval) ||
                (w.size() > 4 && w[4] != "answer" && w[4] != "silent"))
                return fail("flood <command> <rings> <interval ms> [answer|silent]");
            // Answering is the default: "flood +FRH 3 200" rings three times and then answers,
            // while a final "silent" leaves the answer out.
            bool answer = w.size() < 5 || w[4] == "answer";
            std::string command = w[1];
            steps.push_back([&sim, command, rings, interval, answer] {
                sim.FloodRingsOnCommand(command, rings, interval, answer);
            });
        } else if (w[0] == "lock-speed") {
            int speed = 0;
            if (w.size() != 2 || !ParseDecimal(w[1], &speed)) return fail("lock-speed <bit/s>");
            steps.push_back([&sim, speed] { sim.LockSpeed(static_cast<uint32_t>(speed)); });
        } else if (w[0] == "deaf-until-dtr") {
            steps.push_back([&sim] { sim.MuteUntilDtrDrop(); });
        } else if (w[0] == "dial" || w[0] == "answer") {
            std::string result;
            int delay = 0;
            if (!ParseResult(w, 1, &result, &delay)) return fail(w[0] + " <result> [delay=<ms>]");
            if (w[0] == "dial")
                steps.push_back([&sim, result, delay] { sim.SetDialResult(result, delay); });
            else
                steps.push_back([&sim, result, delay] { sim.SetAnswerResult(result, delay); });
        } else {
            return fail("unknown instruction '" + w[0] + "'");
        }
    }
    // Script order matters for settings: of two "dial" lines, the later one stays in force.
    for (auto& step : steps) step();
    return true;
}

}  // namespace modemsim

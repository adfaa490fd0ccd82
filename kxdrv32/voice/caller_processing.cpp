/*
 * Decides how a call is answered once the caller's number or name is known. ProcessCallerId drives
 * the rest: it reduces the number with RuleNumber, lets the first matching redefine.ini line
 * change the working answer settings, applies the black or white list, and then attaches the
 * phonebook names. The filter comes after the substitution, so a refusal overrides whatever a rule
 * switched on. Results go into CallerState and the call's AnswerSettings, which are changed in
 * place. Rule texts stay in Windows-1251 while they are matched and are converted to UTF-8 when
 * names are taken out of them.
 */
#include "kxdrv32/voice/caller_processing.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "kxdrv32/fax/fax_call.h"
#include "kxdrv32/fax/session_parameters.h"
#include "kxdrv32/voice/aon_number.h"
#include "kxdrv32/voice/wait_for_call.h"
#include "platform/codepage/codepage.h"

namespace voice {
namespace {

// Longer lines of the rule file are cut to this many bytes before matching, so an '=' beyond it is
// not seen.
constexpr size_t kLongestLine = 519;
// In bytes. A shorter quoted name counts as empty, which switches the greeting or script off.
constexpr size_t kShortestName = 4;
constexpr int kTicksPerSecond = 18;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The position of `key` in the upper-cased rule at or after `from`, outside quoted names and at
// the start of an item (the text's start or after a blank or separator), so a file name or another
// item's value can never pose as an item.
size_t FindItem(std::string_view upper, std::string_view key, size_t from) {
    // The scan begins at 0 even when `from` is further on, because the quotes before `from` decide
    // whether that position lies inside a name.
    bool quoted = false;
    for (size_t i = 0; i < upper.size(); ++i) {
        if (upper[i] == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted || i < from) continue;
        const bool atStart = i == 0 || IsBlank(upper[i - 1]) || upper[i - 1] == ',' || upper[i - 1] == ';';
        // substr stops at the end of the text, so a key cut off there simply compares unequal.
        if (atStart && upper.substr(i, key.size()) == key) return i;
    }
    return std::string_view::npos;
}

// A quoted name right after an item's '=': the name and the position after its closing quote;
// nothing without a complete pair of quotes.
std::optional<std::string> QuotedName(std::string_view text, size_t at, size_t* end) {
    *end = at;
    // On failure *end stays at `at`, so the caller goes on searching right behind the '='.
    if (at >= text.size() || text[at] != '"') return std::nullopt;
    const size_t close = text.find('"', at + 1);
    if (close == std::string_view::npos) return std::nullopt;
    *end = close + 1;
    return std::string(text.substr(at + 1, close - at - 1));
}

// A decimal number right after an item's '=' (an optional sign, then digits); the position after it.
std::optional<int32_t> Number(std::string_view text, size_t at, size_t* end) {
    size_t i = at;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    const size_t digits = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    *end = i;
    // A lone sign is no number, and the limit of six digits keeps the value well inside int32_t.
    // *end has moved past the digits even when the number is refused.
    if (i == digits || i - digits > 6) return std::nullopt;
    return std::atoi(std::string(text.substr(at, i - at)).c_str());
}

std::string ShortString(const uint8_t* field, size_t capacity) {
    // The first byte holds the length; limiting it to the field keeps a damaged record from
    // causing a read beyond it.
    const size_t n = std::min<size_t>(field[0], capacity - 1);
    return platform::Cp1251ToUtf8(std::string_view(reinterpret_cast<const char*>(field + 1), n));
}

}  // namespace

std::string RuleNumber(std::string_view numberText) {
    int unknown = 0;
    const std::string digits = KeepDigitsAndX(numberText, &unknown);
    // A number with two unknown digits can still match a rule; with three it becomes "UNKNOWN", as
    // does a single digit.
    if (digits.size() < 2 || unknown > 2) return "UNKNOWN";
    return digits;
}

std::optional<std::string> MatchRedefineLine(std::string_view rawLine, std::string_view number, std::string_view name) {
    std::string_view raw = rawLine.substr(0, kLongestLine);
    while (!raw.empty() && (raw.back() == '\r' || raw.back() == '\n')) raw.remove_suffix(1);
    // A comment line is never a rule, whatever it holds.
    if (raw.empty() || raw.front() == ';') return std::nullopt;
    // Matching uses the upper-cased copy, but results are cut from `raw` to keep the case of file
    // names. Positions carry over because both are single-byte texts of equal length.
    const std::string line = platform::Cp1251UpperText(raw);
    const bool numberLine = std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '?' || IsBlank(line[0]);
    // An "UNKNOWN" caller is compared with every line as if it were a number rule, so name rules
    // are not tried for it.
    if (number == "UNKNOWN" || numberLine) {
        // The '=' must stand exactly behind as many characters as the number has: "12?4=" fits
        // 1234 but not 12345. The size test comes first so that the index is valid.
        if (line.size() <= number.size() || line[number.size()] != '=') return std::nullopt;
        for (size_t i = 0; i < number.size(); ++i)
            if (line[i] != '?' && line[i] != number[i]) return std::nullopt;
        return std::string(raw.substr(number.size() + 1));
    }
    // At least two characters are needed before the '=', since one is dropped below and an empty
    // key would match every name. For "IVAN*=" the key is "IVAN".
    const size_t eq = line.find('=');
    if (eq == std::string::npos || eq < 2 || name.empty()) return std::nullopt;
    // The name rule: the text before the '=' except its last character begins the caller's name.
    const std::string key = line.substr(0, eq - 1);
    const std::string caller = platform::Utf8ToCp1251(name);
    if (caller.compare(0, key.size(), key) != 0) return std::nullopt;
    return std::string(raw.substr(eq + 1));
}

std::optional<std::string> FindRedefineRule(const std::string& file, std::string_view number, std::string_view name) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string line;
    while (std::getline(in, line)) {
        // The first match ends the search, so specific rules have to stand above general ones in
        // the file.
        if (auto rule = MatchRedefineLine(line, number, name)) return rule;
    }
    return std::nullopt;
}

RedefineItems ParseRedefineRule(std::string_view rule) {
    RedefineItems items;
    const std::string upper = platform::Cp1251UpperText(rule);
    size_t after = 0;  // later items only after the greeting's closing quote, then after the fax item
    if (size_t at = FindItem(upper, "REP=", 0); at != std::string::npos) {
        size_t end = at + 4;
        auto name = QuotedName(rule, at + 4, &end);
        // An item that is present without a usable name yields an empty string, not an absent
        // value: ApplyRedefineItems reads the first as "switch off" and the second as "leave
        // alone".
        items.greeting = name && name->size() >= kShortestName ? platform::Cp1251ToUtf8(*name) : std::string();
        after = end;
    }
    if (size_t at = FindItem(upper, "FAX=", after); at != std::string::npos) {
        size_t end = at + 4;
        // When the number is unreadable, the fax setting and `after` both stay as they were.
        // Otherwise REC, HOO and SCR are found only behind this item, in any order among
        // themselves.
        if (auto value = Number(rule, at + 4, &end)) {
            items.fax = *value;
            after = end;
        }
    }
    if (size_t at = FindItem(upper, "REC=", after); at != std::string::npos) {
        size_t end = at + 4;
        // A negative or unreadable value leaves the line's own recording setting in force.
        if (auto value = Number(rule, at + 4, &end); value && *value >= 0) items.recordSeconds = *value;
    }
    if (size_t at = FindItem(upper, "HOO=", after); at != std::string::npos) {
        size_t end = at + 4;
        if (auto value = Number(rule, at + 4, &end); value && *value >= 0) items.hooters = *value;
    }
    if (size_t at = FindItem(upper, "SCR=", after); at != std::string::npos) {
        size_t end = at + 4;
        auto name = QuotedName(rule, at + 4, &end);
        items.script = name && name->size() >= kShortestName ? platform::Cp1251ToUtf8(*name) : std::string();
    }
    return items;
}

void ApplyRedefineItems(const RedefineItems& items, AnswerSettings& a) {
    if (items.greeting) {
        a.greeting = *items.greeting;
        if (a.greeting.empty()) a.answerMode &= ~kAnswerGreeting;
        else a.answerMode |= kAnswerGreeting;
    }
    if (items.fax) {
        if (*items.fax) a.answerMode |= kAnswerFax;
        else a.answerMode &= ~kAnswerFax;
    }
    if (items.recordSeconds) {
        if (*items.recordSeconds) {
            a.answerMode |= kAnswerRecord;
            // Seconds become ticks: 10 gives 180. A value of 0 clears just the mode bit and leaves
            // recordTicks as it was.
            a.recordTicks = *items.recordSeconds * kTicksPerSecond;
        } else {
            a.answerMode &= ~kAnswerRecord;
        }
    }
    if (items.hooters) a.hooters = *items.hooters;
    if (items.script) {
        a.script = *items.script;
        // A named script does not turn scriptSwitch on; it replaces the script, and the switch
        // keeps the line's setting.
        if (a.script.empty()) a.scriptSwitch = false;
    }
}

std::string AbonentFullName(const TAbonRecord& r) {
    std::string name;
    for (const uint8_t* part : {r.LastName, r.FirstName, r.MiddleName}) {
        std::string text = ShortString(part, 64);
        if (text.empty() || text.front() == ' ') continue;
        if (!name.empty()) name += ' ';
        name += text;
    }
    return platform::Utf8CutToChars(name, 127);
}

std::string AbonentCompany(const TAbonRecord& r) { return platform::Utf8CutToChars(ShortString(r.Company, 64), 127); }

bool ProcessCallerId(fax::FaxLink& link, const CallerSettings& s, const CallerId& caller, CallerState& state,
                     AnswerSettings& answer, int source) {
    if (state.processed) return false;
    // The source doubles as the "already processed" mark, so callers must pass a nonzero one.
    state.processed = source;
    const std::string number = RuleNumber(caller.number);
    state.record = TAbonRecord{};
    state.bookPath.clear();

    if ((answer.answerMode & kAnswerAon) || s.pCid) {
        link.port.Log("Scan redefine.ini");
        if (auto rule = FindRedefineRule(s.redefineFile, number, caller.name)) {
            link.port.Log("Redefinition");
            state.redefined = true;
            ApplyRedefineItems(ParseRedefineRule(*rule), answer);
            // Something is left to answer with when a ring-type bit remains, or when bit 0 is set
            // together with a script or a nonzero aonCalls. Otherwise, with caller ID between the
            // rings, the call is marked as never answered.
            const bool answerable = (answer.answerMode & kAnswerRingTypeMask) ||
                                    ((answer.scriptSwitch || s.aonCalls) && (answer.answerMode & 0x1));
            if (!answerable && s.pCid) {
                answer.handoff &= kHandoffFaxOnSilence;
                state.neverAnswer = true;
            }
        }
    }

    state.rejected = 0;
    auto speak = [&] {
        const bool callerIdInUse = (answer.answerMode & kAnswerAon) || s.pCid;
        // Depends on state.rejected and the current answer mode, so it must run after the list
        // filter. startSpeaking may be an empty function, which must not be called.
        if (s.startSpeaking && s.speakAon && callerIdInUse && !(s.speakOnlyAllowed && state.rejected))
            s.startSpeaking();
    };
    if ((s.filterMode == kFilterBlackList || s.filterMode == kFilterWhiteList) && s.search) {
        const int32_t found = s.search(caller.number, state.bookPath, state.record, s.filterMode);
        fax::SessionLog(link, "SearchAbonent Filter=%i, N=%s, rez=%i", s.filterMode, caller.number.c_str(), found);
        // A hit refuses the caller on the black list and admits him on the white list; the names
        // are taken in both cases.
        if (found > 0) {
            if (s.filterMode == kFilterBlackList) state.rejected = kCallerBlackListed;
            state.name = AbonentFullName(state.record);
            state.company = AbonentCompany(state.record);
        } else if (s.filterMode == kFilterWhiteList) {
            state.rejected = kCallerNotWhiteListed;
        }
        if (state.rejected) {
            // Refusal clears the answer bits and the script, and the introductory tones take the
            // line's aonCalls count, replacing any count a rule gave.
            answer.answerMode &= ~kAnswerAnyMask;
            answer.scriptSwitch = false;
            answer.hooters = s.aonCalls;
        }
        // The list search has already supplied the record, so the full lookup is skipped.
        if (found > 0) {
            speak();
            return true;
        }
    }
    speak();
    if (number == "UNKNOWN") {
        // Nobody to look up: the caller-ID window shows the call as it is.
        if (s.showPanel) state.windowMode = 1;
        return true;
    }
    // With startLookup set, the record and names are not filled in here; without it, the search
    // below finishes before the function returns.
    if (s.startLookup) {
        link.port.Log("Full SearchAbonent started, N=" + caller.number);
        s.startLookup(caller.number);
    } else if (s.search) {
        // The caller's record in all the phonebooks, for the names of the call.
        std::string book;
        // Searched into locals so that a failed lookup leaves the cleared record and path in the
        // state.
        TAbonRecord record{};
        link.port.Log("Full SearchAbonent started, N=" + caller.number);
        const int32_t found = s.search(caller.number, book, record, kFilterNone);
        fax::SessionLog(link, "Full SearchAbonent result=%i", found);
        if (found >= 0) {
            state.record = record;
            state.bookPath = book;
            state.name = AbonentFullName(record);
            state.company = AbonentCompany(record);
        }
        if (s.showPanel) state.windowMode = 1;
    }
    return true;
}

}  // namespace voice

// What a known caller gets: a rule of the substitution file redefine.ini may change the greeting,
// fax acceptance, recording, introductory tones and script of the call; the caller is checked
// against the black or white list of the phonebooks; the caller's phonebook record and names are
// attached to the call. Runs once per call, from the ring loop or after the exchange's caller ID.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shared_records/book_records.h"
#include "kxdrv32/voice/answer_session.h"

namespace fax {
struct FaxLink;
}

namespace voice {

struct CallerId;

// Verdicts of the list filter.
constexpr int32_t kCallerBlackListed = 98;
constexpr int32_t kCallerNotWhiteListed = 119;

// FilterMode.
constexpr int32_t kFilterNone = 0;
constexpr int32_t kFilterBlackList = 1;
constexpr int32_t kFilterWhiteList = 2;

// Sources of the caller's number.
constexpr int32_t kCallerFromRings = 1;
constexpr int32_t kCallerFromAon = 2;

// The items of one substitution rule; an item the rule does not name stays empty.
struct RedefineItems {
    std::optional<std::string> greeting;  // "" switches the greeting off
    std::optional<int32_t> fax;           // nonzero accepts faxes
    std::optional<int32_t> recordSeconds; // 0 switches recording off
    std::optional<int32_t> hooters;       // never negative
    std::optional<std::string> script;    // "" switches the script off
};

// The caller's digits as rules see them: the digits and 'x' of the number text, or "UNKNOWN"
// when fewer than 2 were sent or more than 2 are unknown.
std::string RuleNumber(std::string_view numberText);

// The rule text of one line of redefine.ini for this caller, or nothing when the line does not
// apply. `number` is RuleNumber's result, `name` the caller's name as received.
std::optional<std::string> MatchRedefineLine(std::string_view line, std::string_view number, std::string_view name);
// The rule of the first line of the file that applies; nothing when none does or there is no file.
std::optional<std::string> FindRedefineRule(const std::string& file, std::string_view number, std::string_view name);
// The items of a rule text.
RedefineItems ParseRedefineRule(std::string_view rule);
// Applies the items to the call's working answer settings.
void ApplyRedefineItems(const RedefineItems& items, AnswerSettings& answer);

// The line's settings the caller processing reads.
struct CallerSettings {
    bool pCid = false;              // caller ID between the rings
    int32_t filterMode = kFilterNone;
    std::string redefineFile;       // redefine.ini of the data folder
    int32_t aonCalls = 7;
    // kxcommon's SearchAbonent (number text, book path out, record out, filter): > 0 found; empty
    // when the library lacks it.
    std::function<int32_t(const std::string& number, std::string& book, TAbonRecord& record, int32_t filter)> search;
    // Starts the full lookup of a known caller in all the phonebooks beside the call (the line's
    // caller thread); without it the lookup runs at once.
    std::function<void(const std::string& number)> startLookup;
    bool showPanel = false;  // ShowAonPanel: the caller-ID window shows the caller
    bool speakAon = false;          // SpeakAon: the caller is spoken on the PC
    bool speakOnlyAllowed = false;  // SpeakOnlyAllowed: a refused caller is not spoken
    // Starts speaking the caller beside the call (the line's caller thread).
    std::function<void()> startSpeaking;
};

// What the caller processing decided for this call.
struct CallerState {
    int32_t processed = 0;   // nonzero once processed (the source)
    int32_t rejected = 0;    // 0, kCallerBlackListed or kCallerNotWhiteListed
    bool redefined = false;  // a rule chose the call's answer settings
    bool neverAnswer = false;  // the rule left nothing to answer with (caller ID between rings)
    TAbonRecord record{};    // the caller's phonebook record
    std::string bookPath;
    std::string company, name;  // from the record, when it was found (UTF-8)
    int32_t windowMode = 0;     // 1: the caller-ID window shows this call
};

// The caller's name and company of a phonebook record (UTF-8): last, first and middle name joined
// by blanks (parts that are empty or begin with a blank left out).
std::string AbonentFullName(const TAbonRecord& record);
std::string AbonentCompany(const TAbonRecord& record);

// Processes the caller once: substitution (with AON in the answer mode or caller ID between the
// rings), the list filter and the names. `answerMode` tells whether AON is in use. Returns true
// when it ran (false when the caller was processed already).
bool ProcessCallerId(fax::FaxLink& link, const CallerSettings& settings, const CallerId& caller, CallerState& state,
                     AnswerSettings& answer, int source);

}  // namespace voice

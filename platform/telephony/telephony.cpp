/*
 * Loads telephony settings from an ini file into plain structs, writes the dialling locations
 * back, and turns a phone number into a dial string. Loading and saving choose their file
 * separately: reading may fall back to the system file, while writing goes to the user's or the
 * named one. Translation touches no file; it works on the settings passed in, choosing the
 * location, then the card, then parsing the number, and last expanding one rule. Since the
 * settings are a snapshot, a caller must load again to see a saved change.
 */
#include "platform/telephony/telephony.h"

#include "platform/ini/ini.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <cctype>
#include <cstdlib>
#include <pwd.h>

namespace platform {
namespace {

constexpr const char* kSystemFile = "/etc/movrafax/telephony.ini";

// Countries every installation knows; the settings file adds to them.
const Country kBuiltInCountries[] = {
    {1, 1, "United States of America", "G", "1FG", "011EFG"},
    {7, 7, "Russia", "G", "8WFG", "8W10EFG"},
    {33, 33, "France", "G", "0FG", "00EFG"},
    {44, 44, "United Kingdom", "G", "0FG", "00EFG"},
    {49, 49, "Germany", "G", "0FG", "00EFG"},
    {375, 375, "Belarus", "G", "8WFG", "8W10EFG"},
    {380, 380, "Ukraine", "G", "0FG", "00EFG"},
};

// The sources are tried in order. A relative XDG_CONFIG_HOME is passed over, as it would depend on
// the working directory, and the password database serves when HOME is unset or empty.
std::string UserConfigFolder() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') return config;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config";
    if (const struct passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir) return std::string(pw->pw_dir) + "/.config";
    return {};
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// The number after a section's prefix ("Location12" gives 12), or -1.
long SectionNumber(std::string_view section, std::string_view prefix) {
    // A bare prefix has no number, so "Location" gives -1 just as "Location1x" does. Callers take
    // only results above 0, which leaves "Location0" out as well.
    if (!StartsWithNoCase(section, prefix) || section.size() == prefix.size()) return -1;
    long value = 0;
    for (char c : section.substr(prefix.size())) {
        // The limit is tested before the multiplication, so the value never exceeds 100000000 * 10
        // + 9, which fits even a 32-bit long.
        if (c < '0' || c > '9' || value > 100000000) return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The value passes through int in both directions, so a negative result comes back as a large
// unsigned number.
uint32_t ReadUnsigned(const IniSnapshot& ini, std::string_view section, std::string_view key, uint32_t fallback) {
    return static_cast<uint32_t>(ini.ReadInt(section, key, static_cast<int>(fallback)));
}

bool IsDialSymbol(char c) {
    return (c >= '0' && c <= '9') || std::string_view("*#,!@$WwPpTtABCDabcd").find(c) != std::string_view::npos;
}

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '-' || c == '.' || c == '/'; }

struct Canonical {
    std::string countryCode, areaCode, subscriber;
};

// Splits "+49 (30) 123-45" into "49", "30" and "12345". The caller has already checked the leading
// "+", and the fields of out must start empty because digits are appended to them. Without
// brackets no area is recognised: "+49 30 12345" gives an empty area and the subscriber "3012345".
uint32_t ParseCanonical(std::string_view text, Canonical* out) {
    size_t i = 1;  // after the "+"
    auto skipBlanks = [&] {
        while (i < text.size() && IsSeparator(text[i])) ++i;
    };
    skipBlanks();
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') out->countryCode += text[i++];
    // The digit run ends only at a non-digit, so "+493012345" is taken as one long country code
    // and refused here. A separator or a bracket must follow the country code.
    if (out->countryCode.empty() || out->countryCode.size() > 4) return kLineErrInvalCountryCode;
    skipBlanks();
    if (i < text.size() && text[i] == '(') {
        const size_t close = text.find(')', i);
        if (close == std::string_view::npos) return kLineErrInvalAddress;
        for (char c : text.substr(i + 1, close - i - 1)) {
            // The area keeps digits only, whereas the subscriber part below also accepts dial
            // symbols such as "," or "#".
            if (c >= '0' && c <= '9')
                out->areaCode += c;
            else if (!IsSeparator(c))
                return kLineErrInvalAddress;
        }
        i = close + 1;
    }
    for (; i < text.size(); ++i) {
        if (IsDialSymbol(text[i]))
            out->subscriber += text[i];
        else if (!IsSeparator(text[i]))
            return kLineErrInvalAddress;
    }
    return out->subscriber.empty() ? uint32_t{kLineErrInvalAddress} : 0u;
}

// Tells whether the subscriber's number begins with one of the comma-separated prefixes: with
// ",555,556,", "5551234" matches and "5571234" does not.
bool InTollList(std::string_view list, std::string_view subscriber) {
    size_t begin = 0;
    while (begin < list.size()) {
        size_t end = list.find(',', begin);
        if (end == std::string_view::npos) end = list.size();
        const std::string_view prefix = list.substr(begin, end - begin);
        // The outer commas yield empty items, which must be skipped because an empty prefix would
        // match every number. A number shorter than the prefix cannot match.
        if (!prefix.empty() && subscriber.substr(0, prefix.size()) == prefix) return true;
        begin = end + 1;
    }
    return false;
}

// Makes a single pass over the rule, so inserted text is not expanded again, even if a card's text
// contains an E or a G. With country 49, area 30 and subscriber 12345, "8W10EFG" becomes
// "8W10493012345".
std::string Expand(std::string_view rule, const Canonical& number, std::string_view cardText) {
    std::string out;
    for (char c : rule) {
        switch (c) {
        case 'E': case 'e': out += number.countryCode; break;
        case 'F': case 'f': out += number.areaCode; break;
        case 'G': case 'g': out += number.subscriber; break;
        case 'H': case 'h': out += cardText; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace

namespace {

// The file the tests name, or null.
const char* NamedFile() {
    const char* file = std::getenv("KX_TELEPHONY_FILE");
    // An empty variable counts as unset.
    return file && *file ? file : nullptr;
}

}  // namespace

std::string UserTelephonySettingsFile() {
    if (const char* file = NamedFile()) return file;
    return UserConfigFolder() + "/movrafax/telephony.ini";
}

std::string TelephonySettingsFile() {
    const std::string user = UserTelephonySettingsFile();
    // A named file is returned even when it does not exist, so a test run never falls back to the
    // system file.
    return NamedFile() || FileExists(user) ? user : kSystemFile;
}

int SaveDialingLocations(const std::vector<DialingLocation>& locations, uint32_t currentLocation) {
    const std::string file = UserTelephonySettingsFile();
    std::error_code ec;
    // The copy is made only when the user has no file yet. From then on loading prefers the user's
    // file, so without the copy the lines and cards of the system file would vanish from view.
    if (!FileExists(file)) {
        std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
        if (ec) return ec.value();
        // The lines and cards the administrator set up come along.
        if (FileExists(kSystemFile)) {
            std::filesystem::copy_file(kSystemFile, file, ec);
            if (ec) return ec.value();
        }
    }
    IniFile ini(file);
    std::vector<std::string> old;
    // The names are collected as the file spells them, because the prefix matches in any case and
    // "location3" must go too. Sections that loading does not take for locations, such as
    // "Location0", stay.
    for (const std::string& section : ini.Snapshot()->Sections())
        if (SectionNumber(section, "Location") > 0) old.push_back(section);
    int error = 0;
    const bool written = ini.Update(
        [&](IniEditor& edit) {
            // Deleting comes before writing because the optional keys below are left out when they
            // hold their default. A reused id would otherwise keep an old TollPrefixList or
            // PreferredCard.
            for (const std::string& section : old) edit.DeleteSection(section);
            for (const DialingLocation& l : locations) {
                const std::string section = "Location" + std::to_string(l.id);
                edit.WriteString(section, "Name", l.name);
                edit.WriteString(section, "CountryCode", std::to_string(l.countryCode));
                // Loading falls back to the country code when this key is absent, so only a
                // differing id needs writing.
                if (l.countryId != l.countryCode) edit.WriteString(section, "CountryId", std::to_string(l.countryId));
                edit.WriteString(section, "CityCode", l.cityCode);
                edit.WriteString(section, "LocalAccessCode", l.localAccessCode);
                edit.WriteString(section, "LongDistanceAccessCode", l.longDistanceAccessCode);
                if (!l.tollPrefixList.empty()) edit.WriteString(section, "TollPrefixList", l.tollPrefixList);
                if (!l.cancelCallWaiting.empty()) edit.WriteString(section, "CancelCallWaiting", l.cancelCallWaiting);
                if (l.preferredCard) edit.WriteString(section, "PreferredCard", std::to_string(l.preferredCard));
                edit.WriteString(section, "Options", std::to_string(l.options));
            }
            edit.WriteString("Telephony", "CurrentLocation", std::to_string(currentLocation));
        },
        &error);
    // EIO stands in when the update fails without giving an error number, so a failure never
    // returns 0.
    return written ? 0 : (error ? error : EIO);
}

TelephonySettings LoadTelephonySettings() {
    const auto ini = IniFile(TelephonySettingsFile()).Snapshot();
    TelephonySettings s;
    // The built-in countries go in first so that a section of the file can find and replace them
    // below.
    s.countries.assign(std::begin(kBuiltInCountries), std::end(kBuiltInCountries));
    s.currentLocation = ReadUnsigned(*ini, "Telephony", "CurrentLocation", 0);
    s.preferredCard = ReadUnsigned(*ini, "Telephony", "PreferredCard", 0);
    for (const std::string& section : ini->Sections()) {
        // Any section beginning with "Line" counts, whatever follows; unlike the other kinds it
        // needs no number.
        if (StartsWithNoCase(section, "Line")) {
            TelephonyLine line;
            // The id is the line's position in the vector, so adding or removing an earlier
            // section in the file renumbers the lines after it.
            line.deviceId = static_cast<uint32_t>(s.lines.size());
            line.section = section;
            line.name = ini->ReadString(section, "Name", "");
            line.device = ini->ReadString(section, "Device", "");
            const std::string kind = ini->ReadString(section, "Kind", "modem");
            // An absent or empty Kind means a modem.
            line.modem = kind.empty() || StartsWithNoCase(kind, "modem");
            line.maxRate = ReadUnsigned(*ini, section, "MaxRate", 115200);
            line.attachedTo = ini->ReadString(section, "AttachedTo", line.device);
            line.flowControlSoft = ini->ReadString(section, "FlowControl_Soft", "");
            line.flowControlHard = ini->ReadString(section, "FlowControl_Hard", "");
            s.lines.push_back(std::move(line));
        } else if (long id = SectionNumber(section, "Location"); id > 0) {
            DialingLocation l;
            l.id = static_cast<uint32_t>(id);
            l.name = ini->ReadString(section, "Name", "");
            l.countryCode = ReadUnsigned(*ini, section, "CountryCode", 0);
            l.countryId = ReadUnsigned(*ini, section, "CountryId", l.countryCode);
            l.cityCode = ini->ReadString(section, "CityCode", "");
            l.localAccessCode = ini->ReadString(section, "LocalAccessCode", "");
            l.longDistanceAccessCode = ini->ReadString(section, "LongDistanceAccessCode", "");
            l.tollPrefixList = ini->ReadString(section, "TollPrefixList", "");
            l.cancelCallWaiting = ini->ReadString(section, "CancelCallWaiting", "");
            l.preferredCard = ReadUnsigned(*ini, section, "PreferredCard", 0);
            l.options = ReadUnsigned(*ini, section, "Options", 0);
            s.locations.push_back(std::move(l));
        } else if (long id = SectionNumber(section, "Card"); id > 0) {
            CallingCard c;
            c.id = static_cast<uint32_t>(id);
            c.name = ini->ReadString(section, "Name", "");
            c.options = ReadUnsigned(*ini, section, "Options", 0);
            c.number = ini->ReadString(section, "Number", "");
            c.sameAreaRule = ini->ReadString(section, "SameAreaRule", "");
            c.longDistanceRule = ini->ReadString(section, "LongDistanceRule", "");
            c.internationalRule = ini->ReadString(section, "InternationalRule", "");
            s.cards.push_back(std::move(c));
        } else if (long id = SectionNumber(section, "Country"); id > 0) {
            Country c;
            c.id = static_cast<uint32_t>(id);
            c.countryCode = ReadUnsigned(*ini, section, "CountryCode", c.id);
            c.name = ini->ReadString(section, "Name", "");
            c.sameAreaRule = ini->ReadString(section, "SameAreaRule", "G");
            c.longDistanceRule = ini->ReadString(section, "LongDistanceRule", "");
            c.internationalRule = ini->ReadString(section, "InternationalRule", "");
            // An entry with the same id is replaced whole, not merged: a [Country7] section
            // holding only a Name loses the built-in long-distance and international rules. Of two
            // sections with the same id, the later wins.
            auto same = std::find_if(s.countries.begin(), s.countries.end(), [&](const Country& k) { return k.id == c.id; });
            if (same != s.countries.end())
                *same = std::move(c);
            else
                s.countries.push_back(std::move(c));
        }
    }
    // New countries were appended at the end, so the table is sorted again by id.
    std::sort(s.countries.begin(), s.countries.end(), [](const Country& a, const Country& b) { return a.id < b.id; });
    return s;
}

std::string ReadLineValue(const TelephonyLine& line, std::string_view name) {
    // Reads the file again on each call, so the value may be newer than the line it is asked for.
    return IniFile(TelephonySettingsFile()).ReadString(line.section, name, "");
}

// Works through fixed steps: location, card, plain or canonical number, reach of the call, rule,
// and last the two strings. Every failure returns before out is filled, so out then holds empty
// strings.
uint32_t TranslateNumber(const TelephonySettings& settings, std::string_view number, uint32_t locationId,
                         uint32_t cardId, uint32_t options, TranslatedNumber* out) {
    if (!out) return kLineErrInvalPointer;
    *out = {};
    if (settings.locations.empty()) return kLineErrIniFileCorrupt;
    const uint32_t wanted = locationId ? locationId : settings.currentLocation;
    auto location = std::find_if(settings.locations.begin(), settings.locations.end(),
                                 [&](const DialingLocation& l) { return l.id == wanted; });
    if (location == settings.locations.end()) {
        // Only an id the caller asked for can fail here. A currentLocation that matches no entry
        // falls back to the first location too.
        if (locationId) return kLineErrInvalLocation;
        location = settings.locations.begin();  // no current location set: the first one
    }
    // With the override, cardId 0 switches the location's preferred card off rather than falling
    // back to it.
    const uint32_t useCard = (options & kTranslateCardOverride) ? cardId : location->preferredCard;
    const CallingCard* card = nullptr;
    if (useCard != 0) {
        auto found = std::find_if(settings.cards.begin(), settings.cards.end(),
                                  [&](const CallingCard& c) { return c.id == useCard; });
        // This check precedes the look at the number, so an unknown card fails even a number that
        // would be dialled as it stands.
        if (found == settings.cards.end()) return kLineErrInvalCard;
        card = &*found;
    }

    while (!number.empty() && (number.front() == ' ' || number.front() == '\t')) number.remove_prefix(1);
    while (!number.empty() && (number.back() == ' ' || number.back() == '\t')) number.remove_suffix(1);
    if (number.empty()) return kLineErrInvalAddress;
    const std::string waiting =
        (options & kTranslateCancelCallWaiting) ? location->cancelCallWaiting : std::string();
    // Such a number gets neither access code nor rule, and its characters are not checked; only
    // the call-waiting code goes in front.
    if (number.front() != '+') {
        // Not in the canonical form: dialled as it stands.
        out->dialable = waiting + std::string(number);
        out->displayable = out->dialable;
        return 0;
    }

    Canonical canonical;
    if (uint32_t error = ParseCanonical(number, &canonical)) return error;
    // The rules come from the country the call is made from, as it decides how to dial out. The
    // lookup uses countryId, since the id may differ from the country code.
    auto country = std::find_if(settings.countries.begin(), settings.countries.end(),
                                [&](const Country& c) { return c.id == location->countryId; });
    if (country == settings.countries.end()) return kLineErrInvalCountryCode;

    enum class Reach { kSameArea, kLongDistance, kInternational } reach;
    // Take a location with country code 49, city 30 and toll list ",555,". "+49 (30) 12345" is in
    // the same area; "+49 (30) 5551234" is long distance through the toll list, and "+49 (89)
    // 12345" through its area; "+44 (20) 12345" is international. The codes are compared as text,
    // so "+049" does not equal 49.
    if (canonical.countryCode != std::to_string(location->countryCode))
        reach = Reach::kInternational;
    else if ((canonical.areaCode.empty() || canonical.areaCode == location->cityCode) &&
             !InTollList(location->tollPrefixList, canonical.subscriber))
        reach = Reach::kSameArea;
    else
        reach = Reach::kLongDistance;
    // A toll number given without an area still needs one for the F of the rule: "+49 5551234"
    // from city 30 under "0FG" becomes "0305551234".
    if (reach == Reach::kLongDistance && canonical.areaCode.empty()) canonical.areaCode = location->cityCode;

    // A card that leaves a rule empty uses the country's rule for that reach.
    auto pick = [&](const std::string& cardRule, const std::string& countryRule) {
        return card && !cardRule.empty() ? cardRule : countryRule;
    };
    std::string rule;
    switch (reach) {
    case Reach::kSameArea: rule = pick(card ? card->sameAreaRule : "", country->sameAreaRule); break;
    case Reach::kLongDistance: rule = pick(card ? card->longDistanceRule : "", country->longDistanceRule); break;
    case Reach::kInternational: rule = pick(card ? card->internationalRule : "", country->internationalRule); break;
    }
    // Reached when neither card nor country has a rule, as with a country section that omits
    // LongDistanceRule; the subscriber's number is then dialled alone.
    if (rule.empty()) rule = "G";
    // The long-distance access code also serves international calls; when it is empty, the local
    // one is used.
    const std::string access = reach != Reach::kSameArea && !location->longDistanceAccessCode.empty()
                                   ? location->longDistanceAccessCode
                                   : location->localAccessCode;
    out->dialable = waiting + access + Expand(rule, canonical, card ? card->number : "");
    // Differs from the dialable string only where the rule contains H: the card's name in brackets
    // replaces its number, which keeps the number off the display.
    out->displayable = waiting + access + Expand(rule, canonical, card ? "[" + card->name + "]" : "");
    return 0;
}

}  // namespace platform

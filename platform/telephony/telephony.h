// The telephony stand-in: the system's telephony service has no twin here, so this small model of
// our own keeps what the suite asks of it. Its lines are the modem devices named in a settings
// file; its dialling locations, calling cards and countries come from the same file (with a
// built-in table of countries), and numbers are translated by their dialling rules.
//
// The settings file, telephony.ini: KX_TELEPHONY_FILE when set (tests), else the user's
// $XDG_CONFIG_HOME/movrafax/telephony.ini when it exists, else /etc/movrafax/telephony.ini.
//
//   [Telephony]    CurrentLocation=<id>  PreferredCard=<id>
//   [Line...]      one section a line, in file order; device ids count from 0 in that order.
//                  Name=, Device=/dev/ttyACM0, Kind=modem (isdn, network: lines that are not
//                  modems), MaxRate=, AttachedTo= (default: the device), FlowControl_Soft=,
//                  FlowControl_Hard=, and any other modem values the engine reads by name.
//   [Location<id>] Name=, CountryCode=, CountryId= (default: the country code), CityCode=,
//                  LocalAccessCode=, LongDistanceAccessCode=, TollPrefixList= (",555,556,"),
//                  CancelCallWaiting=, PreferredCard=, Options= (1: pulse dialling)
//   [Card<id>]     Name=, Options=, Number=, SameAreaRule=, LongDistanceRule=, InternationalRule=
//   [Country<id>]  CountryCode=, Name=, SameAreaRule=, LongDistanceRule=, InternationalRule=
//                  (adds to or replaces the built-in entry of that id)
//
// Dialling rules use the system's letters: E the country code, F the area code, G the
// subscriber's number, H the calling card's number; every other character is dialled as it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Result codes as the telephony service reports them.
inline constexpr uint32_t kLineErrBadDeviceId = 0x80000002;
inline constexpr uint32_t kLineErrIncompatibleApiVersion = 0x8000000C;
inline constexpr uint32_t kLineErrIniFileCorrupt = 0x8000000E;
inline constexpr uint32_t kLineErrInvalAddress = 0x80000010;
inline constexpr uint32_t kLineErrInvalAppHandle = 0x80000014;
inline constexpr uint32_t kLineErrInvalCard = 0x8000001E;
inline constexpr uint32_t kLineErrInvalCountryCode = 0x80000022;
inline constexpr uint32_t kLineErrInvalLocation = 0x8000002D;
inline constexpr uint32_t kLineErrInvalPointer = 0x80000035;
inline constexpr uint32_t kLineErrNoDevice = 0x80000042;
inline constexpr uint32_t kLineErrNoMem = 0x80000044;
inline constexpr uint32_t kLineErrOperationUnavail = 0x80000049;

// Options of a number translation.
inline constexpr uint32_t kTranslateCardOverride = 0x1;
inline constexpr uint32_t kTranslateCancelCallWaiting = 0x2;

// Location option: the location dials by pulses.
inline constexpr uint32_t kLocationPulseDial = 0x1;

struct TelephonyLine {
    uint32_t deviceId = 0;
    std::string section;  // the line's section in the settings file: its values by name
    std::string name;
    std::string device;
    bool modem = true;    // offers the pass-through bearer mode
    uint32_t maxRate = 0;
    std::string attachedTo;
    std::string flowControlSoft;
    std::string flowControlHard;
};

struct CallingCard {
    uint32_t id = 0;
    uint32_t options = 0;
    std::string name;
    std::string number;
    std::string sameAreaRule, longDistanceRule, internationalRule;
};

struct DialingLocation {
    uint32_t id = 0;
    uint32_t countryCode = 0;
    uint32_t countryId = 0;
    uint32_t preferredCard = 0;
    uint32_t options = 0;
    std::string name;
    std::string cityCode;
    std::string localAccessCode;
    std::string longDistanceAccessCode;
    std::string tollPrefixList;
    std::string cancelCallWaiting;
};

struct Country {
    uint32_t id = 0;
    uint32_t countryCode = 0;
    std::string name;
    std::string sameAreaRule, longDistanceRule, internationalRule;
};

struct TelephonySettings {
    std::vector<TelephonyLine> lines;
    std::vector<CallingCard> cards;
    std::vector<DialingLocation> locations;
    std::vector<Country> countries;  // the built-in table with the file's additions, by id
    uint32_t currentLocation = 0;
    uint32_t preferredCard = 0;
};

std::string TelephonySettingsFile();

// The settings as the file holds them now (no file: no lines, cards or locations).
TelephonySettings LoadTelephonySettings();

// The file the user's own changes go to: KX_TELEPHONY_FILE when set, else the user's file.
std::string UserTelephonySettingsFile();
// Replaces every [Location<id>] section by `locations` and sets the current location, in the
// user's file; the first change starts from a copy of the system's file, and the lines, cards and
// countries stay as they are. 0, or the errno of the failure (the file is then unchanged).
int SaveDialingLocations(const std::vector<DialingLocation>& locations, uint32_t currentLocation);

// A value of a line's section by name ("MatchingDeviceId", "Init1", ...); empty when absent.
std::string ReadLineValue(const TelephonyLine& line, std::string_view name);

struct TranslatedNumber {
    std::string dialable;     // what the modem dials
    std::string displayable;  // the same with a calling card's number shown by the card's name
};

// Translates `number` by the dialling rules of location `locationId` (0: the current one).
// A number in the canonical form "+<country> [(<area>)] <number>" is dialled by the location's
// rules for the same area, another area or another country (a card's rules when a card is used:
// `cardId` with kTranslateCardOverride, else the location's preferred card; card 0 is none);
// any other number is dialled as it stands. kTranslateCancelCallWaiting puts the location's
// cancel-call-waiting code first. 0, or kLineErrInvalAddress, kLineErrInvalCountryCode,
// kLineErrInvalCard, kLineErrInvalLocation, kLineErrIniFileCorrupt (no location at all).
uint32_t TranslateNumber(const TelephonySettings& settings, std::string_view number, uint32_t locationId,
                         uint32_t cardId, uint32_t options, TranslatedNumber* out);

}  // namespace platform

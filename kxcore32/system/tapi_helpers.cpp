// The telephony helpers over the suite's telephony stand-in (platform/telephony): the lines are
// the modem devices its settings name, and locations, cards, countries and number translation
// are its own model. No line events arrive, so the callbacks given are kept but never called.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "kxcore32/kxcore32.h"
#include "kxcore32/system/export_guard.h"
#include "platform/codepage/codepage.h"
#include "platform/gdi/handle_table.h"
#include "platform/gdi/memory_blocks.h"
#include "platform/telephony/telephony.h"

namespace kxcore32 {
namespace {

constexpr uint32_t kAnyDevice = 0xFFFFFFFF;
constexpr uint32_t kCurrentLocation = 0xFFFFFFFF;
constexpr uint32_t kApiVersion = 0x20000;
constexpr uint32_t kModemCapabilities = 0x1C0;  // dial billing, quiet and dial tone waits
constexpr uint32_t kMediaModes = 0x14;          // interactive voice, data modem
constexpr uint32_t kBearerVoice = 0x1;
constexpr uint32_t kBearerData = 0x10;
constexpr uint32_t kBearerPassThrough = 0x40;
constexpr size_t kTextChars = 39;
constexpr size_t kTranslatedChars = 255;

struct TapiApp {
    TapiLineCallback callback;
    std::string name;
};

platform::HandleTable<TapiApp>& Apps() {
    static platform::HandleTable<TapiApp> table(platform::kHandleKindTapiApp);
    return table;
}

std::atomic<uint32_t>& LineCount() {
    static std::atomic<uint32_t> count{0};
    return count;
}

// The library's own callback: the programs that use it take no calls.
void LibraryCallback(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t) {}

// UTF-8 text into a field of the system's records: Windows-1251, cut to `chars`, NUL-terminated.
void PutText(char* field, size_t chars, const std::string& text) {
    const std::string bytes = platform::Utf8ToCp1251(text);
    const size_t n = std::min(bytes.size(), chars);
    std::memcpy(field, bytes.data(), n);
    field[n] = 0;
}

uint32_t PermanentId(const std::string& section) {
    uint32_t hash = 2166136261u;
    for (char c : section) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    return hash;
}

void FillLine(const platform::TelephonyLine& line, TapiLineInfo* info) {
    std::memset(info, 0, sizeof *info);
    info->deviceId = line.deviceId;
    info->addressCount = 1;
    info->apiVersion = kApiVersion;
    info->deviceCapabilities = kModemCapabilities;
    info->mediaModes = kMediaModes;
    info->bearerModes = line.modem ? kBearerVoice | kBearerPassThrough : kBearerVoice | kBearerData;
    info->maxRate = line.maxRate;
    info->permanentLineId = PermanentId(line.section);
    PutText(info->lineName, sizeof info->lineName - 1,
            line.name.empty() ? "Line " + std::to_string(line.deviceId) : line.name);
    PutText(info->registryKey, sizeof info->registryKey - 1, line.section);
    PutText(info->attachedTo, sizeof info->attachedTo - 1, line.attachedTo);
    PutText(info->flowControlSoft, sizeof info->flowControlSoft - 1, line.flowControlSoft);
    PutText(info->flowControlHard, sizeof info->flowControlHard - 1, line.flowControlHard);
}

uint32_t Start(TapiLineCallback callback, const char* name, uint32_t* lineCountOut, uint32_t* appOut) {
    if (!callback || !appOut) return platform::kLineErrInvalPointer;
    const uint32_t lines = static_cast<uint32_t>(platform::LoadTelephonySettings().lines.size());
    const uint32_t app = Apps().Add(std::make_shared<TapiApp>(TapiApp{callback, name ? name : ""}));
    if (!app) return platform::kLineErrNoMem;
    LineCount().store(lines);
    *appOut = app;
    if (lineCountOut) *lineCountOut = lines;
    return 0;
}

// Negotiating a version for a device: the device must be one of the lines.
uint32_t Negotiate(const platform::TelephonySettings& settings, uint32_t device, uint32_t app) {
    if (!Apps().Find(app)) return platform::kLineErrInvalAppHandle;
    return device < settings.lines.size() ? 0 : platform::kLineErrBadDeviceId;
}

uint32_t Translate(char* dialableOut, char* displayableOut, uint32_t card, const char* number, uint32_t device,
                   uint32_t location, uint32_t app) {
    if (!number || !dialableOut || !displayableOut) return platform::kLineErrInvalPointer;
    const platform::TelephonySettings settings = platform::LoadTelephonySettings();
    if (uint32_t error = Negotiate(settings, device, app)) return error;
    platform::TranslatedNumber translated;
    const uint32_t result = platform::TranslateNumber(
        settings, platform::Cp1251ToUtf8(number), location == kCurrentLocation ? 0 : location, card,
        platform::kTranslateCardOverride | platform::kTranslateCancelCallWaiting, &translated);
    if (result) return result;
    PutText(dialableOut, kTranslatedChars, translated.dialable);
    PutText(displayableOut, kTranslatedChars, translated.displayable);
    return 0;
}

}  // namespace
}  // namespace kxcore32

using namespace kxcore32;

KX_EXPORT uint32_t aInitTAPI(TapiLineCallback callback, const char* applicationName, uint32_t /*reserved*/,
                             uint32_t* lineCountOut, uint32_t* applicationOut) {
    return Guarded<uint32_t>(platform::kLineErrNoMem, platform::kLineErrIniFileCorrupt, [&]() -> uint32_t {
        return Start(callback, applicationName, lineCountOut, applicationOut);
    });
}

KX_EXPORT uint32_t aOpenTAPI(uint32_t* lineCountOut, uint32_t* applicationOut, const char* applicationName) {
    return Guarded<uint32_t>(platform::kLineErrNoMem, platform::kLineErrIniFileCorrupt, [&]() -> uint32_t {
        return Start(LibraryCallback, applicationName, lineCountOut, applicationOut);
    });
}

KX_EXPORT uint32_t aCloseTAPI(uint32_t application) {
    return Guarded<uint32_t>(platform::kLineErrNoMem, platform::kLineErrInvalAppHandle, [&]() -> uint32_t {
        return Apps().Remove(application) ? 0 : platform::kLineErrInvalAppHandle;
    });
}

KX_EXPORT uint32_t GetNumTAPILines(void) { return LineCount().load(); }

KX_EXPORT uint32_t aGetLinesInfo(TapiLineInfo* lines, uint32_t devices, uint32_t application) {
    return Guarded<uint32_t>(0u, 0u, [&]() -> uint32_t {
        if (!lines || !Apps().Find(application)) return 0;
        const platform::TelephonySettings settings = platform::LoadTelephonySettings();
        uint32_t filled = 0;
        for (uint32_t device = 0; device < devices && device < settings.lines.size(); ++device) {
            // Only modems (lines with the pass-through bearer mode) are listed.
            if (settings.lines[device].modem) FillLine(settings.lines[device], &lines[filled++]);
        }
        return filled;
    });
}

KX_EXPORT uint32_t aGetTAPICaps(TapiCaps** capsOut, uint32_t device, uint32_t application) {
    return Guarded<uint32_t>(platform::kLineErrNoMem, platform::kLineErrIniFileCorrupt, [&]() -> uint32_t {
        if (!capsOut) return platform::kLineErrInvalPointer;
        *capsOut = nullptr;
        const platform::TelephonySettings settings = platform::LoadTelephonySettings();
        if (device != kAnyDevice)
            if (uint32_t error = Negotiate(settings, device, application)) return error;
        if (settings.locations.empty()) return platform::kLineErrIniFileCorrupt;

        const size_t cards = settings.cards.size(), locations = settings.locations.size(),
                     countries = settings.countries.size();
        const size_t size = sizeof(TapiCaps) + sizeof(TapiCardEntry) * cards + sizeof(TapiLocationEntry) * locations +
                            sizeof(TapiCountryEntry) * countries;
        auto* caps = static_cast<TapiCaps*>(platform::LocalAlloc(platform::kLmemZeroInit, size));
        if (!caps) return platform::kLineErrNoMem;
        caps->totalSize = static_cast<uint32_t>(size);
        caps->cardCount = static_cast<uint32_t>(cards);
        caps->cardsOffset = sizeof(TapiCaps);
        caps->locationCount = static_cast<uint32_t>(locations);
        caps->locationsOffset = static_cast<uint32_t>(caps->cardsOffset + sizeof(TapiCardEntry) * cards);
        caps->countryCount = static_cast<uint32_t>(countries);
        caps->countriesOffset = static_cast<uint32_t>(caps->locationsOffset + sizeof(TapiLocationEntry) * locations);
        caps->currentLocationId = settings.currentLocation ? settings.currentLocation : settings.locations[0].id;
        caps->preferredCardId = settings.preferredCard;

        auto* cardEntries = TapiCapsCards(caps);
        for (size_t i = 0; i < cards; ++i) {
            const platform::CallingCard& c = settings.cards[i];
            cardEntries[i].permanentCardId = c.id;
            cardEntries[i].options = c.options;
            PutText(cardEntries[i].name, kTextChars, c.name);
        }
        auto* locationEntries = TapiCapsLocations(caps);
        for (size_t i = 0; i < locations; ++i) {
            const platform::DialingLocation& l = settings.locations[i];
            TapiLocationEntry& e = locationEntries[i];
            e.permanentLocationId = l.id;
            e.countryCode = l.countryCode;
            e.countryId = l.countryId;
            e.preferredCardId = l.preferredCard;
            e.options = l.options;
            PutText(e.name, kTextChars, l.name);
            PutText(e.cityCode, kTextChars, l.cityCode);
            PutText(e.localAccessCode, kTextChars, l.localAccessCode);
            PutText(e.longDistanceAccessCode, kTextChars, l.longDistanceAccessCode);
            PutText(e.tollPrefixList, kTextChars, l.tollPrefixList);
            PutText(e.cancelCallWaiting, kTextChars, l.cancelCallWaiting);
        }
        auto* countryEntries = TapiCapsCountries(caps);
        for (size_t i = 0; i < countries; ++i) {
            const platform::Country& c = settings.countries[i];
            TapiCountryEntry& e = countryEntries[i];
            e.countryId = c.id;
            e.countryCode = c.countryCode;
            PutText(e.name, kTextChars, c.name);
            PutText(e.sameAreaRule, kTextChars, c.sameAreaRule);
            PutText(e.longDistanceRule, kTextChars, c.longDistanceRule);
            PutText(e.internationalRule, kTextChars, c.internationalRule);
        }
        *capsOut = caps;
        return 0;
    });
}

KX_EXPORT uint32_t aTraslateNumber(char* dialableOut, char* displayableOut, uint32_t card, const char* number,
                                   uint32_t device, uint32_t application) {
    return Guarded<uint32_t>(platform::kLineErrNoMem, platform::kLineErrIniFileCorrupt, [&]() -> uint32_t {
        return Translate(dialableOut, displayableOut, card, number, device, kCurrentLocation, application);
    });
}

KX_EXPORT uint32_t aTraslateNumberEx(char* dialableOut, char* displayableOut, uint32_t card, const char* number,
                                     uint32_t device, uint32_t location, uint32_t application) {
    return Guarded<uint32_t>(platform::kLineErrNoMem, platform::kLineErrIniFileCorrupt, [&]() -> uint32_t {
        // The location is handed to the translation; the user's current location never changes.
        return Translate(dialableOut, displayableOut, card, number, device, location, application);
    });
}

// The telephony helpers' records: TapiLineInfo, one modem line, and TapiCaps, the dialling
// capabilities (calling cards, locations, countries) in one block that the caller frees.
// Texts are Windows-1251, NUL-terminated within their fields.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TapiLineInfo {
    uint32_t deviceId;
    uint32_t addressCount;
    uint32_t apiVersion;
    uint32_t deviceCapabilities;
    uint32_t mediaModes;
    uint32_t bearerModes;
    uint32_t maxRate;
    uint32_t permanentLineId;
    char lineName[256];       // "Line <device id>" when the line has no name
    char registryKey[256];    // where the line's modem values are: its section of telephony.ini
    char attachedTo[64];      // the port (device) the modem is attached to
    char flowControlSoft[32];
    char flowControlHard[32];
} TapiLineInfo;

typedef struct TapiCardEntry {
    uint32_t permanentCardId;
    uint32_t options;
    char name[40];
} TapiCardEntry;

typedef struct TapiLocationEntry {
    uint32_t permanentLocationId;
    uint32_t countryCode;
    uint32_t countryId;
    uint32_t preferredCardId;
    uint32_t options;         // bit 0: pulse dialling
    char name[40];
    char cityCode[40];
    char localAccessCode[40];
    char longDistanceAccessCode[40];
    char tollPrefixList[40];
    char cancelCallWaiting[40];
} TapiLocationEntry;

typedef struct TapiCountryEntry {
    uint32_t countryId;
    uint32_t countryCode;
    char name[40];
    char sameAreaRule[40];
    char longDistanceRule[40];
    char internationalRule[40];
} TapiCountryEntry;

// The block's head. The entries follow at the offsets given (from the start of the block):
// the cards, then the locations, then the countries. The size is 36 + 48 x cards + 260 x
// locations + 168 x countries.
typedef struct TapiCaps {
    uint32_t totalSize;
    uint32_t locationCount;
    uint32_t locationsOffset;
    uint32_t currentLocationId;
    uint32_t cardCount;
    uint32_t cardsOffset;
    uint32_t preferredCardId;
    uint32_t countryCount;
    uint32_t countriesOffset;
} TapiCaps;

#ifdef __cplusplus
}  // extern "C"
#include <type_traits>
static_assert(sizeof(TapiLineInfo) == 672);
static_assert(offsetof(TapiLineInfo, lineName) == 32);
static_assert(offsetof(TapiLineInfo, registryKey) == 288);
static_assert(offsetof(TapiLineInfo, attachedTo) == 544);
static_assert(offsetof(TapiLineInfo, flowControlSoft) == 608);
static_assert(offsetof(TapiLineInfo, flowControlHard) == 640);
static_assert(sizeof(TapiCardEntry) == 48);
static_assert(sizeof(TapiLocationEntry) == 260);
static_assert(offsetof(TapiLocationEntry, name) == 20);
static_assert(sizeof(TapiCountryEntry) == 168);
static_assert(offsetof(TapiCountryEntry, name) == 8);
static_assert(sizeof(TapiCaps) == 36);
static_assert(offsetof(TapiCaps, locationsOffset) == 8);
static_assert(offsetof(TapiCaps, cardsOffset) == 20);
static_assert(offsetof(TapiCaps, countriesOffset) == 32);

// The entries of a block.
template <typename Entry, typename Caps>
auto* TapiCapsEntries(Caps* caps, uint32_t offset) {
    using Byte = std::conditional_t<std::is_const_v<Caps>, const uint8_t, uint8_t>;
    using Result = std::conditional_t<std::is_const_v<Caps>, const Entry, Entry>;
    return reinterpret_cast<Result*>(reinterpret_cast<Byte*>(caps) + offset);
}
template <typename Caps>
auto* TapiCapsCards(Caps* caps) { return TapiCapsEntries<TapiCardEntry>(caps, caps->cardsOffset); }
template <typename Caps>
auto* TapiCapsLocations(Caps* caps) { return TapiCapsEntries<TapiLocationEntry>(caps, caps->locationsOffset); }
template <typename Caps>
auto* TapiCapsCountries(Caps* caps) { return TapiCapsEntries<TapiCountryEntry>(caps, caps->countriesOffset); }
#endif

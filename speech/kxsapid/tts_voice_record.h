// TtsVoiceRecord: one voice as the speech library lists it and as callers name the voice to
// speak with. Exchanged with the speakers and the main program's settings dialog.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#pragma pack(push, 1)
struct TtsVoiceRecord {
    int32_t generation;  // 4 = a SAPI 4 mode; any other value = a SAPI 5 voice (the list writes 5)
    char name[256];      // Windows-1251, NUL-terminated: the mode name or the voice description
    int32_t volume;      // speaking: 0 leaves the engine's own setting, as do rate and pitch of 0
    int32_t lowestVolume;
    int32_t highestVolume;
    int32_t rate;
    int32_t lowestRate;
    int32_t highestRate;
    int32_t pitch;
    int32_t lowestPitch;
    int32_t highestPitch;
    uint8_t unused[512];
};
#pragma pack(pop)

static_assert(sizeof(TtsVoiceRecord) == 808);
static_assert(offsetof(TtsVoiceRecord, name) == 4);
static_assert(offsetof(TtsVoiceRecord, volume) == 260);
static_assert(offsetof(TtsVoiceRecord, lowestVolume) == 264);
static_assert(offsetof(TtsVoiceRecord, highestVolume) == 268);
static_assert(offsetof(TtsVoiceRecord, rate) == 272);
static_assert(offsetof(TtsVoiceRecord, lowestRate) == 276);
static_assert(offsetof(TtsVoiceRecord, highestRate) == 280);
static_assert(offsetof(TtsVoiceRecord, pitch) == 284);
static_assert(offsetof(TtsVoiceRecord, lowestPitch) == 288);
static_assert(offsetof(TtsVoiceRecord, highestPitch) == 292);
static_assert(offsetof(TtsVoiceRecord, unused) == 296);

inline constexpr int32_t kTtsGenerationSapi4 = 4;
inline constexpr int32_t kTtsGenerationSapi5 = 5;

// Puts a Windows-1251 name into the record, cut to the 255 bytes it holds.
inline void SetTtsVoiceName(TtsVoiceRecord& record, std::string_view name1251) {
    const size_t n = name1251.size() < sizeof record.name ? name1251.size() : sizeof record.name - 1;
    std::memcpy(record.name, name1251.data(), n);
    record.name[n] = 0;
}

// The built-in chipset profiles as data: each profile's texts and numbers, serialised into the
// ChipProfile record by GetChipParam.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "kxcore32/voice/chip_profile.h"

namespace chip {

struct FormatRow {
    int32_t formatId;
    int32_t sampleRate;
    int32_t portSpeed;
    const char* record = "";
    const char* record2 = "";
    const char* play = "";
    const char* play2 = "";
};

struct ProfileData {
    const char* name = "";
    uint32_t features = 0;
    const char* callerIdSetup = "";
    const char* callerIdReset = "";
    const char* callerIdKeyword = "";
    const char* callerIdSeparator = "";
    const char* flowControl = "";
    const char* callerIdOn = "";
    const char* callerIdOff = "";
    bool callerIdOnly = false;  // the record ends after the caller-ID part
    int32_t gainMinimum = 0;
    int32_t gainMaximum = 0;
    int32_t defaultFormat = 0;
    const char* enterVoice = "";
    const char* voiceInit = "";
    const char* leaveVoice = "";
    const char* classFragment = "";
    const char* receiveGain = "";
    const char* startRecord = "";
    const char* transmitGain = "";
    const char* startPlay = "";
    const char* fullDuplex = "";
    const char* endPlay = "";
    const char* abortPlay = "";
    const char* endRecord = "";
    const char* abortRecord = "";
    std::array<const char*, kChipLineCount> lines = {"", "", "", "", "", "", "", "", ""};
    std::array<const char*, 3> speakerphone = {"", "", ""};
    int16_t speakerGainMinimum = 0;
    int16_t speakerGainMaximum = 0;
    int16_t microphoneGainMinimum = 0;
    int16_t microphoneGainMaximum = 0;
    const char* speakerphoneGain = "";
    const char* tone = "";
    const char* dtmf = "";
    // 16 event letters; a zero byte is an event the chip does not have.
    std::array<char, 16> dleLetters = {};
    std::span<const FormatRow> formats = {};
};

// Makes a profile from another by changing some of its values.
template <class Change>
constexpr ProfileData Derive(ProfileData base, Change change) {
    change(base);
    return base;
}

constexpr uint32_t Bits(std::initializer_list<int> bits) {
    uint32_t word = 0;
    for (int bit : bits) word |= 1u << bit;
    return word;
}

struct ChipCode {
    int16_t code;
    const ProfileData* profile;
};

// The chip codes in lookup order, ended by code 0.
std::span<const ChipCode> ChipCodes();

// Serialises a profile; returns its record length.
int WriteProfile(const ProfileData& profile, uint8_t* out);

}  // namespace chip

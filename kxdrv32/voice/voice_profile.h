// The voice dialect of a line's modem: the chipset profile copied for each voice operation, the
// format rows chosen for recording and playing, the devices, and the working values the record,
// play and detection code take from them.
//
// Where the descriptions of the profile disagree, this header settles it:
// - Offsets are those of ChipProfile (kxcore32/voice/chip_profile.h): voice-mode command at 214,
//   voice-init at 246, the caller-ID slots 48..129. The "+48 voice mode", "+246 end of capture" and
//   "+504 dial suffix" of the caller-ID answer path are not profile slots; 504 lies in LINE-A.
// - The answer preparation of a line is its own setting, not profile slot 80, so zeroing the
//   caller-ID slots for software caller ID (pCID) does not take it away.
// - ChipFlags: bit 5 (0x20) asks for the voice line to be prepared before the speakerphone; bit 21
//   (0x200000) marks the modems whose silence commands are #VSS/#VSD; bit 22 (0x400000) keeps the
//   pulse-dial hold without limit. The other readings of bits 21 and 22 are not used.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kxcore32/voice/chip_profile.h"
#include "kxdrv32/voice/modem_voice_formats.h"

namespace voice {

struct VoiceLine;

// How the modem's data bytes carry samples.

// The line device of a voice operation (RecordDevice, PlayDevice).
enum VoiceDeviceCode : int32_t {
    kDeviceLine = 0,
    kDevicePhone = 1,
    kDeviceSpeaker = 2,
    kDeviceMicrophone = 3,
    kDeviceSpeakerphone = 4,
    kDeviceLineA = 5,
    kDevicePhoneAndLine = 6,
    kDeviceSpeakerAndLine = 7,
    kDeviceMicrophone2 = 8,
    kDeviceLineWithoutConnection = 9,
    kDeviceAnswer = 12,   // "ATA"
    kDeviceOffHook = 13,  // "ATH1"
};

// ChipFlags bits the voice code reads.
constexpr uint32_t kChipSoftwareFlow = 1u << 0;
constexpr uint32_t kChipHardwareFlow = 1u << 1;
constexpr uint32_t kChipXonAfterRecordStart = 1u << 2;   // 0x11 after the record start command
constexpr uint32_t kChipDc2AfterPlayStart = 1u << 4;     // DLE DC2 after the play start command
constexpr uint32_t kChipPrepareSpeakerphone = 1u << 5;
constexpr uint32_t kChipToneLengthTenMs = 1u << 10;      // DTMF lengths in 10 ms units
constexpr uint32_t kChipNoSemicolon = 1u << 11;          // a dial command stays in voice mode without ';'
constexpr uint32_t kChipVoiceDigitDialling = 1u << 13;   // dialling in parts sends DTMF digit by digit
constexpr uint32_t kChipUnlimitedPulseHold = 1u << 22;
constexpr uint32_t kChipAonRegisters23 = 1u << 23;
constexpr uint32_t kChipAonRegisters24 = 1u << 24;
constexpr uint32_t kChipNoVoice = 1u << 31;

// Positions of the 16 event letters.
enum EventLetter : int {
    kLetterDialTone,
    kLetterBusy,
    kLetterAnswerTone,
    kLetterCallingTone,
    kLetterThirdTone,
    kLetterDataDle,
    kLetterRing,
    kLetterOnHook,
    kLetterOffHook,
    kLetterOnHook2,
    kLetterOffHook2,
    kLetterTiming,
    kLetterPacketStart,
    kLetterPacketEnd,
    kLetterDtmfShield,
    kLetterDtmfEnd,
};

// The copied profile: the fixed part and at most 15 format rows.
constexpr int kVoiceProfileBytes = 2422;

// Chip codes with their own data protocol.
constexpr int kChipBinaryProtocol = 80;

struct VoiceProfile {
    alignas(4) std::array<uint8_t, kVoiceProfileBytes> bytes{};
    bool known = false;     // the chip code is in the table
    bool hasVoice = false;  // and it has voice formats
    uint32_t chipFlags = 0;
    std::array<char, 16> letters{};
    int32_t recordFormat = 0, recordRate = 8000, recordPortSpeed = 19200;
    int32_t playFormat = 0, playRate = 8000, playPortSpeed = 19200;
    int32_t analysisRate = 8000;
    std::string recordSelect, recordSelect2, playSelect, playSelect2;
    // The modem's list of formats lacks the direction's format: its selection fails (80).
    bool recordFormatLacking = false, playFormatLacking = false;
    int32_t recordDevice = kDeviceLine, playDevice = kDeviceLine;
    int32_t recordRow = 0, playRow = 0;  // the rows in use
    // The detection tables of the record rate, the analysis block and the detection window.
    std::array<int16_t, 27> toneTable{};
    std::array<int16_t, 10> bandTable{};
    int32_t blockSamples = 128, halfBlock = 64;
    int32_t analysisBlockLength = 62;
    int32_t detectionWindow = 325;
    int32_t voiceChunkBytes = 0;  // the demonstration line's pace

    const ChipProfile& chip() const { return *reinterpret_cast<const ChipProfile*>(bytes.data()); }
    ChipProfile& chip() { return *reinterpret_cast<ChipProfile*>(bytes.data()); }
};

// A text slot of the profile (not always zero-terminated).
std::string ProfileText(const char* slot, size_t size);
// "IMA ADPCM", "SIGNED 16bit", ...; "" for a code without a name.
std::string_view VoiceFormatName(int32_t format);
// "LINE", "MODEM's PHONE", ...; "" for codes above 9.
std::string_view VoiceDeviceName(int32_t device);
// The command that selects a device in one direction (record true, play false).
std::string VoiceDeviceCommand(const VoiceProfile& profile, int32_t device, bool record);

// The row of the profile with the voice format `formatId`, or -1 when the profile has none.
int FormatRowOf(const VoiceProfile& profile, int32_t formatId);

// Another row for a line whose modem refused the format of the rows `tried`: one that sends none
// of the `refused` commands and, when the modem listed its formats, one the list has; of those
// one of the same sample rate as the refused one first, then the nearest in the profile. -1: none.
int OtherFormatRow(const VoiceLine& v, bool record, const std::vector<int>& tried,
                   const std::vector<std::string>& refused);

// Loads the chip profile of the line into the line's working values. Rows of -1 or out of range
// select the profile's default row.
void LoadVoiceProfile(VoiceLine& v, int playDevice, int recordDevice, int playRow, int recordRow);
void LogVoiceDevice(VoiceLine& v, int32_t device);
void LogVoiceFormat(VoiceLine& v, int32_t format);

// The value a gain command carries: minimum + (maximum - minimum) x level / 100.
int32_t GainValue(const ChipProfile& chip, int32_t level);
// The gain command of a format ("AT+VGR=%i") with the level.
std::string GainCommand(const ChipProfile& chip, const char* format, int32_t level);

// The silence threshold of a silence volume.
int32_t ComputeSilenceThreshold(int32_t silenceVolume);
// The demonstration line's bytes per pace step of a format at a rate.
int32_t VoiceChunkBytes(int32_t format, int32_t rate);

}  // namespace voice

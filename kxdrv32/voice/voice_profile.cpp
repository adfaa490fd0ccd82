/*
 * Turns the chip profile of a line's modem into the working values for recording, playing and
 * detection. LoadVoiceProfile copies the profile into the line, picks one format row per direction
 * and takes rates, port speeds and select commands from it. It has to run first, because the row
 * and device lookups read the copied bytes. OtherFormatRow then finds a replacement row when a
 * modem has refused a format; the rest are small lookups, calculations and log helpers.
 */
#include "kxdrv32/voice/voice_profile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "kxcore32/kxcore32.h"
#include "kxdrv32/fax/session_parameters.h"
#include "kxdrv32/voice/detection_tables.h"
#include "kxdrv32/voice/modem_format_list.h"
#include "kxdrv32/voice/voice_line.h"

namespace voice {
namespace {

struct FormatName {
    int32_t format;
    std::string_view name;
};

constexpr FormatName kFormatNames[] = {
    {kVoiceImaAdpcm, "IMA ADPCM"},
    {kVoiceG721, "G 721"},
    {kVoiceMuLaw, "MULAW"},
    {kVoiceALaw, "MALAW"},
    {kVoiceCirrusALaw, "CIRRUS ALAW"},
    {kVoiceRockwell4, "ROCKWELL ADPCM 4bit"},
    {kVoiceRockwell3, "ROCKWELL ADPCM 3bit"},
    {kVoiceRockwell2, "ROCKWELL ADPCM 2bit"},
    {kVoiceIma3, "IMA ADPCM3"},
    {kVoiceImaKelto, "IMA ADPCM(KELTO)"},
    {kVoiceImaUsr, "IMA ADPCM (USR)"},
    {kVoiceSigned8, "SIGNED 8bit"},
    {kVoiceSigned16, "SIGNED 16bit"},
    {kVoicePcm8, "PCM 8bit"},
    {kVoiceKelto2, "KELTO ADPCM 2bit"},
    {kVoiceKelto3, "KELTO ADPCM 3bit"},
    {kVoiceKelto4, "KELTO ADPCM 4bit"},
    {kVoiceRc2, "RC ADPCM 2bit"},
    {kVoiceRc4, "RC ADPCM 4bit"},
    {kVoiceGsmUsrFramed, "GSM610 (USR) Encapsulated"},
    {kVoiceGsmUsrPlain, "GSM610 (USR) Un-Encapsulated"},
};

// Indexed by device code, so the order must follow VoiceDeviceCode from 0 to 9. Codes 10 and 11
// have slots in kDeviceSlots but no name here.
constexpr std::string_view kDeviceNames[] = {
    "LINE", "MODEM's PHONE", "MODEM's SPEAKER", "MODEM's MICROPHONE", "SPEAKERPHONE",
    "LINE-A", "PHONE & LINE", "SPEAKER & LINE", "MICROPHONE", "LINE without connection",
};

// The device slot of each code, per direction (record, play); -1 for the codes that are commands.
struct DeviceSlots {
    int record;
    int play;
};
// Indexed by device code 0 to 11. The speaker (2) plays to its own slot but records from the line;
// the microphone (3) records from its own slot but plays to the line.
constexpr DeviceSlots kDeviceSlots[] = {
    {kChipLine, kChipLine},
    {kChipPhone, kChipPhone},
    {kChipLine, kChipSpeaker},
    {kChipMicrophone, kChipLine},
    {-1, -1},  // the speakerphone is a mode of its own
    {kChipLineA, kChipLineA},
    {kChipPhoneAndLine, kChipPhoneAndLine},
    {kChipSpeakerAndLine, kChipSpeakerAndLine},
    {kChipMicrophone2, kChipMicrophone2},
    {kChipLineWithoutConnection, kChipLineWithoutConnection},
    {kChipLine, kChipLine},
    {kChipLine, kChipLine},
};

void InstallDetectionTables(VoiceProfile& p, int32_t rate) {
    // Other rates keep the tables installed before.
    if (const DetectionTables* t = DetectionTablesForRate(rate)) {
        p.toneTable = t->tones;
        p.bandTable = t->aon;
    }
}

// The rows lie directly behind the fixed ChipProfile part in the same array. The index is not
// checked here, so it must be below formatCount.
const ChipVoiceFormat& Row(const VoiceProfile& p, int index) {
    return reinterpret_cast<const ChipVoiceFormat*>(p.bytes.data() + sizeof(ChipProfile))[index];
}

// With 5 rows and default 2, rows 0 to 4 stay as they are, while -1 and 5 both become 2.
int ResolveRow(const ChipProfile& chip, int row) {
    return row < 0 || row >= chip.formatCount ? chip.defaultFormat : row;
}

}  // namespace

int FormatRowOf(const VoiceProfile& profile, int32_t formatId) {
    const ChipProfile& chip = profile.chip();
    for (int row = 0; row < chip.formatCount; ++row)
        if (Row(profile, row).formatId == formatId) return row;
    return -1;
}

// Drops the unsuitable rows and keeps the best ranked of the rest. Commands are compared with
// refused after the modem's own format code has been put in, so refused must hold them in that
// final form.
int OtherFormatRow(const VoiceLine& v, bool record, const std::vector<int>& tried,
                   const std::vector<std::string>& refused) {
    const VoiceProfile& p = v.profile;
    const ChipProfile& chip = p.chip();
    const int current = record ? p.recordRow : p.playRow;
    const int32_t rate = record ? p.recordRate : p.playRate;
    const ModemFormatList& list = v.modemFormats;
    const bool listed = list.read && !list.offered.empty();
    int best = -1;
    // Pairs compare left to right and false sorts before true, so an equal rate outweighs any
    // distance. With current row 3 at 8000, row 6 at 8000 ranks (0, 3) and beats row 2 at 7200
    // with (1, 1).
    auto rank = [&](int row) { return std::pair(Row(p, row).sampleRate != rate, std::abs(row - current)); };
    for (int row = 0; row < chip.formatCount; ++row) {
        if (std::find(tried.begin(), tried.end(), row) != tried.end()) continue;
        const ChipVoiceFormat& f = Row(p, row);
        std::string first = ProfileText(record ? f.recordCommand : f.playCommand, sizeof f.recordCommand);
        std::string second = ProfileText(record ? f.recordCommand2 : f.playCommand2, sizeof f.recordCommand2);
        // Only commands that name a format by +VSM= are tied to the modem's list; rows selected by
        // other commands stay candidates even if the list lacks their format.
        if (listed && (first.find("+VSM=") != std::string::npos || second.find("+VSM=") != std::string::npos)) {
            const int code = OfferedFormatCode(list.offered, f.formatId);
            if (code < 0) continue;
            first = WithFormatCode(first, code);
            second = WithFormatCode(second, code);
        }
        const bool sendsRefused = std::any_of(refused.begin(), refused.end(), [&](const std::string& c) {
            return c == first || c == second;
        });
        if (sendsRefused) continue;
        if (best < 0 || rank(row) < rank(best)) best = row;
    }
    return best;
}

std::string ProfileText(const char* slot, size_t size) { return std::string(slot, strnlen(slot, size)); }

std::string_view VoiceFormatName(int32_t format) {
    for (const FormatName& f : kFormatNames)
        if (f.format == format) return f.name;
    return {};
}

std::string_view VoiceDeviceName(int32_t device) {
    return device >= 0 && device < static_cast<int32_t>(std::size(kDeviceNames)) ? kDeviceNames[device] : "";
}

// An empty result means that no command selects the device: the speakerphone, an unknown code or
// an empty slot in the profile.
std::string VoiceDeviceCommand(const VoiceProfile& profile, int32_t device, bool record) {
    if (device == kDeviceAnswer) return "ATA";
    if (device == kDeviceOffHook) return "ATH1";
    if (device < 0 || device >= static_cast<int32_t>(std::size(kDeviceSlots))) return {};
    int slot = record ? kDeviceSlots[device].record : kDeviceSlots[device].play;
    if (slot < 0) return {};
    return ProfileText(profile.chip().lines[slot], sizeof profile.chip().lines[slot]);
}

// The division drops the fraction: a range of 0 to 31 at level 50 gives 1550 / 100 = 15. The level
// is not clamped, so 110 would give 34.
int32_t GainValue(const ChipProfile& chip, int32_t level) {
    return chip.gainMinimum + (chip.gainMaximum - chip.gainMinimum) * level / 100;
}

// The slot of at most 16 bytes serves as a printf pattern, so it must hold exactly one int
// conversion. With value 15, "AT+VGR=%i" becomes "AT+VGR=15".
std::string GainCommand(const ChipProfile& chip, const char* format, int32_t level) {
    std::string pattern = ProfileText(format, 16);
    if (pattern.empty()) return {};
    char command[64];
    std::snprintf(command, sizeof command, pattern.c_str(), GainValue(chip, level));
    return command;
}

// The factor shrinks as the volume grows: 200 gives 400, 1000 gives 1500, and 2000 stays 2000.
int32_t ComputeSilenceThreshold(int32_t volume) {
    if (volume < 300) return volume * 2;
    if (volume < 1500) return volume * 3 / 2;
    return volume;
}

// A step is a ninth of a second, with one byte per sample as the base. At 8000 that is 888 bytes;
// 4-bit formats give 444, 3-bit 333, 16-bit 1776, and GSM is paced like 2-bit with 222.
int32_t VoiceChunkBytes(int32_t format, int32_t rate) {
    int32_t bytes = rate / 9;
    switch (format) {
        case kVoiceImaAdpcm: case kVoiceG721: case kVoiceRockwell4: case kVoiceImaKelto:
        case kVoiceImaUsr: case kVoiceKelto4: case kVoiceRc4:
            return bytes / 2;
        case kVoiceRockwell3: case kVoiceIma3: case kVoiceKelto3:
            return bytes * 3 / 8;
        case kVoiceRockwell2: case kVoiceKelto2: case kVoiceRc2: case kVoiceGsmUsrFramed:
        case kVoiceGsmUsrPlain:
            return bytes / 4;
        case kVoiceSigned16:
            return bytes * 2;
        default:
            return bytes;
    }
}

void LoadVoiceProfile(VoiceLine& v, int playDevice, int recordDevice, int playRow, int recordRow) {
    VoiceProfile& p = v.profile;
    p.playDevice = playDevice;
    p.recordDevice = recordDevice;
    // Wipes the previous chip's bytes, so that whatever lies beyond a shorter profile reads as
    // zero.
    p.bytes.fill(0);
    const int length = GetChipParam(v.settings.chipCode, p.bytes.data());
    p.known = length > 0;
    p.hasVoice = false;
    p.recordFormatLacking = p.playFormatLacking = false;
    ChipProfile& chip = p.chip();
    const bool demo = v.settings.demoLine;

    // The requested devices are dropped here and both become off-hook. An ordinary line returns
    // with its earlier formats and select commands still in place, so check hasVoice before using
    // them.
    if (!p.known) {
        // No voice functions on this line: voice answering off.
        v.settings.answerMode &= 0x60;
        v.workingAnswerMode &= 0x60;
        v.settings.voiceSend = 0;
        v.workingVoiceSend = 0;
        v.recordAfterDial = false;
        p.recordPortSpeed = p.playPortSpeed = 19200;
        p.recordRate = p.playRate = p.analysisRate = 8000;
        p.chipFlags = 0;
        p.playDevice = p.recordDevice = kDeviceOffHook;
        if (!demo) return;
        p.recordFormat = p.playFormat = kVoiceSigned16;
        v.level.silenceLength = 300;
        p.voiceChunkBytes = 1776;  // 8000 / 9 x 2, as every other 16-bit stream
        InstallDetectionTables(p, 8000);
        return;
    }

    p.chipFlags = chip.features;
    if ((chip.features & kChipNoVoice) || chip.formatCount <= 0) {
        // Keeps bits 0 and 6 of the working mode and sets bit 5: 0x47 becomes 0x61. The stored
        // setting is overwritten from the working mode, not from its own old value.
        const uint32_t kept = (v.workingAnswerMode & 0x41) | 0x20;
        v.settings.answerMode = kept;
        v.workingAnswerMode = kept;
        v.recordAfterDial = false;
        p.recordRate = p.playRate = p.analysisRate = 8000;
        if (v.settings.pCid) std::memset(p.bytes.data() + offsetof(ChipProfile, callerIdSetup), 0, 130 - 48);
        return;
    }

    p.hasVoice = true;
    p.playRow = ResolveRow(chip, playRow);
    p.recordRow = ResolveRow(chip, recordRow);
    const ChipVoiceFormat& play = Row(p, p.playRow);
    const ChipVoiceFormat& record = Row(p, p.recordRow);
    p.playFormat = play.formatId;
    p.playRate = play.sampleRate;
    p.playPortSpeed = play.portSpeed;
    p.playSelect = ProfileText(play.playCommand, sizeof play.playCommand);
    p.playSelect2 = ProfileText(play.playCommand2, sizeof play.playCommand2);
    p.recordFormat = record.formatId;
    p.recordRate = record.sampleRate;
    p.analysisRate = record.sampleRate;
    p.recordPortSpeed = record.portSpeed;
    p.recordSelect = ProfileText(record.recordCommand, sizeof record.recordCommand);
    p.recordSelect2 = ProfileText(record.recordCommand2, sizeof record.recordCommand2);
    ApplyModemVoiceFormats(v);
    // Software caller ID: the modem's own caller-ID commands are not sent.
    if (v.settings.pCid) std::memset(p.bytes.data() + offsetof(ChipProfile, callerIdSetup), 0, 130 - 48);
    std::memcpy(p.letters.data(), chip.dleLetters, p.letters.size());
    p.blockSamples = 128;
    p.halfBlock = 64;
    InstallDetectionTables(p, p.recordRate);
    // 1280 is 128 samples times 10, so a timeMen in tenths of a second gives a number of
    // 128-sample blocks: 52 at 8000 gives 325.
    p.detectionWindow = v.settings.timeMen * p.recordRate / 1280;
    p.analysisBlockLength = p.recordRate / 128;
    if (demo) {
        v.level.silenceLength = 300;
        p.voiceChunkBytes = VoiceChunkBytes(p.recordFormat, p.recordRate);
    }
}

void LogVoiceDevice(VoiceLine& v, int32_t device) {
    std::string_view name = VoiceDeviceName(device);
    if (!name.empty()) fax::SessionLog(v.link, "Modem Voice Device: %.*s", static_cast<int>(name.size()), name.data());
}

void LogVoiceFormat(VoiceLine& v, int32_t format) {
    std::string_view name = VoiceFormatName(format);
    fax::SessionLog(v.link, "Modem Voice Format: %.*s", static_cast<int>(name.size()), name.data());
}

}  // namespace voice

// ChipProfile: the voice dialect of one voice-modem chipset family, as GetChipParam hands it to
// the engine and the settings dialogs. A variable-length record copied byte for byte: the fixed
// part of 802 bytes and one 108-byte ChipVoiceFormat per voice data format, or only the first 202
// bytes for a chipset that delivers caller ID and no voice. Strings are zero-terminated within
// their slots and may hold control bytes (DLE is 16, ETX 3, CAN 24, SUB 26); integers are
// little-endian.
#pragma once

#include <stddef.h>
#include <stdint.h>

#pragma pack(push, 1)

struct ChipVoiceFormat {
    int32_t formatId;  // VoiceFormatId
    int32_t sampleRate;
    int32_t portSpeed;  // bit/s of the serial port with this format
    char recordCommand[24];
    char recordCommand2[24];
    char playCommand[24];
    char playCommand2[24];
};
static_assert(sizeof(ChipVoiceFormat) == 108);
static_assert(offsetof(ChipVoiceFormat, recordCommand) == 12);
static_assert(offsetof(ChipVoiceFormat, recordCommand2) == 36);
static_assert(offsetof(ChipVoiceFormat, playCommand) == 60);
static_assert(offsetof(ChipVoiceFormat, playCommand2) == 84);

// Line selection slots, in the order the voice engine indexes them.
enum ChipLine {
    kChipLine,
    kChipLineA,
    kChipPhone,
    kChipSpeaker,
    kChipMicrophone,
    kChipPhoneAndLine,
    kChipSpeakerAndLine,
    kChipMicrophone2,
    kChipLineWithoutConnection,
    kChipLineCount
};

enum ChipSpeakerphone { kChipSpeakerphoneEnter, kChipSpeakerphoneAdjust, kChipSpeakerphoneLeave };

// Feature bits (offset 44) that this library's users read; the other bits the table sets select
// dialect details of the voice engine.
enum : uint32_t {
    kChipXonXoff = 1u << 0,          // XON/XOFF flow control during voice data
    kChipRtsCts = 1u << 1,           // RTS/CTS flow control during voice data
    kChipNoCallerIdCommand = 1u << 20,  // no caller-ID on command when the modem is identified
    kChipCallerIdOnly = 1u << 31,    // caller ID only, no voice
};

struct ChipProfile {
    int32_t recordLength;
    char name[40];  // shown in the engine's log as "Table type: %s"
    uint32_t features;
    char callerIdSetup[32];  // exchange-based caller ID, sent when answering with it on
    char callerIdReset[32];  // sent afterwards and when waiting for calls
    char callerIdKeyword[16];  // starts the modem's caller-ID line
    char callerIdSeparator[2];  // after the keyword, ":" or none
    char flowControl[24];  // inserted after "AT" in the fax class commands
    char callerIdOn[24];
    char callerIdOff[24];
    int32_t gainMinimum;  // receive and transmit gain commands
    int32_t gainMaximum;
    int32_t defaultFormat;  // index of the default ChipVoiceFormat
    char enterVoice[32];
    char voiceInit[32];
    char leaveVoice[32];  // %i: the fax or data class
    char classFragment[32];  // %i
    char receiveGain[16];  // %i
    char startRecord[16];
    char transmitGain[16];  // %i
    char startPlay[16];
    char fullDuplex[16];
    char endPlay[16];
    char abortPlay[16];  // used when not empty and not the same as endPlay
    char endRecord[16];
    char abortRecord[16];
    char lines[kChipLineCount][16];
    char speakerphone[3][24];
    int16_t speakerGainMinimum;
    int16_t speakerGainMaximum;
    int16_t microphoneGainMinimum;
    int16_t microphoneGainMaximum;
    char speakerphoneGain[24];  // two %i: speaker and microphone
    char tone[24];  // %i for two frequencies and a duration
    char dtmf[24];  // digit %c and duration; duration %d first when the text starts with "*"
    char dleLetters[16];  // one per event slot, 0 where the chip has no such event
    int32_t formatCount;
    // formatCount ChipVoiceFormat entries follow.
};
static_assert(sizeof(ChipProfile) == 802);
static_assert(offsetof(ChipProfile, name) == 4);
static_assert(offsetof(ChipProfile, features) == 44);
static_assert(offsetof(ChipProfile, callerIdSetup) == 48);
static_assert(offsetof(ChipProfile, callerIdReset) == 80);
static_assert(offsetof(ChipProfile, callerIdKeyword) == 112);
static_assert(offsetof(ChipProfile, callerIdSeparator) == 128);
static_assert(offsetof(ChipProfile, flowControl) == 130);
static_assert(offsetof(ChipProfile, callerIdOn) == 154);
static_assert(offsetof(ChipProfile, callerIdOff) == 178);
static_assert(offsetof(ChipProfile, gainMinimum) == 202);
static_assert(offsetof(ChipProfile, defaultFormat) == 210);
static_assert(offsetof(ChipProfile, enterVoice) == 214);
static_assert(offsetof(ChipProfile, voiceInit) == 246);
static_assert(offsetof(ChipProfile, leaveVoice) == 278);
static_assert(offsetof(ChipProfile, classFragment) == 310);
static_assert(offsetof(ChipProfile, receiveGain) == 342);
static_assert(offsetof(ChipProfile, startRecord) == 358);
static_assert(offsetof(ChipProfile, transmitGain) == 374);
static_assert(offsetof(ChipProfile, startPlay) == 390);
static_assert(offsetof(ChipProfile, fullDuplex) == 406);
static_assert(offsetof(ChipProfile, endPlay) == 422);
static_assert(offsetof(ChipProfile, abortPlay) == 438);
static_assert(offsetof(ChipProfile, endRecord) == 454);
static_assert(offsetof(ChipProfile, abortRecord) == 470);
static_assert(offsetof(ChipProfile, lines) == 486);
static_assert(offsetof(ChipProfile, lines[kChipLineWithoutConnection]) == 614);
static_assert(offsetof(ChipProfile, speakerphone) == 630);
static_assert(offsetof(ChipProfile, speakerphone[kChipSpeakerphoneLeave]) == 678);
static_assert(offsetof(ChipProfile, speakerGainMinimum) == 702);
static_assert(offsetof(ChipProfile, microphoneGainMaximum) == 708);
static_assert(offsetof(ChipProfile, speakerphoneGain) == 710);
static_assert(offsetof(ChipProfile, tone) == 734);
static_assert(offsetof(ChipProfile, dtmf) == 758);
static_assert(offsetof(ChipProfile, dleLetters) == 782);
static_assert(offsetof(ChipProfile, formatCount) == 798);

#pragma pack(pop)

// A caller-ID-only profile ends after the caller-ID commands.
inline constexpr int kChipProfileCallerIdOnlyBytes = 202;
// The largest profile: 14 formats. Callers hand GetChipParam a zeroed buffer at least this size.
inline constexpr int kChipProfileMaxBytes = 2314;
static_assert(sizeof(ChipProfile) + 14 * sizeof(ChipVoiceFormat) == kChipProfileMaxBytes);

// GetChipParam: the profile of a chip code, as a ChipProfile record in the caller's buffer.
#include <cstring>

#include "kxcore32/kxcore32.h"
#include "kxcore32/voice/chip_profile_data.h"

namespace chip {
namespace {

// Looks up a chip code and hands its profile over as one packed record. GetChipParam finds the
// table entry, WriteProfile turns its ProfileData into a ChipProfile with the ChipVoiceFormat
// entries behind it, and Put fills the fixed-size text slots. The record is assembled in a local
// buffer, and only the length WriteProfile returns is copied to the caller.
template <size_t N>
void Put(char (&slot)[N], const char* text) {
    // Longer text is cut to N - 1 characters and shorter text is padded with zeros. The two-byte
    // separator slot therefore holds one character.
    std::strncpy(slot, text, N - 1);
    slot[N - 1] = 0;
}

}  // namespace

// `out` needs room for the whole record. The return value is its length in bytes, the same as
// recordLength.
int WriteProfile(const ProfileData& p, uint8_t* out) {
    ChipProfile record;
    // Clears unused slots, so no stray stack bytes reach the caller.
    std::memset(&record, 0, sizeof record);
    Put(record.name, p.name);
    record.features = p.features;
    Put(record.callerIdSetup, p.callerIdSetup);
    Put(record.callerIdReset, p.callerIdReset);
    Put(record.callerIdKeyword, p.callerIdKeyword);
    Put(record.callerIdSeparator, p.callerIdSeparator);
    Put(record.flowControl, p.flowControl);
    Put(record.callerIdOn, p.callerIdOn);
    Put(record.callerIdOff, p.callerIdOff);
    // The fields set so far lie within the first 202 bytes, so the short record can end here.
    if (p.callerIdOnly) {
        record.recordLength = kChipProfileCallerIdOnlyBytes;
        std::memcpy(out, &record, kChipProfileCallerIdOnlyBytes);
        return kChipProfileCallerIdOnlyBytes;
    }
    record.gainMinimum = p.gainMinimum;
    record.gainMaximum = p.gainMaximum;
    record.defaultFormat = p.defaultFormat;
    Put(record.enterVoice, p.enterVoice);
    Put(record.voiceInit, p.voiceInit);
    Put(record.leaveVoice, p.leaveVoice);
    Put(record.classFragment, p.classFragment);
    Put(record.receiveGain, p.receiveGain);
    Put(record.startRecord, p.startRecord);
    Put(record.transmitGain, p.transmitGain);
    Put(record.startPlay, p.startPlay);
    Put(record.fullDuplex, p.fullDuplex);
    Put(record.endPlay, p.endPlay);
    Put(record.abortPlay, p.abortPlay);
    Put(record.endRecord, p.endRecord);
    Put(record.abortRecord, p.abortRecord);
    for (int i = 0; i < kChipLineCount; ++i) Put(record.lines[i], p.lines[i]);
    for (int i = 0; i < 3; ++i) Put(record.speakerphone[i], p.speakerphone[i]);
    record.speakerGainMinimum = p.speakerGainMinimum;
    record.speakerGainMaximum = p.speakerGainMaximum;
    record.microphoneGainMinimum = p.microphoneGainMinimum;
    record.microphoneGainMaximum = p.microphoneGainMaximum;
    Put(record.speakerphoneGain, p.speakerphoneGain);
    Put(record.tone, p.tone);
    Put(record.dtmf, p.dtmf);
    // Copied whole instead of through Put, because a 0 is a valid entry and must not end the copy.
    std::memcpy(record.dleLetters, p.dleLetters.data(), sizeof record.dleLetters);
    record.formatCount = static_cast<int32_t>(p.formats.size());
    // Three formats give 802 + 3 * 108 = 1126 bytes.
    record.recordLength = static_cast<int32_t>(sizeof record + p.formats.size() * sizeof(ChipVoiceFormat));
    std::memcpy(out, &record, sizeof record);

    uint8_t* next = out + sizeof record;
    for (const FormatRow& row : p.formats) {
        ChipVoiceFormat format;
        std::memset(&format, 0, sizeof format);
        format.formatId = row.formatId;
        format.sampleRate = row.sampleRate;
        format.portSpeed = row.portSpeed;
        Put(format.recordCommand, row.record);
        Put(format.recordCommand2, row.record2);
        Put(format.playCommand, row.play);
        Put(format.playCommand2, row.play2);
        // The packed entries follow without alignment, so each is built locally and copied
        // bytewise.
        std::memcpy(next, &format, sizeof format);
        next += sizeof format;
    }
    return record.recordLength;
}

}  // namespace chip

int GetChipParam(int chipCode, void* buffer) {
    if (chipCode == 0 || !buffer) return 0;
    for (const chip::ChipCode& entry : chip::ChipCodes()) {
        // Code 0 marks the end of the table, which is why it is refused as an argument above.
        if (entry.code == 0) break;
        if (entry.code != chipCode) continue;
        // Built aside first, so that the caller's buffer receives exactly the record's length.
        uint8_t record[kChipProfileMaxBytes];
        // The local buffer holds at most 14 formats, so a table profile with more would overrun
        // it.
        const int length = chip::WriteProfile(*entry.profile, record);
        std::memcpy(buffer, record, static_cast<size_t>(length));
        // Success returns the code, not the length; the caller finds the length in recordLength.
        return chipCode;
    }
    return 0;
}

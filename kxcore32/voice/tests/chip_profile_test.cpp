// GetChipParam: every chip code of the table, the profiles spelled out byte for byte, and the
// shape every record must have for the voice engine.
#include "kxcore32/kxcore32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Stands where a format count would, and is negative because 0 is a real count: codes 66, 69 and
// 160 have full records without formats. The tests that walk the table branch on it, since a
// caller-ID-only record ends at byte 202 and never reaches the format count at byte 798.
constexpr int kCallerIdOnly = -1;

// One row serves two tests: the table test checks name, length and flag against it, and the shape
// test uses the code to load the record and the count to tell which checks apply.
struct Expected {
    int code;
    // With nullptr the test only asks that the record's name is not empty.
    const char* name;  // nullptr: a name of our own choice
    // Fixes the record length as well, because every format adds 108 bytes to the 802 of the fixed
    // part.
    int formats;       // kCallerIdOnly for a 202-byte record
};

// The chip codes with their profile names and format counts.
const Expected kTable[] = {
    {1, "CL-MD1414XX", 2}, {2, "CL-MD1414XX", 2}, {3, "Cirrus MD34XX,MD56XX not PCI", 10},
    {4, "Cirrus MD34XX,MD56XX PCI", 10}, {16, "Sportster Voice", 4}, {17, "Sportster Vi", 2},
    {18, "IDSDL", kCallerIdOnly}, {19, "Sportster Voice2 (SpkA)", 4}, {20, "USR Voice: Mix of V.253/IS-101/USR", 7},
    {32, "INPRO KXAXM", 1}, {33, nullptr, 8}, {34, nullptr, kCallerIdOnly}, {35, nullptr, 7}, {37, nullptr, 7},
    {36, nullptr, 6}, {38, nullptr, 6}, {48, "Rockwell", 6}, {49, "Rockwell", 6}, {176, "Rockwell", 6},
    {50, "Rockwell IS-101", 10}, {51, "Davicom", 1}, {52, "PCTel", 1}, {71, "PCTel", 1},
    {55, "STMicroelectonics", 1}, {53, "Rockwell Variant 2", 6}, {56, "Rockwell Variant 3", 6},
    {54, "Rockwell V.253", 10}, {177, "Rockwell V.253", 10}, {179, "Rockwell V.253", 10},
    {183, "Rockwell V.253", 10}, {324, "Rockwell V.253", 10}, {64, "Kelto Sigma", 3}, {65, "Kelto Tarvo/Rho", 4},
    {66, "Kelto Phi", 0}, {69, "Kelto Phi", 0}, {67, "Kelto Tarvo Plus", 2}, {68, "Kelto Tarvo Plus", 2},
    {70, "Kelto Tarvo Plus", 2}, {72, "Kelto Tarvo Plus", 2}, {73, "Kelto Tarvo Plus", 2},
    {328, "Kelto Tarvo Plus", 2}, {329, "Kelto Tarvo Plus", 2}, {336, "Kelto Tarvo Plus", 2},
    {325, "Kelto Nano", kCallerIdOnly}, {80, "Rusian courier", 2}, {81, "HTS Express", 4}, {82, "RC 33600", 1},
    {83, "AVC 56K", 2}, {96, "Lucent IS-101", 8}, {97, "Lucent V.253", 9}, {112, "Motorola SM56", 2},
    {128, "Creative Modem Blaster", 3}, {57, "Smart Link", 3}, {144, "V.253", 14}, {145, "GTW V.253", 4},
    {160, "GSM 7.07", 0}, {98, "Agere V.253", 3}, {178, "Topic IS-101", 1}, {184, "Topic IS-101", 1},
    {185, "Topic IS-101", 1}, {99, "Agere V.253 without speakerphone", 3}, {100, "Lucent V.253 (2)", 8},
    {58, "Rockwell V.253 (2)", 10},
};

// The voice data formats the engine knows.
const std::set<int> kVoiceFormats = {17,  64,  257, 258, 259, 272, 273, 274, 275, 276, 277,
                                     288, 289, 290, 322, 323, 324, 338, 340, 353, 354};

// Owns the bytes of one record and lays the profile types over them without copying. The
// references handed out point into the vector, so they last only as long as this Record; the tests
// therefore keep it in a named local while they use them.
struct Record {
    // 2422 bytes are the fixed 802 plus room for 15 formats of 108. The zero fill matters: the
    // shape test takes any nonzero byte past recordLength as a stray write.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(2422, 0);
    const ChipProfile& profile() const { return *reinterpret_cast<const ChipProfile*>(bytes.data()); }
    // The formats follow the fixed part directly. The index is not checked, so callers compare
    // formatCount first and stay below it.
    const ChipVoiceFormat& format(int i) const {
        return reinterpret_cast<const ChipVoiceFormat*>(bytes.data() + sizeof(ChipProfile))[i];
    }
};

// A failed lookup is reported but does not stop the caller, as gtest's ASSERT macros cannot be
// used in a function that returns a value. The test then goes on with whatever the buffer holds.
Record Load(int code) {
    Record r;
    EXPECT_EQ(GetChipParam(code, r.bytes.data()), code);
    return r;
}

// Makes comparisons go by content; two char pointers in EXPECT_EQ would be compared by address. It
// reads up to the first NUL, so it suits only slots that hold a terminator.
std::string Text(const char* slot) { return slot; }

// Searches again one character after each hit, so overlapping matches count too.
// "AT+VGS=%i;+VGM=%i" holds "%i" twice and gives 2.
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(GetChipParam, EveryChipCodeOfTheTableResolvesToItsProfile) {
    // Pins the number of rows, so a row dropped by accident fails here instead of silently
    // shrinking the coverage.
    EXPECT_EQ(std::size(kTable), 63u);
    for (const Expected& e : kTable) {
        const Record r = Load(e.code);
        const ChipProfile& p = r.profile();
        // The guard is needed because comparing a std::string with a null char pointer is
        // undefined.
        if (e.name) {
            EXPECT_EQ(Text(p.name), e.name) << e.code;
        }
        EXPECT_FALSE(Text(p.name).empty()) << e.code;
        if (e.formats == kCallerIdOnly) {
            EXPECT_EQ(+p.recordLength, 202) << e.code;
            // Tests the one bit and leaves other features open. The unary plus, here and below,
            // passes a promoted copy, so the macro binds no reference to the field itself.
            EXPECT_NE(+p.features & kChipCallerIdOnly, 0u) << e.code;
        } else {
            EXPECT_EQ(+p.formatCount, e.formats) << e.code;
            // Six formats, for example, give 802 + 648 = 1450 bytes.
            EXPECT_EQ(+p.recordLength, 802 + 108 * e.formats) << e.code;
            EXPECT_EQ(+p.features & kChipCallerIdOnly, 0u) << e.code;
        }
    }
}

// 65536 + 1 would pass for chip code 1 if the code were cut to 16 bits, and 5 falls in the gap
// between 4 and 16.
TEST(GetChipParam, UnknownCodesReturnZeroAndLeaveTheBuffer) {
    for (int code : {0, 999, -1, 5, 65536 + 1}) {
        // A nonzero pattern, so that even clearing the buffer for an unknown code would show.
        std::vector<uint8_t> buffer(2422, 0xA5);
        EXPECT_EQ(GetChipParam(code, buffer.data()), 0) << code;
        EXPECT_EQ(buffer, std::vector<uint8_t>(2422, 0xA5)) << code;
    }
}

TEST(GetChipParam, CodesSharingAProfileGetTheSameRecord) {
    // Only the first element spells out std::pair: the list's type is deduced from it and the
    // later braces convert to it. Whole buffers are compared, unused tail included.
    for (auto [a, b] : {std::pair{1, 2}, {48, 176}, {54, 324}, {67, 336}, {35, 37}, {178, 185}})
        EXPECT_EQ(Load(a).bytes, Load(b).bytes) << a << " and " << b;
}

TEST(GetChipParam, CallerIdOnlyRecordEndsAfterItsCallerIdPart) {
    std::vector<uint8_t> buffer(2422, 0);
    // The buffer is set up by hand instead of through Load, so that this byte can hold a marker.
    // It lies far beyond the 202 bytes written and must survive, which means a caller has to look
    // at the caller-ID-only flag before believing the count.
    buffer[798] = 7;  // the format count as the caller had it
    ASSERT_EQ(GetChipParam(18, buffer.data()), 18);
    const auto& p = *reinterpret_cast<const ChipProfile*>(buffer.data());
    EXPECT_EQ(+p.recordLength, 202);
    EXPECT_EQ(+p.features, kChipCallerIdOnly);
    EXPECT_EQ(Text(p.callerIdSetup), "AT+S62=5+S64=1");
    EXPECT_EQ(Text(p.callerIdReset), "ATS62=0");
    EXPECT_EQ(Text(p.callerIdKeyword), "CALLER");
    EXPECT_EQ(Text(p.callerIdSeparator), ":");
    EXPECT_EQ(Text(p.flowControl), "&H3");
    EXPECT_EQ(Text(p.callerIdOn), "AT#CID=1");
    EXPECT_EQ(Text(p.callerIdOff), "AT#CID=0");
    EXPECT_EQ(buffer[798], 7);
    // ASSERT stops at the first wrong byte, where EXPECT could report up to 2220 of them.
    for (size_t i = 202; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], i == 798 ? 7 : 0) << i;
}

TEST(GetChipParam, KeltoPhiHasNoFormatsButAFullRecord) {
    const Record r = Load(66);
    EXPECT_EQ(+r.profile().recordLength, 802);
    EXPECT_EQ(+r.profile().formatCount, 0);
    EXPECT_FALSE(Text(r.profile().enterVoice).empty());
}

TEST(GetChipParam, TheV253ProfileIsExact) {
    const Record r = Load(144);
    const ChipProfile& p = r.profile();
    EXPECT_EQ(+p.recordLength, 2314);
    // Compares the whole word, so an additional feature bit fails as surely as a missing one.
    EXPECT_EQ(+p.features, (1u << 1) | (1u << 5) | (1u << 6) | (1u << 10) | (1u << 11));
    EXPECT_EQ(Text(p.callerIdOn), "AT+VCID=1");
    EXPECT_EQ(Text(p.callerIdOff), "AT+VCID=0");
    EXPECT_EQ(+p.gainMinimum, 0);
    EXPECT_EQ(+p.gainMaximum, 255);
    // An index into the formats, counted from 0, not a format id.
    EXPECT_EQ(+p.defaultFormat, 1);
    EXPECT_EQ(Text(p.enterVoice), "AT+IFC=2,2;+FCLASS=8");
    EXPECT_EQ(Text(p.voiceInit), "AT+VRN=0");
    EXPECT_EQ(Text(p.leaveVoice), "AT+IFC=1,1;+FCLASS=%i");
    EXPECT_EQ(Text(p.receiveGain), "AT+VGR=%i");
    EXPECT_EQ(Text(p.startRecord), "AT+VRX");
    EXPECT_EQ(Text(p.transmitGain), "AT+VGT=%i");
    EXPECT_EQ(Text(p.startPlay), "AT+VTX");
    EXPECT_EQ(Text(p.fullDuplex), "AT+VTR");
    EXPECT_EQ(Text(p.endPlay), "\x10\x03");
    // The hex escape ends at the exclamation mark, which is no hex digit, so the text is two
    // bytes: DLE and "!".
    EXPECT_EQ(Text(p.endRecord), "\x10!");
    EXPECT_EQ(Text(p.abortRecord), "\x10!");
    const char* lines[] = {"AT+VLS=1", "AT+VLS=1", "AT+VLS=2", "AT+VLS=4", "AT+VLS=11", "AT+VLS=3"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Text(p.lines[i]), lines[i]) << i;
    EXPECT_EQ(Text(p.speakerphone[kChipSpeakerphoneEnter]), "AT+VLS=7;+VSP=1");
    EXPECT_EQ(Text(p.speakerphone[kChipSpeakerphoneLeave]), "AT+VLS=1;+VSP=0");
    EXPECT_EQ(Text(p.speakerphoneGain), "AT+VGS=%i;+VGM=%i");
    EXPECT_EQ(+p.speakerGainMaximum, 255);
    EXPECT_EQ(+p.microphoneGainMaximum, 255);
    EXPECT_EQ(Text(p.tone), "AT+VTS=[%i,%i,%i]");
    EXPECT_EQ(Text(p.dtmf), "AT+VTS={%c,%i}");
    // All sixteen bytes are letters with no terminator among them, so the length is given on both
    // sides; Text would not know where to stop.
    EXPECT_EQ(std::string(p.dleLetters, 16), std::string("dbace\x1aRhH--TX./~", 16));
    // Has to be an ASSERT, as the code below reads fourteen entries by index.
    ASSERT_EQ(+p.formatCount, 14);
    const ChipVoiceFormat& first = r.format(0);
    EXPECT_EQ(+first.formatId, 290);
    EXPECT_EQ(+first.sampleRate, 7200);
    EXPECT_EQ(+first.portSpeed, 115200);
    EXPECT_EQ(Text(first.recordCommand), "AT+VSM=1,7200,0,0");
    EXPECT_EQ(Text(first.recordCommand2), "AT+VSD=0,0");
    EXPECT_EQ(Text(first.playCommand), "AT+VSM=1,7200,0,0");
    // A multiset ignores the order of the formats but still counts duplicates; only the first
    // entry has its position fixed, by the checks above.
    std::multiset<std::pair<int, int>> formats;
    for (int i = 0; i < 14; ++i) formats.insert({+r.format(i).formatId, +r.format(i).sampleRate});
    const std::multiset<std::pair<int, int>> expected = {
        {290, 7200}, {290, 8000}, {290, 11025}, {17, 7200},  {17, 8000},  {17, 11025}, {289, 7200},
        {289, 8000}, {289, 11025}, {257, 7200}, {257, 8000}, {257, 11025}, {258, 8000}, {258, 11025}};
    EXPECT_EQ(formats, expected);
}

TEST(GetChipParam, TheRockwellProfileIsExact) {
    const Record r = Load(48);
    const ChipProfile& p = r.profile();
    EXPECT_EQ(+p.features, (1u << 1) | (1u << 11) | (1u << 13) | (1u << 17) | (1u << 21));
    EXPECT_EQ(Text(p.callerIdOn), "AT#CID=1");
    EXPECT_EQ(+p.gainMinimum, 128);
    EXPECT_EQ(+p.gainMaximum, 131);
    EXPECT_EQ(Text(p.enterVoice), "AT&K3#CLS=8");
    EXPECT_EQ(Text(p.voiceInit), "AT#VRN=0#VTD=3F,3F,3F#VBT=1");
    EXPECT_EQ(Text(p.leaveVoice), "AT&K4#CLS=%i");
    EXPECT_EQ(Text(p.startRecord), "AT#VRX");
    EXPECT_EQ(Text(p.startPlay), "AT#VTX");
    EXPECT_EQ(Text(p.endPlay), "\x10\x03");
    EXPECT_EQ(Text(p.abortPlay), "\x10\x18");
    EXPECT_EQ(Text(p.endRecord), " ");
    EXPECT_EQ(Text(p.abortRecord), " ");
    // Here the order counts too, as each entry is compared by its index.
    const std::pair<int, int> formats[] = {{274, 7200}, {272, 7200}, {272, 11025}, {290, 7200}, {290, 8000}, {290, 11025}};
    ASSERT_EQ(+p.formatCount, 6);
    for (int i = 0; i < 6; ++i) {
        const ChipVoiceFormat& f = r.format(i);
        EXPECT_EQ(std::pair(+f.formatId, +f.sampleRate), formats[i]) << i;
        // Derives the sample width from the format id, so entry 0, {274, 7200}, must carry
        // "AT#VSR=7200" and "AT#VBS=2".
        const std::string bits = +f.formatId == 274 ? "2" : +f.formatId == 272 ? "4" : "8";
        EXPECT_EQ(Text(f.recordCommand), "AT#VSR=" + std::to_string(+f.sampleRate)) << i;
        EXPECT_EQ(Text(f.recordCommand2), "AT#VBS=" + bits) << i;
        EXPECT_EQ(Text(f.playCommand), "AT#VSR=" + std::to_string(+f.sampleRate)) << i;
        EXPECT_EQ(Text(f.playCommand2), "AT#VBS=" + bits) << i;
    }
}

TEST(GetChipParam, TheSportsterAndTarvoPlusFormatsAreExact) {
    const Record usr = Load(16);
    // The columns are format id, sample rate and port speed.
    const int usrFormats[][3] = {{353, 8000, 19200}, {354, 8000, 19200}, {277, 8000, 57600}, {64, 8000, 57600}};
    ASSERT_EQ(+usr.profile().formatCount, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(+usr.format(i).formatId, usrFormats[i][0]) << i;
        EXPECT_EQ(+usr.format(i).portSpeed, usrFormats[i][2]) << i;
        // Compares the rate for 353 and 354 only; the middle column of the other two rows is not
        // used.
        if (usrFormats[i][0] > 300) {
            EXPECT_EQ(+usr.format(i).sampleRate, 8000) << i;
        }
    }
    const Record kelto = Load(67);
    const ChipProfile& p = kelto.profile();
    EXPECT_EQ(+p.features, 1u | (1u << 7) | (1u << 10) | (1u << 11) | (1u << 13) | (1u << 16));
    EXPECT_EQ(Text(p.callerIdKeyword), "CALLER'S NUMB");
    ASSERT_EQ(+p.formatCount, 2);
    EXPECT_EQ(+kelto.format(0).formatId, 276);
    EXPECT_EQ(+kelto.format(0).sampleRate, 9600);
    EXPECT_EQ(Text(kelto.format(0).recordCommand), "AT+FLO=1");
    EXPECT_EQ(Text(kelto.format(0).recordCommand2), "AT+VSM=4,9600");
    EXPECT_EQ(+kelto.format(1).formatId, 17);
    EXPECT_EQ(+kelto.format(1).sampleRate, 8000);
}

// What the voice engine relies on in every record: texts end inside their slots, the default
// format exists, formats and rates are ones it can handle, the commands carry the placeholders
// it fills in.
TEST(GetChipParam, EveryRecordHasTheShapeTheVoiceEngineNeeds) {
    for (const Expected& e : kTable) {
        const Record r = Load(e.code);
        const ChipProfile& p = r.profile();
        ASSERT_LE(+p.recordLength, kChipProfileMaxBytes) << e.code;
        // Holds for the short records as well, whose tail begins at byte 202.
        for (int i = +p.recordLength; i < 2422; ++i) ASSERT_EQ(r.bytes[i], 0) << e.code << " byte " << i;
        EXPECT_EQ(p.name[39], 0) << e.code;
        // The checks below read the voice part, which a 202-byte record does not carry.
        if (e.formats == kCallerIdOnly) continue;
        // Without formats no index could be below the count, so the default is left unchecked.
        if (+p.formatCount > 0) {
            EXPECT_GE(+p.defaultFormat, 0) << e.code;
            EXPECT_LT(+p.defaultFormat, +p.formatCount) << e.code;
        }
        EXPECT_LE(+p.gainMinimum, +p.gainMaximum) << e.code;
        // An empty slot means the profile has no such command. One that is present must have
        // exactly as many placeholders as values are filled in.
        if (p.receiveGain[0]) {
            EXPECT_EQ(Count(p.receiveGain, "%i"), 1) << e.code;
        }
        if (p.transmitGain[0]) {
            EXPECT_EQ(Count(p.transmitGain, "%i"), 1) << e.code;
        }
        if (p.leaveVoice[0]) {
            EXPECT_EQ(Count(p.leaveVoice, "%i"), 1) << e.code;
        }
        if (p.speakerphoneGain[0]) {
            EXPECT_EQ(Count(p.speakerphoneGain, "%i"), 2) << e.code;
        }
        // Code 160 may have a tone command with another number of placeholders.
        if (p.tone[0] && e.code != 160) {
            EXPECT_EQ(Count(p.tone, "%i"), 3) << e.code;
        }
        // Profiles without formats, such as 160, may leave these commands empty.
        if (+p.formatCount > 0) {
            EXPECT_FALSE(Text(p.enterVoice).empty()) << e.code;
            EXPECT_FALSE(Text(p.startRecord).empty()) << e.code;
            EXPECT_FALSE(Text(p.startPlay).empty()) << e.code;
            EXPECT_FALSE(Text(p.endPlay).empty()) << e.code;
            EXPECT_FALSE(Text(p.endRecord).empty()) << e.code;
        }
        for (int i = 0; i < +p.formatCount; ++i) {
            const ChipVoiceFormat& f = r.format(i);
            EXPECT_TRUE(kVoiceFormats.count(+f.formatId)) << e.code << " format " << +f.formatId;
            EXPECT_TRUE(+f.sampleRate == 7200 || +f.sampleRate == 8000 || +f.sampleRate == 9600 || +f.sampleRate == 11025)
                << e.code << " rate " << +f.sampleRate;
            EXPECT_GT(+f.portSpeed, 0) << e.code;
            // Only the first command of each direction is required; the second may be empty.
            EXPECT_FALSE(Text(f.recordCommand).empty()) << e.code << " format " << i;
            EXPECT_FALSE(Text(f.playCommand).empty()) << e.code << " format " << i;
        }
    }
}

}  // namespace

/*
 * Checks the frame helpers on plain bytes, with no port and no modem: what a frame is called, what
 * it starts from, how ids and DLEs are coded and how capability bits are counted. Expected values
 * are written out byte by byte, and the frame names are also held against spandsp's own. The tests
 * share no state and can run in any order. Ids make the full round trip of encoding, decoding and
 * trimming, so both directions have to agree on order and padding.
 */
#include "kxdrv32/fax/hdlc_frames.h"

#include <gtest/gtest.h>
#include <spandsp.h>

#include <vector>

namespace fax {
namespace {

using Bytes = std::vector<uint8_t>;

// 0x83 and 0x82 both give DCS because the lowest bit is ignored. DTC, NSC and CIG differ from DIS,
// NSF and CSI in that bit alone, so they have to be recognised before it is cleared.
TEST(FcfNames, NameFramesWithTheXBitClearedButDtcNscAndCigByTheirOwnValue) {
    struct Case {
        uint8_t fcf;
        const char* name;
    } cases[] = {
        {0x80, "DIS"}, {0x81, "DTC"}, {0x83, "DCS"}, {0x82, "DCS"}, {0x40, "CSI"}, {0x41, "CIG"},
        {0x43, "TSI"}, {0x20, "NSF"}, {0x21, "NSC"}, {0x23, "NSS"}, {0xFB, "DCN"}, {0x9F, "PRI-EOM"},
        {0x06, "FCD"}, {0x87, "RCP"}, {0x00, "NULL"}, {0xFF, "???"}, {0x60, "NULL"}, {0x1D, "ERR"},
    };
    for (const Case& c : cases) EXPECT_STREQ(FcfName(c.fcf), c.name) << std::hex << int(c.fcf);
}

TEST(FcfNames, AgreeWithSpandspsFrameTypes) {
    // The codes have the lowest bit clear, except 0x81, where it belongs to the code itself.
    for (uint8_t fcf : {0x80, 0x81, 0x82, 0x84, 0x44, 0x8E, 0x4E, 0x2E, 0x8C, 0x4C, 0xFA, 0x42, 0x40, 0xBE, 0xBC, 0xCE})
        EXPECT_STREQ(FcfName(fcf), t30_frametype(fcf)) << std::hex << int(fcf);
}

TEST(FrameTemplates, StartFromTheResetBytes) {
    FaxSessionParams s;
    // The fill makes sure that the zeros found later were written by the call. Byte 8, behind the
    // template's last value, has to be cleared as well.
    std::fill(std::begin(s.Templates.Capabilities), std::end(s.Templates.Capabilities), 0xAA);
    InitT30FrameTemplates(s);
    EXPECT_EQ(Bytes(s.Templates.Capabilities, s.Templates.Capabilities + 8), (Bytes{0xFF, 0x13, 0x80, 0x00, 0x4F, 0xF8, 0x80, 0x00}));
    EXPECT_EQ(Bytes(s.Templates.Command, s.Templates.Command + 7), (Bytes{0xFF, 0x13, 0x82, 0x00, 0x46, 0xC8, 0x00}));
    EXPECT_EQ(Bytes(s.Templates.Identification, s.Templates.Identification + 3), (Bytes{0xFF, 0x03, 0x00}));
    EXPECT_EQ(Bytes(s.Templates.PartialPageReturn, s.Templates.PartialPageReturn + 3), (Bytes{0xFF, 0x03, 0x86}));
    EXPECT_EQ(Bytes(s.Templates.PartialPageSignal, s.Templates.PartialPageSignal + 3), (Bytes{0xFF, 0x13, 0xBE}));
    EXPECT_EQ(Bytes(s.Templates.EndOfRetransmission, s.Templates.EndOfRetransmission + 3), (Bytes{0xFF, 0x13, 0xCE}));
    EXPECT_EQ(s.Templates.Capabilities[8], 0x00);
}

// The first id has 14 characters, so six blanks fill the 20 places on the line and come out in
// front after decoding. An id that is too long keeps its first 20 characters and loses the rest.
TEST(StationId, GoesOutLastCharacterFirstAfterBlanksAndComesBackInReadingOrder) {
    struct Case {
        std::string id;
        std::string line;  // the 20 bytes on the line
        std::string shown;
    } cases[] = {
        {"+7 495 1234567", "7654321 594 7+      ", "+7 495 1234567"},
        {"", std::string(20, ' '), ""},
        {"123456789012345678901234", "09876543210987654321", "12345678901234567890"},
    };
    for (const Case& c : cases) {
        uint8_t field[kStationIdLength];
        EncodeStationId(c.id, field);
        EXPECT_EQ(std::string(field, field + 20), c.line) << c.id;
        std::string back = DecodeStationId(field);
        EXPECT_EQ(back.size(), 20u);
        EXPECT_EQ(TrimmedStationId(back), c.shown);
    }
    // A field shorter than 20 bytes is decoded at its own length: ten bytes give ten characters,
    // with no padding.
    const uint8_t shortField[] = {'1', ' ', 'E', 'T', 'O', 'M', 'E', 'R', 0x00, 0x07};
    EXPECT_EQ(DecodeStationId(shortField), "  REMOTE 1") << "control bytes become blanks";
}

TEST(DleFrames, DoubleEveryDleAndEndWithDleEtx) {
    Bytes out;
    // The last data byte is a DLE, so the stream ends 10 10 10 03: one doubled DLE, then the end
    // mark. A 0x03 among the data needs no shield, as it only ends a frame behind a single DLE.
    AppendDleFrame(Bytes{0xFF, 0x13, 0x10, 0x03, 0x10}, out);
    EXPECT_EQ(out, (Bytes{0xFF, 0x13, 0x10, 0x10, 0x03, 0x10, 0x10, 0x10, 0x03}));
}

// Bit n lies in field byte (n - 1) / 8 + 1, low bit first, and field byte 1 is at index 3. Bit 9
// is thus the lowest bit of 0x4F, and bit 24 the highest of 0xF8, which is the extend bit of byte
// 3.
TEST(FrameBits, CountFromBitOneOfTheFirstFifByteAndFollowTheExtendChain) {
    const Bytes dis = {0xFF, 0x13, 0x80, 0x00, 0x4F, 0xF8, 0x80, 0x00};
    EXPECT_TRUE(FrameBit(dis, 9));
    EXPECT_TRUE(FrameBit(dis, 15));
    EXPECT_FALSE(FrameBit(dis, 16));
    EXPECT_TRUE(FrameBit(dis, 24));
    EXPECT_FALSE(FrameBit(dis, 41)) << "beyond the frame";
    // Bytes 3 and 4 have their extend bits set, so byte 5 belongs to the field; byte 5 is 0x00 and
    // ends the chain.
    EXPECT_TRUE(FrameExtendsTo(dis, 5));
    EXPECT_FALSE(FrameExtendsTo(dis, 6));
    Bytes cut = dis;
    cut[6] = 0x00;  // byte 4 without its extend bit: byte 5 is no part of the field
    EXPECT_FALSE(FrameExtendsTo(cut, 5));
}

}  // namespace
}  // namespace fax

// DIS, DTC and DCS coding: the case tables of the coding rules, and spandsp's T.30 decoder as the
// judge of what our frames say.
#include "kxdrv32/fax/capabilities.h"

#include <gtest/gtest.h>
#include <spandsp.h>

#include <string>
#include <vector>

#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/fax/hdlc_frames.h"

namespace fax {
namespace {

using Bytes = std::vector<uint8_t>;

// Leaves all but the frame templates at the struct's defaults. Each case takes a session of its
// own, because choosing and building write their results into it and a later case would otherwise
// start from the earlier one's rate and flags.
FaxSessionParams FreshSession() {
    FaxSessionParams s;
    InitT30FrameTemplates(s);
    return s;
}

// A whole frame as it comes off the line: address, control and the DIS code 0x80, one empty
// capability byte, then `byte2` at index 4 and `byte3` at index 5. The default 0x78 holds scan
// time code 7, no minimum line time, and leaves the extension bit 0x80 clear, so the frame rightly
// ends there. Whoever passes `more` must set 0x80 in `byte3`, or the reader stops before those
// bytes.
Bytes Dis(uint8_t byte2, uint8_t byte3 = 0x78, std::initializer_list<uint8_t> more = {}) {
    Bytes dis = {0xFF, 0x13, 0x80, 0x00, byte2, byte3};
    for (uint8_t b : more) dis.push_back(b);
    return dis;
}

// What spandsp's T.30 decoder says of a frame, one text per line it logs.
std::vector<std::string> gSpandspLines;
// The handler is handed no pointer of ours, so the lines have to go into a global.
void CaptureLine(int, const char* text) { gSpandspLines.emplace_back(text); }

// Runs no call: the fax state is made only because the T.30 decoder and its log live inside it.
// The level and the handler must be set before decoding, since the text exists only as log lines.
std::string SpandspDecoding(std::span<const uint8_t> frame) {
    fax_state_t* fax = fax_init(nullptr, 1);
    t30_state_t* t30 = fax_get_t30_state(fax);
    logging_state_t* log = t30_get_logging_state(t30);
    span_log_set_level(log, SPAN_LOG_FLOW);
    span_log_set_message_handler(log, CaptureLine);
    // Without this a second decoding in the same test would still find the phrases of the first.
    gSpandspLines.clear();
    t30_decode_dis_dtc_dcs(t30, frame.data(), static_cast<int>(frame.size()));
    fax_free(fax);
    std::string all;
    for (const std::string& line : gSpandspLines) all += line;
    return all;
}

// Looks for each phrase anywhere in the joined text, so the order and layout of spandsp's lines do
// not matter, and a phrase that is absent shows the whole decoding.
void ExpectSpandspSays(std::span<const uint8_t> frame, const std::vector<std::string>& phrases) {
    std::string decoded = SpandspDecoding(frame);
    for (const std::string& phrase : phrases)
        EXPECT_NE(decoded.find(phrase), std::string::npos) << "missing \"" << phrase << "\" in\n" << decoded;
}

TEST(DisCoding, OffersTheRatesOfTheHighestReceiveIndex) {
    // The DIS rate bits name modulations, not single rates, so neighbouring indices share a value:
    // 2 and 3 both give 0x0C, V.27 ter with V.29, and from 4 upwards it is 0x2C, which adds V.17.
    // A plain 0 means no maximum is set and offers 0x0C, while SpeedCode(0) is a real limit to
    // 2400 and offers 0x00. The two must stay distinct values.
    struct Case {
        int32_t maxRecvCode;
        uint8_t rateBits;
    } cases[] = {
        {SpeedCode(0), 0x00}, {SpeedCode(1), 0x08}, {SpeedCode(2), 0x0C}, {SpeedCode(3), 0x0C},
        {SpeedCode(4), 0x2C}, {SpeedCode(5), 0x2C}, {SpeedCode(13), 0x2C}, {0, 0x0C},
    };
    for (const Case& c : cases) {
        FaxSessionParams s = FreshSession();
        s.MaxRecvCode = c.maxRecvCode;
        // Eight bytes are the three of the header and five of capabilities.
        ASSERT_EQ(BuildDisFrame(s, {}, false), 8);
        EXPECT_EQ(s.Templates.Capabilities[4], 0x43 | c.rateBits) << c.maxRecvCode;
    }
    FaxSessionParams v34 = FreshSession();
    v34.V34Active = 1;
    BuildDisFrame(v34, {}, false);
    EXPECT_EQ(v34.Templates.Capabilities[4] & 0x3C, 0x00) << "V.34 negotiates its rate itself";
}

TEST(DisCoding, SetsCodingEcmPollingAndColourFromTheSettings) {
    FaxSessionParams s = FreshSession();
    s.MaxRecvCode = SpeedCode(5);
    s.EcmAllowed = 1;
    ASSERT_EQ(BuildDisFrame(s, {.g3ExEnableIn = 0x1}, true), 8);
    // 0x81 instead of 0x80 shows that the last argument asks for a DTC. Byte 4 is 0x43 with the
    // rates 0x2C and the 2-D bit 0x80, together 0xEF. Byte 6 is 0x84, the ECM bit 0x04 and the
    // extension bit, and the last byte has no extension bit because nothing follows it.
    EXPECT_EQ(Bytes(s.Templates.Capabilities, s.Templates.Capabilities + 8),
              (Bytes{0xFF, 0x13, 0x81, 0x00, 0xEF, 0xF8, 0x84, 0x00}));

    FaxSessionParams colour = FreshSession();
    ASSERT_EQ(BuildDisFrame(colour, {.g3ExEnableIn = 0x100 | 0x200 | 0x10}, false), 12);
    // The JPEG and full colour bits, together 0x18, sit in byte 11, so the frame grows to twelve
    // bytes and each byte before the last has to carry 0x80 to lead the reader on. The 0x02 in
    // byte 8 is 300 x 300 dpi.
    EXPECT_EQ(Bytes(colour.Templates.Capabilities + 6, colour.Templates.Capabilities + 12),
              (Bytes{0x84, 0x80, 0x82, 0x80, 0x80, 0x18}));
    EXPECT_EQ(colour.EcmAllowed, 1) << "colour needs error correction";

    // Rebuilding after a failed training lowers the offer and keeps nothing of the old one.
    s.MaxRecvCode = SpeedCode(1);
    // The frame is built in place in the session's template, so byte 4 still holds 0xEF from the
    // first build. It has to be set anew, not merely added to, for the result to be 0x4B without
    // the 2-D and V.17 bits.
    BuildDisFrame(s, {}, false);
    EXPECT_EQ(s.Templates.Capabilities[4], 0x43 | 0x08);
}

TEST(DisCoding, IsReadBySpandspAsOffered) {
    FaxSessionParams s = FreshSession();
    s.MaxRecvCode = SpeedCode(5);
    s.EcmAllowed = 1;
    int length = BuildDisFrame(s, {.g3ExEnableIn = 0x1}, false);
    // The returned length bounds what spandsp gets to see; the template array itself may hold more
    // than this frame.
    ExpectSpandspSays(std::span(s.Templates.Capabilities, length),
                      {"Can receive fax: Set", "Supported data signalling rates: V.27 ter, V.29, and V.17",
                       "R8x7.7lines/mm and/or 200x200pels/25.4mm: Set", "2-D coding: Set",
                       "Recording width: 215mm", "Recording length: Unlimited",
                       "Receiver's minimum scan line time: 0ms", "Error correction mode (ECM): ECM"});
    // The opposite case: bits that are not offered must also read as absent.
    FaxSessionParams plain = FreshSession();
    plain.MaxRecvCode = SpeedCode(3);
    length = BuildDisFrame(plain, {}, false);
    ExpectSpandspSays(std::span(plain.Templates.Capabilities, length),
                      {"Supported data signalling rates: V.27 ter and V.29", "2-D coding: Not set",
                       "Error correction mode (ECM): Non-ECM"});
}

TEST(TransmissionChoice, TakesTheFastestRateBothSidesHave) {
    // The same four bits, 0x3C, mean different things in the two frames: a DIS lists the
    // modulations a station has, a DCS names the one rate chosen. 0x2C in a DIS is everything up
    // to V.17, and the DCS answers it with 0x20 for 14400 or 0x28 for 12000.
    struct Case {
        uint8_t disRates;
        int32_t maxSendCode;
        int speedIndex;
        uint8_t dcsRates;
        const char* longTrain;
    } cases[] = {
        {0x2C, 0, 3, 0x04, "AT+FTM=96"},             // unset maximum: 9600
        {0x2C, SpeedCode(5), 5, 0x20, "AT+FTM=145"},  // V.17 14400
        {0x2C, SpeedCode(4), 4, 0x28, "AT+FTM=121"},
        {0x2C, SpeedCode(3), 3, 0x04, "AT+FTM=96"},  // never V.17 at 9600: V.29
        {0x1C, SpeedCode(5), 3, 0x04, "AT+FTM=96"},  // V.33 without V.17 gives 9600
        {0x0C, SpeedCode(5), 3, 0x04, "AT+FTM=96"},
        {0x04, SpeedCode(5), 3, 0x04, "AT+FTM=96"},
        {0x08, SpeedCode(5), 1, 0x08, "AT+FTM=48"},
        {0x00, SpeedCode(5), 0, 0x00, "AT+FTM=24"},
        {0x30, SpeedCode(5), 0, 0x00, "AT+FTM=24"},  // no rate T.30 knows: the fallback
    };
    for (const Case& c : cases) {
        FaxSessionParams s = FreshSession();
        s.MaxSendCode = c.maxSendCode;
        // The result is the lower of the two limits. With 0x08 the remote has V.27 ter up to 4800,
        // index 1, so our maximum of index 5 comes down to 1.
        ASSERT_EQ(ChooseTransmission(s, {}, Dis(0x02 | c.disRates), 2, false), 0);
        EXPECT_EQ(s.SpeedIndex, c.speedIndex) << std::hex << int(c.disRates);
        // Takes only the session and the page number, so it has to follow ChooseTransmission,
        // which leaves the chosen rate in the session.
        BuildDcsFrame(s, 2);
        EXPECT_EQ(s.Templates.Command[4] & 0x3C, c.dcsRates) << std::hex << int(c.disRates);
        EXPECT_STREQ(s.LongTrainCommand, c.longTrain);
    }
}

TEST(TransmissionChoice, FailsBelowTheLowestRateAllowed) {
    FaxSessionParams s = FreshSession();
    s.MaxSendCode = SpeedCode(5);
    // An offer of 0x08 reaches index 1, below the minimum of 3. On page 1 with the last argument
    // false this counts as no fax connection.
    EXPECT_EQ(ChooseTransmission(s, {.minSendIndex = 3}, Dis(0x02 | 0x08), 1, false), kResultNoFaxConnection);
    // The same shortfall ends as a disconnection here. The page number and the last argument
    // change together, so these two calls do not tell which of them decides.
    EXPECT_EQ(ChooseTransmission(s, {.minSendIndex = 3}, Dis(0x02 | 0x08), 2, true), kResultDisconnected);
    // The minimum is inclusive: index 1 satisfies a minimum of 1.
    EXPECT_EQ(ChooseTransmission(s, {.minSendIndex = 1}, Dis(0x02 | 0x08), 1, false), 0);
}

TEST(TransmissionChoice, ScanTimeOfTheDisGivesTheDcsTimeAndTheLineLength) {
    // `code` is the three-bit value in bits 4 to 6 of DIS byte 5 and `scanTimeIndex` the engine's
    // own numbering, which does not run in the same order. Different indices can come to the same
    // time: codes 0 and 3 give indices 5 and 4, yet both mean 20 ms here.
    struct Case {
        int code;
        int scanTimeIndex;
        uint8_t dcsBits;
        int minLineBits9600;
    } cases[] = {
        {0, 5, 0x00, 192}, {1, 1, 0x10, 48},  {2, 3, 0x20, 96}, {3, 4, 0x00, 192},
        {4, 7, 0x40, 384}, {5, 6, 0x40, 384}, {6, 2, 0x20, 96}, {7, 0, 0x70, 0},
    };
    for (const Case& c : cases) {
        FaxSessionParams s = FreshSession();
        s.MaxSendCode = SpeedCode(3);
        ChooseTransmission(s, {}, Dis(0x02 | 0x0C, static_cast<uint8_t>(c.code << 4)), 2, false);
        EXPECT_EQ(s.ScanTimeIndex, c.scanTimeIndex) << c.code;
        BuildDcsFrame(s, 2);
        EXPECT_EQ(s.Templates.Command[5], 0x88 | c.dcsBits) << c.code;
        // Line time times rate: 20 ms at 9600 bit/s is 9600 * 20 / 1000 = 192 bits, 5 ms is 48 and
        // 40 ms is 384.
        EXPECT_EQ(s.MinLineBits, c.minLineBits9600) << c.code;
    }
    // Both arguments are 5 but mean different things: one is the scan time index for 20 ms, the
    // other the speed index for 14400 bit/s. 14400 * 20 / 1000 = 288.
    EXPECT_EQ(MinimumLineBits(5, 5), 288) << "20 ms at 14400 bit/s";
}

TEST(TransmissionChoice, UsesErrorCorrectionWhenBothSidesWantIt) {
    // Mode 1 goes with frames of 256 octets and mode 3 with frames of 64, which either side can
    // bring about. The remote's ECM bit and our own permission are both needed, except under V.34,
    // where the last case gets ECM although neither is given.
    struct Case {
        bool remoteEcm, remote64, allowed, ecm64, v34;
        int mode, frameSize;
    } cases[] = {
        {true, false, true, false, false, 1, 256},  {true, true, true, false, false, 3, 64},
        {true, false, true, true, false, 3, 64},    {true, false, false, false, false, 0, 0},
        {false, false, true, false, false, 0, 0},   {false, false, false, false, true, 1, 256},
    };
    for (const Case& c : cases) {
        FaxSessionParams s = FreshSession();
        s.EcmAllowed = c.allowed;
        s.V34Active = c.v34;
        uint8_t byte4 = static_cast<uint8_t>((c.remoteEcm ? 0x04 : 0) | (c.remote64 ? 0x08 : 0));
        // Byte 5 is 0xF0 so that its extension bit makes the ECM byte after it count.
        ChooseTransmission(s, {.ecm64 = c.ecm64}, Dis(0x02 | 0x0C, 0xF0, {byte4}), 2, false);
        EXPECT_EQ(s.Ecm.EcmMode, c.mode);
        EXPECT_EQ(s.Ecm.EcmFrameSize, c.frameSize);
        if (c.mode) {
            EXPECT_EQ(s.ScanTimeIndex, 0) << "no minimum line time in ECM";
        }
    }
    // The ECM bit of a DIS whose byte 3 does not extend is no offer.
    FaxSessionParams s = FreshSession();
    s.EcmAllowed = 1;
    // 0x70 differs from the 0xF0 above only in the extension bit. The byte 0x04 is still in the
    // frame but must not be read.
    ChooseTransmission(s, {}, Dis(0x02 | 0x0C, 0x70, {0x04}), 2, false);
    EXPECT_EQ(s.Ecm.EcmMode, 0);
}

TEST(TransmissionChoice, SendsAColourPageAsJpegWithErrorCorrection) {
    FaxSessionParams s = FreshSession();
    s.MaxSendCode = SpeedCode(5);
    s.ResolutionCode = 17;  // JPEG grey page
    s.EcmAllowed = 0;
    // Offers the JPEG bit 0x08 in byte 11 without the full colour bit 0x10, and ECM in byte 6. The
    // 0x80 bytes between carry nothing but the extension.
    Bytes jpegOnly = Dis(0x02 | 0x2C | 0x40, 0xF0, {0x84, 0x80, 0x80, 0x80, 0x80, 0x08});
    ASSERT_EQ(ChooseTransmission(s, {.g3ExEnableOut = 1 | kG3ExColour}, jpegOnly, 1, false), 0);
    EXPECT_EQ(s.RemoteColourFlags, kSessionColour);
    EXPECT_EQ(s.SessionFlags & (kSessionColour | kSessionFullColour | kSessionMr), kSessionColour);
    // The JPEG bit lies in byte 11, so the DCS must be twelve bytes long to reach it, against
    // seven for a black and white page.
    ASSERT_EQ(BuildDcsFrame(s, 1), 12);
    EXPECT_EQ(s.Templates.Command[11], 0x08);
    EXPECT_EQ(s.Ecm.EcmMode, 1) << "forced although the settings allow no ECM";
    EXPECT_EQ(s.Ecm.EcmFrameSize, 256);
    EXPECT_EQ(s.Templates.Command[6], 0x84);
    EXPECT_EQ(s.FineMode, 33);
    ExpectSpandspSays(std::span(s.Templates.Command, 12),
                      {"Selected data signalling rate: V.17 14400bps", "Error correction mode (ECM): ECM",
                       // spandsp's DCS decoder calls bit 68 (JPEG) "Full colour mode" as well.
                       ".... 1...= Full colour mode: Set", "...0 ....= Full colour mode: Not set"});

    // A black and white page, or a remote without JPEG, goes as it always did.
    FaxSessionParams bw = FreshSession();
    bw.ResolutionCode = 17;
    ChooseTransmission(bw, {}, Dis(0x02 | 0x0C), 1, false);
    EXPECT_EQ(bw.SessionFlags & kSessionColour, 0u);
    // Seven bytes end with the ECM byte at index 6, so the frame has no room for a colour bit.
    EXPECT_EQ(BuildDcsFrame(bw, 1), 7);
    // A line that sends no colour sends a colour page in black and white to a JPEG remote too.
    FaxSessionParams noColour = FreshSession();
    noColour.ResolutionCode = 17;
    ChooseTransmission(noColour, {.g3ExEnableOut = 1}, jpegOnly, 1, false);
    EXPECT_EQ(noColour.SessionFlags & kSessionColour, 0u);
    EXPECT_EQ(BuildDcsFrame(noColour, 1), 7);
}

TEST(TransmissionChoice, UsesMrOnlyWithoutMinimumLineTimeOrInEcm) {
    // MR needs the remote's 2-D bit, bit 1 of our own setting, and a page without minimum line
    // time. Scan code 0 asks for 20 ms and so rules MR out, until ECM lifts the minimum and lets
    // it back in.
    struct Case {
        bool remoteMr;
        int32_t g3Out;
        uint8_t scanCode;
        bool ecm;
        bool mr;
    } cases[] = {
        {true, 1, 7, false, true},  {true, 1, 0, false, false}, {true, 1, 0, true, true},
        {true, 0, 7, false, false}, {false, 1, 7, false, false},
    };
    for (const Case& c : cases) {
        FaxSessionParams s = FreshSession();
        s.EcmAllowed = c.ecm;
        // Each DIS here offers ECM through the trailing 0x04, so `EcmAllowed` alone decides
        // whether it is used. The shift binds tighter than the or: scan code 7 gives 0x80 | 0x70 =
        // 0xF0.
        ChooseTransmission(s, {.g3ExEnableOut = c.g3Out},
                           Dis(static_cast<uint8_t>(0x02 | 0x0C | (c.remoteMr ? 0x80 : 0)),
                               static_cast<uint8_t>(0x80 | c.scanCode << 4), {0x04}),
                           2, false);
        EXPECT_EQ((s.SessionFlags & kSessionMr) != 0, c.mr);
        BuildDcsFrame(s, 2);
        EXPECT_EQ((s.Templates.Command[4] & 0x80) != 0, c.mr);
    }
}

TEST(DcsCoding, FineOnlyWhenThePageIsFineAndTheRemoteTakesIt) {
    // Both conditions are needed: a fine page goes out as standard to a remote without the 0x40
    // bit, and a standard page stays standard even if the remote could take fine.
    struct Case {
        int resolution;
        bool remoteFine;
        bool fine;
    } cases[] = {{1, true, true}, {1, false, false}, {0, true, false}};
    for (const Case& c : cases) {
        FaxSessionParams s = FreshSession();
        s.ResolutionCode = c.resolution;
        ChooseTransmission(s, {}, Dis(static_cast<uint8_t>(0x02 | 0x0C | (c.remoteFine ? 0x40 : 0))), 2, false);
        BuildDcsFrame(s, 2);
        EXPECT_EQ((s.Templates.Command[4] & 0x40) != 0, c.fine);
        EXPECT_EQ(s.FineMode, c.fine ? 1 : 0);
    }
    // Page 1 of a document that starts with a cover page takes the body's attributes.
    FaxSessionParams s = FreshSession();
    s.StartsWithCoverPage = 1;
    s.DocumentAttributes = 1;
    s.ResolutionCode = 0;
    ChooseTransmission(s, {}, Dis(0x02 | 0x0C | 0x40), 1, false);
    BuildDcsFrame(s, 1);
    EXPECT_EQ(s.FineMode, 1);
    // The page number given to the builder decides, without a new choice in between: page 1 took
    // the fine setting from `DocumentAttributes`, page 2 goes back to its own `ResolutionCode` of
    // 0.
    BuildDcsFrame(s, 2);
    EXPECT_EQ(s.FineMode, 0);
}

TEST(DcsCoding, CarriesTheXBitAndIsReadBySpandspAsMeant) {
    FaxSessionParams s = FreshSession();
    s.XBit = 1;
    s.MaxSendCode = SpeedCode(5);
    s.ResolutionCode = 1;
    s.EcmAllowed = 1;
    ChooseTransmission(s, {}, Dis(0x02 | 0x2C | 0x40, 0xF0, {0x0C}), 2, false);
    int length = BuildDcsFrame(s, 2);
    ASSERT_EQ(length, 7);
    // The X bit turns the code 0x82 into 0x83. Byte 4 is fine 0x40, 14400 bit/s 0x20 and the
    // receive bit 0x02, together 0x62. Byte 5 is 0x88 with 0x70 for no minimum line time, and the
    // last byte is ECM 0x04 with 64-octet frames 0x08, without an extension bit.
    EXPECT_EQ(Bytes(s.Templates.Command, s.Templates.Command + 7),
              (Bytes{0xFF, 0x13, 0x83, 0x00, 0x62, 0xF8, 0x0C}));
    ExpectSpandspSays(std::span(s.Templates.Command, length),
                      {"Receive fax: Set", "Selected data signalling rate: V.17 14400bps",
                       "R8x7.7lines/mm and/or 200x200pels/25.4mm: Set", "Recording width: 215mm",
                       "Minimum scan line time: 0ms", "Error correction mode (ECM): ECM",
                       "Frame size: 64 octets"});
}

TEST(DcsReading, TakesRateAndReceiveCommands) {
    // `v17` is set only at 7200 and 9600, where V.29 has the same rates and the speed index alone
    // would not tell them apart. At 12000 and 14400 it stays 0, as only V.17 is meant there. V.17
    // has separate commands for long and short training; for the other modulations both are the
    // same.
    struct Case {
        uint8_t rateBits;
        int result;
        int speedIndex;
        int v17;
        const char* longCommand;
        const char* shortCommand;
    } cases[] = {
        {0x00, 0, 0, 0, "AT+FRM=24", "AT+FRM=24"},   {0x08, 0, 1, 0, "AT+FRM=48", "AT+FRM=48"},
        {0x0C, 0, 2, 0, "AT+FRM=72", "AT+FRM=72"},   {0x04, 0, 3, 0, "AT+FRM=96", "AT+FRM=96"},
        {0x2C, 0, 2, 1, "AT+FRM=73", "AT+FRM=74"},   {0x24, 0, 3, 1, "AT+FRM=97", "AT+FRM=98"},
        {0x28, 0, 4, 0, "AT+FRM=121", "AT+FRM=122"}, {0x20, 0, 5, 0, "AT+FRM=145", "AT+FRM=146"},
        {0x1C, -1, 0, 0, nullptr, nullptr},          {0x3C, -1, 0, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        FaxSessionParams s = FreshSession();
        Bytes dcs = {0xFF, 0x13, 0x82, 0x00, static_cast<uint8_t>(0x02 | c.rateBits), 0x00, 0x00};
        EXPECT_EQ(ReadReceivedDcs(s, dcs), c.result) << std::hex << int(c.rateBits);
        // A DCS with an unknown rate is refused, and nothing is then expected of the session's
        // rate or commands.
        if (c.result) continue;
        EXPECT_EQ(s.SpeedIndex, c.speedIndex);
        EXPECT_EQ(s.V17Mode, c.v17);
        EXPECT_STREQ(s.RecvLongCommand, c.longCommand);
        EXPECT_STREQ(s.RecvShortCommand, c.shortCommand);
    }
}

TEST(DcsReading, TakesResolutionCodingColourAndEcm) {
    // `ecmAllowed` is our own setting: without it the ECM bit of a DCS has no effect. The redraw
    // flag comes with MR, 300 x 300 and JPEG, but not with a plain standard or fine page.
    struct Case {
        const char* what;
        Bytes dcs;
        int32_t ecmAllowed;
        int resolution;
        uint32_t flags;
        int ecmMode;
    } cases[] = {
        {"standard", {0xFF, 0x13, 0x82, 0x00, 0x06, 0x00, 0x00}, 0, 0, 0, 0},
        {"fine", {0xFF, 0x13, 0x82, 0x00, 0x46, 0x00, 0x00}, 0, 1, 0, 0},
        {"MR", {0xFF, 0x13, 0x82, 0x00, 0x86, 0x00, 0x00}, 0, 0, kSessionMr | kSessionRedrawView, 0},
        {"300 x 300", {0xFF, 0x13, 0x82, 0x00, 0x06, 0x80, 0x80, 0x80, 0x02}, 0, 4,
         kSession300x300 | kSessionRedrawView, 0},
        {"JPEG grey", {0xFF, 0x13, 0x82, 0x00, 0x46, 0x80, 0x84, 0x80, 0x80, 0x80, 0x80, 0x08}, 1, 17,
         kSessionColour | kSessionRedrawView, 1},
        {"JPEG colour", {0xFF, 0x13, 0x82, 0x00, 0x46, 0x80, 0x84, 0x80, 0x80, 0x80, 0x80, 0x18}, 1, 33,
         kSessionColour | kSessionFullColour | kSessionRedrawView, 1},
        {"ECM 64", {0xFF, 0x13, 0x82, 0x00, 0x06, 0x80, 0x0C}, 1, 0, 0, 3},
        {"ECM not allowed", {0xFF, 0x13, 0x82, 0x00, 0x06, 0x80, 0x04}, 0, 0, 0, 0},
        {"ECM bit without the byte's extension", {0xFF, 0x13, 0x82, 0x00, 0x06, 0x00, 0x04}, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        FaxSessionParams s = FreshSession();
        s.EcmAllowed = c.ecmAllowed;
        // The flags are compared as a whole below, so the standard page, which expects 0, fails if
        // a DCS merely adds its flags to those already there.
        s.SessionFlags = kSessionMr | kSessionColour;  // left from an earlier DCS
        ASSERT_EQ(ReadReceivedDcs(s, c.dcs), 0) << c.what;
        EXPECT_EQ(s.ResolutionCode, c.resolution) << c.what;
        EXPECT_EQ(s.FineMode, c.resolution) << c.what;
        EXPECT_EQ(s.SessionFlags, c.flags) << c.what;
        EXPECT_EQ(s.Ecm.EcmMode, c.ecmMode) << c.what;
    }
}

TEST(FrameLog, DecodesEachFrameKindOnOneLine) {
    // The text must match to the blank, double blanks included. Block and frame numbers count from
    // zero on the line and from one in the log: 0x00, 0x02, 0xFF reads as page 1, block 3, 256
    // frames. A DCS with an unknown rate is still logged, with an empty speed; an unknown code
    // reads NULL, and a frame that does not begin with 0xFF gives no text at all.
    struct Case {
        Bytes frame;
        std::string text;
    } cases[] = {
        {{0xFF, 0x13, 0x80, 0x00, 0x4F, 0xF8, 0x80, 0x00}, "Cmd DIS: 204*196dpi  Sp=V.27,V.29 NO_ECM"},
        {{0xFF, 0x13, 0x80, 0x00, 0xEF, 0xF8, 0x8C, 0x80, 0x80, 0x80, 0x80, 0x18},
         "Cmd DIS: 204*196dpi  Sp=V.27,V.29,V.33,V.17  ECM64  2D  JPEG/COLOR"},
        {{0xFF, 0x13, 0x81, 0x00, 0x03, 0xF8, 0x80, 0x80, 0x07}, "Cmd DTC: 204*98dpi 392lpi 300*300dpi 400*400dpi  Sp= V.27(2400) NO_ECM"},
        {{0xFF, 0x13, 0x83, 0x00, 0x62, 0x88, 0x04}, "Cmd DCS: 204*196dpi  Sp=14400(V.17/V.33)  ECM256"},
        {{0xFF, 0x13, 0x83, 0x00, 0x26, 0x88, 0x00}, "Cmd DCS: 204*98dpi  Sp=9600(V.17) NO_ECM"},
        {{0xFF, 0x13, 0x82, 0x00, 0x0A, 0x88, 0x00}, "Cmd DCS: 204*98dpi  Sp=4800(V.27ter) NO_ECM"},
        {{0xFF, 0x13, 0x82, 0x00, 0x02, 0x88, 0x00}, "Cmd DCS: 204*98dpi  Sp=2400(V.27ter) NO_ECM"},
        {{0xFF, 0x13, 0x82, 0x00, 0x06, 0x88, 0x00}, "Cmd DCS: 204*98dpi  Sp=9600(V.29) NO_ECM"},
        {{0xFF, 0x13, 0x82, 0x00, 0x1E, 0x88, 0x00}, "Cmd DCS: 204*98dpi  Sp= NO_ECM"},
        {{0xFF, 0x13, 0x84}, "Cmd CFR:"},
        {{0xFF, 0x13, 0xFB}, "Cmd DCN:"},
        {{0xFF, 0x03, 0x06, 0x07, 0x55}, "Cmd FCD 7"},
        {{0xFF, 0x13, 0xBF, 0x4F, 0x00, 0x02, 0xFF}, "Cmd PPS-MPS Pg=1, Bl=3, Fr=256 :"},
        {{0xFF, 0x13, 0xBE, 0x00, 0x01, 0x00, 0x0F}, "Cmd PPS-NULL Pg=2, Bl=1, Fr=16 :"},
        {{0xFF, 0x13, 0xCF, 0x2F}, "Cmd EOR-EOP:"},
        {{0xFF, 0x03, 0x20, 0x00, 'A', 0x00, 'B'}, "Cmd NSF: A B"},
        {{0xFF, 0x13, 0x60}, "Cmd NULL:"},
        {{0x00, 0x13, 0x84}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(T30FrameLogText(c.frame), c.text);
}

}  // namespace
}  // namespace fax

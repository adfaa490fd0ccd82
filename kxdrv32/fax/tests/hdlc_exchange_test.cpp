// The frame exchange with a Class 1 modem, on a scripted modem: what goes out, how answers and
// received bytes are read, and what each way of failing returns.
#include "kxdrv32/fax/hdlc_exchange.h"

#include <gtest/gtest.h>
#include <spandsp.h>

#include <string>
#include <vector>

#include "kxdrv32/fax/capabilities.h"
#include "kxdrv32/fax/hdlc_coding.h"
#include "kxdrv32/fax/hdlc_frames.h"
#include "kxdrv32/fax/tests/script_port.h"

namespace fax {
namespace {

using Bytes = std::vector<uint8_t>;

// The iterator range keeps NUL and other control bytes, so binary frames survive the change to a
// string.
std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The modem's delivery of a received frame: the frame and its check octets, DLE-shielded.
std::string Delivered(const Bytes& frame, const std::string& after = "\r\nOK\r\n") {
    // The check octets are added before the shielding, so a DLE among them is doubled too, and the
    // closing DLE ETX comes after them. The result line in `after` follows unshielded, as the
    // modem's own words.
    Bytes stream;
    AppendDleFrame(WithFcs(frame), stream);
    return Text(stream) + after;
}

// Each test gets a fresh scripted port and session. `link` binds to both, so they have to be
// declared before it. The templates are filled in because a plain session does not yet hold the
// frames' starting bytes.
class FrameExchange : public ::testing::Test {
protected:
    FrameExchange() { InitT30FrameTemplates(session); }
    ScriptPort port;
    FaxSessionParams session;
    FaxLink link{port, session};
};

// The control field 0x82 leaves as 0x83 because XBit is 1, and both 0x10 bytes go out twice. The
// stream ends with DLE ETX and holds no check octets, since a Class 1 modem computes them itself
// after +FTH.
TEST_F(FrameExchange, SendsAFrameWithDoubledDlesAndTheXBitAfterFth) {
    session.XBit = 1;
    port.Answer("AT+FTH=3", "\r\nCONNECT\r\n");
    // The OK comes from the write hook, so it arrives after the frame was written and cannot be
    // taken for an answer to the command.
    port.onWrite = [&](std::span<const uint8_t>) { port.Send("\r\nOK\r\n"); };
    const Bytes frame = {0xFF, 0x13, 0x82, 0x10, 0x46, 0x10, 0x03};
    EXPECT_EQ(SendHdlcFrame(link, true, frame), 1);
    EXPECT_EQ(port.commands, (std::vector<std::string>{"AT+FTH=3"}));
    EXPECT_EQ(port.written, (Bytes{0xFF, 0x13, 0x83, 0x10, 0x10, 0x46, 0x10, 0x10, 0x03, 0x10, 0x03}));
    EXPECT_EQ(frame[2], 0x82) << "the caller's frame stays as it was";
    EXPECT_TRUE(port.Logged("Cmd DCS: 204*196dpi  Sp=9600(V.29) NO_ECM"));
}

// Two answers decide the result: the one to AT+FTH=3 and the one to the frame. After the frame, OK
// gives 1 (the modem has ended the carrier) and CONNECT gives 0 (it waits for another frame). A
// command that comes back in front of its answer is reported as kPortEcho, even though a CONNECT
// follows.
TEST_F(FrameExchange, SendResultsFollowTheModemsAnswers) {
    struct Case {
        const char* fthAnswer;
        const char* frameAnswer;
        int result;
    } cases[] = {
        {"\r\nCONNECT\r\n", "\r\nOK\r\n", 1},
        {"\r\nCONNECT\r\n", "\r\nCONNECT\r\n", 0},
        {"\r\nCONNECT\r\n", "\r\nERROR\r\n", kPortErrorAnswer},
        {"\r\nCONNECT\r\n", "\r\n+FCERROR\r\n\r\nOK\r\n", 1},  // other lines are skipped
        {"\r\nCONNECT\r\n", "", kPortErrorAnswer},           // no answer within 91 ticks
        {"AT+FTH=3\r\r\nCONNECT\r\n", "", kPortEcho},
        {"\r\nERROR\r\n", "", kPortErrorAnswer},
        {"", "", kPortErrorAnswer},
    };
    for (const Case& c : cases) {
        // A new port for each case keeps unread answers and recorded commands of one case out of
        // the next.
        ScriptPort script;
        FaxLink caseLink{script, session};
        script.Answer("AT+FTH=3", c.fthAnswer);
        // The hook captures this copy by reference; it lives until the end of the loop body and so
        // outlasts the send. An empty string sends nothing, which leaves the frame unanswered.
        std::string frameAnswer = c.frameAnswer;
        script.onWrite = [&](std::span<const uint8_t>) { script.Send(frameAnswer); };
        EXPECT_EQ(SendHdlcFrame(caseLink, true, Bytes{0xFF, 0x13, 0x84}), c.result) << c.fthAnswer << c.frameAnswer;
    }
}

// With `false` as second argument the carrier is already up from the frame before, so no AT+FTH
// goes out. The CONNECT after the frame gives 0, ready for the next one.
TEST_F(FrameExchange, LaterFramesOfASequenceGoWithoutCommand) {
    port.Send("\r\nRING\r\n");  // left over: drained and logged
    port.onWrite = [&](std::span<const uint8_t>) { port.Send("\r\nCONNECT\r\n"); };
    EXPECT_EQ(SendHdlcFrame(link, false, Bytes{0xFF, 0x03, 0x40, 0x20}), 0);
    EXPECT_TRUE(port.commands.empty());
    ASSERT_FALSE(port.byteLogs.empty());
    EXPECT_EQ(Text(port.byteLogs.front().second), "\r\nRING\r\n");
}

// Six bytes are expected although the modem delivers eight: the two check octets are cut off
// before the frame is stored and its length set.
TEST_F(FrameExchange, ReceivesAFrameWithoutTheModemsCheckOctets) {
    port.Answer("AT+FRH=3", "\r\nCONNECT\r\n" + Delivered({0xFF, 0x13, 0x80, 0x00, 0x4E, 0x78}));
    ASSERT_EQ(ReceiveHdlcFrame(link, true, 100), 0);
    EXPECT_EQ(Bytes(session.ReceivedFrame, session.ReceivedFrame + session.ReceivedFrameLength),
              (Bytes{0xFF, 0x13, 0x80, 0x00, 0x4E, 0x78}));
    EXPECT_EQ(port.flowModes, (std::vector<bool>{false})) << "receiving: XON and XOFF are data";
    EXPECT_TRUE(port.Logged("Cmd DIS: 204*196dpi  Sp=V.27,V.29 NO_ECM"));
}

TEST_F(FrameExchange, CheckOctetsNeverReadAsCapabilities) {
    // A DIS up to byte 7, every byte extending, whose check octets - read as bytes 8 and 9 -
    // would extend it further and offer JPEG (bit 68).
    Bytes dis;
    // The search varies 15 bits: the upper eight fill byte 1 of the field, the lower seven fill
    // byte 7, whose extend bit stays set. Changing them changes the check octets until a pair
    // fits.
    for (int v = 0; v < 0x8000 && dis.empty(); ++v) {
        Bytes candidate = {0xFF, 0x13, 0x80, static_cast<uint8_t>(v >> 7), 0x4E, 0xF8, 0x80, 0x80, 0x80,
                           static_cast<uint8_t>(0x80 | (v & 0x7F))};
        Bytes checked = WithFcs(candidate);
        // Byte 1 of the field is at index 3, so bytes 8 and 9 would be at indices 10 and 11, just
        // where the check octets of this ten-byte frame lie. Bit 68 is the fourth bit of byte 9,
        // hence 0x08.
        if ((checked[10] & 0x80) && (checked[11] & 0x08)) dis = candidate;
    }
    // If no candidate fitted, the rest of the test would prove nothing, so it stops here.
    ASSERT_FALSE(dis.empty());
    port.Answer("AT+FRH=3", "\r\nCONNECT\r\n" + Delivered(dis));
    ASSERT_EQ(ReceiveHdlcFrame(link, true, 100), 0);
    ASSERT_EQ(session.ReceivedFrameLength, static_cast<int>(dis.size()));
    session.ResolutionCode = 17;  // a grey page waits
    // The frame is handed on with its stored length. Were the check octets counted in it, the
    // extend chain would run on into them and the colour flags would be set.
    ChooseTransmission(session, {}, std::span(session.ReceivedFrame, session.ReceivedFrameLength), 1, false);
    EXPECT_EQ(session.RemoteColourFlags, 0u);
    EXPECT_EQ(session.SessionFlags & kSessionColour, 0u);
}

TEST_F(FrameExchange, UndoesTheModemsDleCodesInAFrame) {
    // DLE DLE, DLE SUB (two DLEs), DLE Q and DLE S (XON, XOFF), and a DLE event inside.
    std::string bytes = "\xFF\x13\x84\x10\x10\x10\x1A\x10Q\x10S\x10" "c";
    // The check is computed over the decoded bytes, not over the codes on the line: DLE DLE gives
    // one 0x10, DLE SUB two, DLE Q and DLE S give 0x11 and 0x13. The event DLE c takes no part in
    // the check or the frame; it goes to the event handler.
    Bytes check = WithFcs(Bytes{0xFF, 0x13, 0x84, 0x10, 0x10, 0x10, 0x11, 0x13});
    bytes += std::string(check.end() - 2, check.end());
    port.Answer("AT+FRH=3", "\r\nCONNECT\r\n" + bytes + "\x10\x03\r\nOK\r\n");
    ASSERT_EQ(ReceiveHdlcFrame(link, true, 100), 0);
    EXPECT_EQ(Bytes(session.ReceivedFrame, session.ReceivedFrame + session.ReceivedFrameLength),
              (Bytes{0xFF, 0x13, 0x84, 0x10, 0x10, 0x10, 0x11, 0x13}));
    EXPECT_EQ(port.dleEvents, (std::vector<int>{'c'}));
}

// The lowest bit of the control field is cleared, so 0x83 is stored as 0x82. DTC is the exception:
// without that bit 0x81 would become 0x80, a DIS. CIG gets no such exception here and 0x41 is
// stored as 0x40.
TEST_F(FrameExchange, StoresTheControlFieldWithoutXBitButKeepsDtc) {
    struct Case {
        uint8_t fcf;
        uint8_t stored;
    } cases[] = {{0x83, 0x82}, {0x81, 0x81}, {0x41, 0x40}, {0xFB, 0xFA}};
    for (const Case& c : cases) {
        ScriptPort script;
        FaxLink caseLink{script, session};
        script.Answer("AT+FRH=3", "\r\nCONNECT\r\n" + Delivered({0xFF, 0x13, c.fcf, 0x00, 0x02, 0x00}));
        ASSERT_EQ(ReceiveHdlcFrame(caseLink, true, 100), 0);
        EXPECT_EQ(session.ReceivedFrame[2], c.stored);
    }
}

// The number has 11 characters, so the stored id starts with 9 blanks to fill its 20 places. The
// text for display is trimmed and gets its prefix.
TEST_F(FrameExchange, TakesTheRemoteIdFromCsiAndShowsIt) {
    Bytes csi = {0xFF, 0x03, 0x40};
    uint8_t field[kStationIdLength];
    EncodeStationId("+49 30 1234", field);
    csi.insert(csi.end(), field, field + kStationIdLength);
    std::string shown;
    link.showNumberText = [&](std::string_view text) { shown = text; };
    port.Answer("AT+FRH=3", "\r\nCONNECT\r\n" + Delivered(csi));
    ASSERT_EQ(ReceiveHdlcFrame(link, true, 100), 0);
    EXPECT_STREQ(session.RemoteId, "         +49 30 1234");
    EXPECT_EQ(shown, "Fax ID: +49 30 1234");
}

// The line after the frame matters as much as the frame: ERROR makes it bad (1), while NO CARRIER
// still lets it count (0). The list of commands shows what each failure triggers; only NO CARRIER
// in place of CONNECT is followed by AT+FTS=8, a wait for silence.
TEST_F(FrameExchange, ReceiveResultsForWhatTheModemSays) {
    const Bytes cfr = {0xFF, 0x13, 0x84};
    struct Case {
        const char* what;
        std::string script;
        int result;
        std::vector<std::string> commands;
    } cases[] = {
        {"NO CARRIER instead of CONNECT", "\r\nNO CARRIER\r\n", 1, {"AT+FRH=3", "AT+FTS=8"}},
        {"ERROR after the frame", "\r\nCONNECT\r\n" + Delivered(cfr, "\r\nERROR\r\n"), 1, {"AT+FRH=3"}},
        {"NO CARRIER after the frame", "\r\nCONNECT\r\n" + Delivered(cfr, "\r\nNO CARRIER\r\n"), 0, {"AT+FRH=3"}},
        {"an unexpected answer after the frame", "\r\nCONNECT\r\n" + Delivered(cfr, "\r\nRING\r\n"),
         kPortErrorAnswer, {"AT+FRH=3"}},
        {"an echo", "AT+FRH=3\r\n", kPortEcho, {"AT+FRH=3"}},
        {"an error answer", "\r\nERROR\r\n", kPortErrorAnswer, {"AT+FRH=3"}},
        {"nothing", "", kPortTimeout, {"AT+FRH=3"}},
        {"a CONNECT said twice", "\r\nCONNECT\r\n\r\nCONNECT\r\n" + Delivered(cfr), 0, {"AT+FRH=3"}},
    };
    for (const Case& c : cases) {
        ScriptPort script;
        FaxLink caseLink{script, session};
        script.Answer("AT+FRH=3", c.script);
        EXPECT_EQ(ReceiveHdlcFrame(caseLink, true, 100), c.result) << c.what;
        EXPECT_EQ(script.commands, c.commands) << c.what;
    }
}

TEST_F(FrameExchange, RetriesFrhForDroppedFramesAtMostFiveTimes) {
    // A result line instead of a frame, a frame without the address byte, an overlong frame: each
    // makes a new attempt.
    port.Answer("AT+FRH=3", "\r\nCONNECT\r\n\r\nNO CARRIER\r\n");
    // The frame is whole and its check octets are right; it is dropped only because it does not
    // begin with 0xFF.
    port.Answer("AT+FRH=3", "\r\nCONNECT\r\n" + Delivered({0x13, 0x84, 0x00}));
    // No DLE ETX ends these 281 bytes, so the modem is still receiving when the frame is given up.
    // That is why a plain AT goes out before the next AT+FRH=3, which the other two cases do
    // without.
    port.Answer("AT+FRH=3", "\r\nCONNECT\r\n" + std::string(281, 'x'));
    port.Answer("AT", "\r\nOK\r\n");
    port.Answer("AT+FRH=3", "\r\nCONNECT\r\n" + Delivered({0xFF, 0x13, 0x84}));
    ASSERT_EQ(ReceiveHdlcFrame(link, true, 1000), 0);
    EXPECT_EQ(port.commands, (std::vector<std::string>{"AT+FRH=3", "AT+FRH=3", "AT+FRH=3", "AT", "AT+FRH=3"}));

    ScriptPort script;
    FaxLink failing{script, session};
    // Six answers are scripted but only five are asked for, so it is the limit on attempts that
    // ends the call and not a script that ran out.
    for (int i = 0; i < 6; ++i) script.Answer("AT+FRH=3", "\r\nCONNECT\r\n\r\nNO CARRIER\r\n");
    EXPECT_EQ(ReceiveHdlcFrame(failing, true, 1000), kPortErrorAnswer);
    EXPECT_EQ(script.commands.size(), 5u);
}

// On the V.34 control channel a bad frame ends with DLE 0x07 instead of DLE ETX, and each one
// gives result 1. The eight frames raise the score to 40, yet the request for a lower rate goes
// out once. Its code is 0x6F plus the speed index: 0x6F + 13 = 0x7C, the value in the log.
TEST_F(FrameExchange, BadV34FramesAskForALowerRateOnce) {
    session.V34Active = 1;
    session.V34ChannelState = 3;
    session.SpeedIndex = 13;
    link.minRecIndex = 3;
    // All eight frames wait in the input from the start, so each receive has to stop at its own
    // end mark and leave the next frame unread.
    for (int i = 0; i < 8; ++i) port.Send("\xFF\x03\x06\x01\x02\x10\x07");
    int bad = 0;
    for (int i = 0; i < 8; ++i) bad += ReceiveHdlcFrame(link, false, 100) == 1;
    EXPECT_EQ(bad, 8);
    EXPECT_EQ(session.BadFrameScore, 40);
    EXPECT_EQ(port.written, (Bytes{0x10, 0x6F + 13, 0x10, 'l'})) << "once, after the score passed 30";
    EXPECT_EQ(session.SpeedReductionSent, 0x6F + 13);
    EXPECT_TRUE(port.Logged("Speed reduction request 33600 -> 31200  7C"));
    EXPECT_TRUE(port.commands.empty()) << "no AT command on the V.34 control channel";
}

// The first sending does not count as a repeat, so two sendings give 1. Each writes five bytes,
// the three of the frame and DLE ETX. No answer is scripted: on this channel the result 1 does not
// depend on an OK.
TEST_F(FrameExchange, RepeatedV34FramesAreCountedAndStillSent) {
    session.V34Active = 1;
    session.V34ChannelState = 3;
    const Bytes mps = {0xFF, 0x13, 0x4E};
    EXPECT_EQ(SendHdlcFrame(link, true, mps), 1);
    EXPECT_EQ(SendHdlcFrame(link, true, mps), 1);
    EXPECT_EQ(session.LastFrameRepeats, 1);
    EXPECT_TRUE(port.Logged("Rep CMD"));
    EXPECT_EQ(port.written.size(), 2u * 5u);
    EXPECT_TRUE(port.commands.empty());
}

TEST_F(FrameExchange, DrainHandsDleEventsOnAndGivesUpOnEndlessInput) {
    // The literal is split because `d` is a hex digit and would otherwise become part of the
    // escape. DLE d is taken out as an event, which leaves "abc" for the log.
    port.Send("ab\x10" "dc");
    // Running out of input is the normal end of a drain, and it is reported as kPortTimeout just
    // like giving up below.
    EXPECT_EQ(DrainModemInput(link), kPortTimeout);
    EXPECT_EQ(port.dleEvents, (std::vector<int>{'d'}));
    ASSERT_EQ(port.byteLogs.size(), 1u);
    EXPECT_EQ(Text(port.byteLogs[0].second), "abc");

    struct Endless : ScriptPort {
        int ReadByte(int) override {
            // The port's clock moves with each byte, so time passes although the input never
            // pauses.
            ++now;
            return 'x';
        }
    } endless;
    FaxLink flooded{endless, session};
    EXPECT_EQ(DrainModemInput(flooded), kPortTimeout);
}

TEST_F(FrameExchange, CarrierResetNeedsOkForFts) {
    port.Answer("AT", "\r\nOK\r\n");
    port.Answer("AT+FTS=1", "\r\nOK\r\n");
    EXPECT_EQ(ResetFaxCarrier(link), 0);
    ScriptPort refusing;
    FaxLink refused{refusing, session};
    refusing.Answer("AT+FTS=1", "\r\nERROR\r\n");
    EXPECT_EQ(ResetFaxCarrier(refused), kPortErrorAnswer);
    // The session is shared by all three links, so V.34 may be switched on only after the two
    // cases that expect AT commands.
    session.V34Active = 1;
    ScriptPort v34;
    FaxLink onV34{v34, session};
    EXPECT_EQ(ResetFaxCarrier(onV34), 0);
    EXPECT_TRUE(v34.commands.empty());
}

// Undoes the DLE doubling of a stream to the modem.
Bytes Undoubled(const Bytes& stream) {
    Bytes out;
    for (size_t i = 0; i < stream.size(); ++i) {
        out.push_back(stream[i]);
        // The second DLE of a pair is skipped, so 10 10 10 10 becomes 10 10. A DLE in front of
        // another byte stays, together with that byte.
        if (stream[i] == DLE && i + 1 < stream.size() && stream[i + 1] == DLE) ++i;
    }
    return out;
}

// The frames are kept outside the test because the callback is a plain function; it ignores its
// user pointer. The test clears the list before it decodes.
std::vector<Bytes> gSpandspFrames;
void CollectFrame(void*, const uint8_t* pkt, int len, int ok) {
    // spandsp reports changes of the receiver's state through the same callback with a negative
    // length; those are no frames.
    if (len >= 0 && ok) gSpandspFrames.emplace_back(pkt, pkt + len);
}

TEST_F(FrameExchange, HighSpeedFramesDecodeWithSpandspAndCarryTheirClosingFlags) {
    session.SpeedIndex = 3;
    ChooseTransmission(session, {}, Bytes{0xFF, 0x13, 0x80, 0x00, 0x06}, 2, false);
    // The command is taken from the session, so the script answers whatever ChooseTransmission
    // picked; its text is checked after the send.
    port.Answer(session.ShortTrainCommand, "\r\nCONNECT\r\n");
    Bytes fcd = {0xFF, 0x03, 0x06, 0x00};
    for (int i = 0; i < 256; ++i) fcd.push_back(static_cast<uint8_t>(i));  // DLEs and flags inside
    const Bytes rcp = {0xFF, 0x13, 0x86};
    ASSERT_EQ(SendSoftHdlcFrame(link, true, fcd), 0);
    EXPECT_EQ(port.commands, (std::vector<std::string>{"AT+FTM=96"}));
    // The position is taken between two calls, so the split cannot fall inside a doubled DLE.
    size_t afterFcd = port.written.size();
    ASSERT_EQ(SendSoftHdlcFrame(link, false, rcp), 0);
    Bytes stream = Undoubled(port.written);
    // 9600 bit/s for 0.2 s is 1920 bits, or 240 bytes. A flag is not a DLE and is not doubled, so
    // the raw stream can be counted directly.
    EXPECT_EQ(std::count(port.written.begin(), port.written.begin() + 240, HDLC_FLAG), 240)
        << "200 ms of flags at 9600 bit/s";

    gSpandspFrames.clear();
    hdlc_rx_state_t* rx = hdlc_rx_init(nullptr, 0, 1, 1, CollectFrame, nullptr);
    // The modem sends the low bit of a byte first, while spandsp takes the high bit first, so each
    // byte is turned round.
    for (uint8_t b : stream) hdlc_rx_put_byte(rx, bit_reverse8(b));
    hdlc_rx_free(rx);
    EXPECT_EQ(gSpandspFrames, (std::vector<Bytes>{fcd, rcp}));

    // Closing flags: 3 after a frame that is not final, a fifth of the preamble (48) after one that is.
    HdlcTxState tx;
    Bytes expected;
    // The same `tx` codes both frames, because bits left over from the FCD carry into the RCP and
    // can change its length. The RCP is the final frame, by its 0x13 in place of 0x03, and gets
    // 240 / 5 = 48 flags.
    HdlcStuffBits(tx, expected, WithFcs(fcd), 3);
    size_t fcdBytes = Undoubled(Bytes(port.written.begin() + 240, port.written.begin() + afterFcd)).size();
    EXPECT_EQ(fcdBytes, expected.size());
    Bytes expectedRcp;
    HdlcStuffBits(tx, expectedRcp, WithFcs(rcp), 48);
    EXPECT_EQ(Undoubled(Bytes(port.written.begin() + afterFcd, port.written.end())).size(), expectedRcp.size());

    // Our own receiver finds the FCD with its length, and notes the RCP.
    ScriptPort quiet;
    FaxLink receiver{quiet, session};
    std::vector<int> results;
    for (uint8_t b : stream)
        if (int r = FeedSoftHdlcByte(receiver, b)) results.push_back(r);
    // Zeros, meaning no frame is complete yet, were left out above. The FCD gives its length
    // without check octets, 4 + 256 = 260; the RCP gives -1.
    EXPECT_EQ(results, (std::vector<int>{static_cast<int>(fcd.size()), -1}));
    EXPECT_EQ(session.Ecm.RcpReceived, 1);
}

TEST_F(FrameExchange, BadHighSpeedFramesAreLoggedByKind) {
    Bytes data = WithFcs(Bytes{0xFF, 0x03, 0x06, 0x01, 0x55, 0xAA});
    // The bit is flipped after the check octets were computed, so they no longer fit the data.
    data[4] ^= 0x01;
    HdlcTxState tx;
    Bytes stream(4, HDLC_FLAG);
    HdlcStuffBits(tx, stream, data, 2);
    int result = 0;
    // The minimum keeps the -1, which comes at the closing flag, when later bytes return 0 again.
    for (uint8_t b : stream) result = std::min(result, FeedSoftHdlcByte(link, b));
    EXPECT_EQ(result, -1);
    // The logged length counts the check octets: 6 + 2 = 8.
    EXPECT_TRUE(port.Logged("Frame CRC error, L=8"));
}

// Channel state 1 with V.34 active means here that the call is over, where the control channel
// tests use 3. The caller gets kSessionEndedByRemote, and the link keeps the reason for the whole
// session.
TEST_F(FrameExchange, HighSpeedFrameAfterTheV34CallEndedEndsTheSession) {
    session.V34Active = 1;
    session.V34ChannelState = 1;
    EXPECT_EQ(SendSoftHdlcFrame(link, true, Bytes{0xFF, 0x03, 0x06, 0x00}), kSessionEndedByRemote);
    EXPECT_EQ(link.sessionResult, kResultDisconnected);
}

}  // namespace
}  // namespace fax

// Frame check sequence, zero-bit insertion and the high-speed frame receiver, judged by spandsp's
// own HDLC coder and decoder on the same bytes.
#include "kxdrv32/fax/hdlc_coding.h"

#include <gtest/gtest.h>
#include <spandsp.h>

#include <random>
#include <vector>

namespace fax {
namespace {

using Bytes = std::vector<uint8_t>;

// spandsp's byte interfaces carry the first bit on the line in the top bit of each byte; ours in
// bit 0, as the modem's data stream does.
uint8_t Reversed(uint8_t b) { return bit_reverse8(b); }

struct SpandspFrames {
    std::vector<Bytes> good;
    int bad = 0;
};

// Receives each frame without its check sequence. A negative len is a status code, so it must be
// sorted out before pkt + len is formed.
void CollectFrame(void* user, const uint8_t* pkt, int len, int ok) {
    auto* frames = static_cast<SpandspFrames*>(user);
    if (len < 0) return;  // status reports
    if (ok) frames->good.emplace_back(pkt, pkt + len);
    else ++frames->bad;
}

// What spandsp's receiver finds in a bit stream of ours.
SpandspFrames DecodedBySpandsp(const Bytes& stream) {
    SpandspFrames frames;
    // The arguments ask for the 16-bit check sequence and for bad frames to be reported too;
    // without that report the bad count would stay at zero.
    hdlc_rx_state_t* rx = hdlc_rx_init(nullptr, 0, 1, 1, CollectFrame, &frames);
    for (uint8_t b : stream) hdlc_rx_put_byte(rx, Reversed(b));
    hdlc_rx_free(rx);
    return frames;
}

// spandsp's transmitter: flags, the frames, flags.
Bytes EncodedBySpandsp(const std::vector<Bytes>& frames) {
    hdlc_tx_state_t* tx = hdlc_tx_init(nullptr, 0, 2, 0, nullptr, nullptr);
    Bytes stream;
    hdlc_tx_flags(tx, 10);
    for (int i = 0; i < 10; ++i) stream.push_back(Reversed(static_cast<uint8_t>(hdlc_tx_get_byte(tx))));
    for (const Bytes& frame : frames) {
        hdlc_tx_frame(tx, frame.data(), frame.size());
        // Draws more bytes than the frame can need, since stuffing adds at most a fifth and the
        // check sequence two octets. For three octets that is 22 bytes; the surplus comes out as
        // flags.
        for (size_t i = 0; i < frame.size() * 2 + 16; ++i) stream.push_back(Reversed(static_cast<uint8_t>(hdlc_tx_get_byte(tx))));
    }
    hdlc_tx_free(tx);
    return stream;
}

// Covers the shortest frame of three octets, runs of ones and flag values inside the data, and
// bodies of up to 256 random bytes. The fixed seed keeps the frames the same on every call, which
// lets tests compare against them.
std::vector<Bytes> SampleFrames() {
    std::mt19937 random(12345);
    std::vector<Bytes> frames = {
        {0xFF, 0x13, 0x80, 0x00, 0x4F, 0xF8, 0x80, 0x00},
        {0xFF, 0x03, 0x06, 0x00, 0xFF, 0xFF, 0xFF, 0x7E, 0x7E, 0x10, 0x1F, 0xF8},  // long runs of ones
        {0xFF, 0x13, 0x86},
    };
    for (int n : {4, 64, 256}) {
        Bytes fcd = {0xFF, 0x03, 0x06, static_cast<uint8_t>(n & 0xFF)};
        for (int i = 0; i < n; ++i) fcd.push_back(static_cast<uint8_t>(random()));
        frames.push_back(fcd);
    }
    return frames;
}

TEST(HdlcFcs, IsTheX25CheckValueAndWhatSpandspAppends) {
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(HdlcFcs16(check), 0x906E);
    for (const Bytes& frame : SampleFrames()) {
        Bytes spandsp = frame;
        // crc_itu16_append writes its two octets behind the given length, so the room must exist
        // first.
        spandsp.resize(frame.size() + 2);
        crc_itu16_append(spandsp.data(), static_cast<int>(frame.size()));
        EXPECT_EQ(WithFcs(frame), spandsp);
        EXPECT_TRUE(crc_itu16_check(spandsp.data(), static_cast<int>(spandsp.size())));
    }
}

TEST(HdlcFcs, OfTheShortestFrameIsAcceptedByAStandardReceiver) {
    Bytes frame = WithFcs(Bytes{0xFF, 0x13, 0x80});
    EXPECT_TRUE(crc_itu16_check(frame.data(), static_cast<int>(frame.size())));
    // A single flipped bit is always caught by a CRC, so the check must now fail.
    frame.back() ^= 0x01;
    EXPECT_FALSE(crc_itu16_check(frame.data(), static_cast<int>(frame.size())));
}

TEST(HdlcStuffing, FramesBackToBackDecodeWithSpandsp) {
    HdlcTxState tx;
    Bytes stream(20, HDLC_FLAG);
    std::vector<Bytes> frames = SampleFrames();
    for (size_t i = 0; i < frames.size(); ++i) {
        // Three flags separate the frames, and 48 after the last one carry its final bits out of
        // tx and through the decoder. Stuffed frames rarely end on a byte boundary, which is why
        // one tx serves them all.
        int closing = i + 1 == frames.size() ? 48 : 3;
        int before = static_cast<int>(stream.size());
        int written = HdlcStuffBits(tx, stream, WithFcs(frames[i]), closing);
        EXPECT_EQ(written, static_cast<int>(stream.size()) - before);
    }
    SpandspFrames decoded = DecodedBySpandsp(stream);
    EXPECT_EQ(decoded.bad, 0);
    EXPECT_EQ(decoded.good, frames);
}

TEST(HdlcStuffing, InsertsAZeroAfterFiveOnesAndNeverWithinFlags) {
    HdlcTxState tx;
    Bytes out;
    // 0xFF: bits 11111 (0) 111: one byte 0xDF, and its last bit carries over.
    HdlcStuffBits(tx, out, Bytes{0xFF}, 0);
    // Sent from bit 0 up, the first eight bits are 1 1 1 1 1 0 1 1, which is 0xDF. Eight ones and
    // one inserted zero make nine bits, so a single one stays in tx.
    EXPECT_EQ(out, (Bytes{0xDF}));
    EXPECT_EQ(tx.bitCount, 1);
    HdlcStuffBits(tx, out, Bytes{0x00}, 0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], 0xDF);
    EXPECT_EQ(out[1], 0x01);  // the ninth bit, then zeros
    Bytes flags;
    HdlcStuffBits(tx, flags, {}, 0);
    EXPECT_EQ(tx.bitCount, 0) << "empty data resets the state";
    // Starts on a byte boundary only because the empty call dropped the bit left over. The flags
    // come out as plain 0x7E, though each holds six ones in a row.
    HdlcStuffBits(tx, flags, Bytes{0x00}, 2);
    EXPECT_EQ(flags, (Bytes{0x00, HDLC_FLAG, HDLC_FLAG}));
}

TEST(HdlcReceiver, FindsSpandspFramesIncludingFramesSharingAFlag) {
    std::vector<Bytes> frames = SampleFrames();
    Bytes stream = EncodedBySpandsp(frames);
    HdlcRxState rx;
    std::vector<Bytes> found;
    for (uint8_t b : stream) {
        HdlcRxEvent event = HdlcReceiveByte(rx, b);
        EXPECT_TRUE(event.kind == HdlcRxEvent::kNone || event.kind == HdlcRxEvent::kFrame) << event.kind;
        if (event.kind == HdlcRxEvent::kFrame) found.emplace_back(event.frame.begin(), event.frame.end());
    }
    EXPECT_EQ(found, frames);

    // One flag between two frames: it closes the first and opens the second.
    HdlcTxState tx;
    Bytes tight(4, HDLC_FLAG);
    HdlcStuffBits(tx, tight, WithFcs(frames[0]), 1);
    HdlcStuffBits(tx, tight, WithFcs(frames[2]), 2);
    // rx is still in the middle of the first stream; without the reset its leftover state would
    // run into the new one.
    HdlcResetReceiver(rx);
    found.clear();
    for (uint8_t b : tight) {
        HdlcRxEvent event = HdlcReceiveByte(rx, b);
        if (event.kind == HdlcRxEvent::kFrame) found.emplace_back(event.frame.begin(), event.frame.end());
    }
    EXPECT_EQ(found, (std::vector<Bytes>{frames[0], frames[2]}));
}

// A bit stream of flags, the given frame bits and a closing flag, as bytes.
Bytes StreamOfBits(const std::vector<int>& bits) {
    std::vector<int> all;
    // Flags are added bit by bit, lowest first, because the frame bits between them need not fill
    // whole bytes.
    auto flag = [&] { for (int i = 0; i < 8; ++i) all.push_back((HDLC_FLAG >> i) & 1); };
    flag();
    flag();
    all.insert(all.end(), bits.begin(), bits.end());
    flag();
    flag();
    while (all.size() % 8) all.push_back(1);
    Bytes out(all.size() / 8, 0);
    for (size_t i = 0; i < all.size(); ++i) out[i / 8] |= static_cast<uint8_t>(all[i] << (i % 8));
    return out;
}

// Asks for no closing flags, so only the data's bits come back. Those that fill no byte stay in tx
// and are added from there: for 0xFF, eight come from out and the ninth from tx.
std::vector<int> StuffedBitsOf(const Bytes& data) {
    HdlcTxState tx;
    Bytes out;
    HdlcStuffBits(tx, out, data, 0);
    std::vector<int> bits;
    for (uint8_t b : out)
        for (int i = 0; i < 8; ++i) bits.push_back((b >> i) & 1);
    for (int i = 0; i < tx.bitCount; ++i) bits.push_back((tx.bits >> i) & 1);
    return bits;
}

TEST(HdlcReceiver, ReportsBadFramesByKind) {
    Bytes good = WithFcs(Bytes{0xFF, 0x03, 0x06, 0x01, 0x55, 0xAA});
    Bytes badCrc = good;
    // The flip is made before stuffing, so the frame keeps whole octets and a valid length, and
    // only the check sequence is wrong.
    badCrc[4] ^= 0x10;
    std::vector<int> misaligned = StuffedBitsOf(good);
    // One bit more than the frame's eight octets, so the closing flag arrives off an octet
    // boundary.
    misaligned.push_back(0);
    Bytes tooLong(300, 0x55);
    tooLong[0] = 0xFF;
    struct Case {
        const char* what;
        std::vector<int> bits;
        HdlcRxEvent::Kind kind;
    } cases[] = {
        {"good", StuffedBitsOf(good), HdlcRxEvent::kFrame},
        {"check sequence wrong", StuffedBitsOf(badCrc), HdlcRxEvent::kCrcError},
        {"four bytes", StuffedBitsOf(Bytes{0xFF, 0x03, 0x06, 0x01}), HdlcRxEvent::kTooShort},
        {"a bit beyond the last byte", misaligned, HdlcRxEvent::kAlignment},
        {"longer than the buffer", StuffedBitsOf(tooLong), HdlcRxEvent::kTooLong},
    };
    for (const Case& c : cases) {
        HdlcRxState rx;
        HdlcRxEvent::Kind seen = HdlcRxEvent::kNone;
        for (uint8_t b : StreamOfBits(c.bits)) {
            HdlcRxEvent event = HdlcReceiveByte(rx, b);
            // Keeps the first event only, so anything reported later in the stream cannot hide the
            // kind under test.
            if (event.kind != HdlcRxEvent::kNone && seen == HdlcRxEvent::kNone) seen = event.kind;
        }
        EXPECT_EQ(seen, c.kind) << c.what;
    }
}

TEST(HdlcReceiver, AnAbortDropsTheFrame) {
    std::vector<int> bits = StuffedBitsOf(WithFcs(Bytes{0xFF, 0x03, 0x06, 0x01, 0x55, 0xAA}));
    // The ones go in after stuffing, inside the third octet, so no zero breaks them up. Seven or
    // more ones in a row are an HDLC abort: the receiver must report neither a frame nor an error,
    // even when the closing flags arrive.
    bits.insert(bits.begin() + 20, {1, 1, 1, 1, 1, 1, 1, 1});
    HdlcRxState rx;
    for (uint8_t b : StreamOfBits(bits)) EXPECT_EQ(HdlcReceiveByte(rx, b).kind, HdlcRxEvent::kNone);
}

TEST(HdlcPreamble, IsTwoHundredMillisecondsOfFlagsAtEachRate) {
    // A fifth of a second at 2400 * (index + 1) bit/s, in flags of eight bits: index 0 gives 480
    // bits or 60 flags, index 5 gives 2880 bits or 360 flags. The division is exact at each rate.
    for (int index = 0; index <= 5; ++index) EXPECT_EQ(HdlcPreambleFlags(index) * 8, 2400 * (index + 1) / 5);
}

}  // namespace
}  // namespace fax

// Error correction blocks: how a page's bytes become numbered frames and blocks, the frame map of
// the block exchange, and the frames the exchange sends.
#include "kxdrv32/fax/ecm_blocks.h"

#include <gtest/gtest.h>

#include "kxdrv32/fax/t30_protocol.h"

namespace fax {
namespace {

using Bytes = std::vector<uint8_t>;

// Fills blocks byte by byte as a sender would, emptying each full one before the next byte goes
// in, then pads and takes what is left. The joined frame data must give back the page.
TEST(EcmSendBlock, APageOf300FramesIsABlockOf256AndOneOf44) {
    struct Case {
        int frameSize;
        int pageBytes;
        std::vector<int> blocks;  // frames of each block
    } cases[] = {
        {256, 300 * 256, {256, 44}},
        {64, 256 * 64, {256}},
        {64, 256 * 64 + 1, {256, 1}},  // the last frame padded
        {256, 10, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameSize);
        SCOPED_TRACE(c.pageBytes);
        EcmSendBlock block(c.frameSize);
        std::vector<int> blocks;
        Bytes sent;  // the data of every frame sent, in order
        for (int i = 0; i < c.pageBytes; ++i) {
            // i * 7 repeats every 256 bytes, so 256-byte frames would all look alike; adding i /
            // 256 makes neighbouring frames differ and shows up a swapped or repeated one.
            block.Put(uint8_t(i * 7 + i / 256));
            if (block.Full()) {
                for (int f = 0; f < block.Frames(); ++f) {
                    const Bytes fcd = block.Fcd(f);
                    sent.insert(sent.end(), fcd.begin() + kEcmFcdHeaderBytes, fcd.end());
                }
                blocks.push_back(block.Frames());
                block.NextBlock();
            }
        }
        // PadFrame is false when the last frame is already whole, so the frame count is needed
        // too: 300 whole frames leave 44 to send with nothing to pad. A page that ends exactly
        // with a block leaves neither, and no empty block is added.
        if (block.PadFrame() || block.Frames() > 0) {
            for (int f = 0; f < block.Frames(); ++f) {
                const Bytes fcd = block.Fcd(f);
                ASSERT_EQ(fcd.size(), size_t(c.frameSize + 4));
                EXPECT_EQ(Bytes(fcd.begin(), fcd.begin() + 4), (Bytes{0xFF, 0x03, FCF_FCD, uint8_t(f)}));
                sent.insert(sent.end(), fcd.begin() + kEcmFcdHeaderBytes, fcd.end());
            }
            blocks.push_back(block.Frames());
        }
        EXPECT_EQ(blocks, c.blocks);
        // Block numbers start at 0. With 256 and 44 frames the last block is still current, 2 - 1
        // = 1; after exactly 256 frames NextBlock has already moved on, which also gives 1.
        EXPECT_EQ(block.BlockNumber(), int(c.blocks.size()) - (block.Frames() ? 1 : 0));
        ASSERT_GE(sent.size(), size_t(c.pageBytes));
        for (int i = 0; i < c.pageBytes; ++i) ASSERT_EQ(sent[size_t(i)], uint8_t(i * 7 + i / 256)) << i;
        // One byte in a last frame of 64 is followed by 63 zeros.
        for (size_t i = size_t(c.pageBytes); i < sent.size(); ++i) EXPECT_EQ(sent[i], 0) << "padding";
    }
}

TEST(EcmSendBlock, AFrameIsRebuiltFromTheBlockForItsRetransmission) {
    EcmSendBlock block(64);
    // Every byte holds its frame's number, so frame 7 must come back as 64 sevens.
    for (int i = 0; i < 64 * 10; ++i) block.Put(uint8_t(i / 64));
    const Bytes again = block.Fcd(7);
    EXPECT_EQ(again[3], 7);
    EXPECT_EQ(Bytes(again.begin() + 4, again.end()), Bytes(64, 7));
    EXPECT_FALSE(block.PadFrame()) << "nothing to pad after whole frames";
}

TEST(EcmFrames, TheBlockExchangeFramesCarryTheirFields) {
    EXPECT_EQ(RcpFrame(false), (Bytes{0xFF, 0x03, 0x86}));
    // The argument marks the final frame by adding bit 0x10 to the control byte, 0x03 to 0x13.
    EXPECT_EQ(RcpFrame(true), (Bytes{0xFF, 0x13, 0x86}));
    // Page 2, block 1, 44 frames, EOP.
    EXPECT_EQ(PpsFrame(kEcmEop, 2, 1, 44), (Bytes{0xFF, 0x13, 0xBE, 0x2F, 1, 1, 43}));
    // Page and frame count travel less one, the block number as it is: page 1 goes as 0, and 256
    // frames as 255, which still fits in a byte.
    EXPECT_EQ(PpsFrame(kEcmNull, 1, 0, 256), (Bytes{0xFF, 0x13, 0xBE, 0x00, 0, 0, 255}));
    EXPECT_EQ(EorFrame(kEcmMps), (Bytes{0xFF, 0x13, 0xCE, 0x4F}));
    EXPECT_EQ(ShortFrame(FCF_RR), (Bytes{0xFF, 0x13, 0x6E}));
}

TEST(EcmFrameMap, APprNamesExactlyTheMissingFrames) {
    EcmFrameMap receiver;
    // A set bit means a missing frame: the map starts full, and each frame that arrives clears its
    // own bit.
    receiver.SetAll();
    for (int f = 0; f < 10; ++f)
        if (f != 3 && f != 7) receiver.Clear(f);
    EXPECT_EQ(receiver.CountMissing(10), 2);
    EXPECT_EQ(receiver.CountMissing(256), 2 + 246) << "frames past the block's end stay set";

    const Bytes ppr = PprFrame(receiver);
    // Three bytes of address, control and command, then 256 bits of map in 32 bytes.
    ASSERT_EQ(ppr.size(), 35u);
    EXPECT_EQ(ppr[2], FCF_PPR);
    // Frame 3 is bit 0x08 and frame 7 is bit 0x80 of the first map byte.
    EXPECT_EQ(ppr[3], 0x88) << "bit n of byte n / 8";
    EcmFrameMap sender;
    ASSERT_TRUE(ReadPprMap(ppr, sender));
    std::vector<int> again;
    for (int f = 0; f < 10; ++f)
        if (sender.Missing(f)) again.push_back(f);
    EXPECT_EQ(again, (std::vector<int>{3, 7}));
    // A frame one byte short is refused rather than read as a shorter map.
    EXPECT_FALSE(ReadPprMap(Bytes(ppr.begin(), ppr.end() - 1), sender));

    EcmFrameMap none;
    EXPECT_EQ(none.CountMissing(256), 0) << "a PPR that lists no frames";
}

TEST(EcmFrames, ProcedureInterruptCommandsCountAsTheirPlainForms) {
    // Interrupt forms differ from the plain ones by bit 0x10: 0x5F becomes 0x4F. The lowest bit is
    // ignored in a known command, so 0x5E also ends as 0x4F; a code that matches none, such as
    // 0x77, comes back unchanged.
    const uint8_t cases[][2] = {{0x5F, kEcmMps}, {0x9F, kEcmEom}, {0x3F, kEcmEop},
                                {kEcmMps, kEcmMps}, {kEcmNull, kEcmNull}, {0x77, 0x77},
                                // a polled station sends with the X bit clear
                                {0x4E, kEcmMps}, {0x2E, kEcmEop}, {0x5E, kEcmMps}, {0x01, kEcmNull}};
    for (const auto& c : cases) EXPECT_EQ(PlainEcmCommand(c[0]), c[1]) << int(c[0]);
}

TEST(EcmFrames, TheWaitForTheBlockGrowsByFourFrameTimesForEachMissingFrame) {
    struct Case {
        int missing, speedIndex, ticks;
    } cases[] = {
        {10, 2, 600},  // 7200 bit/s: 3/2
        {10, 4, 570},  // 12000 bit/s: 3/4
        {0, 5, 540},
        {256, 0, 540 + 4096},
        {3, 99, 540 + 3 * 2 * 4 / 7},  // a speed index past the table takes its last entry
    };
    // The base is 540 ticks. Ten missing frames at 3/2 ticks a frame add 10 * 4 * 3/2 = 60, giving
    // 600; three at the last entry add 24 / 7, cut to 3, giving 543.
    for (const Case& c : cases) EXPECT_EQ(EcmBlockWaitTicks(c.missing, c.speedIndex), c.ticks) << c.speedIndex;
}

}  // namespace
}  // namespace fax

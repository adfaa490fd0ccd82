#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "kxcore32/kxcore32.h"
#include "kxcore32/system/fossil_block.h"
#include "platform/testing/test_env.h"

namespace {

using namespace kxcore32;

std::vector<uint8_t> Counting(size_t size, uint8_t first = 0) {
    std::vector<uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

class FossilRingTest : public ::testing::Test {
protected:
    FossilRingTest() { std::fill(storage_.begin(), storage_.end(), 0); }
    // A block as a mapping gives it: 4-byte aligned.
    alignas(8) std::array<uint8_t, MM_FOSSIL_BLOCK_BYTES> storage_;
    MMFossilBlock* block_ = reinterpret_cast<MMFossilBlock*>(storage_.data());
};

TEST_F(FossilRingTest, RingTakesEightThousandOneHundredNinetyTwoBytesAndNoMore) {
    const std::vector<uint8_t> bytes = Counting(MM_FOSSIL_RING_BYTES);
    EXPECT_EQ(PutTransmit(block_, bytes.data(), bytes.size()), size_t{MM_FOSSIL_RING_CAPACITY});
    EXPECT_EQ(TransmitUsed(block_), size_t{MM_FOSSIL_RING_CAPACITY});
    EXPECT_EQ(PutTransmit(block_, bytes.data(), 1), 0u) << "full: (write + 1) mod 8193 is the read index";
    std::vector<uint8_t> out(MM_FOSSIL_RING_BYTES);
    EXPECT_EQ(TakeTransmit(block_, out.data(), out.size()), size_t{MM_FOSSIL_RING_CAPACITY});
    out.resize(MM_FOSSIL_RING_CAPACITY);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin()));
    EXPECT_EQ(TakeTransmit(block_, out.data(), 1), 0u);
}

TEST_F(FossilRingTest, BytesKeepTheirOrderAcrossTheRingsEnd) {
    struct Step {
        size_t put, take;
    };
    // Puts and takes that wrap at every offset class of the ring.
    const Step steps[] = {{5000, 5000}, {8192, 100}, {0, 8092}, {3, 3}, {8190, 8190}, {8192, 8192}, {1, 1}};
    uint8_t next = 0, expected = 0;
    for (const Step& step : steps) {
        const std::vector<uint8_t> in = Counting(step.put, next);
        ASSERT_EQ(PutReceive(block_, in.data(), in.size()), step.put);
        next = static_cast<uint8_t>(next + step.put);
        std::vector<uint8_t> out(step.take);
        ASSERT_EQ(TakeReceive(block_, out.data(), out.size()), step.take);
        for (uint8_t b : out) ASSERT_EQ(b, expected++);
        EXPECT_LT(block_->receiveWrite, uint32_t{MM_FOSSIL_RING_BYTES});
    }
    EXPECT_EQ(ReceiveUsed(block_), 0u);
    EXPECT_EQ(ReceiveRoom(block_), size_t{MM_FOSSIL_RING_CAPACITY});
}

TEST_F(FossilRingTest, IndexesOutOfRangeMoveNothing) {
    block_->transmitRead = MM_FOSSIL_RING_BYTES;
    const uint8_t byte = 1;
    uint8_t out = 0;
    EXPECT_FALSE(FossilIndexesValid(block_));
    EXPECT_EQ(PutTransmit(block_, &byte, 1), 0u);
    EXPECT_EQ(TakeTransmit(block_, &out, 1), 0u);
    block_->transmitRead = 0;
    block_->receiveWrite = 0xFFFFFFFF;
    EXPECT_EQ(TakeReceive(block_, &out, 1), 0u);
    EXPECT_EQ(ReceiveRoom(block_), 0u);
}

TEST_F(FossilRingTest, FlagsChangeBitByBit) {
    SetFlags(block_, MM_FOSSIL_CLIENT);
    SetFlags(block_, MM_FOSSIL_ENGINE_ATTACHED);
    ClearFlags(block_, MM_FOSSIL_CLIENT);
    EXPECT_EQ(LoadFlags(block_), uint32_t{MM_FOSSIL_ENGINE_ATTACHED});
    EXPECT_FALSE(SetFlagsUnless(block_, MM_FOSSIL_ENGINE_ATTACHED, MM_FOSSIL_ENGINE_ATTACHED | MM_FOSSIL_ENGINE_READY));
    EXPECT_TRUE(SetFlagsUnless(block_, MM_FOSSIL_CLIENT, MM_FOSSIL_ENGINE_READY));
    EXPECT_EQ(LoadFlags(block_), uint32_t{MM_FOSSIL_ENGINE_ATTACHED | MM_FOSSIL_CLIENT});
}

TEST_F(FossilRingTest, SidesSettingTheirBitsAtOnceLoseNone) {
    // The program's bit and the engine's output bit flip in two threads; neither is ever lost.
    std::atomic<bool> stop{false};
    std::thread engine([&] {
        for (int i = 0; i < 200000; ++i) {
            SetFlags(block_, MM_FOSSIL_OUTPUT_QUEUED);
            ClearFlags(block_, MM_FOSSIL_OUTPUT_QUEUED);
        }
        stop = true;
    });
    SetFlags(block_, MM_FOSSIL_ENGINE_READY);
    while (!stop) {
        SetFlags(block_, MM_FOSSIL_CLIENT);
        ASSERT_TRUE(LoadFlags(block_) & MM_FOSSIL_ENGINE_READY);
        ClearFlags(block_, MM_FOSSIL_CLIENT);
    }
    engine.join();
    EXPECT_EQ(LoadFlags(block_), uint32_t{MM_FOSSIL_ENGINE_READY});
}

class FossilEngineSideTest : public ::testing::Test {
protected:
    platform::testing::IsolatedObjects objects_;
    static constexpr int kPort = 9;
};

TEST_F(FossilEngineSideTest, AttachNeedsTheProgramsBlock) {
    uint32_t mapping = 0;
    EXPECT_EQ(FossilEngineAttach(kPort, &mapping, nullptr), MODEM_ERR_ABSENT);
    EXPECT_EQ(mapping, 0u);
}

TEST_F(FossilEngineSideTest, SecondEngineIsRefusedAndEndsLeaveTheirMarks) {
    uint32_t program = 0;
    MMFossilBlock* view = nullptr;
    ASSERT_EQ(ModemOpenFossilFile(kPort, 1, &program, &view), MODEM_OK);
    uint32_t engine = 0;
    MMFossilBlock* engineView = nullptr;
    ASSERT_EQ(FossilEngineAttach(kPort, &engine, &engineView), MODEM_OK);
    EXPECT_EQ(view->flags, uint32_t{MM_FOSSIL_ENGINE_ATTACHED});
    uint32_t second = 0;
    EXPECT_EQ(FossilEngineAttach(kPort, &second, nullptr), MODEM_ERR_BUSY);

    view->flags |= MM_FOSSIL_CLIENT;
    EXPECT_EQ(FossilEngineClientPresent(engine), 0) << "the bit is set, but no program holds the port";
    EXPECT_EQ(FossilEngineReady(engine), 1);
    const uint8_t bytes[3] = {1, 2, 3};
    EXPECT_EQ(FossilEnginePutReceive(engine, bytes, 3), 3);
    EXPECT_EQ(FossilEngineReceiveRoom(engine), MM_FOSSIL_RING_CAPACITY - 3);

    EXPECT_EQ(FossilEngineDetach(engine, 33), 1);
    EXPECT_EQ(view->flags, uint32_t{MM_FOSSIL_CLIENT | MM_FOSSIL_ENGINE_ENDED})
        << "the engine's bits are the end flag alone; the program's bit is the program's";
    EXPECT_EQ(view->status, 33);
    EXPECT_EQ(FossilEngineDetach(engine, 0), 0) << "detached once";
    EXPECT_EQ(FossilEngineTakeTransmit(engine, nullptr, 0), -1);

    view->flags = 0;
    ASSERT_EQ(FossilEngineAttach(kPort, &engine, nullptr), MODEM_OK) << "the mark went with the first engine";
    EXPECT_EQ(FossilEngineDetach(engine, 0), 1);
    EXPECT_EQ(view->flags, 0u) << "a program that left normally finds the flags cleared";
    EXPECT_EQ(ModemCloseFossilFile(program), 1);
}

}  // namespace

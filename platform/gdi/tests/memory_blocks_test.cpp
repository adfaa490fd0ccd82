/*
 * Checks the memory block calls by their results alone: sizes, zeroing, lock counts, and handles
 * or sizes that must be refused. The tests make their own blocks and share no state, so they run
 * in any order. A block goes from handle to locked pointer, back through unlock, and then to the
 * free call, which reports success as 0 for a handle and null for a local pointer.
 */
#include "platform/gdi/memory_blocks.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/bitmap.h"

namespace platform {
namespace {

TEST(MemoryBlocks, SizeIsTheSizeAskedFor) {
    // Size 0 must still give a real handle, and the reported size must not be rounded up to an
    // allocation step.
    for (size_t bytes : {size_t{0}, size_t{1}, size_t{216}, size_t{16384}, size_t{216 * 2286}}) {
        HGLOBAL block = GlobalAlloc(kGmemMoveable, bytes);
        ASSERT_NE(block, 0u) << bytes;
        EXPECT_EQ(GlobalSize(block), bytes);
        EXPECT_EQ(GlobalFree(block), 0u);
    }
}

TEST(MemoryBlocks, ZeroInitClearsAndLockedBytesStayPut) {
    HGLOBAL block = GlobalAlloc(kGmemMoveable | kGmemZeroInit, 4096);
    auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(bytes[i], 0);
    std::memset(bytes, 0x5A, 4096);
    EXPECT_FALSE(GlobalUnlock(block)) << "the last unlock reports the block unlocked";
    auto* again = static_cast<uint8_t*>(GlobalLock(block));
    EXPECT_EQ(again, bytes);
    EXPECT_EQ(again[4095], 0x5A);
    EXPECT_NE(GlobalLock(block), nullptr);
    // Two locks are held here, so the first unlock leaves one and returns true; the second leaves
    // none.
    EXPECT_TRUE(GlobalUnlock(block)) << "one lock is still held";
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GlobalFree(block), 0u);
}

TEST(MemoryBlocks, FreedForgedAndForeignHandlesAreRefused) {
    HGLOBAL block = GlobalAlloc(kGmemMoveable, 16);
    ASSERT_EQ(GlobalFree(block), 0u);
    // A failed free returns the handle it was given.
    EXPECT_EQ(GlobalFree(block), block) << "freed twice";
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GlobalSize(block), 0u);
    HBITMAP bitmap = CreateDibSection(8, 8, 1, nullptr, 0, nullptr);
    EXPECT_EQ(GlobalLock(bitmap), nullptr) << "a bitmap handle is not a memory block";
    EXPECT_EQ(GlobalSize(0), 0u);
    EXPECT_EQ(GlobalLock(0x2FFFFFFFu), nullptr);
    DeleteBitmap(bitmap);
}

TEST(MemoryBlocks, AbsurdSizesFailInsteadOfTakingAllMemory) {
    EXPECT_EQ(GlobalAlloc(kGmemMoveable, size_t{1} << 40), 0u);
    EXPECT_EQ(LocalAlloc(kLmemZeroInit, size_t{1} << 40), nullptr);
}

TEST(MemoryBlocks, LocalArraysAreZeroedAndFreed) {
    auto* records = static_cast<uint32_t*>(LocalAlloc(kLmemZeroInit, 64 * 1024));
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records[0], 0u);
    // 64 * 1024 bytes hold 16384 values of four bytes, so this is the last one.
    EXPECT_EQ(records[16383], 0u);
    EXPECT_EQ(LocalFree(records), nullptr);
}

}  // namespace
}  // namespace platform

/*
 * Checks bitmaps through their public calls: row layout, refused sizes, colour tables, the
 * dimension pair, handle checks and use from several threads. Each test makes its own bitmaps and
 * deletes them again. The thread test compares live counts taken before and after, so a bitmap
 * left behind by its own threads shows up there.
 */
#include "platform/gdi/bitmap.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace platform {
namespace {

TEST(Bitmap, RowsArePaddedToFourBytesForEveryDepth) {
    struct Case { int32_t width; int32_t bits; int32_t rowBytes; };
    // Rows round up to whole bytes, then to a multiple of four: 33 pixels of 1 bit need 5 bytes
    // and take 8, 346 of 4 bits need 173 and take 176, 5 of 24 bits need 15 and take 16.
    const Case cases[] = {
        {1728, 1, 216}, {1, 1, 4}, {33, 1, 8}, {346, 4, 176}, {7, 4, 4},
        {864, 8, 864}, {3, 8, 4}, {5, 24, 16}, {1728, 24, 5184},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DibRowBytes(c.width, c.bits), c.rowBytes) << c.width << "x" << c.bits;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDibSection(c.width, 3, c.bits, nullptr, 0, &bits);
        ASSERT_NE(bitmap, 0u);
        BITMAP info{};
        ASSERT_TRUE(GetBitmapObject(bitmap, &info));
        EXPECT_EQ(info.bmWidth, c.width);
        EXPECT_EQ(info.bmHeight, 3);
        EXPECT_EQ(info.bmWidthBytes, c.rowBytes);
        EXPECT_EQ(info.bmBitsPixel, c.bits);
        EXPECT_EQ(info.bmPlanes, 1);
        EXPECT_EQ(info.bmBits, bits);
        const auto* bytes = static_cast<const uint8_t*>(bits);
        for (int i = 0; i < 3 * c.rowBytes; ++i) ASSERT_EQ(bytes[i], 0) << "new bitmaps are zeroed";
        EXPECT_TRUE(DeleteBitmap(bitmap));
    }
}

TEST(Bitmap, RefusesDepthsAndSizesItCannotHold) {
    struct Case { int32_t width; int32_t height; int32_t bits; };
    const Case cases[] = {{10, 10, 2}, {10, 10, 16}, {10, 10, 32}, {0, 10, 1}, {10, 0, 1},
                          {-5, 10, 8}, {100000, 100000, 24}};
    for (const Case& c : cases) {
        // Starts as a non-null value, so the check below proves that a refused call clears the
        // pointer rather than leaving it alone.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDibSection(c.width, c.height, c.bits, nullptr, 0, &bits), 0u);
        EXPECT_EQ(bits, nullptr);
    }
}

TEST(Bitmap, ColourTableHoldsTheGivenEntriesAndBlackForTheRest) {
    const RGBQUAD bw[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    HBITMAP bitmap = CreateDibSection(16, 16, 8, bw, 2, nullptr);
    ASSERT_NE(bitmap, 0u);
    // Larger than an 8-bit table, so asking for 300 entries shows the count being cut to 256.
    RGBQUAD table[300]{};
    EXPECT_EQ(GetDibColorTable(bitmap, 0, 300, table), 256u);
    EXPECT_EQ(table[1].rgbRed, 255);
    EXPECT_EQ(table[2].rgbRed, 0);
    const RGBQUAD grey = {128, 128, 128, 0};
    // Only index 255 is left from that start, so one of the four entries is taken; grey is a
    // single entry and no more may be read from it.
    EXPECT_EQ(SetDibColorTable(bitmap, 255, 4, &grey), 1u);
    EXPECT_EQ(GetDibColorTable(bitmap, 255, 1, table), 1u);
    EXPECT_EQ(table[0].rgbGreen, 128);
    EXPECT_TRUE(DeleteBitmap(bitmap));

    HBITMAP colour = CreateDibSection(4, 4, 24, bw, 2, nullptr);
    EXPECT_EQ(GetDibColorTable(colour, 0, 2, table), 0u) << "24-bit bitmaps have no table";
    EXPECT_TRUE(DeleteBitmap(colour));
}

TEST(Bitmap, DimensionCarriesTheResolutionAndItsFlags) {
    HBITMAP bitmap = CreateDibSection(1728, 10, 1, nullptr, 0, nullptr);
    BitmapSize size{-1, -1};
    ASSERT_TRUE(GetBitmapDimension(bitmap, &size));
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 0);
    // Bit 24 stands for the flags kept in the height part; the pair must come back whole, flag
    // included, as the old value of the next call.
    ASSERT_TRUE(SetBitmapDimension(bitmap, 2040, 1960 | (1 << 24), nullptr));
    BitmapSize old{};
    ASSERT_TRUE(SetBitmapDimension(bitmap, 2040, 980, &old));
    EXPECT_EQ(old.cx, 2040);
    EXPECT_EQ(old.cy, 1960 | (1 << 24));
    ASSERT_TRUE(GetBitmapDimension(bitmap, &size));
    EXPECT_EQ(size.cy, 980);
    EXPECT_TRUE(DeleteBitmap(bitmap));
}

TEST(Bitmap, DeletedStaleAndForgedHandlesAreRefused) {
    HBITMAP first = CreateDibSection(8, 8, 1, nullptr, 0, nullptr);
    ASSERT_TRUE(DeleteBitmap(first));
    EXPECT_FALSE(DeleteBitmap(first)) << "deleted twice";
    HBITMAP second = CreateDibSection(8, 8, 1, nullptr, 0, nullptr);
    BITMAP info{};
    EXPECT_FALSE(GetBitmapObject(first, &info)) << "the old handle must not reach the new bitmap";
    EXPECT_TRUE(GetBitmapObject(second, &info));
    // In HandleTable's layout 0 and 1 carry kind 0, 0xFFFFFFFF carries kind 15, second + 1 names
    // the next slot, and the last flips the kind from 1 to 2, that of memory blocks.
    for (HBITMAP forged : {0u, 1u, 0xFFFFFFFFu, second + 1, second ^ 0x30000000u}) {
        EXPECT_FALSE(GetBitmapObject(forged, &info)) << forged;
        EXPECT_FALSE(SetBitmapDimension(forged, 1, 1, nullptr)) << forged;
    }
    EXPECT_TRUE(DeleteBitmap(second));
}

TEST(Bitmap, ThreadsMakeAndDeleteBitmapsAtOnce) {
    size_t before = LiveBitmapCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i) {
                void* bits = nullptr;
                HBITMAP b = CreateDibSection(64, 4, 8, nullptr, 0, &bits);
                ASSERT_NE(b, 0u);
                static_cast<uint8_t*>(bits)[0] = 1;
                SetBitmapDimension(b, i, i, nullptr);
                // A failed ASSERT inside the lambda ends only that thread's work; the final count
                // would then also differ if its bitmap was still live.
                ASSERT_TRUE(DeleteBitmap(b));
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(LiveBitmapCount(), before);
}

}  // namespace
}  // namespace platform

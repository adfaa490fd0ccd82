/*
 * Strips coded by libjpeg at run time go through JoinJpegStrips, and the result is checked both by
 * its marker bytes and by decoding it again. Compress makes the input from a fixed pattern, so
 * strips of equal height are byte for byte alike. Decompress gives the pixels for comparison, and
 * Count finds markers without parsing the stream. Input that can't be joined is expected to give
 * an empty vector.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

#include <cstdlib>
#include <vector>

#include "kxcore32/tiffpdf/pdf_page_images.h"

namespace kxcore32::pdf {
namespace {

// A 32 x 32 colour JPEG stream by libjpeg (YCbCr, 2 x 2 sampling: four 16 x 16 MCUs).
std::vector<uint8_t> Compress(bool progressive, uint32_t height = 32) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer itself and sets the pointer and size for good only in
    // jpeg_finish_compress, so both are read after that call and the buffer is freed here.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = 32;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Has to follow jpeg_set_defaults, which clears the scan script that this call sets up.
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(32 * 3);
    for (uint32_t y = 0; y < height; ++y) {
        // The sum wraps at 256: byte 95 of row 31 is 475 + 93 = 568, stored as 56.
        for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(i * 5 + y * 3);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// libjpeg's decode; empty when it refuses the stream.
std::vector<uint8_t> Decompress(const std::vector<uint8_t>& data, uint32_t* height) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    std::vector<uint8_t> pixels;
    if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) {
        jpeg_start_decompress(&cinfo);
        pixels.resize(size_t(cinfo.output_width) * cinfo.output_height * cinfo.output_components);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW rows[1] = {pixels.data() + size_t(cinfo.output_scanline) * cinfo.output_width * 3};
            jpeg_read_scanlines(&cinfo, rows, 1);
        }
        *height = cinfo.output_height;
        jpeg_finish_decompress(&cinfo);
    }
    jpeg_destroy_decompress(&cinfo);
    return pixels;
}

// Coded scan data has a 0x00 stuffed after each 0xFF byte, so a marker pair can't turn up there by
// chance.
size_t Count(const std::vector<uint8_t>& data, uint8_t marker) {
    size_t n = 0;
    for (size_t i = 0; i + 1 < data.size(); ++i) n += data[i] == 0xFF && data[i + 1] == marker;
    return n;
}

TEST(JoinJpegStrips, OneStripGetsOneStartOneEndAndARestartIntervalOfItsMcus) {
    std::vector<uint8_t> strip = Compress(false);
    std::vector<uint8_t> joined = JoinJpegStrips({}, {strip}, 32);
    ASSERT_FALSE(joined.empty());
    EXPECT_EQ(Count(joined, 0xD8), 1u);
    EXPECT_EQ(Count(joined, 0xD9), 1u);
    // The DRI marker, its length of 4 and the interval: 32 x 32 pixels in 16 x 16 MCUs make 2 x 2
    // = 4.
    const uint8_t dri[] = {0xFF, 0xDD, 0x00, 0x04, 0x00, 0x04};
    EXPECT_NE(std::search(joined.begin(), joined.end(), std::begin(dri), std::end(dri)), joined.end());
    uint32_t a = 0, b = 0;
    EXPECT_EQ(Decompress(joined, &a), Decompress(strip, &b));
}

TEST(JoinJpegStrips, StripsBecomeRestartIntervalsOfOnePicture) {
    // Each strip is one row of two MCUs. Three strips have two joints, hence one RST0 and one RST1
    // below.
    std::vector<uint8_t> first = Compress(false, 16), second = Compress(false, 16), third = Compress(false, 16);
    std::vector<uint8_t> joined = JoinJpegStrips({}, {first, second, third}, 48);
    ASSERT_FALSE(joined.empty());
    EXPECT_EQ(Count(joined, 0xD0), 1u);
    EXPECT_EQ(Count(joined, 0xD1), 1u);
    uint32_t height = 0, stripHeight = 0;
    std::vector<uint8_t> pixels = Decompress(joined, &height);
    EXPECT_EQ(height, 48u);
    std::vector<uint8_t> one = Decompress(first, &stripHeight);
    ASSERT_EQ(pixels.size(), one.size() * 3);
    // Each band is its strip's picture; chroma upsampling blends the rows next to a joint.
    double total = 0;
    // The modulo starts the reference again at each strip: a strip decodes to 32 x 16 x 3 = 1536
    // bytes, so byte 1536, the start of row 16, is compared with byte 0.
    for (size_t i = 0; i < pixels.size(); ++i) total += std::abs(int(pixels[i]) - int(one[i % one.size()]));
    EXPECT_LT(total / double(pixels.size()), 2.0);
}

TEST(JoinJpegStrips, StreamsThatCannotBeJoinedGiveNothing) {
    std::vector<uint8_t> good = Compress(false);
    // A hundred bytes end within the quantization tables libjpeg writes first, before any frame or
    // scan header.
    std::vector<uint8_t> noScan(good.begin(), good.begin() + 100);
    EXPECT_TRUE(JoinJpegStrips({}, {Compress(true)}, 32).empty());
    EXPECT_TRUE(JoinJpegStrips({}, {noScan}, 32).empty());
    EXPECT_TRUE(JoinJpegStrips({}, {std::vector<uint8_t>{0xFF, 0xD8, 0xFF}}, 32).empty());
}

}  // namespace
}  // namespace kxcore32::pdf

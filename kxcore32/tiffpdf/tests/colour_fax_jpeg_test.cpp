// The JPEG data of colour fax pages: CIELab samples of known colours, the stream's shape as
// libjpeg reads it, a page coded and decoded back, decoding while the data trickles in, and a
// page whose data breaks off.
#include "kxcore32/tiffpdf/colour_fax_jpeg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <cstdio>
#include <csetjmp>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "kxcore32/tiffpdf/jpeg_header.h"
#include "kxcore32/tiffpdf/lab_samples.h"
#include "kxcore32/tiffpdf/tests/colour_page_fixtures.h"

namespace kxcore32 {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::DecodeColourPage;
using Decoded = testing::DecodedColourPage;
using testing::Psnr;

// A colour test page in blue-green-red rows, top first: hue bands, a grey ramp and dark text-like
// bars.
Bytes TestPicture(int width, int height) {
    Bytes bgr(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &bgr[(size_t(y) * size_t(width) + size_t(x)) * 3];
            if (y < height / 3) {
                // Within the colour gamut of fax pages (its b* ends at -75: sRGB's own blue is
                // beyond it).
                p[0] = uint8_t(40 + x * 160 / width);
                p[1] = uint8_t(40 + y * 170 / (height / 3));
                p[2] = uint8_t(230 - x * 190 / width);
            } else if (y < 2 * height / 3) {
                std::memset(p, x * 255 / width, 3);
            } else {
                const bool bar = (x / 24) % 3 == 0 && (y / 8) % 2 == 0;
                p[0] = bar ? 30 : 240;
                p[1] = bar ? 20 : 250;
                p[2] = bar ? 160 : 255;
            }
        }
    }
    return bgr;
}

Bytes Encode(const Bytes& bgr, int width, int height, bool colour, int quality, int* pieces = nullptr) {
    Bytes data = testing::EncodeColourPage(bgr, width, height, colour, quality, pieces);
    EXPECT_FALSE(data.empty());
    return data;
}

TEST(LabSamples, KnownColoursHaveTheirCieLabSamples) {
    // CIELab of sRGB colours under D50 (as colour management systems give them), in the default
    // ranges of colour fax: L* x 2.55, (a* + 85) x 1.5, (b* + 75) x 1.275.
    struct Case {
        uint8_t r, g, b;
        double l, a, bStar;
    } cases[] = {
        {255, 255, 255, 100.0, 0.0, 0.0},   {0, 0, 0, 0.0, 0.0, 0.0},
        {255, 0, 0, 54.29, 80.80, 69.89},    {0, 255, 0, 87.82, -79.29, 80.99},
        {0, 0, 255, 29.57, 68.30, -112.03},  {128, 128, 128, 53.59, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
        uint8_t lab[3];
        RgbToLab(c.r, c.g, c.b, lab);
        EXPECT_NEAR(lab[0], c.l * 2.55, 1.0);
        EXPECT_NEAR(lab[1], std::clamp((c.a + 85) * 1.5, 0.0, 255.0), 1.5);
        EXPECT_NEAR(lab[2], std::clamp((c.bStar + 75) * 1.275, 0.0, 255.0), 1.5);
    }
}

TEST(LabSamples, ColoursAndGreysComeBackFromTheirSamples) {
    int worst = 0, clipped = 0, colours = 0;
    long total = 0;
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                uint8_t bgr[3] = {uint8_t(b), uint8_t(g), uint8_t(r)}, lab[3], back[3];
                BgrRowToLab(bgr, lab, 1);
                ++colours;
                // Colours beyond the fax gamut (deep blues and violets, b* below -75) are clipped.
                if (lab[1] == 0 || lab[1] == 255 || lab[2] == 0 || lab[2] == 255) {
                    ++clipped;
                    continue;
                }
                LabRowToBgr(lab, back, 1);
                for (int k = 0; k < 3; ++k) {
                    const int error = std::abs(int(back[k]) - int(bgr[k]));
                    worst = std::max(worst, error);
                    total += error;
                }
            }
    // 8-bit Lab steps are coarse only where a channel of a saturated colour nears 0, and sRGB is
    // steepest.
    EXPECT_LE(worst, 28);
    EXPECT_LT(double(total) / (3.0 * (colours - clipped)), 1.0);
    EXPECT_LT(clipped, colours / 10);
    for (int v = 0; v < 256; ++v) {
        uint8_t grey = uint8_t(v), l, back;
        GreyRowToLightness(&grey, &l, 1);
        LightnessRowToGrey(&l, &back, 1);
        EXPECT_NEAR(back, v, 3) << v;
    }
}

// Rows long enough are converted eight pixels at a time where the processor can; a pixel alone
// always goes the one-at-a-time way. Both must give every sample the same colour, in either order
// of channels, from interleaved samples or rows of each channel.
TEST(LabSamples, LongRowsConvertEverySampleAsSinglePixelsDo) {
    constexpr int kWidth = 256 * 256;
    Bytes lab(kWidth * 3), rgb(kWidth * 3), bgr(kWidth * 3), fromPlanes(kWidth * 3);
    Bytes planes[3] = {Bytes(kWidth), Bytes(kWidth), Bytes(kWidth)};
    int differing = 0;
    for (int l = 0; l < 256; ++l) {
        for (int i = 0; i < kWidth; ++i) {
            lab[size_t(i) * 3] = planes[0][size_t(i)] = uint8_t(l);
            lab[size_t(i) * 3 + 1] = planes[1][size_t(i)] = uint8_t(i >> 8);
            lab[size_t(i) * 3 + 2] = planes[2][size_t(i)] = uint8_t(i);
        }
        LabRowToRgb(lab.data(), rgb.data(), kWidth);
        LabRowToBgr(lab.data(), bgr.data(), kWidth);
        LabPlanesToRgb(planes[0].data(), planes[1].data(), planes[2].data(), fromPlanes.data(), kWidth);
        if (fromPlanes != rgb && ++differing <= 5) ADD_FAILURE() << "rows of each channel, L " << l;
        for (int i = 0; i < kWidth; ++i) {
            uint8_t one[3];
            LabRowToRgb(&lab[size_t(i) * 3], one, 1);
            const uint8_t* row = &rgb[size_t(i) * 3];
            const uint8_t* swapped = &bgr[size_t(i) * 3];
            if (std::memcmp(one, row, 3) != 0 || one[0] != swapped[2] || one[1] != swapped[1] || one[2] != swapped[0]) {
                if (++differing <= 5) ADD_FAILURE() << "L " << l << " a " << (i >> 8) << " b " << (i & 255);
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

// The same for the coding way, on every colour, alone and in runs of one colour.
TEST(LabSamples, LongRowsCodeEveryColourAsSinglePixelsDo) {
    constexpr int kWidth = 256 * 256;
    Bytes bgr(kWidth * 3), lab(kWidth * 3);
    Bytes planes[3] = {Bytes(kWidth), Bytes(kWidth), Bytes(kWidth)};
    int differing = 0;
    for (int run : {1, 9}) {
        for (int r = 0; r < 256; ++r) {
            for (int i = 0; i < kWidth; ++i) {
                const int colour = i / run * run;
                bgr[size_t(i) * 3] = uint8_t(colour);
                bgr[size_t(i) * 3 + 1] = uint8_t(colour >> 8);
                bgr[size_t(i) * 3 + 2] = uint8_t(r);
            }
            BgrRowToLab(bgr.data(), lab.data(), kWidth);
            BgrRowToLabPlanes(bgr.data(), planes[0].data(), planes[1].data(), planes[2].data(), kWidth);
            for (int i = 0; i < kWidth; ++i) {
                uint8_t one[3];
                BgrRowToLab(&bgr[size_t(i) * 3], one, 1);
                const uint8_t* row = &lab[size_t(i) * 3];
                const bool planesDiffer = planes[0][size_t(i)] != row[0] || planes[1][size_t(i)] != row[1] ||
                                          planes[2][size_t(i)] != row[2];
                if ((std::memcmp(one, row, 3) != 0 || planesDiffer) && ++differing <= 5)
                    ADD_FAILURE() << "run " << run << " r " << r << " pixel " << i;
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

struct LibjpegView {
    int components = 0, width = 0, height = 0;
    int sampling[3][2] = {};
    bool jfif = false, adobe = false, faxMarker = false;
};

jmp_buf gJump;
void Fail(j_common_ptr) { std::longjmp(gJump, 1); }

// The stream as libjpeg itself reads it, markers kept.
LibjpegView ReadWithLibjpeg(const Bytes& data) {
    LibjpegView view;
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    errors.error_exit = Fail;
    if (setjmp(gJump)) {
        jpeg_destroy_decompress(&info);
        return view;
    }
    jpeg_create_decompress(&info);
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_mem_src(&info, data.data(), data.size());
    jpeg_read_header(&info, TRUE);
    view.components = info.num_components;
    view.width = int(info.image_width);
    view.height = int(info.image_height);
    for (int c = 0; c < std::min(info.num_components, 3); ++c) {
        view.sampling[c][0] = info.comp_info[c].h_samp_factor;
        view.sampling[c][1] = info.comp_info[c].v_samp_factor;
    }
    view.jfif = info.saw_JFIF_marker;
    view.adobe = info.saw_Adobe_marker;
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
        static const uint8_t fax[] = {'G', '3', 'F', 'A', 'X', 0, 0x07, 0xCA, 0, 200};
        if (m->data_length >= sizeof fax && std::memcmp(m->data, fax, sizeof fax) == 0) view.faxMarker = true;
    }
    jpeg_destroy_decompress(&info);
    return view;
}

TEST(ColourJpegPages, TheStreamIsAColourFaxPageAsLibjpegReadsIt) {
    const Bytes picture = TestPicture(1728, 96);
    const LibjpegView colour = ReadWithLibjpeg(Encode(picture, 1728, 96, true, 75));
    EXPECT_EQ(colour.components, 3);
    EXPECT_EQ(colour.width, 1728);
    EXPECT_EQ(colour.height, 96);
    // Chrominance halved both ways, no JFIF or Adobe colour space, the fax marker.
    EXPECT_EQ(colour.sampling[0][0], 2);
    EXPECT_EQ(colour.sampling[0][1], 2);
    EXPECT_EQ(colour.sampling[1][0], 1);
    EXPECT_EQ(colour.sampling[2][1], 1);
    EXPECT_FALSE(colour.jfif);
    EXPECT_FALSE(colour.adobe);
    EXPECT_TRUE(colour.faxMarker);
    const LibjpegView grey = ReadWithLibjpeg(Encode(picture, 1728, 96, false, 75));
    EXPECT_EQ(grey.components, 1);
    EXPECT_TRUE(grey.faxMarker);
}

// libjpeg's own way with Lab samples: scan lines in, its own halving of the chrominance, the same
// tables and markers; and scan lines out with its own upsampling.
Bytes EncodeWithLibjpeg(const Bytes& lab, int width, int height, int quality, int lightnessSampling = 2) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_UNKNOWN;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, JCS_UNKNOWN);
    info.write_JFIF_header = FALSE;
    info.write_Adobe_marker = FALSE;
    info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = lightnessSampling;
    for (int c = 0; c < 3; ++c) {
        info.comp_info[c].component_id = c + 1;
        info.comp_info[c].quant_tbl_no = info.comp_info[c].dc_tbl_no = info.comp_info[c].ac_tbl_no = c > 0;
    }
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    static const uint8_t fax[] = {'G', '3', 'F', 'A', 'X', 0, 0x07, 0xCA, 0, 200};
    jpeg_write_marker(&info, JPEG_APP0 + 1, fax, sizeof fax);
    for (int y = 0; y < height; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(&lab[size_t(y) * size_t(width) * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes data(out, out + size);
    std::free(out);
    return data;
}

Bytes DecodeWithLibjpeg(const Bytes& data) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), data.size());
    jpeg_read_header(&info, TRUE);
    info.jpeg_color_space = info.out_color_space = JCS_UNKNOWN;
    jpeg_start_decompress(&info);
    Bytes lab(size_t(info.output_width) * info.output_height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &lab[size_t(info.output_scanline) * info.output_width * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return lab;
}

Bytes LabOf(const Bytes& bgr) {
    Bytes lab(bgr.size());
    BgrRowToLab(bgr.data(), lab.data(), int(bgr.size() / 3));
    return lab;
}

// The writer hands the library each channel's rows and halves the chrominance itself, the reader
// takes them back and doubles it: the data and the decoded samples must be the library's own, for
// page sizes on and off the coder's blocks, from Lab samples and from blue-green-red rows.
TEST(ColourJpegPages, PagesCodeAndDecodeAsTheLibraryItselfDoes) {
    struct Size {
        int width, height;
    } sizes[] = {{1728, 96}, {1727, 99}, {1000, 17}, {33, 15}, {5, 3}, {4, 2}, {3, 1}, {1, 1}, {2, 33}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        const Bytes picture = TestPicture(size.width, size.height);
        const Bytes lab = LabOf(picture);
        const Bytes reference = EncodeWithLibjpeg(lab, size.width, size.height, 60);
        EXPECT_EQ(Encode(picture, size.width, size.height, true, 60), reference);
        Bytes fromBgr;
        ColourJpegWriter writer([&](std::span<const uint8_t> bytes) {
            fromBgr.insert(fromBgr.end(), bytes.begin(), bytes.end());
            return true;
        });
        ASSERT_TRUE(writer.Start(size.width, size.height, true, 60));
        for (int y = 0; y < size.height; ++y) ASSERT_TRUE(writer.WriteBgrRow(&picture[size_t(y) * size.width * 3]));
        ASSERT_TRUE(writer.Finish());
        EXPECT_EQ(fromBgr, reference);

        const Bytes decoded = DecodeWithLibjpeg(reference);
        for (bool rgb : {false, true}) {
            size_t at = 0;
            ColourJpegReader reader([&](uint8_t* buffer, size_t capacity) {
                const size_t n = std::min({capacity, size_t(700), reference.size() - at});
                std::memcpy(buffer, reference.data() + at, n);
                at += n;
                return n;
            });
            ASSERT_TRUE(reader.Start());
            Bytes rows, row(size_t(size.width) * 3), expected(decoded.size());
            while ((rgb ? reader.ReadRgbRow(row.data()) : reader.ReadRow(row.data())) == 1)
                rows.insert(rows.end(), row.begin(), row.end());
            if (rgb) LabRowToRgb(decoded.data(), expected.data(), size.width * size.height);
            EXPECT_EQ(rows, rgb ? expected : decoded) << (rgb ? "red-green-blue" : "Lab");
            EXPECT_EQ(reader.RowsRead(), size.height);
        }
    }
}

// Senders that keep the chrominance at full size: the library's own way, both kinds of row.
TEST(ColourJpegPages, PagesOfFullChrominanceDecodeAsTheLibraryItselfDoes) {
    const Bytes picture = TestPicture(301, 37);
    const Bytes data = EncodeWithLibjpeg(LabOf(picture), 301, 37, 70, 1);
    const Bytes decoded = DecodeWithLibjpeg(data);
    Bytes expected(decoded.size());
    LabRowToRgb(decoded.data(), expected.data(), 301 * 37);
    for (bool rgb : {false, true}) {
        size_t at = 0;
        ColourJpegReader reader([&](uint8_t* buffer, size_t capacity) {
            const size_t n = std::min(capacity, data.size() - at);
            std::memcpy(buffer, data.data() + at, n);
            at += n;
            return n;
        });
        ASSERT_TRUE(reader.Start());
        Bytes rows, row(301 * 3);
        while ((rgb ? reader.ReadRgbRow(row.data()) : reader.ReadRow(row.data())) == 1)
            rows.insert(rows.end(), row.begin(), row.end());
        EXPECT_EQ(rows, rgb ? expected : decoded);
    }
}

TEST(ColourJpegPages, APageComesBackWithItsColoursWhateverPiecesTheDataComeIn) {
    const int width = 1728, height = 240;
    const Bytes picture = TestPicture(width, height);
    int pieces = 0;
    const Bytes data = Encode(picture, width, height, true, 75, &pieces);
    // The coded bytes are handed on while the page is coded, not at its end in one piece.
    EXPECT_GT(pieces, 2);
    for (size_t step : {size_t(1), size_t(256), size_t(100000)}) {
        SCOPED_TRACE(step);
        const Decoded back = DecodeColourPage(data, step);
        ASSERT_EQ(back.rows, height);
        EXPECT_EQ(back.rowsRead, height);
        EXPECT_FALSE(back.dataEnded);
        EXPECT_GT(Psnr(back.bgr, picture), 32.0) << Psnr(back.bgr, picture);
    }
    // Grey pages carry lightness; the grey ramp comes back as grey.
    const Decoded grey = DecodeColourPage(Encode(picture, width, height, false, 75), 4096);
    ASSERT_EQ(grey.bgr.size(), picture.size());
    Bytes greenOnly(picture.size());
    for (size_t i = 0; i < picture.size(); i += 3) std::memset(&greenOnly[i], picture[i + 1], 3);
    EXPECT_GT(Psnr(grey.bgr, greenOnly), 30.0);
}

TEST(ColourJpegPages, DataThatBreakOffGiveOnlyTheRowsTheyHold) {
    const Bytes picture = TestPicture(1728, 320);
    const Bytes data = Encode(picture, 1728, 320, true, 75);
    const Bytes half(data.begin(), data.begin() + long(data.size() / 2));
    const Decoded cut = DecodeColourPage(half, 512);
    EXPECT_TRUE(cut.dataEnded);
    EXPECT_GT(cut.rowsRead, 16);
    EXPECT_LT(cut.rowsRead, 320);

    const Decoded garbage = DecodeColourPage(Bytes(3000, 0x5A), 512);
    EXPECT_FALSE(garbage.error.empty());
    EXPECT_EQ(garbage.rowsRead, 0);
}

TEST(ColourJpegPages, TheSendersQualityIsGuessedFromItsFirstQuantiser) {
    struct Case {
        int quantiser, quality;
    } cases[] = {{0, 75}, {2, 95}, {1, 98}, {16, 53}, {23, 32}, {30, 30}, {255, 30}};
    for (const Case& c : cases) EXPECT_EQ(JpegQualityEstimate(c.quantiser), c.quality) << c.quantiser;
    // libjpeg's tables at quality 50 are the standard ones: 16 first.
    EXPECT_EQ(DecodeColourPage(Encode(TestPicture(64, 32), 64, 32, true, 50), 4096).firstQuantizer, 16);
}

}  // namespace
}  // namespace kxcore32

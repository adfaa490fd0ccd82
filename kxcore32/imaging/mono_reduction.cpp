// ReduceMonoRows: a 1-bit page reduced by exact area averaging, the cheap way to grey
// thumbnails: every destination pixel counts the pixels and the black pixels of the source area
// it covers.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "kxcore32/imaging/imaging.h"

namespace kxcore32 {
namespace {

constexpr int64_t kMaxSourcePixelsPerPixel = 50000;

// The source columns of each destination pixel, by the error-term walk across a row: the term
// starts at the source width, a pixel below the destination width closes the destination pixel
// before it and adds source - destination width, any other takes off the destination width.
std::vector<int32_t> ColumnStarts(int32_t sourceWidth, int32_t destWidth) {
    std::vector<int32_t> starts;
    starts.reserve(size_t(destWidth) + 1);
    starts.push_back(0);
    int64_t term = sourceWidth;
    for (int32_t x = 0; x < sourceWidth; ++x) {
        if (term < destWidth) {
            if (int32_t(starts.size()) == destWidth) break;
            starts.push_back(x);
            term += sourceWidth - destWidth;
        } else {
            term -= destWidth;
        }
    }
    starts.push_back(sourceWidth);
    return starts;
}

// White pixels before each pixel position of one row, from the bit counts of its bytes.
class WhiteBefore {
public:
    explicit WhiteBefore(int32_t width) : width_(width), fullBytes_(width / 8), prefix_(size_t(width / 8) + 1) {}
    // Counts the row; its white pixels.
    int32_t Count(const uint8_t* row) {
        row_ = row;
        int32_t white = 0;
        for (int32_t b = 0; b < fullBytes_; ++b) {
            prefix_[size_t(b)] = white;
            white += std::popcount(unsigned(row[b]));
        }
        prefix_[size_t(fullBytes_)] = white;
        return int32_t(white + ((width_ & 7) ? Partial(width_) : 0));
    }
    int32_t At(int32_t x) const { return prefix_[size_t(x >> 3)] + ((x & 7) ? Partial(x) : 0); }

private:
    // White pixels of x's byte before x (the byte's leading x & 7 bits).
    int32_t Partial(int32_t x) const { return std::popcount(unsigned(row_[x >> 3] >> (8 - (x & 7)))); }

    const int32_t width_, fullBytes_;
    std::vector<int32_t> prefix_;
    const uint8_t* row_ = nullptr;
};

}  // namespace

void GreyThumbnailColours(RGBQUAD* colours) {
    for (int i = 0; i < 16; ++i) {
        uint8_t v = uint8_t((15 - i) * 0x11);
        colours[i] = RGBQUAD{v, v, v, 0};
    }
}

int32_t ReduceMonoRows(const MonoRaster& source, int32_t destWidth, int32_t destHeight, bool grey,
                       ReducedRows& out) {
    if (destWidth <= 10 || destHeight <= 4 || source.width <= 0 || source.height <= 0) return 1;
    if (int64_t{source.width} * source.height / destWidth / destHeight > kMaxSourcePixelsPerPixel) return 1;
    const std::vector<int32_t> starts = ColumnStarts(source.width, destWidth);
    const int32_t pixels = int32_t(starts.size()) - 1;
    const int32_t outRowBytes = grey ? (pixels + 1) / 2 : (pixels + 7) / 8;
    // Black pixels of each destination pixel over the rows gathered; a white row adds none, and
    // the pixels seen are the span's width times the rows.
    std::vector<uint32_t> black(static_cast<size_t>(pixels));
    std::vector<int32_t> spanWidth(static_cast<size_t>(pixels));
    for (int32_t i = 0; i < pixels; ++i) spanWidth[size_t(i)] = starts[size_t(i) + 1] - starts[size_t(i)];
    WhiteBefore whiteBefore(source.width);
    int32_t gathered = 0;
    std::vector<uint8_t> row(size_t(std::max(outRowBytes, 4)) + 4);
    RGBQUAD colours[16];
    GreyThumbnailColours(colours);
    struct { BITMAPINFOHEADER header; RGBQUAD colours[16]; } info{};
    info.header = BITMAPINFOHEADER{40, pixels, 1, 1, uint16_t(grey ? 4 : 1), 0, 0, 0, 0, 0, 0};
    if (grey) {
        std::memcpy(info.colours, colours, sizeof colours);
    } else {
        info.colours[0] = RGBQUAD{0, 0, 0, 0};
        info.colours[1] = RGBQUAD{255, 255, 255, 0};
    }
    int32_t produced = 0;
    int64_t term = source.height - (source.height - destHeight) / 2;
    for (int32_t y = 0; y < source.height; ++y) {
        const uint8_t* in = source.bits + int64_t(source.bottomUp ? source.height - 1 - y : y) * source.rowBytes;
        ++gathered;
        if (whiteBefore.Count(in) != source.width) {
            int32_t whiteToSpan = 0;
            for (int32_t i = 0; i < pixels; ++i) {
                const int32_t whiteToEnd = whiteBefore.At(starts[size_t(i) + 1]);
                black[size_t(i)] += uint32_t(spanWidth[size_t(i)] - (whiteToEnd - whiteToSpan));
                whiteToSpan = whiteToEnd;
            }
        }
        const int64_t before = term;
        term -= destHeight;
        if (before > destHeight) continue;
        term += source.height;
        std::memset(row.data(), 0, row.size());
        for (int32_t i = 0; i < pixels; ++i) {
            uint32_t n = uint32_t(spanWidth[size_t(i)] * gathered), b = black[size_t(i)];
            if (grey) {
                uint32_t level = n ? std::min<uint32_t>(15, 16 * b / n) : 0;
                row[size_t(i) >> 1] |= uint8_t((i & 1) ? level : level << 4);
            } else if (!n || (8 * b) / n == 0) {
                row[size_t(i) >> 3] |= uint8_t(0x80u >> (i & 7));
            }
        }
        std::fill(black.begin(), black.end(), 0u);
        gathered = 0;
        if (out.bits) {
            if (produced >= out.rowCapacity) break;
            int32_t at = out.bottomUp ? out.rowCapacity - 1 - produced : produced;
            std::memcpy(out.bits + int64_t(at) * out.rowBytes, row.data(), size_t(std::min(outRowBytes, out.rowBytes)));
        } else {
            platform::StretchDIBits(out.dc, out.x, out.y + produced, pixels, 1, 0, 0, pixels, 1, row.data(),
                                    reinterpret_cast<const BITMAPINFO*>(&info), platform::kSrcCopy);
        }
        ++produced;
        if (produced >= destHeight) break;
    }
    return out.y + produced;
}

}  // namespace kxcore32

// ReduceMonoRows: a 1-bit page reduced by exact area averaging, the cheap way to grey
// thumbnails: every destination pixel counts the pixels and the black pixels of the source area
// it covers, in 16-bit counters.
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

// White pixels of a 1-bit row from pixel `first` up to `end`.
inline int32_t WhiteCount(const uint8_t* row, int32_t first, int32_t end) {
    int32_t count = 0;
    while (first < end) {
        int32_t byte = first >> 3, bit = first & 7;
        int32_t take = std::min(8 - bit, end - first);
        uint32_t bits = (uint32_t(row[byte]) << bit) & 0xFF;
        bits &= 0xFFu << (8 - take);
        count += std::popcount(bits);
        first += take;
    }
    return count;
}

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
    std::vector<uint16_t> seen(static_cast<size_t>(pixels)), black(static_cast<size_t>(pixels));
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
        for (int32_t i = 0; i < pixels; ++i) {
            int32_t width = starts[size_t(i) + 1] - starts[size_t(i)];
            seen[size_t(i)] = uint16_t(seen[size_t(i)] + width);
            black[size_t(i)] = uint16_t(black[size_t(i)] + width - WhiteCount(in, starts[size_t(i)], starts[size_t(i) + 1]));
        }
        const int64_t before = term;
        term -= destHeight;
        if (before > destHeight) continue;
        term += source.height;
        std::memset(row.data(), 0, row.size());
        for (int32_t i = 0; i < pixels; ++i) {
            uint32_t n = seen[size_t(i)], b = black[size_t(i)];
            if (grey) {
                uint32_t level = n ? std::min<uint32_t>(15, 16 * b / n) : 0;
                row[size_t(i) >> 1] |= uint8_t((i & 1) ? level : level << 4);
            } else if (!n || (8 * b) / n == 0) {
                row[size_t(i) >> 3] |= uint8_t(0x80u >> (i & 7));
            }
        }
        std::fill(seen.begin(), seen.end(), 0);
        std::fill(black.begin(), black.end(), 0);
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

// ExportGrp: a rectangle of a page written as a PCX, TIFF or BMP picture file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "kxcore32/imaging/imaging.h"
#include "kxcore32/kxcore32.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/memory_blocks.h"

namespace kxcore32 {
namespace {

// Copies a rectangle of a page into a picture file, reading the page either from a locked memory
// block of 216-byte rows or from a 1- or 24-bit bitmap. PageSource hides the difference in row
// order, so ExportGrp can clip the rectangle to whole groups of 8 pixels, write a header, and then
// crop, invert, pad and encode one row at a time. Coded rows gather in a buffer that is flushed in
// pieces. A TIFF header holds the coded size, known only after the last row, so that header is
// written twice.
constexpr int32_t kCannotCreate = -13;
constexpr int32_t kUnreadableBitmap = 253;
constexpr int32_t kUnknownFormat = 156;
constexpr int32_t kRasterRowBytes = 216;
constexpr size_t kFlushAt = 2047;
// 8 bytes of file header, 2 of entry count, 13 entries of 12, a 4-byte zero that ends the
// directory chain and two 8-byte resolutions: 8 + 2 + 156 + 4 + 16 = 186. The pixels follow
// directly, so a new entry moves this value and the offsets 170 and 178 together.
constexpr uint32_t kTiffHeaderBytes = 186;
// 39.37 inches to the metre, divided by 10 because the dimension is in tenths of a dot per inch.
constexpr double kPixelsPerMetrePerTenthDpi = 3.937007874015748;

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The page's rows from the top, whichever source they come from.
struct PageSource {
    const uint8_t* bits = nullptr;
    int32_t rows = 0;
    int32_t rowBytes = 0;
    int32_t bitsPerPixel = 1;
    bool bottomUp = false;
    BitmapSize dimension{2040, 1960};
    // y counts from the top of the page: a bottom-up bitmap of 100 rows keeps page row 0 at stored
    // row 99. The product is taken in 64 bits so that a large page cannot overflow it.
    const uint8_t* Row(int32_t y) const { return bits + int64_t(bottomUp ? rows - 1 - y : y) * rowBytes; }
};

// Low byte first whatever the host. Bits above 15 are dropped, which lets Put32 pass its whole
// value for the low half.
void Put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

std::vector<uint8_t> PcxHeader(int32_t bitsPerPixel, int32_t width, int32_t rows, int32_t lineBytes) {
    std::vector<uint8_t> h(128, 0);
    h[0] = 10;
    h[1] = 5;
    h[2] = 1;
    h[3] = uint8_t(bitsPerPixel);
    // The header holds the last column and row, not the size: 1728 pixels give 1727. An empty
    // rectangle stays at 0 instead of wrapping to 65535.
    Put16(&h[8], uint32_t(std::max(width - 1, 0)));
    Put16(&h[10], uint32_t(std::max(rows - 1, 0)));
    Put16(&h[12], 200);
    Put16(&h[14], 200);
    std::memset(&h[16 + 3], 0xFF, 45);  // palette: entry 0 black, the others white
    h[65] = 1;
    Put16(&h[66], uint32_t(lineBytes));
    Put16(&h[68], 1);
    Put16(&h[70], uint32_t(rows));
    Put16(&h[72], uint32_t(width));
    return h;
}

std::vector<uint8_t> TiffHeader(int32_t format, int32_t bitsPerPixel, int32_t width, int32_t rows, uint32_t dataBytes) {
    std::vector<uint8_t> h(kTiffHeaderBytes, 0);
    h[0] = h[1] = 'I';
    Put16(&h[2], 42);
    Put32(&h[4], 8);
    Put16(&h[8], 13);
    const bool colour = bitsPerPixel == 24;
    const uint16_t compression = format == EXPORT_TIFF ? 1 : format == EXPORT_TIFF_PACKBITS ? 32773 : 2;
    const uint16_t photometric = colour ? 2 : format == EXPORT_TIFF_MH ? 0 : 1;
    struct Entry { uint16_t tag, type; uint32_t count, value; };
    const Entry entries[13] = {
        {254, TIFF_TYPE_LONG, 1, 0},
        {256, TIFF_TYPE_SHORT, 1, uint32_t(width)},
        {257, TIFF_TYPE_SHORT, 1, uint32_t(rows)},
        {258, TIFF_TYPE_SHORT, 1, colour ? 8u : 1u},
        {259, TIFF_TYPE_SHORT, 1, compression},
        {262, TIFF_TYPE_SHORT, 1, photometric},
        {273, TIFF_TYPE_LONG, 1, kTiffHeaderBytes},
        {277, TIFF_TYPE_SHORT, 1, colour ? 3u : 1u},
        {278, TIFF_TYPE_LONG, 1, uint32_t(rows)},
        {279, TIFF_TYPE_LONG, 1, dataBytes},
        {282, TIFF_TYPE_RATIONAL, 1, 170},
        {283, TIFF_TYPE_RATIONAL, 1, 178},
        {296, TIFF_TYPE_SHORT, 1, 2},
    };
    for (int i = 0; i < 13; ++i) {
        uint8_t* e = &h[10 + 12 * i];
        Put16(e, entries[i].tag);
        Put16(e + 2, entries[i].type);
        Put32(e + 4, entries[i].count);
        // A SHORT belongs in the first two bytes of this four-byte field. In little-endian order a
        // 32-bit store puts it there, so both integer types share the line.
        Put32(e + 8, entries[i].value);
    }
    Put32(&h[170], 200);
    Put32(&h[174], 1);
    Put32(&h[178], 200);
    Put32(&h[182], 1);
    return h;
}

std::vector<uint8_t> BmpHeader(int32_t bitsPerPixel, int32_t width, int32_t rows, int32_t rowBytes,
                               const BitmapSize& dimension) {
    // 14 bytes of file header and 40 of bitmap header, plus two 4-byte palette entries for 1-bit
    // pictures: 54 + 8 = 62.
    const uint32_t offset = bitsPerPixel == 1 ? 62 : 54;
    const uint32_t image = uint32_t(rowBytes) * uint32_t(rows);
    std::vector<uint8_t> h(offset, 0);
    h[0] = 'B';
    h[1] = 'M';
    Put32(&h[2], offset + image);
    Put32(&h[10], offset);
    Put32(&h[14], 40);
    Put32(&h[18], uint32_t(width));
    // A positive height means the bottom row is stored first, which is why ExportGrp walks the
    // rectangle upwards for BMP.
    Put32(&h[22], uint32_t(rows));
    Put16(&h[26], 1);
    Put16(&h[28], uint32_t(bitsPerPixel));
    Put32(&h[34], image);
    // The default 2040 gives 8031.5, plus 1, cut to 8032 pixels per metre.
    Put32(&h[38], uint32_t(int32_t((dimension.cx & 0xFFFFFF) * kPixelsPerMetrePerTenthDpi + 1)));
    Put32(&h[42], uint32_t(int32_t((dimension.cy & 0xFFFFFF) * kPixelsPerMetrePerTenthDpi + 1)));
    if (bitsPerPixel == 1) {
        Put32(&h[46], 2);
        std::memset(&h[58], 0xFF, 3);  // entry 0 black, entry 1 white
    }
    return h;
}

}  // namespace
}  // namespace kxcore32

using namespace kxcore32;

// Returns 0 on success. The file is opened before the format and the source are checked, so by the
// time 156 or 253 is returned an existing file at the path has been emptied.
KX_EXPORT int32_t ExportGrp(const char* path, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t source,
                            int32_t sourceIsRaster, int32_t format) {
    if (!path) return kCannotCreate;
    File file(std::fopen(path, "wb"));
    if (!file) return kCannotCreate;
    const bool reversed = format & EXPORT_REVERSE_POLARITY;
    // Drops the polarity bit and everything above it, so the format compared below cannot be
    // negative.
    format &= 0x7FFF;
    if (format > EXPORT_BMP) return kUnknownFormat;

    PageSource page;
    HGLOBAL raster = sourceIsRaster ? HGLOBAL(source) : 0;
    // Keeps the block locked until the function returns. `block` is set only after GlobalLock
    // succeeds, so a failed lock is not unlocked.
    struct Unlock {
        HGLOBAL block;
        ~Unlock() {
            if (block) platform::GlobalUnlock(block);
        }
    } unlock{0};
    if (sourceIsRaster) {
        page.bits = static_cast<const uint8_t*>(platform::GlobalLock(raster));
        if (!page.bits) return kUnreadableBitmap;
        unlock.block = raster;
        page.rowBytes = kRasterRowBytes;
        page.rows = int32_t(platform::GlobalSize(raster) / kRasterRowBytes);
    } else {
        BITMAP b{};
        if (!platform::GetBitmapObject(HBITMAP(source), &b) || !b.bmBits ||
            (b.bmBitsPixel != 1 && b.bmBitsPixel != 24)) {
            return kUnreadableBitmap;
        }
        page.bits = static_cast<const uint8_t*>(b.bmBits);
        page.rows = b.bmHeight;
        page.rowBytes = b.bmWidthBytes;
        page.bitsPerPixel = b.bmBitsPixel;
        page.bottomUp = true;
        BitmapSize dimension{};
        // A bitmap with no dimension, or with a zero in either direction, keeps the default of
        // 2040 by 1960.
        if (platform::GetBitmapDimension(HBITMAP(source), &dimension) && dimension.cx && dimension.cy) {
            page.dimension = dimension;
        }
    }

    // Whole bytes of the rectangle, inside the page.
    const int32_t pixelBytes = page.bitsPerPixel == 24 ? 3 : 0;
    // Start and width both round down to 8 pixels, so 1-bit rows can be copied by bytes without
    // shifting. On a 1728-pixel page, x = 13 and width = 100 give first pixel 8 and 96 pixels: 12
    // bytes from byte 1. A start past the page gives 0 pixels.
    const int32_t firstPixel = std::max(x, 0) / 8 * 8;
    const int32_t pagePixels = page.bitsPerPixel == 24 ? page.rowBytes / 3 : page.rowBytes * 8;
    const int32_t pixels = std::max(0, std::min(width / 8 * 8, pagePixels - firstPixel) / 8 * 8);
    const int32_t byteCount = pixelBytes ? pixels * 3 : pixels / 8;
    const int32_t firstByte = pixelBytes ? firstPixel * 3 : firstPixel / 8;
    y = std::max(y, 0);
    int32_t rows = std::max(0, std::min(height, page.rows - y));
    const bool tiff = format >= EXPORT_TIFF && format <= EXPORT_TIFF_MH;
    if (tiff) rows &= ~1;
    // PCX lines are an even number of bytes.
    const int32_t pcxLineBytes = (byteCount + 1) / 2 * 2;
    const int32_t bmpRowBytes = (byteCount + 3) / 4 * 4;

    std::vector<uint8_t> header;
    switch (format) {
    case EXPORT_PCX: header = PcxHeader(page.bitsPerPixel, pixels, rows, pcxLineBytes); break;
    case EXPORT_BMP: header = BmpHeader(page.bitsPerPixel, pixels, rows, bmpRowBytes, page.dimension); break;
    // The data size is not known yet, so 0 holds its place and the header reserves its 186 bytes
    // ahead of the rows.
    default: header = TiffHeader(format, page.bitsPerPixel, pixels, rows, 0); break;
    }
    if (std::fwrite(header.data(), 1, header.size(), file.get()) != header.size()) return kCannotCreate;

    // 1-bit rows are inverted for PCX, uncompressed TIFF and BMP; the PackBits coder inverts by
    // itself; bit 15 reverses all of them.
    bool invert = false;
    if (page.bitsPerPixel == 1) {
        invert = format == EXPORT_PCX || format == EXPORT_TIFF || format == EXPORT_BMP;
        if (reversed) invert = !invert;
    } else {
        // Inverting colour here cancels the PackBits coder's own inversion. The polarity bit has
        // no effect on 24-bit pages.
        invert = format == EXPORT_TIFF_PACKBITS;
    }
    const int32_t mode = format == EXPORT_TIFF ? kExportRowCopy : format;
    std::vector<uint8_t> row(size_t(std::max({bmpRowBytes, pcxLineBytes, 1})), 0);
    std::vector<uint8_t> waiting;
    waiting.reserve(16384);
    std::vector<uint8_t> coded(size_t(2 * row.size() + 64));
    uint32_t dataBytes = 0;
    for (int32_t i = 0; i < rows; ++i) {
        // With y = 10 and 4 rows, BMP takes page rows 13, 12, 11, 10 and the other formats 10 to
        // 13.
        const int32_t top = format == EXPORT_BMP ? y + rows - 1 - i : y + i;
        const uint8_t* in = page.Row(top) + firstByte;
        // Only the padding after byteCount keeps this fill: 13 bytes of pixels in a 16-byte BMP
        // row leave three such bytes.
        std::fill(row.begin(), row.end(), uint8_t(invert ? 0x00 : 0xFF));
        if (invert) {
            for (int32_t k = 0; k < byteCount; ++k) row[size_t(k)] = uint8_t(~in[k]);
        } else {
            std::memcpy(row.data(), in, size_t(byteCount));
        }
        // A 24-bit bitmap stores blue, green, red and TIFF expects red, green, blue, so the outer
        // bytes of each pixel change places.
        if (page.bitsPerPixel == 24 && tiff) {
            for (int32_t k = 0; k + 2 < byteCount; k += 3) std::swap(row[size_t(k)], row[size_t(k) + 2]);
        }
        uint8_t* end;
        if (format == EXPORT_PCX) {
            end = PcxRleEncode(coded.data(), row.data(), pcxLineBytes);
        } else if (format == EXPORT_BMP) {
            end = EncodeExportRow(coded.data(), row.data(), bmpRowBytes, kExportRowCopyBmp);
        } else {
            end = EncodeExportRow(coded.data(), row.data(), byteCount, mode);
        }
        waiting.insert(waiting.end(), coded.data(), end);
        dataBytes += uint32_t(end - coded.data());
        // Tested between rows, so the buffer can pass 2047 bytes by as much as one coded row.
        if (waiting.size() > kFlushAt) {
            if (std::fwrite(waiting.data(), 1, waiting.size(), file.get()) != waiting.size()) return kCannotCreate;
            waiting.clear();
        }
    }
    if (!waiting.empty() && std::fwrite(waiting.data(), 1, waiting.size(), file.get()) != waiting.size()) {
        return kCannotCreate;
    }
    if (tiff) {
        header = TiffHeader(format, page.bitsPerPixel, pixels, rows, dataBytes);
        // The new header is as long as the first, so it replaces that one and leaves the rows
        // untouched.
        if (std::fseek(file.get(), 0, SEEK_SET) != 0 ||
            std::fwrite(header.data(), 1, header.size(), file.get()) != header.size()) {
            return kCannotCreate;
        }
    }
    // Buffered bytes may reach the disk only at this close, so a write error can first show here.
    // release() gives up the pointer beforehand, or FileCloser would close it a second time.
    if (std::fclose(file.release()) != 0) return kCannotCreate;
    return 0;
}

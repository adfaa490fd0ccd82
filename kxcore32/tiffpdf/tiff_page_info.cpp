// GetTiffPageInfo and GetTiffInfo: any TIFF file's pages described in FaxPageInfo records.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "kxcore32/documents/packed_fax_info.h"
#include "kxcore32/kxcore32.h"
#include "kxcore32/system/export_guard.h"
#include "kxcore32/tiffpdf/page_bitmap_rules.h"
#include "kxcore32/tiffpdf/tiff_file.h"
#include "kxcore32/tiffpdf/tiff_pages.h"
#include "platform/gdi/memory_blocks.h"

namespace kxcore32 {

// Sorts a resolution into the classes 0, 1, 2, 4 and 8, the horizontal value first: 204 x 98 gives
// 0, 204 x 196 gives 1, 204 x 391 gives 2, 300 x 300 gives 4, and 300 x 400 or anything from 340
// across gives 8. Depths other than 8 and 24 add no colour flag.
int PageAttributeByte(int x, int y, int bitsPerPixel) {
    int resolution;
    if (x < 240) {
        resolution = y <= 150 ? 0 : (y < 250 ? 1 : 2);
    } else if (x < 340) {
        resolution = y >= 350 ? 8 : 4;
    } else {
        resolution = 8;
    }
    if (bitsPerPixel == 8) return resolution | FAX_ATTR_GREY | FAX_ATTR_TIFF_PATH;
    if (bitsPerPixel == 24) return resolution | FAX_ATTR_COLOUR | FAX_ATTR_TIFF_PATH;
    return resolution | FAX_ATTR_TIFF_PATH;
}

// The T4 options matter only for Group 3 and the photometric value only for JPEG. Group 4 and
// uncompressed pages fall under kCodingOther, which FillTiffPageInfo never offers for copying.
int CodingClass(int compression, int t4Options, int photometric) {
    switch (compression) {
    case COMPRESSION_PACKBITS: return kCodingPackBits;
    case COMPRESSION_LZW: return kCodingLzw;
    case COMPRESSION_CCITTFAX3: return (t4Options & GROUP3OPT_2DENCODING) ? kCodingT4TwoDimensional
                                                                          : kCodingT4OneDimensional;
    case COMPRESSION_JPEG:
        return photometric == PHOTOMETRIC_CIELAB || photometric == PHOTOMETRIC_ITULAB ? kCodingJpegCieLab : kCodingJpeg;
    default: return kCodingOther;
    }
}

int32_t FillTiffPageInfo(TIFF* tif, int32_t page, FaxPageInfo* info) {
    // TIFFGetField leaves a variable alone when the tag is absent, so these values stand in for
    // missing tags: a page without resolution counts as 200 x 200.
    float x = 200, y = 200;
    uint16_t bits = 1, samples = 1, compression = COMPRESSION_NONE, photometric = 0, fillOrder = 1;
    uint32_t width = 0, length = 0, t4Options = 0;
    // Pages count from 1 and libtiff's directories from 0. Testing for page < 1 first keeps 0 from
    // becoming a huge unsigned index.
    if (page < 1 || !TIFFSetDirectory(tif, tdir_t(page - 1))) return kTiffNoSuchPage;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    // Returns before anything is stored, so the record stays as the caller passed it.
    if (!TIFFIsCODECConfigured(compression)) return kTiffUnsupported;
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y);
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &length);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    if (compression == COMPRESSION_CCITTFAX3) TIFFGetField(tif, TIFFTAG_GROUP3OPTIONS, &t4Options);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tif, TIFFTAG_FILLORDER, &fillOrder);
    // Both are a file's 16-bit values: their product may not fit an int.
    const int bitsPerPixel = int(std::min<int64_t>(int64_t(bits) * samples, INT32_MAX));
    // Stored before the depth check: a page of 3 samples of 16 bits is refused for its 48 bits per
    // pixel, yet its size, resolution and compression are in the record.
    info->width = int32_t(width);
    info->lines = int32_t(length);
    info->xResolution = int32_t(PageResolution(x));
    info->yResolution = int32_t(PageResolution(y));
    info->bitsPerPixel = bitsPerPixel;
    info->compression = compression;
    info->t4Options = int32_t(t4Options);
    info->photometric = photometric;
    info->fillOrder = fillOrder;
    if (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24) return kTiffUnsupported;
    info->attribute = PageAttributeByte(info->xResolution, info->yResolution, bitsPerPixel);
    info->codingClass = CodingClass(compression, int(t4Options), photometric);

    // Pages whose compressed data a caller may copy as it stands into a file of its own.
    uint32_t tablesCount = 0;
    void* tables = nullptr;
    // With shared JPEG tables in a tag of their own, the strip is no complete stream and would not
    // decode once copied elsewhere.
    bool hasTables = TIFFGetField(tif, TIFFTAG_JPEGTABLES, &tablesCount, &tables) && tablesCount > 0;
    bool oneBlock = TIFFIsTiled(tif) || TIFFNumberOfStrips(tif) == 1;
    bool copyable = info->codingClass == kCodingPackBits || info->codingClass == kCodingLzw ||
                    info->codingClass == kCodingJpegCieLab || info->codingClass == kCodingJpeg;
    // Pages of 1 bit never qualify. When a condition fails, dataOffset and dataLength are not
    // written and keep their earlier values, which are 0 in the records GetTiffInfo allocates.
    if (oneBlock && (bitsPerPixel == 8 || bitsPerPixel == 24) && fillOrder == 1 && !hasTables && copyable) {
        info->dataOffset = int32_t(TIFFGetStrileOffset(tif, 0));
        info->dataLength = int32_t(TIFFGetStrileByteCount(tif, 0));
    }
    return 0;
}

namespace {

// A page's line count travels in 15 bits; more is reported as unknown.
uint32_t ReportedLines(int32_t lines) {
    // 32767 lines are passed on, while 40000 become 0 instead of spilling into the neighbouring
    // bits.
    return lines >= 0 && lines <= 0x7FFF ? uint32_t(lines) : 0;
}

uint32_t PageCountField(tdir_t directories) {
    // The count has 8 bits in the packed result, so 300 pages are reported as 255.
    return std::min<uint32_t>(directories, 255);
}

}  // namespace
}  // namespace kxcore32

using namespace kxcore32;

KX_EXPORT int32_t GetTiffPageInfo(const char* path, FaxPageInfo* info, int32_t page) {
    return Guarded<int32_t>(kTiffNoMemory, kTiffFault, [&]() -> int32_t {
        TiffMessages messages;
        // The "m" turns off libtiff's memory mapping, so a file that shrinks while open causes a
        // read error and not a fault.
        TiffHandle tif = OpenTiff(path, "rm", &messages);
        if (!tif) return FAX_ERR_OPEN;
        FaxPageInfo scratch{};
        // The record is optional, but the packed result is built from its lines and attribute, so
        // a local one takes its place.
        if (!info) info = &scratch;
        tdir_t directories = TIFFNumberOfDirectories(tif.get());
        int32_t result = FillTiffPageInfo(tif.get(), page, info);
        if (result != 0) return result;
        return PACKED_FAX_INFO(ReportedLines(info->lines), PageCountField(directories), info->attribute);
    });
}

KX_EXPORT int32_t GetTiffInfo(const char* path, FaxPageInfo** records) {
    return Guarded<int32_t>(kTiffNoMemory, kTiffFault, [&]() -> int32_t {
        // Without a place for the records the call describes page 1 alone, and its result then
        // carries that page's line count in the low bits.
        if (!records) {
            FaxPageInfo scratch{};
            return GetTiffPageInfo(path, &scratch, 1);
        }
        TiffMessages messages;
        TiffHandle tif = OpenTiff(path, "rm", &messages);
        if (!tif) return FAX_ERR_OPEN;
        tdir_t directories = TIFFNumberOfDirectories(tif.get());
        if (directories == 0 || directories > kTiffMaxPages) return kTiffUnsupported;
        // Zeroed, so a page that fails early leaves a record of zeros. Once handed over through
        // `records`, the block is the caller's to free.
        auto* block = static_cast<FaxPageInfo*>(
            platform::LocalAlloc(platform::kLmemZeroInit, sizeof(FaxPageInfo) * directories));
        if (!block) return kTiffNoMemory;
        int32_t lastError = 0;
        bool anyPage = false;
        for (tdir_t i = 0; i < directories; ++i) {
            // A page that fails does not stop the loop; one usable page is enough for the call to
            // return the records.
            int32_t result = FillTiffPageInfo(tif.get(), int32_t(i) + 1, &block[i]);
            if (result == 0) {
                anyPage = true;
            } else {
                lastError = result;
            }
        }
        // The low word is 0 if at least one page was usable, and otherwise the low 16 bits of the
        // last page's error.
        uint32_t low = anyPage ? 0 : uint32_t(lastError) & 0xFFFF;
        // Three pages, the first with attribute 0x21, give 0x21030000. The attribute comes from
        // the first record even if only a later page was usable, and it must be read before the
        // block is freed below.
        int32_t info = int32_t(low | (PageCountField(directories) << 16) | (uint32_t(block[0].attribute & 0xFF) << 24));
        // With no usable page the block is freed here and `*records` is left unchanged.
        if (!anyPage) {
            platform::LocalFree(block);
            return info;
        }
        *records = block;
        return info;
    });
}

/*
 * Turns a list of bitmaps or files into a run of pages, one for each call. The constructor copies
 * the list; Next opens a file when it reaches it, through OpenFile, which sets the page count and,
 * where coded data may be copied, the page records. From the record Next decides whether to read
 * the coded bytes straight from the file or to decode the page to a bitmap, with LoadTiledPage as
 * the second try. The position (file_, page_, opened_) lives in the object and only moves forward,
 * so one source serves one pass.
 */
#include "kxcore32/imaging/glue_pages.h"

#include <tiffio.h>

#include <cstring>

#include "kxcore32/documents/fax_document.h"
#include "kxcore32/documents/packed_fax_info.h"
#include "kxcore32/kxcore32.h"
#include "kxcore32/system/file_io.h"
#include "kxcore32/system/file_names.h"
#include "kxcore32/tiffpdf/tiff_file.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/memory_blocks.h"

namespace kxcore32 {
namespace {

// A mask, not a single flag: 0x72 is 0x40, 0x20, 0x10 and 0x02, and one of them in the options is
// enough.
constexpr int32_t kBitmapsOnly = 0x72;
constexpr int32_t kLoadOptions = 0x800;

// Compressed data copies into a joined file only where the page's own directory says nothing the
// joined file's directory cannot say: one strip (tiles are re-encoded), no predictor, the default
// colour subsampling.
bool CopiesAsItStands(const std::string& path, int32_t page) {
    TiffMessages messages;
    TiffHandle tif = OpenTiff(path.c_str(), "rm", &messages);
    if (!tif || !TIFFSetDirectory(tif.get(), tdir_t(page - 1))) return false;
    // The page record has one offset and one length, so Next can read just one unbroken run of
    // bytes; several strips need not lie next to each other.
    if (TIFFIsTiled(tif.get()) || TIFFNumberOfStrips(tif.get()) != 1) return false;
    uint16_t predictor = 1, planar = 1, photometric = 0;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PREDICTOR, &predictor);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    // A coder without a predictor (JPEG) reports 0: no predictor either.
    if (predictor > 1 || planar != 1) return false;
    // TIFF assumes 2 by 2 when the subsampling tag is absent, so bytes coded 1 by 1 would be
    // decoded with the wrong chroma layout after a plain copy.
    if (photometric == PHOTOMETRIC_YCBCR) {
        uint16_t h = 2, v = 2;
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_YCBCRSUBSAMPLING, &h, &v);
        if (h != 2 || v != 2) return false;
    }
    return true;
}

// A page of one of the library's PDF files copies where the joined file's directory says all its
// coded data needs: fax coding, LZW (the writer carries no predictor) and plain samples. JPEG
// streams come through a bitmap, since their sampling need not be what a directory without
// subsampling tags implies.
bool PdfPageCopies(const FaxPageInfo& record) {
    if (record.photometric == PHOTOMETRIC_CIELAB) return false;
    switch (record.compression) {
    case COMPRESSION_NONE:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    case COMPRESSION_LZW: return true;
    default: return false;
    }
}

// A tiled page the page loader does not take, decoded by libtiff as a whole into 24 bits.
HBITMAP LoadTiledPage(const std::string& path, int32_t page, uint32_t* attribute) {
    TiffMessages messages;
    TiffHandle tif = OpenTiff(path.c_str(), "rm", &messages);
    // Page numbers start at 1, libtiff directories at 0. A page that is not tiled gives 0, so that
    // Next returns the page loader's own error for it.
    if (!tif || !TIFFSetDirectory(tif.get(), tdir_t(page - 1)) || !TIFFIsTiled(tif.get())) return 0;
    uint32_t width = 0, height = 0;
    float x = 200, y = 200;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tif.get(), TIFFTAG_XRESOLUTION, &x);
    TIFFGetField(tif.get(), TIFFTAG_YRESOLUTION, &y);
    if (width == 0 || height == 0 || width > 20000 || height > 20000) return 0;
    std::vector<uint32_t> rgba(size_t(width) * height);
    // The raster comes bottom row first, the row order of a bottom-up DIB, so the loop below
    // copies row r to row r. The last argument 0 lets libtiff carry on past decoding errors.
    if (!TIFFReadRGBAImageOriented(tif.get(), width, height, rgba.data(), ORIENTATION_BOTLEFT, 0)) return 0;
    void* bits = nullptr;
    HBITMAP bitmap = platform::CreateDibSection(int32_t(width), int32_t(height), 24, nullptr, 0, &bits);
    if (!bitmap) return 0;
    const int32_t rowBytes = platform::DibRowBytes(int32_t(width), 24);
    for (uint32_t r = 0; r < height; ++r) {
        auto* row = static_cast<uint8_t*>(bits) + size_t(r) * size_t(rowBytes);
        for (uint32_t c = 0; c < width; ++c) {
            const uint32_t p = rgba[size_t(r) * width + c];
            row[3 * c] = uint8_t(TIFFGetB(p));
            row[3 * c + 1] = uint8_t(TIFFGetG(p));
            row[3 * c + 2] = uint8_t(TIFFGetR(p));
        }
    }
    // The dimension is kept in tenths: the fallback resolution of 200 is stored as 2000.
    platform::SetBitmapDimension(bitmap, int32_t(x * 10), int32_t(y * 10), nullptr);
    *attribute = FAX_ATTR_COLOUR | FAX_ATTR_TIFF_PATH | 8;
    return bitmap;
}

}  // namespace

// Bit 0x4 decides how the untyped list is read, so a wrong flag misreads the memory. Names are
// copied and end at a null pointer or an empty name; a null list leaves both vectors empty, and
// the first Next returns 0.
GluePageSource::GluePageSource(const void* inputList, int32_t options) : options_(options) {
    if (!inputList) return;
    if (options & 0x4) {
        for (const HBITMAP* b = static_cast<const HBITMAP*>(inputList); *b; ++b) bitmaps_.push_back(*b);
        return;
    }
    for (const char* const* f = static_cast<const char* const*>(inputList); *f && **f; ++f) files_.emplace_back(*f);
}

GluePageSource::~GluePageSource() = default;

int32_t GluePageSource::SecondDocumentAttribute() const {
    if (files_.size() < 2) return 0;
    int32_t info = GetFaxInfo(files_[1].c_str());
    if (PACKED_FAX_IS_ERROR(info)) info = GetTiffInfo(files_[1].c_str(), nullptr);
    return PACKED_FAX_IS_ERROR(info) ? 0 : int32_t(PACKED_FAX_ATTRIBUTE(info));
}

// Clears the records first, so that those of the previous file cannot be matched to this one's
// pages. On an error opened_ stays false and file_ does not move: another Next tries the same file
// again.
int32_t GluePageSource::OpenFile() {
    records_.clear();
    const std::string& path = files_[file_];
    const std::string extension = LowerExtension(path);
    pdf_ = extension == ".pdf";
    int32_t info;
    // No records are fetched on this branch, which sends every page of the file through the bitmap
    // path of Next.
    if (!pdf_ && (extension == ".kxf" || (options_ & kBitmapsOnly))) {
        info = GetFaxInfo(path.c_str());
        if (PACKED_FAX_IS_ERROR(info) && int16_t(info & 0xFFFF) == -9) info = GetTiffInfo(path.c_str(), nullptr);
    } else {
        FaxPageInfo* records = nullptr;
        info = pdf_ ? GetPdfInfo(path.c_str(), &records) : GetTiffInfo(path.c_str(), &records);
        if (records) {
            records_.assign(records, records + PACKED_FAX_PAGES(info));
            platform::LocalFree(records);
        }
    }
    if (PACKED_FAX_IS_ERROR(info)) return info;
    pages_ = int32_t(PACKED_FAX_PAGES(info));
    page_ = 1;
    opened_ = true;
    return 0;
}

// An error leaves page_ unchanged, so a repeated call meets the same page again. In a bitmap list
// file_ counts bitmaps instead of files.
int32_t GluePageSource::Next(GluePage* page) {
    *page = GluePage{};
    if (options_ & 0x4) {
        if (file_ >= bitmaps_.size()) return 0;
        page->bitmap = bitmaps_[file_];
        // The 3 is kGluePage with kGlueFirstOfMain. Two fine bitmaps give 3 and then 1 | 4 = 5; a
        // single one that is not fine gives 3 | 4 | 0x100 = 0x107.
        page->kind = (file_ == 0 ? 3 : 1) | (file_ + 1 == bitmaps_.size() ? kGlueLast : 0) |
                     ((options_ & 0x1) ? 0 : kGlueNormal);
        page->attribute = (options_ & 0x1) ? FAX_ATTR_FINE : 0;
        ++file_;
        return 1;
    }
    while (true) {
        if (file_ >= files_.size()) return 0;
        if (!opened_) {
            int32_t result = OpenFile();
            if (result < 0) return result;
        }
        // A file without pages fails this test at once, and the loop goes on to the next file.
        if (page_ <= pages_) break;
        opened_ = false;
        ++file_;
    }
    const std::string& path = files_[file_];
    const bool isCover = file_ == 0 && page_ == 1 && LowerExtension(path) == ".kxc";
    page->file = path;
    page->cover = isCover;
    const FaxPageInfo* record = size_t(page_) <= records_.size() ? &records_[size_t(page_ - 1)] : nullptr;
    // CopiesAsItStands opens the file again, so it comes last, after the cheap tests of the
    // record.
    if (record && record->dataOffset > 0 && record->dataLength > 0 && !(options_ & kBitmapsOnly) &&
        (pdf_ ? PdfPageCopies(*record) : CopiesAsItStands(path, page_))) {
        page->info = *record;
        page->attribute = uint32_t(record->attribute);
        page->data.resize(size_t(record->dataLength));
        UniqueFd fd = OpenForReading(path.c_str());
        if (!fd.Valid() || ReadAt(fd.Get(), record->dataOffset, page->data.data(), page->data.size()) !=
                               int64_t(page->data.size())) {
            return FAX_ERR_READ;
        }
        // Fax coding goes into the joined file least significant bit first, as its directory says.
        if (record->fillOrder == FILLORDER_MSB2LSB &&
            (record->compression == COMPRESSION_CCITTFAX3 || record->compression == COMPRESSION_CCITTFAX4)) {
            for (uint8_t& byte : page->data) byte = kReversedBits[byte];
        }
    } else {
        HBITMAP bitmap = 0;
        int64_t loaded = HBitmapFaxPageLoad(path.c_str(), &bitmap, page_, kLoadOptions);
        int32_t low = int32_t(uint32_t(uint64_t(loaded)));
        uint32_t tiledAttribute = 0;
        // The second try runs only when the loader failed without a bitmap. Its success is packed
        // like the loader's result, with a positive low half and the attribute in the high half,
        // so the code below treats both alike.
        if (int16_t(low & 0xFFFF) < 0 && !bitmap) {
            bitmap = LoadTiledPage(path, page_, &tiledAttribute);
            if (bitmap) {
                low = 1;
                loaded = int64_t(uint64_t(tiledAttribute) << 32) | 1;
            }
        }
        if (int16_t(low & 0xFFFF) < 0 || !bitmap) {
            if (bitmap) platform::DeleteBitmap(bitmap);
            return int16_t(low & 0xFFFF) < 0 ? low : KX_ERR_BITMAP;
        }
        page->bitmap = bitmap;
        page->attribute = uint32_t(uint64_t(loaded) >> 32) & 0xFF;
    }
    page->kind = kGluePage | ((page->attribute & ~uint32_t(FAX_ATTR_TIFF_PATH)) == 0 ? kGlueNormal : 0);
    if (!isCover && !firstOfMainDone_) {
        page->kind |= kGlueFirstOfMain;
        firstOfMainDone_ = true;
    }
    ++page_;
    // Tested after page_ has moved on: on page 3 of 3 page_ is now 4, and the flag is set if this
    // is the last file of the list.
    if (page_ > pages_ && file_ + 1 == files_.size()) page->kind |= kGlueLast;
    return 1;
}

}  // namespace kxcore32

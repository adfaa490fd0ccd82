// Page rasters of the page loaders put on drawing contexts: drawn one raster pixel a device pixel,
// turned in memory blocks of their own, and stretched in bands.
#include <algorithm>
#include <cstring>

#include "kxcore32/documents/packed_fax_info.h"
#include "kxcore32/documents/page_rows.h"
#include "kxcore32/imaging/imaging.h"
#include "kxcore32/kxcore32.h"
#include "kxcore32/system/export_guard.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/memory_blocks.h"

namespace kxcore32 {
namespace {

// The meaning of the lowest bit depends on kDrawTurned: TurnBlock makes a half turn only when 0x01
// is set and 0x10 is clear, and a quarter turn in every other case. When drawing from a block,
// kDrawTurned says that size words stand in front of the rows. kDrawFill has an effect only
// together with a brush.
enum : int32_t {
    kDrawHalfOrOtherWay = 0x01,
    kDrawGrey = 0x02,
    kDrawFill = 0x04,
    kDrawFillAfterDrawnRows = 0x08,
    kDrawTurned = 0x10,
};

constexpr int32_t kPageWidth = 1728;
constexpr int32_t kPageRowBytes = 216;
// The system stretched its rasters through bitmaps of less than 32766 bytes: bands of 151 rows.
constexpr int32_t kOneBandBytes = 32766;
// 151 rows of 216 bytes are 32616 bytes, below the limit; 152 rows would be 32832.
constexpr int32_t kBandRows = 151;
// The size words in front of a quarter-turned raster.
constexpr size_t kTurnedWords = 4;

// The colour table must follow the header directly, since get() passes the whole struct off as a
// BITMAPINFO. The pointer is good only as long as the struct lives.
struct MonoInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
    const BITMAPINFO* get() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

struct GreyInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colours[16];
    const BITMAPINFO* get() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

// Top-down 1-bit rows: 1 bits white, 0 bits black, as a monochrome bitmap shows with a context's
// default colours.
MonoInfo MonoRows(int32_t width, int32_t rows) {
    MonoInfo info{};
    // The negative height is what marks the rows as top-down; GreyRows passes a positive one for
    // its bottom-up rows.
    info.header = BITMAPINFOHEADER{40, width, -rows, 1, 1, 0, 0, 0, 0, 0, 0};
    info.colours[0] = RGBQUAD{0, 0, 0, 0};
    info.colours[1] = RGBQUAD{255, 255, 255, 0};
    return info;
}

// Bottom-up 4-bit rows of darkness levels: 0 white, 15 black, level L between (15 - L) x step.
GreyInfo GreyRows(int32_t width, int32_t rows, int32_t step) {
    GreyInfo info{};
    info.header = BITMAPINFOHEADER{40, width, rows, 1, 4, 0, 0, 0, 0, 0, 0};
    info.colours[0] = RGBQUAD{255, 255, 255, 0};
    for (int32_t level = 1; level < 16; ++level) {
        // A step of 17 spreads the levels evenly: level 1 gives 238 and level 14 gives 17. The
        // clamp keeps larger steps at white instead of letting the byte wrap.
        const auto v = uint8_t(std::clamp<int64_t>(int64_t{15 - level} * step, 0, 255));
        info.colours[level] = RGBQUAD{v, v, v, 0};
    }
    info.colours[15] = RGBQUAD{0, 0, 0, 0};
    return info;
}

struct RasterGeometry {
    const uint8_t* rows = nullptr;
    int32_t widthPixels = 0;
    int32_t rowBytes = 0;
    int32_t totalRows = 0;
};

struct Placement {
    int32_t destHeight, xDest, yDest, xSrc, destWidth, firstRow, rowCount;
};

// Trims the request to what the raster and the destination hold, copies that part without scaling,
// then paints the uncovered area below and to the right if a fill is asked for.
void DrawRaster(HDC dc, const RasterGeometry& raster, const Placement& at, HBRUSH brush, int32_t greyStep,
                int32_t flags) {
    int32_t n = at.rowCount;
    // The sum is taken in 64 bits so that a huge row count cannot overflow. With 1000 rows in the
    // raster, a request for 200 from row 900 is cut to 100.
    if (int64_t{at.firstRow} + n > raster.totalRows) n = raster.totalRows - at.firstRow;
    if (n > at.destHeight) n = at.destHeight;
    // A first row past the raster's end draws nothing instead of a negative count of rows.
    if (n < 0 || at.firstRow < 0) n = 0;
    // A negative source column is read as 0; the destination column does not move to make up for
    // it.
    const int32_t xSrc = std::max(at.xSrc, 0);
    const int32_t columns = std::min(at.destWidth, raster.widthPixels - xSrc);
    if (raster.rows && n > 0 && columns > 0) {
        // The whole raster is described and the rows are picked from its top, so the rows of a
        // bottom-up grey raster come from where they lie, unconverted.
        if (flags & kDrawGrey) {
            GreyInfo info = GreyRows(raster.widthPixels, raster.totalRows, greyStep);
            platform::StretchDIBitsRows(dc, at.xDest, at.yDest, columns, n, xSrc, at.firstRow, columns, n,
                                        raster.rows, raster.rowBytes, info.get(), platform::kSrcCopy);
        } else {
            MonoInfo info = MonoRows(raster.widthPixels, raster.totalRows);
            platform::StretchDIBitsRows(dc, at.xDest, at.yDest, columns, n, xSrc, at.firstRow, columns, n,
                                        raster.rows, raster.rowBytes, info.get(), platform::kSrcCopy);
        }
    }
    if (!(flags & kDrawFill) || !brush) return;
    // With 100 rows drawn from row 50 on, the fill starts 150 lines below yDest, or 100 lines
    // below it when kDrawFillAfterDrawnRows is set.
    const int32_t below = n + ((flags & kDrawFillAfterDrawnRows) ? 0 : std::max(at.firstRow, 0));
    if (below < at.destHeight) {
        RECT rect{at.xDest, at.yDest + below, at.xDest + at.destWidth, at.yDest + at.destHeight};
        platform::FillRect(dc, &rect, brush);
    }
    // Right of what the raster covers from its source column on.
    const int32_t covered = std::max(raster.widthPixels - xSrc, 0);
    // A raster 864 pixels wide drawn from column 800 covers 64 columns, so a destination of 100
    // gets its last 36 filled. This strip has the full destination height and overlaps the one
    // below in the corner.
    if (covered < at.destWidth) {
        RECT rect{at.xDest + covered, at.yDest, at.xDest + at.destWidth, at.yDest + at.destHeight};
        platform::FillRect(dc, &rect, brush);
    }
}

// A locked raster block, unlocked when the call ends.
class LockedBlock {
public:
    // If the lock fails, bytes() is null and the size stays 0; callers test bytes() before they
    // use the rows. The destructor then has nothing to unlock.
    explicit LockedBlock(HGLOBAL block) : block_(block) {
        bytes_ = static_cast<uint8_t*>(platform::GlobalLock(block));
        if (bytes_) size_ = platform::GlobalSize(block);
    }
    ~LockedBlock() {
        if (bytes_) platform::GlobalUnlock(block_);
    }
    // A copy would unlock the same block a second time.
    LockedBlock(const LockedBlock&) = delete;
    LockedBlock& operator=(const LockedBlock&) = delete;
    uint8_t* bytes() const { return bytes_; }
    size_t size() const { return size_; }
    uint16_t Word(size_t index) const {
        uint16_t value = 0;
        // A block too short for the word yields 0, which the callers then take as a count or width
        // of zero.
        if (size_ >= 2 * (index + 1)) std::memcpy(&value, bytes_ + 2 * index, sizeof value);
        return value;
    }

private:
    HGLOBAL block_;
    uint8_t* bytes_ = nullptr;
    size_t size_ = 0;
};

// Rows that fit the block from `offset` on, at most `rows`.
int32_t RowsInBlock(const LockedBlock& block, size_t offset, int32_t rowBytes, int64_t rows) {
    // The first test prevents a division by zero, the second an unsigned subtraction that would
    // wrap to a huge size. A 1000-byte block with offset 4 and 108-byte rows holds 996 / 108 = 9
    // rows.
    if (rowBytes <= 0 || block.size() < offset) return 0;
    return int32_t(std::clamp<int64_t>(rows, 0, int64_t((block.size() - offset) / size_t(rowBytes))));
}

// The geometry of a raster block of the page loaders or of BlindFaxRotate.
RasterGeometry BlockGeometry(const LockedBlock& block, const Reduction& reduction, int32_t flags) {
    RasterGeometry g;
    const bool grey = flags & kDrawGrey;
    if (flags & kDrawTurned) {
        g.rows = block.bytes() + kTurnedWords;
        if (grey) {
            // In a turned grey block word 0 is the row count and word 1 the bytes per row, at two
            // pixels a byte.
            g.rowBytes = block.Word(1);
            g.widthPixels = 2 * g.rowBytes;
            g.totalRows = RowsInBlock(block, kTurnedWords, g.rowBytes, block.Word(0));
        } else {
            // In a turned black-and-white block word 0 is the width in pixels. The height is not
            // stored: it is the page width of the reduction, which the quarter turn made vertical.
            g.widthPixels = block.Word(0);
            // Rounds up to whole 16-bit units: 1000 pixels take 126 bytes, and so do 1008.
            g.rowBytes = ((g.widthPixels + 15) / 8) & ~1;
            g.totalRows = RowsInBlock(block, kTurnedWords, g.rowBytes, reduction.pixels);
        }
        return g;
    }
    // An unturned grey block also has its row count in the first word, but its rows still start at
    // the very first byte, so nothing is skipped here.
    g.rows = block.bytes();
    g.widthPixels = reduction.pixels;
    g.rowBytes = grey ? reduction.greyRowBytes : reduction.bwRowBytes;
    // Only whole rows: the system's (size + 1) / row bytes could take a row the block ends in.
    g.totalRows = RowsInBlock(block, 0, g.rowBytes, grey ? int64_t{block.Word(0)} : INT32_MAX);
    return g;
}

// There are no grey rasters at full size.
const Reduction* ReductionFor(int32_t reduction, int32_t* flags) {
    const Reduction* found = FindReduction(reduction);
    // The flag is cleared in the caller's copy, so this must run before the caller picks row bytes
    // or a raster format from the flags.
    if (found && found->greyRowBytes == 0) *flags &= ~kDrawGrey;
    return found;
}

int32_t DrawBlock(HDC dc, HGLOBAL rasterBlock, int32_t reduction, const Placement& at, bool fullWidth,
                  HBRUSH brush, int32_t greyStep, int32_t flags) {
    const Reduction* scale = ReductionFor(reduction, &flags);
    if (!scale) return FAX_ERR_READ;
    LockedBlock block(rasterBlock);
    if (!block.bytes()) return FAX_ERR_LOCK;
    // The geometry points into the locked block, so the lock has to last until DrawRaster returns.
    RasterGeometry raster = BlockGeometry(block, *scale, flags);
    Placement placement = at;
    // The raster's width is known only once the geometry has been read, so the caller's source
    // column and width are replaced here.
    if (fullWidth) {
        placement.xSrc = 0;
        placement.destWidth = raster.widthPixels;
    }
    DrawRaster(dc, raster, placement, brush, greyStep, flags);
    return 0;
}

// Turns a raster into a newly allocated block: checks the source size, works out the target size,
// fills it with white and leaves the pixels to RotateRasterCore. On success the new block belongs
// to the caller through rotatedOut.
int32_t TurnBlock(HGLOBAL rasterBlock, HGLOBAL* rotatedOut, int32_t reduction, int32_t rows, int32_t flags) {
    const Reduction* scale = ReductionFor(reduction, &flags);
    if (!scale) return FAX_ERR_READ;
    LockedBlock source(rasterBlock);
    if (!source.bytes()) return FAX_ERR_LOCK;
    const bool grey = flags & kDrawGrey;
    const int32_t width = scale->pixels;
    const int32_t rowBytes = grey ? scale->greyRowBytes : scale->bwRowBytes;
    // The core reads as many rows as it is told (grey: as the block's first word says): no more
    // than the block holds.
    const int32_t held = RowsInBlock(source, 0, rowBytes, INT32_MAX);
    // A grey block that claims more rows than it holds is refused, because the core goes by that
    // word. For black-and-white the row argument is simply cut down.
    if (grey && source.Word(0) > held) return FAX_ERR_READ;
    rows = std::clamp(rows, 0, held);
    const bool half = (flags & (kDrawTurned | kDrawHalfOrOtherWay)) == kDrawHalfOrOtherWay;
    size_t size = source.size();
    if (!half) {
        // A quarter turn works on whole groups of eight rows: 1003 rows become 1000 and the last
        // three are left out. A half turn keeps every row and the size of the source block.
        rows = rows / 8 * 8;
        if (grey) {
            const size_t written = kTurnedWords + size_t(width + 1) * size_t(platform::DibRowBytes(rows, 4));
            size = std::max(size_t(rows / 2) * size_t(width + 1), written);
        } else {
            size = size_t(TurnedRowBytes(rows)) * size_t(width + 15) + kTurnedWords;
        }
    }
    // Zeroed memory is already white for grey rasters, so only black-and-white ones need the fill
    // further down.
    HGLOBAL made = platform::GlobalAlloc(platform::kGmemMoveable | platform::kGmemZeroInit, size);
    if (!made) return FAX_ERR_NO_MEMORY;
    {
        // The inner scope ends this lock before the handle is given out or freed below.
        LockedBlock target(made);
        if (!target.bytes()) {
            platform::GlobalFree(made);
            return FAX_ERR_LOCK;
        }
        // What the turn does not reach is white: 1 bits, or grey level 0.
        if (!grey) std::memset(target.bytes(), 0xFF, size);
        if (half || grey) {
            RotateRasterCore(target.bytes(), source.bytes(), width, rows, flags);
        } else {
            // The row count becomes the width of the turned raster, and BlockGeometry reads it
            // back from word 0. The core gets the address behind these words; in the other cases
            // it gets the start of the block.
            const uint16_t words[2] = {uint16_t(rows), 0};
            std::memcpy(target.bytes(), words, sizeof words);
            RotateRasterCore(target.bytes() + kTurnedWords, source.bytes(), width, rows, flags);
        }
    }
    if (rotatedOut) {
        *rotatedOut = made;
    } else {
        // Without a place for the handle nobody could free the block, so it is released here and
        // the call still reports success.
        platform::GlobalFree(made);
    }
    return 0;
}

void StretchBands(HDC dc, int32_t xDest, int32_t yDest, int32_t destWidth, int32_t destHeight,
                  const uint8_t* raster, int32_t xSrc, int32_t firstRow, int32_t srcWidth, int32_t rowCount,
                  uint32_t rop) {
    // Negative sizes, which GDI would take as a request to mirror, draw nothing here.
    if (!raster || rowCount <= 0 || firstRow < 0 || destWidth <= 0 || destHeight <= 0 || srcWidth <= 0) return;
    // Up to 151 rows go out in one call; 152 rows make a band of 151 and a band of 1.
    const int32_t band = int64_t{rowCount} * kPageRowBytes < kOneBandBytes ? rowCount : kBandRows;
    for (int32_t e = 0; e < rowCount; e += band) {
        const int32_t b = std::min(band, rowCount - e);
        // Each band gets its exact share of the rectangle, so the bands neither leave gaps nor
        // (as the system's one extra row a band did) draw below the rectangle.
        const auto top = int32_t(int64_t{destHeight} * e / rowCount);
        // Each band ends where the next begins, since both come from the same formula: 400 rows on
        // 100 lines give 0-37, 37-75 and 75-100.
        const auto end = int32_t(int64_t{destHeight} * (e + b) / rowCount);
        // When shrinking strongly, a band's share can round to no lines at all; 3020 rows on 10
        // lines leave the first band empty.
        if (end <= top) continue;
        // Each band is described as a bitmap of its own, with the raster pointer moved to its
        // first row, so the source row passed is 0.
        MonoInfo info = MonoRows(kPageWidth, b);
        platform::StretchDIBits(dc, xDest, yDest + top, destWidth, end - top, xSrc, 0, srcWidth, b,
                                raster + (int64_t{firstRow} + e) * kPageRowBytes, info.get(), rop);
    }
}

}  // namespace
}  // namespace kxcore32

using namespace kxcore32;

// The geometry is taken as given, with no block size to check it against: the raster must really
// hold totalRows rows of rowBytes each.
KX_EXPORT int32_t CDrawPage(HDC dc, const uint8_t* raster, int32_t widthPixels, int32_t rowBytes, int32_t totalRows,
                            int32_t destHeight, int32_t xDest, int32_t yDest, int32_t xSrc, int32_t destWidth,
                            int32_t firstRow, int32_t rowCount, HBRUSH brush, int32_t greyStep, int32_t flags) {
    return Guarded<int32_t>(FAX_ERR_NO_MEMORY, 0, [&] {
        DrawRaster(dc, RasterGeometry{raster, widthPixels, rowBytes, totalRows},
                   Placement{destHeight, xDest, yDest, xSrc, destWidth, firstRow, rowCount}, brush, greyStep, flags);
        return 0;
    });
}

KX_EXPORT int32_t CDrawFaxPage(HDC dc, const uint8_t* raster, int32_t reduction, int32_t totalRows,
                               int32_t destHeight, int32_t xDest, int32_t yDest, int32_t xSrc, int32_t destWidth,
                               int32_t firstRow, int32_t rowCount, HBRUSH brush, int32_t greyStep, int32_t flags) {
    return Guarded<int32_t>(FAX_ERR_NO_MEMORY, 0, [&] {
        const Reduction* scale = ReductionFor(reduction, &flags);
        if (!scale) return FAX_ERR_READ;
        // This has to follow ReductionFor, which may have cleared the grey flag; the row size
        // would otherwise be 0 at full size.
        const int32_t rowBytes = (flags & kDrawGrey) ? scale->greyRowBytes : scale->bwRowBytes;
        DrawRaster(dc, RasterGeometry{raster, scale->pixels, rowBytes, totalRows},
                   Placement{destHeight, xDest, yDest, xSrc, destWidth, firstRow, rowCount}, brush, greyStep, flags);
        return 0;
    });
}

KX_EXPORT int32_t DrawFaxPage(HDC dc, const uint8_t* raster, int32_t reduction, int32_t totalRows, int32_t destHeight,
                              int32_t xDest, int32_t yDest, int32_t firstRow, int32_t rowCount, HBRUSH brush,
                              int32_t greyStep, int32_t flags) {
    const Reduction* scale = FindReduction(reduction);
    // An unknown reduction passes a width of 0 here and is reported by CDrawFaxPage, which looks
    // it up again and returns FAX_ERR_READ.
    return CDrawFaxPage(dc, raster, reduction, totalRows, destHeight, xDest, yDest, 0, scale ? scale->pixels : 0,
                        firstRow, rowCount, brush, greyStep, flags);
}

KX_EXPORT int32_t BlindDrawFaxPage(HDC dc, HGLOBAL raster, int32_t reduction, int32_t destHeight, int32_t xDest,
                                   int32_t yDest, int32_t firstRow, int32_t rowCount, HBRUSH brush, int32_t greyStep,
                                   int32_t flags) {
    return Guarded<int32_t>(FAX_ERR_NO_MEMORY, 0, [&] {
        // The two zeros are placeholders that DrawBlock replaces with the full width. With
        // kDrawTurned cleared, the block is read as an unturned raster; quarter-turned blocks go
        // through CBlindDrawFaxPage, which keeps the flag.
        return DrawBlock(dc, raster, reduction, Placement{destHeight, xDest, yDest, 0, 0, firstRow, rowCount}, true,
                         brush, greyStep, flags & ~kDrawTurned);
    });
}

KX_EXPORT int32_t CBlindDrawFaxPage(HDC dc, HGLOBAL raster, int32_t reduction, int32_t destHeight, int32_t xDest,
                                    int32_t yDest, int32_t xSrc, int32_t destWidth, int32_t firstRow,
                                    int32_t rowCount, HBRUSH brush, int32_t greyStep, int32_t flags) {
    return Guarded<int32_t>(FAX_ERR_NO_MEMORY, 0, [&] {
        return DrawBlock(dc, raster, reduction, Placement{destHeight, xDest, yDest, xSrc, destWidth, firstRow, rowCount},
                         false, brush, greyStep, flags);
    });
}

KX_EXPORT int32_t BlindFaxRotate(HGLOBAL raster, HGLOBAL* rotatedOut, int32_t reduction, int32_t rows,
                                 int32_t flags) {
    // Cleared before any work, so a failed call leaves 0 and not an old handle.
    if (rotatedOut) *rotatedOut = 0;
    return Guarded<int32_t>(FAX_ERR_NO_MEMORY, FAX_ERR_NO_MEMORY,
                            [&] { return TurnBlock(raster, rotatedOut, reduction, rows, flags); });
}

// Works on bare pointers without the size checks of TurnBlock, so the caller must provide a target
// large enough for the turned rows and a source that holds the rows named.
KX_EXPORT int32_t Rotate(uint8_t* target, const uint8_t* source, int32_t widthPixels, int32_t rows, int32_t flags) {
    return Guarded<int32_t>(0, 0, [&] { return RotateRasterCore(target, source, widthPixels, rows, flags); });
}

KX_EXPORT int32_t StretchBitmapBuf(HDC dc, int32_t xDest, int32_t yDest, int32_t destWidth, int32_t destHeight,
                                   const uint8_t* raster, int32_t xSrc, int32_t firstRow, int32_t srcWidth,
                                   int32_t rowCount, uint32_t rop) {
    return Guarded<int32_t>(1, 1, [&] {
        StretchBands(dc, xDest, yDest, destWidth, destHeight, raster, xSrc, firstRow, srcWidth, rowCount, rop);
        // The result is 1 even when StretchBands found nothing to draw, so it does not tell
        // whether pixels changed.
        return 1;
    });
}

KX_EXPORT int32_t StretchHBitmap(HDC dc, int32_t xDest, int32_t yDest, int32_t destWidth, int32_t destHeight,
                                 HBITMAP bitmap, int32_t xSrc, int32_t ySrc, int32_t srcWidth, int32_t srcHeight,
                                 uint32_t rop) {
    return Guarded<int32_t>(1, 1, [&] {
        BitmapDc source(bitmap);
        // The bitmap needs a context of its own to be a source for StretchBlt. If there is none,
        // nothing is drawn and the result is still 1.
        if (source) {
            platform::StretchBlt(dc, xDest, yDest, destWidth, destHeight, source.get(), xSrc, ySrc, srcWidth,
                                 srcHeight, rop);
        }
        return 1;
    });
}

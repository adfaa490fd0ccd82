/*
 * Draws into bitmaps through device contexts: copies, scaled copies, fills, single pixels, lines
 * and outlines. Handles are resolved through process-wide tables, and a context stores handles
 * rather than the objects behind them. A drawing call first fetches its source, if it has one,
 * through SourceOf and then opens a Target, which locks the destination context and gives a
 * Surface over its bitmap. Apart from single pixels, the work ends in Blit or Stretch, which clip,
 * turn source values into destination values by colour and combine them through ApplyRop.
 */
#include "platform/gdi/dc.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc_internal.h"
#include "platform/gdi/handle_table.h"
#include "platform/gdi/surface.h"

namespace platform {

using internal::BitmapView;
using internal::ColourMapper;
using internal::Surface;

namespace internal {

HandleTable<Context>& Contexts() {
    // A function-local static is built on the first call, exactly once even when several threads
    // arrive together, so the table does not depend on the order in which globals are initialised.
    static HandleTable<Context> table(kHandleKindDc);
    return table;
}

namespace {

// Neither a brush nor a pen is changed after it has been added to its table, so their fields are
// read without a lock of their own.
struct Brush {
    COLORREF colour;
};
struct Pen {
    int32_t width;
    COLORREF colour;
};

HandleTable<Brush>& Brushes() {
    static HandleTable<Brush> table(kHandleKindBrush);
    return table;
}
HandleTable<Pen>& Pens() {
    static HandleTable<Pen> table(kHandleKindPen);
    return table;
}

// The objects a new context starts with; they live as long as the process.
HBRUSH StockWhiteBrush() {
    // DeleteObject answers true for this handle but leaves it in the table, because other contexts
    // may still have it selected as their default.
    static HBRUSH brush = Brushes().Add(std::make_shared<Brush>(Brush{0xFFFFFF}));
    return brush;
}
HPEN StockBlackPen() {
    static HPEN pen = Pens().Add(std::make_shared<Pen>(Pen{1, 0}));
    return pen;
}

}  // namespace

// On failure the output is left untouched. CurrentBrushColour depends on this: it presets white
// and ignores the result.
bool BrushColour(HBRUSH brush, COLORREF* colour) {
    auto b = Brushes().Find(brush);
    if (!b) return false;
    *colour = b->colour;
    return true;
}

// As with BrushColour, nothing is written on failure, so LineTo and Rectangle can preset a black
// pen of one pixel and keep it when the selected pen is gone.
bool PenOf(HPEN pen, int32_t* width, COLORREF* colour) {
    auto p = Pens().Find(pen);
    if (!p) return false;
    *width = p->width;
    *colour = p->colour;
    return true;
}

// On success the context stays locked for as long as the Target holds the lock, so its position,
// pen and brush cannot be changed by another call halfway through a drawing. On failure for lack
// of a live bitmap, context is already set and the lock is held, which LineTo uses to move the
// position anyway. The surface may be used only after a true result.
bool Target::Open(HDC dc) {
    context = Contexts().Find(dc);
    if (!context) return false;
    lock = std::unique_lock(context->lock);
    if (!context->bitmap || !ViewBitmap(context->bitmap, &view)) return false;
    surface = SurfaceOf(view);
    return true;
}

// The caller must keep the view for as long as it uses the surface, since the view's keepAlive is
// what holds the rows.
bool SourceOf(HDC dc, BitmapView* view, Surface* surface) {
    auto context = Contexts().Find(dc);
    if (!context) return false;
    // Only the handle is read under the lock, which is released before the caller opens its
    // Target. Holding both locks would let two threads that copy between the same two contexts in
    // opposite directions wait for each other, and a copy within one context would lock it twice.
    HBITMAP bitmap;
    {
        std::lock_guard guard(context->lock);
        bitmap = context->bitmap;
    }
    if (!bitmap || !ViewBitmap(bitmap, view)) return false;
    *surface = SurfaceOf(*view);
    return true;
}

// Bit i of the code is the result for pattern, source and destination bits equal to bits 2, 1 and
// 0 of i. The source matters if the entries with source 1 differ from those with source 0. For
// 0xCC that compares 0x33 with 0x00, so it is read; for 0x55 both sides are 0x11, so it is not.
bool ReadsSource(uint32_t rop3) { return ((rop3 >> 2) & 0x33) != (rop3 & 0x33); }
// The same test on the pattern bit compares the upper four entries with the lower four: 0xF0 gives
// 0x0F against 0x00 and reads the pattern, 0xCC gives 0x0C twice and does not.
bool ReadsPattern(uint32_t rop3) { return ((rop3 >> 4) & 0x0F) != (rop3 & 0x0F); }

namespace {

// Works on all 32 bits at once, so the same function serves a single pixel value or eight 1-bit
// pixels in a byte. Operations with a complement also set bits above the pixel's width, which is
// why callers mask or narrow the result.
uint32_t ApplyRop(uint32_t rop3, uint32_t p, uint32_t s, uint32_t d) {
    switch (rop3) {
    case 0xCC: return s;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x44: return s & ~d;
    case 0x33: return ~s;
    case 0x11: return ~(s | d);
    case 0xBB: return ~s | d;
    case 0x55: return ~d;
    case 0xF0: return p;
    case 0xAA: return d;
    default: {
        uint32_t r = 0;
        // Codes without a case of their own are built from the truth table: each set bit i adds
        // the positions where p, s and d match the bits of i. For 0x5A the bits 1, 3, 4 and 6 are
        // set, and together they come to p ^ d.
        for (uint32_t i = 0; i < 8; ++i) {
            if (!((rop3 >> i) & 1)) continue;
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        }
        return r;
    }
    }
}


// Source values turned into destination values: a table for sources with a colour table, the
// mapper for 24-bit ones.
class ValueTranslator {
public:
    // Keeps a reference to the source surface, which must therefore outlive the translator. Each
    // table entry is mapped once here, so translating a pixel of a source with up to 8 bits is one
    // array read.
    ValueTranslator(const Surface& source, const Surface& target) : source_(source), mapper_(target) {
        direct_ = source.bitsPerPixel >= 24 && target.bitsPerPixel >= 24;
        if (source.bitsPerPixel < 24) {
            identity_ = source.bitsPerPixel == target.bitsPerPixel;
            for (uint32_t i = 0; i < (1u << source.bitsPerPixel); ++i) {
                // Pixel values beyond the colour table count as black, so a short table still
                // gives every possible value a translation.
                COLORREF c = i < source.colorCount ? internal::ColourOfEntry(source.colors[i]) : 0;
                table_[i] = mapper_.Value(c);
                // Equal depth alone is not enough for identity: one entry that maps to another
                // number means the pixels cannot be copied as raw bytes.
                if (table_[i] != i) identity_ = false;
            }
        }
    }
    uint32_t operator()(uint32_t value) {
        if (direct_) return value;
        if (source_.bitsPerPixel < 24) return table_[value];
        return mapper_.Value(internal::ColourOfValue(source_, value));
    }
    // True when every source value stands for itself in the destination.
    bool Identity() const { return identity_ || direct_; }
    // 1-bit to 1-bit with the two entries swapped.
    bool Inverted() const {
        // Both swapped values have to be present. If the two source entries map to the same
        // destination value, neither this nor Identity holds and Blit takes the pixel loop.
        return source_.bitsPerPixel == 1 && table_[0] == 1 && table_[1] == 0 && !identity_;
    }

private:
    const Surface& source_;
    ColourMapper mapper_;
    uint32_t table_[256] = {};
    bool direct_ = false;
    bool identity_ = false;
};

struct Rect {
    int32_t x, y, w, h;
};

// Clips a copy of w x h from (sx, sy) to (x, y) to both surfaces; false when nothing is left.
bool ClipCopy(const Surface& target, const Surface* source, Rect* d, int32_t* sx, int32_t* sy) {
    // Cuts one axis against one surface and moves the other surface's start by the same amount, so
    // the pixels stay paired. With x = -3, w = 10 and sx = 5 the first cut gives x = 0, w = 7, sx
    // = 8; a source 12 wide then cuts w to 4. A start beyond the limit leaves a size of zero or
    // less, which the final test rejects.
    auto clip = [&](int32_t& pos, int32_t& size, int32_t& other, int32_t limit) {
        if (pos < 0) {
            size += pos;
            other -= pos;
            pos = 0;
        }
        if (pos + size > limit) size = limit - pos;
    };
    clip(d->x, d->w, *sx, target.width);
    clip(d->y, d->h, *sy, target.height);
    if (source) {
        // The source pass can run after the target pass without undoing it: raising the target
        // start lowers the size equally, so the right or bottom edge does not move outwards.
        clip(*sx, d->w, d->x, source->width);
        clip(*sy, d->h, d->y, source->height);
    }
    return d->w > 0 && d->h > 0;
}

// 8 source pixels of a 1-bit row starting at pixel x, in one byte.
inline uint8_t LoadBits(const uint8_t* row, int32_t x, int32_t rowBytes) {
    // At x = 13 the shift is 5: pixels 13 to 15 come from the low three bits of byte 1 and the
    // next five from the top of byte 2. Past the end of the row zeros are supplied instead of
    // reading on; the caller's mask drops those pixels.
    int32_t byte = x >> 3, shift = x & 7;
    if (!shift) return row[byte];
    uint8_t next = byte + 1 < rowBytes ? row[byte + 1] : 0;
    return static_cast<uint8_t>((row[byte] << shift) | (next >> (8 - shift)));
}

// Combines up to eight pixels per step, going by the destination's byte boundaries. It does no
// colour translation beyond the optional inversion, so it fits only when the translator reports
// Identity or Inverted.
void BlitMono(const Surface& target, const Rect& d, const Surface& source, int32_t sx, int32_t sy,
              uint32_t rop3, uint32_t pattern, bool invert) {
    // The one-bit pattern value is spread over the whole byte so that ApplyRop sees it at every
    // pixel.
    const uint8_t p = (pattern & 1) ? 0xFF : 0x00;
    for (int32_t row = 0; row < d.h; ++row) {
        uint8_t* out = target.Row(d.y + row);
        const uint8_t* in = source.Row(sy + row);
        int32_t x = d.x, s = sx, left = d.w;
        while (left > 0) {
            int32_t bit = x & 7;
            int32_t take = std::min(8 - bit, left);
            // The mask covers just the pixels of this step, with the leftmost pixel in the highest
            // bit. For x = 5 and ten pixels the first step takes 3 with mask 0x07 and the second
            // takes 7 with mask 0xFE.
            uint8_t mask = static_cast<uint8_t>((0xFFu >> bit) & (0xFFu << (8 - bit - take)));
            // LoadBits puts the first source pixel in the top bit; the shift moves it under the
            // destination pixel at position bit.
            uint8_t bits = static_cast<uint8_t>(LoadBits(in, s, source.rowBytes) >> bit);
            if (invert) bits = static_cast<uint8_t>(~bits);
            uint8_t& o = out[x >> 3];
            uint8_t r = static_cast<uint8_t>(ApplyRop(rop3, p, bits, o));
            // Pixels of the byte outside the mask belong to neighbours of the rectangle and are
            // written back unchanged.
            o = static_cast<uint8_t>((o & ~mask) | (r & mask));
            x += take;
            s += take;
            left -= take;
        }
    }
}

// Plain copies of 1, 4 or 8-bit rows onto 24 bits, as pages and thumbnails are shown: each
// entry's three bytes looked up once.
template <int32_t kBits>
void CopyIndexedTo24(const Surface& target, const Rect& d, const Surface& source, int32_t sx, int32_t sy,
                     ValueTranslator& translate) {
    // The number of colour translations depends only on the depth, not on the picture's size: a
    // 1-bit page needs two. The value's low byte is stored first.
    uint8_t colours[1 << kBits][3];
    for (uint32_t i = 0; i < (1u << kBits); ++i) {
        const uint32_t v = translate(i);
        colours[i][0] = uint8_t(v);
        colours[i][1] = uint8_t(v >> 8);
        colours[i][2] = uint8_t(v >> 16);
    }
    for (int32_t row = 0; row < d.h; ++row) {
        uint8_t* out = target.Row(d.y + row) + size_t(d.x) * 3;
        const uint8_t* in = source.Row(sy + row);
        for (int32_t i = 0; i < d.w; ++i, out += 3) {
            std::memcpy(out, colours[internal::ReadValue(in, sx + i, kBits)], 3);
        }
    }
}

}  // namespace

// Picks the quickest route whose conditions hold and falls back to a loop over single pixels.
// Empty or fully clipped rectangles return without drawing.
void Blit(const Surface& target, int32_t x, int32_t y, int32_t w, int32_t h, const Surface* source,
          int32_t sx, int32_t sy, uint32_t rop, COLORREF brush) {
    uint32_t rop3 = (rop >> 16) & 0xFF;
    // Without this a source passed to an operation that ignores it would still clip the fill to
    // its own bounds.
    if (!ReadsSource(rop3)) source = nullptr;
    Rect d{x, y, w, h};
    if (!ClipCopy(target, source, &d, &sx, &sy)) return;
    ColourMapper mapper(target);
    const uint32_t mask = target.ValueMask();
    uint32_t pattern = ReadsPattern(rop3) ? mapper.Value(brush) : 0;
    // The two fills of fixed colour mean the colours, not the table's first and last entries.
    if (rop3 == 0x00 || rop3 == 0xFF) {
        // The code is replaced by a pattern fill with the mapped colour, so a bitmap whose entry 0
        // is not black still turns black.
        pattern = mapper.Value(rop3 ? 0xFFFFFF : 0);
        rop3 = 0xF0;
    }
    if (source) {
        ValueTranslator translate(*source, target);
        // With the values unchanged or merely swapped, every raster operation can run on whole
        // bytes, not just plain copies.
        if (target.bitsPerPixel == 1 && source->bitsPerPixel == 1 &&
            (translate.Identity() || translate.Inverted())) {
            BlitMono(target, d, *source, sx, sy, rop3, pattern, translate.Inverted());
            return;
        }
        const int32_t bpp = target.bitsPerPixel;
        if (rop3 == 0xCC && bpp == 24) {
            switch (source->bitsPerPixel) {
            case 1: return CopyIndexedTo24<1>(target, d, *source, sx, sy, translate);
            case 4: return CopyIndexedTo24<4>(target, d, *source, sx, sy, translate);
            case 8: return CopyIndexedTo24<8>(target, d, *source, sx, sy, translate);
            default: break;
            }
        }
        // From 8 bits upwards a pixel starts on a byte boundary, so a row is one block of d.w *
        // bytes. At 4 bits or fewer a row may begin inside a byte and has to go through the pixel
        // loop.
        if (rop3 == 0xCC && translate.Identity() && bpp >= 8) {
            const int32_t bytes = bpp / 8;
            for (int32_t row = 0; row < d.h; ++row) {
                std::memcpy(target.Row(d.y + row) + d.x * bytes, source->Row(sy + row) + sx * bytes,
                            size_t(d.w) * bytes);
            }
            return;
        }
        for (int32_t row = 0; row < d.h; ++row) {
            uint8_t* out = target.Row(d.y + row);
            const uint8_t* in = source->Row(sy + row);
            for (int32_t i = 0; i < d.w; ++i) {
                // The source is translated before the operation, so ApplyRop combines two values
                // that are both in the destination's numbering.
                uint32_t s = translate(internal::ReadValue(in, sx + i, source->bitsPerPixel));
                // A plain copy ignores the old value, so reading it is skipped.
                uint32_t old = rop3 == 0xCC ? 0 : internal::ReadValue(out, d.x + i, bpp);
                internal::WriteValue(out, d.x + i, bpp, ApplyRop(rop3, pattern, s, old) & mask);
            }
        }
        return;
    }
    for (int32_t row = 0; row < d.h; ++row) {
        uint8_t* out = target.Row(d.y + row);
        // One byte per pixel lets the row be filled in one call; other depths and operations go on
        // to the loop below.
        if (rop3 == 0xF0 && target.bitsPerPixel == 8) {
            std::memset(out + d.x, int(pattern), size_t(d.w));
            continue;
        }
        for (int32_t i = 0; i < d.w; ++i) {
            uint32_t old = rop3 == 0xF0 ? 0 : internal::ReadValue(out, d.x + i, target.bitsPerPixel);
            internal::WriteValue(out, d.x + i, target.bitsPerPixel, ApplyRop(rop3, pattern, 0, old) & mask);
        }
    }
}

namespace {

// Source spans behind each destination position: [first, end) of source pixels, clamped.
struct Spans {
    // Both vectors have one element per clipped destination position. An equal first and end marks
    // a position with no source pixel behind it.
    std::vector<int32_t> first, end;
};

// Set pixels of a 1-bit row from pixel `first` up to `end`.
inline uint32_t OnesIn(const uint8_t* row, int32_t first, int32_t end) {
    uint32_t count = 0;
    while (first < end) {
        // Going from pixel 6 to 17 takes 2, 8 and 1 pixels. The left shift drops the pixels before
        // first, and the mask drops those after the taken ones.
        const int32_t bit = first & 7, take = std::min(8 - bit, end - first);
        const uint32_t bits = (uint32_t(row[first >> 3]) << bit) & 0xFFu & (0xFFu << (8 - take));
        count += uint32_t(std::popcount(bits));
        first += take;
    }
    return count;
}

// Serves columns and rows alike. Start and size are the unclipped ones, because the scale must
// come from the whole rectangle; only the clipped positions get a span.
Spans MakeSpans(int32_t destStart, int32_t destSize, int32_t clipStart, int32_t clipSize,
                int32_t sourceStart, int32_t sourceSize, int32_t sourceLimit, bool average) {
    Spans spans;
    spans.first.resize(size_t(clipSize));
    spans.end.resize(size_t(clipSize));
    for (int32_t i = 0; i < clipSize; ++i) {
        // The position is counted from the unclipped start, so a picture partly off the bitmap
        // shows the same pixels it would show whole. The 64-bit type keeps the products below from
        // overflowing 32 bits.
        int64_t k = clipStart + i - destStart;
        int64_t a, b;
        if (average) {
            // Each span ends where the next begins, so no source pixel is counted twice when
            // shrinking: 10 pixels onto 3 give [0,3), [3,6) and [6,10).
            a = sourceStart + k * sourceSize / destSize;
            b = sourceStart + (k + 1) * sourceSize / destSize;
            // When enlarging, a span can come out empty and is widened to one pixel: 2 pixels onto
            // 4 give the sources 0, 0, 1, 1.
            if (b <= a) b = a + 1;
        } else {
            // Takes the source pixel under the centre of the destination pixel: 10 pixels onto 3
            // pick 1, 5 and 8. At equal sizes this gives k itself.
            a = sourceStart + (2 * k + 1) * sourceSize / (2 * int64_t{destSize});
            b = a + 1;
        }
        a = std::max<int64_t>(a, 0);
        b = std::min<int64_t>(b, sourceLimit);
        spans.first[size_t(i)] = int32_t(a);
        // A span wholly outside the source becomes empty rather than reversed: with a limit of 10,
        // [12,13) is stored as first 12 and end 12.
        spans.end[size_t(i)] = int32_t(std::max(a, b));
    }
    return spans;
}

}  // namespace

// Scales by precomputed spans, either taking one source pixel or averaging a box of them, then
// maps the colour and applies the operation. Zero or negative sizes draw nothing, so the rectangle
// is not mirrored.
void Stretch(const Surface& target, int32_t x, int32_t y, int32_t w, int32_t h, const Surface& source,
             int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop, int32_t mode, COLORREF brush,
             const COLORREF* transparent) {
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
    // Equal sizes need no spans, and Blit has its quicker routes for them. A transparent colour
    // has to stay here, since Blit cannot leave out pixels.
    if (w == sw && h == sh && !transparent) {
        Blit(target, x, y, w, h, &source, sx, sy, rop, brush);
        return;
    }
    const uint32_t rop3 = (rop >> 16) & 0xFF;
    int32_t cx = std::max(x, 0), cy = std::max(y, 0);
    int32_t cw = std::min(x + w, target.width) - cx, ch = std::min(y + h, target.height) - cy;
    if (cw <= 0 || ch <= 0) return;
    // Averaging would mix the transparent colour into its neighbours, and the exact comparison
    // below would no longer find it.
    const bool average = mode == kHalftone && !transparent;
    Spans columns = MakeSpans(x, w, cx, cw, sx, sw, source.width, average);
    Spans rows = MakeSpans(y, h, cy, ch, sy, sh, source.height, average);
    ColourMapper mapper(target);
    const uint32_t pattern = mapper.Value(brush);
    const uint32_t mask = target.ValueMask();
    const int32_t bpp = target.bitsPerPixel;
    COLORREF palette[256];
    if (source.bitsPerPixel < 24) {
        // All 256 values are resolved beforehand, so colourAt only reads an array for sources with
        // a colour table.
        for (uint32_t i = 0; i < 256; ++i) palette[i] = internal::ColourOfValue(source, i);
    }
    auto colourAt = [&](const uint8_t* row, int32_t px) {
        uint32_t v = internal::ReadValue(row, px, source.bitsPerPixel);
        return source.bitsPerPixel < 24 ? palette[v] : internal::ColourOfValue(source, v);
    };
    // Four numbers per destination column: the sums of red, green and blue, and the pixel count.
    // They are reused for each destination row and so are cleared at its start.
    std::vector<uint32_t> sums(average ? size_t(cw) * 4 : 0);
    std::vector<uint32_t> ones(average && source.bitsPerPixel == 1 ? size_t(cw) : 0);
    for (int32_t j = 0; j < ch; ++j) {
        int32_t r0 = rows.first[size_t(j)], r1 = rows.end[size_t(j)];
        // A destination row with no source row behind it keeps its old pixels; columns are treated
        // the same way.
        if (r1 <= r0) continue;
        uint8_t* out = target.Row(cy + j);
        if (!average) {
            const uint8_t* in = source.Row(r0);
            for (int32_t i = 0; i < cw; ++i) {
                int32_t px = columns.first[size_t(i)];
                if (columns.end[size_t(i)] <= px) continue;
                COLORREF c = colourAt(in, px);
                // The test is on the source colour before mapping, because different colours can
                // become the same entry in the destination.
                if (transparent && c == (*transparent & 0xFFFFFF)) continue;
                uint32_t s = mapper.Value(c);
                uint32_t old = rop3 == 0xCC ? 0 : internal::ReadValue(out, cx + i, bpp);
                internal::WriteValue(out, cx + i, bpp, ApplyRop(rop3, pattern, s, old) & mask);
            }
            continue;
        }
        std::fill(sums.begin(), sums.end(), 0u);
        if (source.bitsPerPixel == 1) {
            // Two colours: the set pixels of each box counted a byte at a time make its sums.
            std::fill(ones.begin(), ones.end(), 0u);
            for (int32_t r = r0; r < r1; ++r) {
                const uint8_t* in = source.Row(r);
                for (int32_t i = 0; i < cw; ++i) ones[size_t(i)] += OnesIn(in, columns.first[size_t(i)], columns.end[size_t(i)]);
            }
            const COLORREF c0 = palette[0], c1 = palette[1];
            for (int32_t i = 0; i < cw; ++i) {
                uint32_t* sum = &sums[size_t(i) * 4];
                // n is the area of the box, so clear pixels need no counting of their own. In a 4
                // x 4 box with 5 white pixels on black, each sum is 5 * 255 = 1275 with n = 16,
                // which is averaged below to 80.
                const uint32_t n = uint32_t(columns.end[size_t(i)] - columns.first[size_t(i)]) * uint32_t(r1 - r0);
                const uint32_t set = ones[size_t(i)], clear = n - set;
                sum[0] = set * uint32_t(internal::Red(c1)) + clear * uint32_t(internal::Red(c0));
                sum[1] = set * uint32_t(internal::Green(c1)) + clear * uint32_t(internal::Green(c0));
                sum[2] = set * uint32_t(internal::Blue(c1)) + clear * uint32_t(internal::Blue(c0));
                sum[3] = n;
            }
        }
        // For 1-bit sources the sums are already complete, so the loop starts at its end and does
        // not add the pixels again.
        for (int32_t r = source.bitsPerPixel == 1 ? r1 : r0; r < r1; ++r) {
            const uint8_t* in = source.Row(r);
            for (int32_t i = 0; i < cw; ++i) {
                uint32_t* sum = &sums[size_t(i) * 4];
                for (int32_t px = columns.first[size_t(i)]; px < columns.end[size_t(i)]; ++px) {
                    COLORREF c = colourAt(in, px);
                    sum[0] += uint32_t(internal::Red(c));
                    sum[1] += uint32_t(internal::Green(c));
                    sum[2] += uint32_t(internal::Blue(c));
                    sum[3] += 1;
                }
            }
        }
        for (int32_t i = 0; i < cw; ++i) {
            const uint32_t* sum = &sums[size_t(i) * 4];
            // A column whose span is empty has a count of zero; skipping it leaves the destination
            // pixel alone and avoids dividing by zero.
            if (!sum[3]) continue;
            uint32_t n = sum[3];
            // Adding half of n before dividing rounds to the nearest value instead of down.
            COLORREF c = KX_RGB((sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n);
            uint32_t s = mapper.Value(c);
            uint32_t old = rop3 == 0xCC ? 0 : internal::ReadValue(out, cx + i, bpp);
            internal::WriteValue(out, cx + i, bpp, ApplyRop(rop3, pattern, s, old) & mask);
        }
    }
}

// Describes the caller's memory without copying it, so bits and info must both stay valid while
// the surface is in use. The surface is filled in only after all checks have passed.
bool SurfaceOfDib(const void* bits, const BITMAPINFO* info, Surface* surface) {
    if (!bits || !info) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int32_t bpp = h.biBitCount;
    if ((bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) || h.biWidth <= 0 || h.biHeight == 0 ||
        h.biCompression != 0) {
        return false;
    }
    surface->width = h.biWidth;
    // A negative height marks rows stored from the top: -100 means 100 rows with bottomUp false.
    surface->height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    surface->bottomUp = h.biHeight > 0;
    surface->bitsPerPixel = bpp;
    surface->rowBytes = DibRowBytes(h.biWidth, bpp);
    surface->bits = static_cast<uint8_t*>(const_cast<void*>(bits));
    surface->colors = info->bmiColors;
    // A colour count of zero, or one not below the depth's maximum, means a full table. At 4 bits,
    // 5 stays 5, while 0 and 20 both give 16.
    surface->colorCount = bpp >= 24 ? 0 : (h.biClrUsed && h.biClrUsed < (1u << bpp) ? h.biClrUsed : 1u << bpp);
    return true;
}

}  // namespace internal

using internal::Target;

// The argument is not used. The context has no bitmap yet, so Target::Open fails on it until
// SelectObject supplies one.
HDC CreateCompatibleDc(HDC) {
    auto context = std::make_shared<internal::Context>();
    context->brush = internal::StockWhiteBrush();
    context->pen = internal::StockBlackPen();
    return internal::Contexts().Add(std::move(context));
}

bool DeleteDc(HDC dc) {
    return internal::Contexts().Remove(dc) != nullptr;
}

// The kind encoded in the handle chooses the slot, and each case checks that the object still
// exists before anything is replaced, so a failed call leaves the selection as it was.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    auto context = internal::Contexts().Find(dc);
    if (!context) return 0;
    std::lock_guard guard(context->lock);
    HGDIOBJ* slot = nullptr;
    switch (HandleKindOf(object)) {
    case kHandleKindBitmap: {
        BITMAP probe;
        if (!GetBitmapObject(object, &probe)) return 0;
        slot = &context->bitmap;
        break;
    }
    case kHandleKindBrush: {
        COLORREF c;
        if (!internal::BrushColour(object, &c)) return 0;
        slot = &context->brush;
        break;
    }
    case kHandleKindPen: {
        int32_t width;
        COLORREF c;
        if (!internal::PenOf(object, &width, &c)) return 0;
        slot = &context->pen;
        break;
    }
    case kHandleKindFont:
        if (!internal::FontExists(object)) return 0;
        slot = &context->font;
        break;
    default: return 0;
    }
    // Because only the handle is kept, deleting a selected object shows at the next drawing: a
    // missing brush draws white, a missing pen draws black one pixel wide, and without its bitmap
    // Open fails.
    HGDIOBJ old = *slot;
    *slot = object;
    return old;
}

HBITMAP GetCurrentBitmap(HDC dc) {
    auto context = internal::Contexts().Find(dc);
    if (!context) return 0;
    std::lock_guard guard(context->lock);
    return context->bitmap;
}

namespace {

// Swaps one field of the context under its lock, so the returned value is exactly the one replaced
// even when threads set it together.
template <typename T, typename Field>
T Exchange(HDC dc, Field field, T value, T failure) {
    auto context = internal::Contexts().Find(dc);
    if (!context) return failure;
    std::lock_guard guard(context->lock);
    T old = (*context).*field;
    (*context).*field = value;
    return old;
}

}  // namespace

int32_t SetStretchBltMode(HDC dc, int32_t mode) {
    if (mode < kBlackOnWhite || mode > kHalftone) return 0;
    return Exchange(dc, &internal::Context::stretchMode, mode, 0);
}
COLORREF SetTextColor(HDC dc, COLORREF colour) {
    // Stored colours are cut to 24 bits, which keeps the failure value 0xFFFFFFFF distinct from
    // them.
    return Exchange(dc, &internal::Context::textColour, colour & 0xFFFFFF, COLORREF(0xFFFFFFFF));
}
COLORREF SetBkColor(HDC dc, COLORREF colour) {
    return Exchange(dc, &internal::Context::bkColour, colour & 0xFFFFFF, COLORREF(0xFFFFFFFF));
}
int32_t SetBkMode(HDC dc, int32_t mode) {
    if (mode != kTransparent && mode != kOpaque) return 0;
    return Exchange(dc, &internal::Context::bkMode, mode, 0);
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    return internal::Brushes().Add(std::make_shared<internal::Brush>(internal::Brush{colour & 0xFFFFFF}));
}

HPEN CreatePen(int32_t width, COLORREF colour) {
    // Widths below one become one, so DrawLine and Rectangle have at least one pixel to draw with.
    return internal::Pens().Add(std::make_shared<internal::Pen>(internal::Pen{std::max(width, 1), colour & 0xFFFFFF}));
}

bool DeleteObject(HGDIOBJ object) {
    switch (HandleKindOf(object)) {
    case kHandleKindBitmap: return DeleteBitmap(object);
    case kHandleKindBrush:
        if (object == internal::StockWhiteBrush()) return true;
        return internal::Brushes().Remove(object) != nullptr;
    case kHandleKindPen:
        if (object == internal::StockBlackPen()) return true;
        return internal::Pens().Remove(object) != nullptr;
    case kHandleKindFont: return internal::DeleteFont(object);
    default: return false;
    }
}

COLORREF GetPixel(HDC dc, int32_t x, int32_t y) {
    Target t;
    // Open has to come first: the bounds are those of the surface it fills in, and the short
    // circuit keeps them from being read when it fails.
    if (!t.Open(dc) || x < 0 || y < 0 || x >= t.surface.width || y >= t.surface.height) return 0xFFFFFFFF;
    return internal::ColourOfValue(t.surface, internal::ReadValue(t.surface.Row(y), x, t.surface.bitsPerPixel));
}

bool SetPixel(HDC dc, int32_t x, int32_t y, COLORREF colour) {
    Target t;
    if (!t.Open(dc) || x < 0 || y < 0 || x >= t.surface.width || y >= t.surface.height) return false;
    ColourMapper mapper(t.surface);
    internal::WriteValue(t.surface.Row(y), x, t.surface.bitsPerPixel, mapper.Value(colour));
    return true;
}

namespace {

COLORREF CurrentBrushColour(const internal::Context& context) {
    COLORREF c = 0xFFFFFF;
    internal::BrushColour(context.brush, &c);
    return c;
}

}  // namespace

bool BitBlt(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, HDC source, int32_t sx, int32_t sy,
            uint32_t rop) {
    BitmapView sourceView;
    Surface sourceSurface;
    // The source is resolved before the Target takes its lock, which also lets source and dc be
    // the same context. A missing source matters only if the operation reads one, as tested below.
    bool haveSource = source && internal::SourceOf(source, &sourceView, &sourceSurface);
    Target t;
    if (!t.Open(dc)) return false;
    if (internal::ReadsSource((rop >> 16) & 0xFF) && !haveSource) return false;
    internal::Blit(t.surface, x, y, w, h, haveSource ? &sourceSurface : nullptr, sx, sy, rop,
                   CurrentBrushColour(*t.context));
    return true;
}

bool StretchBlt(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, HDC source, int32_t sx,
                int32_t sy, int32_t sw, int32_t sh, uint32_t rop) {
    BitmapView sourceView;
    Surface sourceSurface;
    if (!internal::SourceOf(source, &sourceView, &sourceSurface)) return false;
    Target t;
    if (!t.Open(dc)) return false;
    internal::Stretch(t.surface, x, y, w, h, sourceSurface, sx, sy, sw, sh, rop, t.context->stretchMode,
                      CurrentBrushColour(*t.context), nullptr);
    return true;
}

namespace {

int32_t StretchRows(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw,
                    int32_t sh, const Surface& sourceSurface, uint32_t rop) {
    Target t;
    if (!t.Open(dc)) return 0;
    internal::Stretch(t.surface, x, y, w, h, sourceSurface, sx, sy, sw, sh, rop, t.context->stretchMode,
                      CurrentBrushColour(*t.context), nullptr);
    // The count comes from the source side alone: with 100 rows, sy = 90 and sh = 20 it is 10,
    // whatever was clipped at the destination.
    return std::max(0, std::min(sh, sourceSurface.height - sy));
}

}  // namespace

int32_t StretchDIBits(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy,
                      int32_t sw, int32_t sh, const void* bits, const BITMAPINFO* info, uint32_t rop) {
    Surface sourceSurface;
    if (!internal::SurfaceOfDib(bits, info, &sourceSurface)) return 0;
    return StretchRows(dc, x, y, w, h, sx, sy, sw, sh, sourceSurface, rop);
}

int32_t StretchDIBitsRows(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy,
                          int32_t sw, int32_t sh, const void* bits, int32_t rowBytes, const BITMAPINFO* info,
                          uint32_t rop) {
    Surface sourceSurface;
    if (!internal::SurfaceOfDib(bits, info, &sourceSurface)) return 0;
    // The spacing must hold at least one row's pixels: 1700 pixels of 1 bit need 213 bytes, so
    // rows padded to 214 are accepted where the usual 4-byte padding would give 216.
    if (rowBytes < (int64_t{sourceSurface.width} * sourceSurface.bitsPerPixel + 7) / 8) return 0;
    sourceSurface.rowBytes = rowBytes;
    return StretchRows(dc, x, y, w, h, sx, sy, sw, sh, sourceSurface, rop);
}

bool TransparentBlt(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, HDC source, int32_t sx,
                    int32_t sy, int32_t sw, int32_t sh, COLORREF transparent) {
    BitmapView sourceView;
    Surface sourceSurface;
    if (!internal::SourceOf(source, &sourceView, &sourceSurface)) return false;
    Target t;
    if (!t.Open(dc)) return false;
    // The context's stretch mode is not consulted, and the brush is 0 because a plain copy does
    // not read the pattern.
    internal::Stretch(t.surface, x, y, w, h, sourceSurface, sx, sy, sw, sh, kSrcCopy, kColorOnColor, 0,
                      &transparent);
    return true;
}

bool FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    COLORREF colour;
    if (!rect || !internal::BrushColour(brush, &colour)) return false;
    Target t;
    if (!t.Open(dc)) return false;
    // A rectangle whose right or bottom lies before its left or top has a negative size, so
    // nothing is drawn and the result is still true.
    internal::Blit(t.surface, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                   nullptr, 0, 0, kPatCopy, colour);
    return true;
}

bool MoveTo(HDC dc, int32_t x, int32_t y) {
    auto context = internal::Contexts().Find(dc);
    if (!context) return false;
    std::lock_guard guard(context->lock);
    context->x = x;
    context->y = y;
    return true;
}

namespace {

void DrawLine(const Surface& s, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, COLORREF colour) {
    // The pen is a square stamped at each step. Width 3 reaches one pixel to each side; an even
    // width puts its extra pixel to the right and below, as width 2 has before = 0.
    const int32_t before = (width - 1) / 2;
    int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int32_t stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? 1 : -1;
    // Bresenham's method with dy kept negative, so one error term decides both axes. From (0,0) to
    // (3,1) it starts at 2 and stamps (0,0), (1,0) and (2,1).
    int32_t error = dx + dy;
    // The test comes before the stamp, so the end point is left out and a line of no length draws
    // nothing.
    while (x0 != x1 || y0 != y1) {
        internal::Blit(s, x0 - before, y0 - before, width, width, nullptr, 0, 0, kPatCopy, colour);
        int32_t e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x0 += stepX;
        }
        if (e2 <= dx) {
            error += dx;
            y0 += stepY;
        }
    }
}

}  // namespace

bool LineTo(HDC dc, int32_t x, int32_t y) {
    Target t;
    if (!t.Open(dc)) {
        // A context without a bitmap still moves its position.
        if (!t.context) return false;
        t.context->x = x;
        t.context->y = y;
        return true;
    }
    int32_t width = 1;
    COLORREF colour = 0;
    internal::PenOf(t.context->pen, &width, &colour);
    DrawLine(t.surface, t.context->x, t.context->y, x, y, width, colour);
    t.context->x = x;
    t.context->y = y;
    return true;
}

bool Rectangle(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Target t;
    if (!t.Open(dc)) return false;
    // Corners may come in either order; they are sorted first so that the sizes passed to Blit are
    // not negative.
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    internal::Blit(t.surface, left, top, right - left, bottom - top, nullptr, 0, 0, kPatCopy,
                   CurrentBrushColour(*t.context));
    int32_t width = 1;
    COLORREF colour = 0;
    internal::PenOf(t.context->pen, &width, &colour);
    // The outline stays inside the rectangle: a pen of 5 on an 8 x 6 rectangle is cut to 3, where
    // the top and bottom strips meet. The lower bound of 1 keeps an outline on rectangles one
    // pixel thick.
    int32_t w = std::min(width, std::max(1, std::min(right - left, bottom - top) / 2));
    internal::Blit(t.surface, left, top, right - left, w, nullptr, 0, 0, kPatCopy, colour);
    internal::Blit(t.surface, left, bottom - w, right - left, w, nullptr, 0, 0, kPatCopy, colour);
    internal::Blit(t.surface, left, top, w, bottom - top, nullptr, 0, 0, kPatCopy, colour);
    internal::Blit(t.surface, right - w, top, w, bottom - top, nullptr, 0, 0, kPatCopy, colour);
    return true;
}

}  // namespace platform

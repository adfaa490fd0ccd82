// Text in the drawing contexts: fonts found by face name through fontconfig, glyphs rendered by
// FreeType in grey and blended into the bitmap (on 1-bit bitmaps a pixel takes the text colour
// where the glyph covers at least half of it).
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/binder/binder.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dc_internal.h"

namespace platform {
namespace internal {
namespace {

// FreeType and fontconfig are bound when text is first measured or drawn, so that the programs
// that never draw text do not load them (nor the libraries they bring).
struct TextCalls {
    // The pointers take their types from the libraries' own headers through decltype, so a call
    // with wrong arguments does not compile. They stay null until Text() binds them.
    decltype(&::FT_Done_Face) FT_Done_Face = nullptr;
    decltype(&::FT_Get_Sfnt_Table) FT_Get_Sfnt_Table = nullptr;
    decltype(&::FT_Init_FreeType) FT_Init_FreeType = nullptr;
    decltype(&::FT_Load_Char) FT_Load_Char = nullptr;
    decltype(&::FT_New_Face) FT_New_Face = nullptr;
    decltype(&::FT_Set_Pixel_Sizes) FT_Set_Pixel_Sizes = nullptr;
    decltype(&::FcConfigSubstitute) FcConfigSubstitute = nullptr;
    decltype(&::FcDefaultSubstitute) FcDefaultSubstitute = nullptr;
    decltype(&::FcFontMatch) FcFontMatch = nullptr;
    decltype(&::FcInit) FcInit = nullptr;
    decltype(&::FcPatternAddBool) FcPatternAddBool = nullptr;
    decltype(&::FcPatternAddInteger) FcPatternAddInteger = nullptr;
    decltype(&::FcPatternAddString) FcPatternAddString = nullptr;
    decltype(&::FcPatternCreate) FcPatternCreate = nullptr;
    decltype(&::FcPatternDestroy) FcPatternDestroy = nullptr;
    decltype(&::FcPatternGetInteger) FcPatternGetInteger = nullptr;
    decltype(&::FcPatternGetString) FcPatternGetString = nullptr;
    // True only when both libraries were loaded and all their functions bound. Library and
    // FindFontFile test it before their first call; later calls work on a Font, which cannot be
    // made without passing both.
    bool loaded = false;
};

// Binds on the first call and keeps the result for the life of the process. A failure is kept too,
// so a missing library is not looked for again.
const TextCalls& Text() {
    static const TextCalls bound = [] {
        TextCalls calls;
        SharedLibrary freeType;
        SharedLibrary fontconfig;
        const SharedLibrary::Export freeTypeExports[] = {
            SharedLibrary::Slot("FT_Done_Face", calls.FT_Done_Face),
            SharedLibrary::Slot("FT_Get_Sfnt_Table", calls.FT_Get_Sfnt_Table),
            SharedLibrary::Slot("FT_Init_FreeType", calls.FT_Init_FreeType),
            SharedLibrary::Slot("FT_Load_Char", calls.FT_Load_Char),
            SharedLibrary::Slot("FT_New_Face", calls.FT_New_Face),
            SharedLibrary::Slot("FT_Set_Pixel_Sizes", calls.FT_Set_Pixel_Sizes),
        };
        const SharedLibrary::Export fontconfigExports[] = {
            SharedLibrary::Slot("FcConfigSubstitute", calls.FcConfigSubstitute),
            SharedLibrary::Slot("FcDefaultSubstitute", calls.FcDefaultSubstitute),
            SharedLibrary::Slot("FcFontMatch", calls.FcFontMatch),
            SharedLibrary::Slot("FcInit", calls.FcInit),
            SharedLibrary::Slot("FcPatternAddBool", calls.FcPatternAddBool),
            SharedLibrary::Slot("FcPatternAddInteger", calls.FcPatternAddInteger),
            SharedLibrary::Slot("FcPatternAddString", calls.FcPatternAddString),
            SharedLibrary::Slot("FcPatternCreate", calls.FcPatternCreate),
            SharedLibrary::Slot("FcPatternDestroy", calls.FcPatternDestroy),
            SharedLibrary::Slot("FcPatternGetInteger", calls.FcPatternGetInteger),
            SharedLibrary::Slot("FcPatternGetString", calls.FcPatternGetString),
        };
        // The chain stops at the first failure, so fontconfig is not loaded when FreeType is
        // missing. The pointers are used after both SharedLibrary objects have gone out of scope,
        // so the libraries must stay loaded beyond them.
        calls.loaded = freeType.LoadSystem("libfreetype.so.6") && freeType.BindAll(freeTypeExports) &&
                       fontconfig.LoadSystem("libfontconfig.so.1") && fontconfig.BindAll(fontconfigExports);
        return calls;
    }();
    return bound;
}

// FreeType's library object: faces are made and ended under its lock.
std::mutex& LibraryLock() {
    static std::mutex lock;
    return lock;
}

// One library object serves all faces. It is null when binding or initialisation failed, and
// MakeFont then makes no font.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (!Text().loaded || Text().FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return library;
}

// Held by shared_ptr: the handle table has one reference and a running call has another, so
// deleting the handle during a drawing leaves the face open until that call ends.
struct Font {
    // FT_Load_Char writes its result into the face's single glyph slot, so a second caller would
    // overwrite the glyph being read. Advance, LayOut and DrawLine expect the caller to hold this
    // lock.
    std::mutex lock;  // a face serves one caller at a time
    FT_Face face = nullptr;
    std::string file;
    int32_t ascent = 0;      // pixels above the baseline
    int32_t cellHeight = 0;  // ascent and descent
    bool underline = false;
    bool strikeOut = false;
    // Takes the library lock, which is not recursive, so the last reference to a font must not be
    // dropped by code that holds that lock.
    ~Font() {
        std::lock_guard guard(LibraryLock());
        if (face) Text().FT_Done_Face(face);
    }
};

HandleTable<Font>& Fonts() {
    static HandleTable<Font> table(kHandleKindFont);
    return table;
}

// Faces the suite's documents ask for that have no metric twin of their own.
std::string_view SubstituteFace(std::string_view face) {
    struct Alias {
        std::string_view asked, given;
    };
    static constexpr Alias kAliases[] = {
        {"Tahoma", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},
    };
    // A face without an alias is returned as the same view that came in, so the caller's text must
    // outlive the result. FindFontFile copies it into a string at once.
    for (const Alias& a : kAliases) {
        // The size test must come first, because std::equal reads as many characters of the alias
        // as the face has. The casts keep negative char values away from tolower.
        if (a.asked.size() == face.size() &&
            std::equal(face.begin(), face.end(), a.asked.begin(),
                       [](char x, char y) { return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y)); })) {
            return a.given;
        }
    }
    return face;
}

// The font file fontconfig matches to the face, weight and slant.
bool FindFontFile(std::string_view face, bool bold, bool italic, std::string* file, int* index) {
    static std::mutex fcLock;
    std::lock_guard guard(fcLock);
    if (!Text().loaded || !Text().FcInit()) return false;
    FcPattern* pattern = Text().FcPatternCreate();
    if (!pattern) return false;
    std::string family(SubstituteFace(face.empty() ? std::string_view("Arial") : face));
    Text().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    Text().FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    Text().FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    Text().FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Fontconfig needs both substitution steps before a match: the first applies the configured
    // rules, the second fills in what the pattern leaves open. The match is the nearest font, so
    // an unknown face name normally still gives a file.
    Text().FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    Text().FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = Text().FcFontMatch(nullptr, pattern, &result);
    Text().FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* path = nullptr;
    bool found = Text().FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    // The path belongs to the match pattern and is copied before that pattern is destroyed.
    if (found) {
        *file = reinterpret_cast<const char*>(path);
        // The index picks one face from a file that holds several; a match without one uses the
        // first.
        if (Text().FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
    }
    Text().FcPatternDestroy(match);
    return found;
}

// Finds the file, opens the face, turns the asked height and width into pixel sizes and stores the
// cell metrics. Any failure returns null, and dropping the half-made font closes a face that was
// already opened.
std::shared_ptr<Font> MakeFont(const LOGFONT& logical) {
    std::string file;
    int index = 0;
    // The name may fill the whole array without a final zero, so its length is bounded by the
    // array.
    std::string face(logical.lfFaceName, strnlen(logical.lfFaceName, sizeof logical.lfFaceName));
    // Only regular and bold are asked for: a weight of 500 gives regular, 700 gives bold.
    if (!FindFontFile(face, logical.lfWeight >= 600, logical.lfItalic != 0, &file, &index)) return nullptr;
    auto font = std::make_shared<Font>();
    font->file = file;
    font->underline = logical.lfUnderline;
    font->strikeOut = logical.lfStrikeOut;
    {
        // The guard is made after the font and so is released first on the early return. In the
        // other order ~Font would wait for a lock its own thread holds.
        std::lock_guard guard(LibraryLock());
        if (!Library() || Text().FT_New_Face(Library(), file.c_str(), index, &font->face) != 0) {
            font->face = nullptr;
            return nullptr;
        }
    }
    FT_Face f = font->face;
    // A face without scalable outlines has no em size, and the conversions below depend on it.
    if (!f->units_per_EM) return nullptr;
    const double upem = f->units_per_EM;
    const double span = double(f->ascender - f->descender);
    // A height of 0 means a cell of 16 pixels. A positive height is a cell height, scaled down to
    // the em: with 2048 units per em and a span of 2288, height 16 gives an em of 16 * 2048 /
    // 2288, about 14.3.
    double em = 16 * upem / span;
    // A negative height is the em itself. It is converted to double before the sign changes, so
    // even INT32_MIN does not overflow.
    if (logical.lfHeight < 0) em = -double(logical.lfHeight);
    if (logical.lfHeight > 0) em = logical.lfHeight * upem / span;
    // A glyph taller or wider than any page shows nothing more, and its metrics must stay within
    // the integers they are kept in.
    constexpr double kLargestEm = 4096;
    // A height of -5000 becomes 4096. The lower bound keeps tiny sizes from rounding to zero.
    em = std::clamp(em, 1.0, kLargestEm);
    double emX = em;
    auto* os2 = static_cast<TT_OS2*>(Text().FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    // The asked width is that of an average character, so it is scaled by the font's own average:
    // width 10 with an average of 1024 units out of 2048 gives a horizontal em of 20. Without the
    // OS/2 table the width request is ignored and the glyphs keep their proportions.
    if (logical.lfWidth > 0 && os2 && os2->xAvgCharWidth > 0) {
        emX = std::min(logical.lfWidth * upem / os2->xAvgCharWidth, kLargestEm);
    }
    // The width is held at 1 or more because FreeType reads a zero as "same as the other size".
    if (Text().FT_Set_Pixel_Sizes(f, FT_UInt(std::lround(std::max(emX, 1.0))), FT_UInt(std::lround(em))) != 0) {
        return nullptr;
    }
    // Ascent and descent are rounded up separately so that no part of the cell is cut. With an
    // ascender of 1854, a descender of -434 and the em of 14.3, they become 13 and 4, so an asked
    // cell of 16 measures 17.
    font->ascent = int32_t(std::ceil(f->ascender * em / upem));
    font->cellHeight = font->ascent + int32_t(std::ceil(-f->descender * em / upem));
    return font;
}

// Made once and kept outside the handle table, so DeleteFont cannot remove it. If it cannot be
// made, the null is kept as well.
std::shared_ptr<Font> DefaultFont() {
    static std::shared_ptr<Font> font = [] {
        LOGFONT logical{};
        logical.lfHeight = 16;
        logical.lfWeight = 400;
        std::strcpy(logical.lfFaceName, "Arial");
        return MakeFont(logical);
    }();
    return font;
}

// A handle of 0 and one no longer in the table both give the default font, so the result is null
// only when that font could not be made. The returned reference keeps the font alive during the
// call.
std::shared_ptr<Font> FontOf(HFONT handle) {
    if (handle) {
        if (auto font = Fonts().Find(handle)) return font;
    }
    return DefaultFont();
}

// The code points of a UTF-8 text; a byte that starts no valid sequence stands for U+FFFD.
std::vector<char32_t> DecodeUtf8(std::string_view text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        uint8_t b = uint8_t(text[i]);
        // The top bits of the first byte give the length: 0xD0 >> 5 is 6, so two bytes.
        // Continuation bytes and values from 0xF8 up match no case and give 0.
        int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        // A sequence cut off by the end of the text is refused here, before the loop could read
        // past it.
        bool valid = length > 0 && i + size_t(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            uint8_t next = uint8_t(text[i + size_t(k)]);
            if ((next >> 6) != 2) valid = false;
            // Each further byte adds six bits: D0 A1 gives (0x10 << 6) | 0x21, which is U+0421.
            c = (c << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back(0xFFFD);
            // Moves on by a single byte, so a good character right after a broken one is kept: E2
            // 41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        out.push_back(c);
        i += size_t(length);
    }
    return out;
}

// Sums advances in 1/64 pixel and rounds once at the end, so fractions do not build up: five
// advances of 614 make 3070, and (3070 + 32) >> 6 is 48. A character that fails to load adds
// nothing, just as DrawLine skips it, which keeps the measured and drawn widths equal.
int32_t Advance(Font& font, std::u32string_view text) {
    int64_t width = 0;
    for (char32_t c : text) {
        if (Text().FT_Load_Char(font.face, c, FT_LOAD_DEFAULT) == 0) width += font.face->glyph->advance.x;
    }
    return int32_t((width + 32) >> 6);
}

// Right and bottom lie outside the area, as in a RECT.
struct Clip {
    int32_t left, top, right, bottom;
};

// One line at (x, y) = the top-left corner of its cell.
void DrawLine(const Surface& s, Font& font, std::u32string_view text, int32_t x, int32_t y, COLORREF colour,
              const Clip& clip) {
    ColourMapper mapper(s);
    const uint32_t ink = mapper.Value(colour);
    // The clip is cut down to the bitmap here, and the pixel loops below rely on that for staying
    // inside its rows.
    const int32_t left = std::max(clip.left, 0), top = std::max(clip.top, 0);
    const int32_t right = std::min(clip.right, s.width), bottom = std::min(clip.bottom, s.height);
    const int32_t baseline = y + font.ascent;
    // The pen runs in 1/64 pixel and is 64 bits wide, since a large x times 64 would not fit 32
    // bits.
    int64_t pen = int64_t{x} << 6;
    for (char32_t c : text) {
        if (Text().FT_Load_Char(font.face, c, FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot g = font.face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        int32_t gx = int32_t((pen + 32) >> 6) + g->bitmap_left;
        // bitmap_top counts upwards from the baseline while rows count downwards, hence the
        // subtraction.
        int32_t gy = baseline - g->bitmap_top;
        for (uint32_t r = 0; r < bm.rows; ++r) {
            int32_t py = gy + int32_t(r);
            if (py < top || py >= bottom) continue;
            uint8_t* row = s.Row(py);
            // The row number is widened to a signed type because the pitch may be negative; an
            // unsigned product would wrap.
            const uint8_t* coverage = bm.buffer + int64_t(r) * bm.pitch;
            for (uint32_t k = 0; k < bm.width; ++k) {
                int32_t px = gx + int32_t(k);
                if (px < left || px >= right) continue;
                // Mono glyphs pack eight pixels in a byte, leftmost in the highest bit: pixel 10
                // is byte 1 shifted right by 5. The bit becomes 0 or 255, so both kinds of glyph
                // share the code below.
                uint32_t a = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((coverage[k >> 3] >> (7 - (k & 7))) & 1) * 255
                                                                : coverage[k];
                if (!a) continue;
                // Full coverage needs no reading of the old pixel, and a 1-bit bitmap has no
                // shades to blend, so coverage 127 leaves the pixel alone and 128 inks it.
                if (a == 255 || s.bitsPerPixel == 1) {
                    if (a >= 128) WriteValue(row, px, s.bitsPerPixel, ink);
                    continue;
                }
                COLORREF under = ColourOfValue(s, ReadValue(row, px, s.bitsPerPixel));
                // Weighted mean with rounding: black at coverage 128 over white gives (255 * 127 +
                // 127) / 255 = 127.
                auto mix = [a](int fg, int bg) { return (fg * int(a) + bg * (255 - int(a)) + 127) / 255; };
                COLORREF blended = KX_RGB(mix(Red(colour), Red(under)), mix(Green(colour), Green(under)),
                                          mix(Blue(colour), Blue(under)));
                WriteValue(row, px, s.bitsPerPixel, mapper.Value(blended));
            }
        }
        // Moves on even when the glyph was clipped away, so the later ones keep their places.
        pen += g->advance.x;
    }
    const int32_t width = int32_t(((pen + 32) >> 6) - x);
    // A sixteenth of the cell height: 1 pixel for a cell of 24, 2 for a cell of 40.
    const int32_t thickness = std::max(1, font.cellHeight / 16);
    auto rule = [&](int32_t ry) {
        for (int32_t t = 0; t < thickness; ++t) {
            int32_t py = ry + t;
            if (py < top || py >= bottom) continue;
            for (int32_t px = std::max(x, left); px < std::min(x + width, right); ++px) {
                WriteValue(s.Row(py), px, s.bitsPerPixel, ink);
            }
        }
    };
    // Both rules are measured from the baseline: the underline starts one thickness below it, the
    // strike-out a third of the ascent above it, so 6 pixels for an ascent of 18.
    if (font.underline) rule(baseline + thickness);
    if (font.strikeOut) rule(baseline - font.ascent / 3);
}

void FillCell(const Surface& s, int32_t x, int32_t y, int32_t w, int32_t h, COLORREF colour) {
    Blit(s, x, y, w, h, nullptr, 0, 0, kPatCopy, colour);
}

// Splits a text into the lines DrawText lays out.
std::vector<std::u32string> LayOut(Font& font, const std::vector<char32_t>& text, int32_t width, uint32_t format) {
    std::vector<std::u32string> lines;
    std::u32string current;
    auto flush = [&] {
        lines.push_back(current);
        current.clear();
    };
    // Line breaks are dropped without a space in their place: "one\ntwo" becomes "onetwo".
    if (format & kDtSingleLine) {
        for (char32_t c : text) {
            if (c != '\n' && c != '\r') current.push_back(c);
        }
        flush();
        return lines;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == '\r') continue;
        if (c == '\n') {
            flush();
            continue;
        }
        current.push_back(c);
        // The whole line is measured again after every character, so the cost grows with the
        // square of its length. The size test lets a single character wider than the rectangle
        // stand on its own line; without it that character would be moved to a new line again and
        // again.
        if ((format & kDtWordBreak) && Advance(font, current) > width && current.size() > 1) {
            // The search starts before the character just added, so a space that itself overflows
            // is not taken as the break. When "ab cd" overflows at "d", "ab" is flushed, the space
            // is dropped and "cd" starts the next line. A space at position 0 is passed over,
            // since breaking there would give an empty line.
            size_t space = current.find_last_of(U' ', current.size() - 2);
            if (space != std::u32string::npos && space > 0) {
                std::u32string rest = current.substr(space + 1);
                current.resize(space);
                flush();
                current = rest;
            } else {
                // With no space to break at, the word is split before the character that
                // overflowed.
                char32_t last = current.back();
                current.pop_back();
                flush();
                current.push_back(last);
            }
        }
    }
    // Runs even when nothing is pending, so an empty text gives one empty line and "a\n" gives two
    // lines.
    flush();
    return lines;
}

}  // namespace

bool FontExists(HFONT font) { return Fonts().Find(font) != nullptr; }
// Drops the table's reference; a call still using the font keeps it until it ends.
bool DeleteFont(HFONT font) { return Fonts().Remove(font) != nullptr; }

}  // namespace internal

HFONT CreateFontIndirect(const LOGFONT* font) {
    if (!font) return 0;
    auto made = internal::MakeFont(*font);
    return made ? internal::Fonts().Add(std::move(made)) : 0;
}

// Copies at most size - 1 bytes and ends them with a zero, so a long path is cut and still counts
// as success. A handle of 0 or an unknown one names the default font's file.
bool GetFontFileName(HFONT handle, char* out, size_t size) {
    auto font = internal::FontOf(handle);
    if (!font || !out || size == 0) return false;
    size_t n = std::min(size - 1, font->file.size());
    std::memcpy(out, font->file.data(), n);
    out[n] = 0;
    return true;
}

namespace {

// A negative length means the text ends at its zero byte, and a null text counts as empty. The
// view does not own the bytes, so they must last until DecodeUtf8 has run.
std::string_view TextOf(const char* text, int32_t length) {
    if (!text) return {};
    return length < 0 ? std::string_view(text) : std::string_view(text, size_t(length));
}

}  // namespace

bool GetTextExtent(HDC dc, const char* text, int32_t length, SIZE* size) {
    auto context = internal::Contexts().Find(dc);
    if (!context || !size) return false;
    HFONT handle;
    {
        // The context's lock is held just long enough to copy the handle and is released before
        // the font's lock is taken.
        std::lock_guard guard(context->lock);
        handle = context->font;
    }
    auto font = internal::FontOf(handle);
    if (!font) return false;
    auto codes = internal::DecodeUtf8(TextOf(text, length));
    std::lock_guard guard(font->lock);
    size->cx = internal::Advance(*font, std::u32string_view(codes.data(), codes.size()));
    size->cy = font->cellHeight;
    return true;
}

bool TextOut(HDC dc, int32_t x, int32_t y, const char* text, int32_t length) {
    internal::Target t;
    if (!t.Open(dc)) return false;
    auto font = internal::FontOf(t.context->font);
    if (!font) return false;
    auto codes = internal::DecodeUtf8(TextOf(text, length));
    std::u32string_view line(codes.data(), codes.size());
    std::lock_guard guard(font->lock);
    // The background is filled before the glyphs, because their grey edges blend with whatever is
    // already there.
    if (t.context->bkMode == kOpaque) {
        internal::FillCell(t.surface, x, y, internal::Advance(*font, line), font->cellHeight, t.context->bkColour);
    }
    // The clip is wide open here; DrawLine narrows it to the bitmap.
    internal::DrawLine(t.surface, *font, line, x, y, t.context->textColour,
                       internal::Clip{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2});
    return true;
}

// Returns the total height of the lines, or 0 on failure. The lines are laid out first, and then
// either measured into the rectangle or drawn.
int32_t DrawText(HDC dc, const char* text, int32_t length, RECT* rect, uint32_t format) {
    if (!rect) return 0;
    auto context = internal::Contexts().Find(dc);
    if (!context) return 0;
    HFONT handle;
    {
        std::lock_guard guard(context->lock);
        handle = context->font;
    }
    auto font = internal::FontOf(handle);
    if (!font) return 0;
    auto codes = internal::DecodeUtf8(TextOf(text, length));
    std::unique_lock fontGuard(font->lock);
    const int32_t width = rect->right - rect->left;
    auto lines = internal::LayOut(*font, codes, width, format);
    const int32_t lineHeight = font->cellHeight;
    const int32_t height = lineHeight * int32_t(lines.size());
    // Changes just the right and bottom of the rectangle, and returns before a drawing target is
    // opened.
    if (format & kDtCalcRect) {
        int32_t widest = 0;
        for (const auto& line : lines) widest = std::max(widest, internal::Advance(*font, line));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }
    // The font is released so that the target is opened first and the font locked second, the same
    // order as in TextOut. Taking two locks in opposite orders could leave two threads waiting for
    // each other. The lines stay valid, as the font's size does not change after it is made.
    fontGuard.unlock();
    internal::Target t;
    if (!t.Open(dc)) return 0;
    fontGuard.lock();
    int32_t y = rect->top;
    if (format & kDtSingleLine) {
        // A line of 18 in a rectangle of 40 starts 11 pixels down. Vertical placing applies to
        // single-line text only, and kDtBottom wins when both flags are set.
        if (format & kDtVCenter) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        if (format & kDtBottom) y = rect->bottom - lineHeight;
    }
    internal::Clip clip{rect->left, rect->top, rect->right, rect->bottom};
    if (format & kDtNoClip) clip = internal::Clip{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
    for (const auto& line : lines) {
        int32_t advance = internal::Advance(*font, line);
        int32_t x = rect->left;
        // Placed anew for every line: an advance of 50 in a width of 300 starts at 125. kDtRight
        // wins over kDtCenter.
        if (format & kDtCenter) x = rect->left + (width - advance) / 2;
        if (format & kDtRight) x = rect->right - advance;
        if (t.context->bkMode == kOpaque) {
            // FillCell takes no clip, so the background is cut to it here. A line wholly outside
            // leaves an empty or reversed box, which the test below skips.
            int32_t l = std::max(x, clip.left), r = std::min(x + advance, clip.right);
            int32_t top = std::max(y, clip.top), bottom = std::min(y + lineHeight, clip.bottom);
            if (r > l && bottom > top) internal::FillCell(t.surface, l, top, r - l, bottom - top, t.context->bkColour);
        }
        internal::DrawLine(t.surface, *font, line, x, y, t.context->textColour, clip);
        y += lineHeight;
    }
    return height;
}

}  // namespace platform

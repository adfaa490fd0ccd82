// The header line stamped on pages: date and time, sender, fax number, page i of n and the
// addressee, drawn with the library's own 16 x 16 bitmap fonts (or taken from a cover-header
// template through the cover-page renderer), above a page or over its top.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "kxcore32/documents/packed_fax_info.h"
#include "kxcore32/imaging/imaging.h"
#include "kxcore32/kxcore32.h"
#include "kxcore32/system/file_names.h"
#include "platform/binder/binder.h"
#include "platform/clock/clock.h"
#include "platform/codepage/codepage.h"
#include "platform/gdi/bitmap.h"
#include "platform/ini/ini.h"
#include "platform/registry/registry.h"

namespace kxcore32 {
namespace resources {
// These arrays are defined in the source that header_fontgen writes. They are declared without
// bounds, so sizeof cannot be used here and the lengths come from the separate size constants.
extern const uint8_t kFontE[];
extern const uint32_t kFontESize;
extern const uint8_t kFontR[];
extern const uint32_t kFontRSize;
extern const uint8_t kEmblem[];
extern const uint32_t kEmblemSize;
}  // namespace resources

namespace {

constexpr int32_t kBandWidth = 1728;
constexpr int32_t kBandRows = 400;
// 8 bytes of head, 256 offsets of 2 bytes, 256 first bytes and 256 end bytes: 8 + 512 + 256 + 256
// = 1032.
constexpr int32_t kIndexBytes = 1032;
// The place in Glyphs::data of a row of zeros that stands for rows a glyph does not store. The
// largest font accepted has 6128 - 1032 = 5096 bytes of rows, so no glyph reaches this far.
constexpr int32_t kBlankRowAt = 5968;
constexpr int32_t kTextStart = 8;  // bytes: the text begins at pixel 64
constexpr int32_t kStampFailed = -58 * 65536;
constexpr int32_t kLoadOptions = 0x800;

// The one font in use, laid out as in its resource: index[8 + 2c] is the little-endian offset of
// character c in data, index[520 + c] and index[776 + c] the first and end byte of the rows it
// stores. Only rows between the topmost and lowest ink are stored.
struct Glyphs {
    bool loaded = false;
    int32_t height = 0;
    int32_t rowBytes = 0;
    bool western = false;
    uint8_t index[kIndexBytes] = {};
    std::vector<uint8_t> data;
    // Byte k of glyph row `row` of character c (blank outside the stored rows).
    uint8_t Byte(uint8_t c, int32_t row, int32_t k) const {
        // Positions count bytes, not rows. A glyph with ink in rows 3 to 11 has first = 6 and end
        // = 24; its row 5 starts at b = 10, which is byte 4 of its stored data. A character
        // without ink has both at 0 and is blank in each row.
        const int32_t b = row * rowBytes;
        const int32_t first = index[520 + c], end = index[776 + c];
        const int32_t offset = index[8 + 2 * c] | (index[9 + 2 * c] << 8);
        if (b < first || b >= end) return data[size_t(kBlankRowAt + k)];
        const size_t at = size_t(offset + b - first + k);
        return at < data.size() ? data[at] : 0;
    }
};

// The text of the header for the font: Windows-1251 bytes for the Cyrillic font, Latin
// characters of 1252 for the Western one.
std::string ForFont(const std::string& utf8, bool western) {
    if (!western) return platform::Utf8ToCp1251(utf8);
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        uint8_t b = uint8_t(utf8[i]);
        if (b < 0x80) {
            out += char(b);
            ++i;
        } else if ((b >> 5) == 6 && i + 1 < utf8.size()) {
            // Two UTF-8 bytes make one character: C3 A9 gives (3 << 6) | 0x29 = E9, kept as it is.
            // A Cyrillic letter such as U+041F is above FF and becomes a question mark.
            uint32_t c = ((b & 0x1Fu) << 6) | (uint8_t(utf8[i + 1]) & 0x3Fu);
            out += c < 0x100 ? char(c) : '?';
            i += 2;
        } else {
            // A sequence of three or four bytes counts as one character and leaves one question
            // mark, which keeps the columns of the line in step; a stray byte is skipped alone.
            out += '?';
            i += (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        }
    }
    return out;
}

struct Settings {
    std::string language, company, ownFax, dateFormat, titl1, titl2;
    std::string templates[4];
    int32_t english = 0, headerOff = 0, headerWord = 0;
};

Settings ReadHeaderSettings(int32_t line, bool englishTemplates) {
    Settings s;
    const std::string data = platform::GetMovraFolders(false).data;
    platform::IniFile ini(data + "/movrafax.ini");
    s.english = ini.ReadInt("User", "HeaderLanguage", 0);
    s.headerOff = ini.ReadInt("User", "HeaderOff", 0);
    s.headerWord = ini.ReadInt("User", "ShortHeader", 0);
    s.company = ini.ReadString("User", "Company", "", 63);
    s.language = ini.ReadString("User", "Language", "", 255);
    s.ownFax = ini.ReadString("User" + std::to_string(line), "Phone", "", 21);
    s.dateFormat = ini.ReadString("Send", "HeaderDateFormat", "dd.MM.yy", 63);
    const char* keys[4] = {"CoverHeaderFile", "CoverHeaderFile1", "CoverHeaderFile2", "CoverHeaderFile3"};
    for (int i = 0; i < 4; ++i) {
        // Either the caller's flag or the user's own setting picks the English set, whose keys end
        // in E, such as CoverHeaderFile1E.
        s.templates[i] = ini.ReadString("User", std::string(keys[i]) + ((englishTemplates || s.english) ? "E" : ""), "", 255);
    }
    return s;
}

// An empty language counts as Russian, so a setup without the entry gets the Cyrillic font and the
// built-in templates.
bool RussianInterface(const std::string& language) {
    return language.empty() || platform::Cp1251EqualNoCase(platform::Utf8ToCp1251(language), "RUSSIAN");
}

// Written only inside the call_once of LoadHeaderGlyphs and read without a lock afterwards, so
// that function has to succeed before the glyphs are used.
Glyphs& LoadedGlyphs() {
    static Glyphs glyphs;
    return glyphs;
}

// Once per process; later calls keep the first font whatever language they ask for.
int32_t LoadHeaderGlyphs(bool russian) {
    static std::once_flag once;
    // An early return still counts as the one run: a font that is refused is not tried again,
    // loaded stays false and later calls return -1 as well.
    std::call_once(once, [russian] {
        Glyphs& g = LoadedGlyphs();
        uint32_t size = 0;
        const uint8_t* font = FindImgDataResource(russian ? "FONT_R" : "FONT_E", &size);
        if (!font || size < 2064 || size > 6128 || font[0] != 'K' || font[1] != 'X') return;
        std::memcpy(g.index, font, kIndexBytes);
        const int32_t width = font[2] | (font[3] << 8);
        g.height = font[4] | (font[5] << 8);
        g.rowBytes = (width + 7) / 8;
        if (g.height <= 0 || g.height > 64 || g.rowBytes <= 0 || g.rowBytes > 8) return;
        // Sized to reach past the blank row even for a small font: with 2-byte rows at least 5968
        // + 2 = 5970 bytes, zero beyond the copied glyphs.
        g.data.assign(std::max<size_t>(size - kIndexBytes, size_t(kBlankRowAt + g.rowBytes)), 0);
        std::memcpy(g.data.data(), font + kIndexBytes, size - kIndexBytes);
        std::fill(g.data.begin() + kBlankRowAt, g.data.begin() + kBlankRowAt + g.rowBytes, 0);
        g.western = !russian;
        g.loaded = true;
    });
    return LoadedGlyphs().loaded ? 0 : -1;
}

// What one call works on. The band is released by HBitmapFaxPageLoadWithHeader; bits points into
// it and must be fetched again whenever the band is replaced. The field used counts the rows
// filled so far from the top.
struct HeaderState {
    HeaderParams params{};
    Settings settings;
    HBITMAP band = 0;
    uint8_t* bits = nullptr;
    int32_t rowBytes = 0;
    int32_t used = 0;
    bool fine = true;  // fine, grey or colour page: rows are not doubled by the band
    int32_t pages = 1;
};

// Puts one row under those already there, and twice on a page of normal resolution. Rows beyond
// the 400 of the band are dropped.
void AppendHeaderRow(HeaderState& s, const uint8_t* row, int32_t length) {
    for (int copy = 0; copy < (s.fine ? 1 : 2) && s.used < kBandRows; ++copy) {
        // The bitmap is stored bottom row first, so the top row of the header, with used = 0, goes
        // to row 399 in memory.
        uint8_t* target = s.bits + size_t(kBandRows - 1 - s.used) * size_t(s.rowBytes);
        const int32_t n = std::min(length, s.rowBytes);
        // Font and emblem have 1 for ink while the band has 0 for black, hence the inversion: 0x80
        // becomes 0x7F. The rest of the row is filled with white.
        for (int32_t i = 0; i < n; ++i) target[i] = uint8_t(~row[i]);
        std::memset(target + n, 0xFF, size_t(s.rowBytes - n));
        ++s.used;
    }
}

// One unit is two band rows on either kind of page: two single rows when fine, one doubled row
// otherwise.
void AppendBlankHeaderRows(HeaderState& s, int32_t units) {
    const uint8_t blank = 0;
    for (int32_t i = 0; i < units; ++i) {
        AppendHeaderRow(s, &blank, 1);
        if (s.fine) AppendHeaderRow(s, &blank, 1);
    }
}

// Each glyph row fills two band rows, by two passes on a fine page and by the doubling of
// AppendHeaderRow on a normal one. A null emblemRow means no emblem; otherwise the counter runs on
// from one text line to the next, rows 0 to 31 beside the first line and 32 to 63 beside the
// second.
void DrawHeaderText(HeaderState& s, const std::string& text, int32_t* emblemRow) {
    const Glyphs& g = LoadedGlyphs();
    std::vector<uint8_t> row(2048);
    for (int32_t i = 0; i < g.height; ++i) {
        for (int pass = 0; pass < (s.fine ? 2 : 1); ++pass) {
            std::fill(row.begin(), row.end(), 0);
            int32_t at = kTextStart;
            for (char c : text) {
                // The buffer is longer than the band. Of 216 bytes the text gets 208, so 104
                // characters of 2 bytes show and AppendHeaderRow cuts the rest.
                if (at + g.rowBytes > int32_t(row.size())) break;
                for (int32_t k = 0; k < g.rowBytes; ++k) row[size_t(at + k)] |= g.Byte(uint8_t(c), i, k);
                at += g.rowBytes;
            }
            if (emblemRow) {
                // The emblem overwrites bytes 3 to 10, while the text starts at byte 8. The
                // built-in full templates begin with eight spaces for this reason; without them
                // the first two characters would be damaged.
                if (*emblemRow < 64) std::memcpy(row.data() + 3, resources::kEmblem + *emblemRow * 8, 8);
                ++*emblemRow;
            }
            AppendHeaderRow(s, row.data(), std::max(at, 1));
        }
        // On a normal page a row is drawn once and doubled, so the emblem skips every second row
        // and keeps its height of 64 band rows.
        if (!s.fine && emblemRow) ++*emblemRow;
    }
}

using CoverRenderer = HBITMAP(const char*, int32_t, const TCoverFieldValues*, int32_t);

// kxcovpg, loaded from the program folder on first use and kept.
CoverRenderer* CoverPageRenderer() {
    static std::mutex lock;
    static platform::SharedLibrary library;
    static CoverRenderer* renderer = nullptr;
    static bool tried = false;
    std::lock_guard guard(lock);
    // Set before the load, so a missing library is looked for once per process and the answer
    // stays null. The static library object keeps the code behind the returned pointer loaded.
    if (!tried) {
        tried = true;
        if (library.Load(platform::SharedLibraryFileName("kxcovpg"))) {
            renderer = library.Bind<CoverRenderer>("CoverPageToHBITMAPExEx");
        }
    }
    return renderer;
}

HBITMAP RenderCoverHeader(const HeaderState& s, const char* templatePath, int32_t pages, int32_t page) {
    CoverRenderer* render = CoverPageRenderer();
    if (!render || !templatePath || !*templatePath) return 0;
    // The fields of the record may fill all 128 bytes without an ending zero, hence strnlen. The
    // converted strings are named locals because values holds bare pointers to them until render
    // returns.
    const std::string addressee = platform::Cp1251ToUtf8(std::string(s.params.addressee, strnlen(s.params.addressee, 128)));
    const std::string destination =
        platform::Cp1251ToUtf8(std::string(s.params.destination, strnlen(s.params.destination, 128)));
    const std::string remote = platform::Cp1251ToUtf8(std::string(s.params.remoteNumber, strnlen(s.params.remoteNumber, 128)));
    TCoverFieldValues values{};
    values.addressee = addressee.c_str();
    values.destination = destination.c_str();
    values.sender = s.settings.company.c_str();
    values.ownFaxId = s.settings.ownFax.c_str();
    values.pages = uint16_t(pages);
    values.currentPage = uint16_t(page);
    values.time = s.params.time;
    values.remoteNumber = remote.c_str();
    return render(templatePath, page, &values, 0);
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 1023 bytes is cut off. The format attribute above lets the compiler check literal
// formats, but not those that come from TemplateOr or Cp.
std::string Format(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// The national templates, Windows-1251.
const std::string& Cp(const char* utf8) {
    static std::mutex lock;
    static std::vector<std::pair<const char*, std::string>> cache;
    std::lock_guard guard(lock);
    for (auto& [key, value] : cache) {
        // Compares addresses, not text. That suits the template constants, which keep theirs; a
        // temporary buffer passed here could later be taken for another text.
        if (key == utf8) return value;
    }
    cache.emplace_back(utf8, platform::Utf8ToCp1251(utf8));
    return cache.back().second;
}

// Widths and precisions count bytes, so the fields go in as single-byte text. In UTF-8 a Cyrillic
// name would take twice its columns and push the page number to the right.
constexpr const char* kNationalFull1 = "        %02i/%02i/%4i %02i:%02i:%02i    ОТ: %-25s   ФАКС: %-21s Страница %i/%i";
constexpr const char* kNationalFull2 = "        КОМУ: %-52.52s  КУДА: %-30.30s";
constexpr const char* kEnglishFull1 = "        %02i/%02i/%02i %02i:%02i:%02i   From: %-25s  Fax No.: %-21s Page %i/%i";
constexpr const char* kEnglishFull2 = "        Attn: %-52.52s  To: %-32.32s";
constexpr const char* kNationalShort = "     %02i/%02i/%4i %02i:%02i:%02i  От: %-25.25s  Куда: %-29.29s  Стр. %i/%i";
constexpr const char* kNationalShort3 = "      %02i/%02i/%4i %02i:%02i:%02i  От: %-56.56s  Страница %i/%i";
// With page 1/1 the line has 103 characters of the 104 that show, so a wider field here would push
// the page count off the right edge.
constexpr const char* kEnglishShort = "     %02i/%02i/%4i %02i:%02i:%02i  From: %-25.25s  To: %-30.30s  Page %i/%i";
constexpr const char* kEnglishShort3 = "      %02i/%02i/%4i %02i:%02i:%02i  From: %-58.58s  Page %i/%i";

// A template of the language file, checked to take the same fields as the built-in one.
std::string TemplateOr(const std::string& fromFile, const char* builtIn, const char* conversions) {
    if (fromFile.empty()) return Cp(builtIn);
    // Collects the conversion letters in order: "%02i/%-25s" gives "is", and "%%" gives nothing. A
    // length letter or a star is collected too, so "%li" does not match "i" and the built-in
    // template is used.
    std::string found;
    for (size_t i = 0; i + 1 < fromFile.size(); ++i) {
        if (fromFile[i] != '%') continue;
        size_t j = i + 1;
        if (fromFile[j] == '%') {
            i = j;
            continue;
        }
        while (j < fromFile.size() && std::strchr("-0123456789.", fromFile[j])) ++j;
        if (j < fromFile.size()) found += fromFile[j];
        i = j;
    }
    return found == conversions ? platform::Utf8ToCp1251(fromFile) : Cp(builtIn);
}

// Leaves the header in s.band with its height in s.used. A return of 0 with used at 0 means there
// is nothing to stamp, as when the header is off. The band can exist then too, so the caller
// deletes it whatever the result.
int32_t RenderHeaderBand(HeaderState& s, int32_t page, uint32_t attribute) {
    const bool russian = RussianInterface(s.settings.language);
    if (LoadHeaderGlyphs(russian) != 0) return -1;
    const bool colour = attribute & (FAX_ATTR_GREY | FAX_ATTR_COLOUR);
    const int32_t word = s.params.headerWord;
    const bool fromTemplate = word & HEADER_FROM_TEMPLATE;
    // Only a template can bring colour into the header, so the band gets 24 bits when both the
    // page and the header source call for it.
    s.band = CreateNeedBitmap(kBandWidth, kBandRows, colour && fromTemplate ? 24 : 1, 2040, 1960);
    if (!s.band) return KX_ERR_BITMAP;
    BITMAP b{};
    platform::GetBitmapObject(s.band, &b);
    s.bits = static_cast<uint8_t*>(b.bmBits);
    s.rowBytes = b.bmWidthBytes;
    s.used = 0;
    s.fine = (attribute & ~uint32_t(FAX_ATTR_TIFF_PATH)) != 0;
    int32_t style = word & HEADER_STYLE_MASK;
    if (fromTemplate) {
        if (s.params.headerOff) return 0;
        HBITMAP cover = RenderCoverHeader(s, s.params.templatePath, s.pages, page);
        if (cover) {
            BITMAP c{};
            platform::GetBitmapObject(cover, &c);
            // The rendered template is scaled to the band's width of 1728 but keeps its height in
            // rows; what exceeds 400 rows does not count into used.
            StretchHBitmap2HBitmap(s.band, 0, s.used, kBandWidth, c.bmHeight, cover, 0, 0, c.bmWidth, c.bmHeight);
            s.used = std::min(s.used + c.bmHeight, kBandRows);
            platform::DeleteBitmap(cover);
            return 0;
        }
        // Without a renderer or a usable template the header falls back to the single text line
        // with the addressee.
        style = 1;
    }
    if (s.params.headerOff) return 0;
    if (b.bmBitsPixel != 1) {
        // Text rows are 1-bit rows: a band made for a colour template takes them in a 1-bit band.
        platform::DeleteBitmap(s.band);
        s.band = CreateNeedBitmap(kBandWidth, kBandRows, 1, 2040, 1960);
        if (!s.band) return KX_ERR_BITMAP;
        platform::GetBitmapObject(s.band, &b);
        // The old pointer and row length belonged to the band just deleted; the text rows below
        // are written through these.
        s.bits = static_cast<uint8_t*>(b.bmBits);
        s.rowBytes = b.bmWidthBytes;
    }
    const HeaderTime& t = s.params.time;
    // Only the first letter of the date format matters: with "dd.MM.yy" 31 December prints as
    // 31/12, with a format starting in M as 12/31. The slashes come from the templates.
    const bool dayFirst = !s.settings.dateFormat.empty() && s.settings.dateFormat[0] == 'd';
    const int d1 = dayFirst ? t.day : t.month, d2 = dayFirst ? t.month : t.day;
    // Taken from the loaded font, not from the language now set, since the process keeps its first
    // font and the bytes have to match it.
    const bool western = LoadedGlyphs().western;
    const bool english = s.params.english != 0;
    auto text = [&](const std::string& utf8) { return ForFont(utf8, western); };
    const std::string addressee = std::string(s.params.addressee, strnlen(s.params.addressee, 128));
    const std::string destination = std::string(s.params.destination, strnlen(s.params.destination, 128));
    // The record's texts are Windows-1251; for the Western font they go through UTF-8.
    auto field = [&](const std::string& cp1251) { return western ? ForFont(platform::Cp1251ToUtf8(cp1251), true) : cp1251; };
    const std::string company = text(s.settings.company), ownFax = text(s.settings.ownFax);
    if (style == 0) {
        // Cut after the conversion to single bytes, so the cut cannot split a UTF-8 character.
        const std::string company26 = company.substr(0, 26);
        std::string line1, line2;
        if (english) {
            line1 = Format(kEnglishFull1, d1, d2, t.year % 100, t.hour, t.minute, t.second, company26.c_str(),
                           ownFax.c_str(), page, s.pages);
            line2 = Format(kEnglishFull2, field(addressee).c_str(), field(destination).c_str());
        } else {
            // The letters stand for six numbers of date and time, sender and fax number, then page
            // and page count. They must follow the arguments of Format below, since a string
            // conversion fed with a number would read a bad pointer.
            const std::string full1 = TemplateOr(russian ? "" : s.settings.titl1, kNationalFull1, "iiiiiissii");
            const std::string full2 = TemplateOr(russian ? "" : s.settings.titl2, kNationalFull2, "ss");
            line1 = Format(full1.c_str(), d1, d2, t.year, t.hour, t.minute, t.second, company26.c_str(),
                           ownFax.c_str(), page, s.pages);
            line2 = Format(full2.c_str(), field(addressee).c_str(), field(destination).c_str());
            if (western) {
                line1 = ForFont(platform::Cp1251ToUtf8(line1), true);
                line2 = ForFont(platform::Cp1251ToUtf8(line2), true);
            }
        }
        // With the 16-row font the full header takes 8 blank rows, 32 for each text line, 2 blank,
        // 2 of rule and 2 blank: 78 in all. The single-line styles take 4 + 32 + 4 + 2 = 42.
        AppendBlankHeaderRows(s, 4);
        int32_t emblem = 0;
        DrawHeaderText(s, line1, &emblem);
        DrawHeaderText(s, line2, &emblem);
        AppendBlankHeaderRows(s, 1);
        // 0x22 is 00100010, one dot in every four pixels, which makes a dotted rule of 432 dots
        // across the band.
        std::vector<uint8_t> rule(size_t(kBandWidth / 8), 0x22);
        AppendHeaderRow(s, rule.data(), int32_t(rule.size()));
        if (s.fine) AppendHeaderRow(s, rule.data(), int32_t(rule.size()));
    } else {
        std::string line;
        // Style 2 names the destination and style 1 the addressee; style 3 prints neither and
        // gives the sender the room.
        const std::string& other = style == 2 ? destination : addressee;
        if (style == 3) {
            line = english ? Format(kEnglishShort3, d1, d2, t.year, t.hour, t.minute, t.second, company.c_str(), page, s.pages)
                           : Format(Cp(kNationalShort3).c_str(), d1, d2, t.year, t.hour, t.minute, t.second,
                                    company.c_str(), page, s.pages);
        } else {
            line = english ? Format(kEnglishShort, d1, d2, t.year, t.hour, t.minute, t.second, company.c_str(),
                                    field(other).c_str(), page, s.pages)
                           : Format(Cp(kNationalShort).c_str(), d1, d2, t.year, t.hour, t.minute, t.second,
                                    company.c_str(), field(other).c_str(), page, s.pages);
        }
        if (western && !english) line = ForFont(platform::Cp1251ToUtf8(line), true);
        AppendBlankHeaderRows(s, 2);
        DrawHeaderText(s, line, nullptr);
        AppendBlankHeaderRows(s, 2);
    }
    AppendBlankHeaderRows(s, 1);
    return 0;
}

// The low half goes through uint32_t first; a negative code would otherwise spread its sign over
// the high half and wipe out the attribute.
int64_t Result(int32_t low, uint32_t high) { return int64_t(uint64_t(uint32_t(low)) | (uint64_t(high) << 32)); }

int32_t DocumentInfo(const char* path) {
    int32_t info = GetFaxInfo(path);
    if (PACKED_FAX_IS_ERROR(info) && int16_t(info & 0xFFFF) == -9) info = GetTiffInfo(path, nullptr);
    return info;
}

// The header state from the caller's record, the settings and the clock.
void TakeParams(HeaderState& s, const HeaderParams* params) {
    HeaderParams p{};
    if (params) p = *params;
    // Settings replace the caller's fields for both kinds, but kHeaderNone ends with the header
    // switched off a few lines below.
    const bool fromSettings = p.kind == kHeaderNone || p.kind == kHeaderSettings;
    s.settings = ReadHeaderSettings(p.line, p.english);
    if (fromSettings) {
        // Clears the record from the field english to its end, so the order of fields in
        // HeaderParams matters: kind is read again below and has to lie before english. The
        // language flag and line were used above, before this wipe.
        std::memset(reinterpret_cast<uint8_t*>(&p) + offsetof(HeaderParams, english), 0,
                    sizeof p - offsetof(HeaderParams, english));
        p.english = s.settings.english;
        p.headerOff = p.kind == kHeaderNone ? 1 : s.settings.headerOff;
        p.headerWord = s.settings.headerWord;
        platform::LocalTime now = platform::LocalTimeNow();
        // Copied as raw bytes, which works only while LocalTime starts with the same layout as
        // HeaderTime.
        std::memcpy(&p.time, &now, sizeof p.time);
        const std::string& file = s.settings.templates[p.headerWord & HEADER_STYLE_MASK];
        std::string path = platform::Utf8ToCp1251(file);
        // At most 255 bytes are copied and no ending zero is added; the text relies on the zeros
        // already in the record.
        std::memcpy(p.templatePath, path.data(), std::min<size_t>(path.size(), 255));
    } else if (p.kind == kHeaderGiven) {
        std::memset(p.remoteNumber, 0, sizeof p.remoteNumber);
    }
    s.params = p;
    if (!RussianInterface(s.settings.language)) {
        // A national language other than Russian: the full header's templates of its file.
        platform::IniFile language(platform::ProgramFolder() + "/" + s.settings.language);
        s.settings.titl1 = language.ReadString("MovraDrv", "Titl1", "", 255);
        s.settings.titl2 = language.ReadString("MovraDrv", "Titl2", "", 255);
    }
}

// Compares device and inode, so two spellings of a path, or a link and its target, count as one
// file. An output that does not exist yet gives false.
bool SameFile(const char* a, const char* b) {
    struct stat sa, sb;
    if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace
}  // namespace kxcore32

using namespace kxcore32;

// Returns a pointer to constant data that must not be freed. A null or unknown name gives null and
// a size of 0.
KX_EXPORT const uint8_t* FindImgDataResource(const char* name, uint32_t* size) {
    struct Resource {
        const char* name;
        const uint8_t* data;
        const uint32_t* size;
    };
    static const Resource kResources[] = {
        {"FONT_E", resources::kFontE, &resources::kFontESize},
        {"FONT_R", resources::kFontR, &resources::kFontRSize},
        {"EMBLEM", resources::kEmblem, &resources::kEmblemSize},
    };
    for (const Resource& r : kResources) {
        if (name && std::strcmp(name, r.name) == 0) {
            if (size) *size = *r.size;
            return r.data;
        }
    }
    if (size) *size = 0;
    return nullptr;
}

// The low half of the result is the height in rows or an error, the high half the page's
// attribute. The bitmap becomes the caller's; with a null bitmapOut it is deleted and only the
// result comes back.
KX_EXPORT int64_t HBitmapFaxPageLoadWithHeader(const char* path, HBITMAP* bitmapOut, int32_t page, int32_t options,
                                               const HeaderParams* params) {
    if (bitmapOut) *bitmapOut = 0;
    const int32_t info = DocumentInfo(path);
    if (PACKED_FAX_IS_ERROR(info)) return Result(info, 0xFFFFFFFFu);
    HeaderState state;
    state.pages = int32_t(PACKED_FAX_PAGES(info));
    TakeParams(state, params);
    HBITMAP bitmap = 0;
    int64_t result = 0;
    uint32_t attribute = 0;
    // Page 1 of a cover-page template is drawn by the renderer with its fields filled in. If that
    // gives no bitmap, the ordinary loader below takes the page.
    if (page == 1 && (GetCoverTags(path, 1, nullptr) & 0xFFFF) > 0) {
        attribute = PACKED_FAX_ATTRIBUTE(info);
        bitmap = RenderCoverHeader(state, path, state.pages, 1);
        if (bitmap) {
            BITMAP b{};
            platform::GetBitmapObject(bitmap, &b);
            result = Result(b.bmHeight, attribute);
        }
    }
    if (!bitmap) {
        result = HBitmapFaxPageLoad(path, &bitmap, page, options);
        if (int16_t(result & 0xFFFF) < 0 || !bitmap) return result;
        attribute = uint32_t(uint64_t(result) >> 32) & 0xFF;
    }
    // The TIFF path bit says nothing about resolution; left in, it would reach the band as part of
    // the page's attribute.
    attribute &= ~uint32_t(FAX_ATTR_TIFF_PATH);
    // A band that cannot be made is no error for the page: it is returned without a header.
    if (RenderHeaderBand(state, page, attribute) == 0 && state.used > 0) {
        BITMAP p{};
        platform::GetBitmapObject(bitmap, &p);
        if (state.params.headerWord & HEADER_OVER_PAGE) {
            if (state.params.headerWord & HEADER_TRANSPARENT) {
                // White is the transparent colour here, so the page stays visible between the
                // letters.
                TransparentHBitmap2HBitmapNearest(bitmap, 0, 0, kBandWidth, state.used, state.band, 0, 0, kBandWidth,
                                                  state.used, 0xFFFFFF);
            } else {
                StretchHBitmap2HBitmapH(bitmap, 0, 0, kBandWidth, state.used, state.band, 0, 0, kBandWidth, state.used);
            }
        } else {
            BitmapSize dimension{};
            platform::GetBitmapDimension(bitmap, &dimension);
            // The page grows by the height of the band and keeps its depth and dimension: 2200
            // rows with a full header of 78 become 2278.
            HBITMAP stamped = CreateNeedBitmap(p.bmWidth, p.bmHeight + state.used, p.bmBitsPixel, dimension.cx, dimension.cy);
            if (!stamped) {
                platform::DeleteBitmap(bitmap);
                platform::DeleteBitmap(state.band);
                return Result(kStampFailed, 0xFFFFFFFFu);
            }
            StretchHBitmap2HBitmapH(stamped, 0, 0, kBandWidth, state.used, state.band, 0, 0, kBandWidth, state.used);
            StretchHBitmap2HBitmapH(stamped, 0, state.used, p.bmWidth, p.bmHeight, bitmap, 0, 0, p.bmWidth, p.bmHeight);
            platform::DeleteBitmap(bitmap);
            bitmap = stamped;
            // Only the height changes. The high half is passed on whole, because AddHeader2Fax
            // reads more than the attribute byte from it.
            result = Result(p.bmHeight + state.used, uint32_t(uint64_t(result) >> 32));
        }
    }
    if (state.band) platform::DeleteBitmap(state.band);
    if (bitmapOut) {
        *bitmapOut = bitmap;
    } else {
        platform::DeleteBitmap(bitmap);
    }
    return result;
}

// Loads the pages one by one with their header and passes each to GlueColorFaxs for the same
// target file. The first page that fails ends the loop, and its code becomes the result.
KX_EXPORT int32_t AddHeader2Fax(const char* outPath, const char* inPath, const HeaderParams* params) {
    if (!outPath || !inPath) return FAX_ERR_OPEN;
    const int32_t info = DocumentInfo(inPath);
    if (PACKED_FAX_IS_ERROR(info)) return info;
    char description[FAX_DESCRIPTION_TEXT_BYTES] = {};
    GetDescription(inPath, description);
    // Writing onto the input itself goes through a new file that replaces it at the end, so the
    // input is never lost.
    const bool inPlace = SameFile(outPath, inPath);
    const std::string target = inPlace ? std::string(outPath) + ".header-tmp" : std::string(outPath);
    ::unlink(target.c_str());
    HeaderState state;
    TakeParams(state, params);
    // With no header to draw and no cover fields to fill in, a .tif file is copied byte for byte
    // instead of being decoded and coded again; in place there is nothing to do.
    if ((GetCoverTags(inPath, 1, nullptr) & 0xFFFF) == 0 && state.params.headerOff &&
        !(state.params.headerWord & HEADER_FROM_TEMPLATE) && LowerExtension(inPath) == ".tif") {
        if (inPlace) return info;
        std::error_code error;
        std::filesystem::copy_file(inPath, outPath, std::filesystem::copy_options::overwrite_existing, error);
        return error ? -13 : info;
    }
    int32_t result = info;
    const int32_t pages = int32_t(PACKED_FAX_PAGES(info));
    for (int32_t page = 1; page <= pages; ++page) {
        HBITMAP bitmap = 0;
        // Each page takes the parameters anew, so with a header from the settings the clock is
        // read per page and the printed time can move on within one document.
        const int64_t loaded = HBitmapFaxPageLoadWithHeader(inPath, &bitmap, page, kLoadOptions, params);
        if (int16_t(loaded & 0xFFFF) < 0 || !bitmap) {
            result = int32_t(uint32_t(uint64_t(loaded)));
            if (bitmap) platform::DeleteBitmap(bitmap);
            break;
        }
        const uint32_t h = uint32_t(uint64_t(loaded) >> 32);
        int32_t flags;
        if (h & 0x30) {
            const uint32_t quality = (h >> 8) & 0xFF;
            // Maps the value in bits 8 to 15 to a step from 1 to 19: 0 gives 1, 75 gives 81 / 5 =
            // 16, and 89 or more gives 19. The step goes into the flags from bit 20 up.
            const uint32_t q = quality < 90 ? (quality + 6) / 5 : 19;
            flags = int32_t((h & 0xFF0000) | 5 | (q << 20));
        } else {
            // Bits 16 to 23 of h move down to bits 12 to 19 and higher ones are cut off: h =
            // 0x30001 gives 1 | 4 | 0x3000 = 0x3005.
            flags = int32_t((h & 1) | 4 | (((h >> 16) << 12) & 0xFFFFF));
        }
        const HBITMAP list[2] = {bitmap, 0};
        result = GlueColorFaxs(target.c_str(), list, description, nullptr, nullptr, nullptr, 0, flags, nullptr);
        platform::DeleteBitmap(bitmap);
        if (int16_t(result & 0xFFFF) < 0) break;
    }
    if (inPlace) {
        // The temporary file lies beside outPath, so the rename stays within one file system and
        // replaces the input in one step. If the result's low word is negative or the rename
        // fails, the temporary file goes and the input stays as it was.
        if (int16_t(result & 0xFFFF) < 0 || std::rename(target.c_str(), outPath) != 0) {
            ::unlink(target.c_str());
            return int16_t(result & 0xFFFF) < 0 ? result : -13;
        }
    }
    return result;
}

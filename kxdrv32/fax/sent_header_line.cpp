/*
 * Builds the band at the top of a sent page, either as coded rows in the page buffer or as rows of
 * a white bitmap. HeaderTextLines makes the text, EmitBand lays it out with blank rows and dotted
 * rules, and a HeaderRows object hides which of the two targets receives the rows. For bitmaps a
 * rendered cover template can take the place of the text, with the text header as the fallback.
 * RenderHeaderTemplate is normally called first and leaves its result in FaxPages, from where
 * DrawCoverHeader takes it once. Text is formatted in Windows-1251, one byte per character, but
 * passed between functions as UTF-8.
 */
#include "kxdrv32/fax/sent_header_line.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "kxcore32/kxcore32.h"
#include "kxdrv32/fax/header_font.h"
#include "kxdrv32/fax/row_routines.h"
#include "platform/codepage/codepage.h"
#include "platform/gdi/bitmap.h"

namespace fax {
namespace {

// The full header's template pads the sender but does not cut it, so a long name is cut to this
// length before formatting.
constexpr int kSenderChars = 26;
// The bits 00100010 make every fourth pixel black when repeated along the row.
constexpr uint8_t kDottedRule = 0x22;

struct HeaderTemplates {
    const char* line1;
    const char* line2;  // the full header's second line; null for the short kinds
};

// By language (0 Russian, 1 English) and kind (0 full, 1 and 2 short with a recipient, 3 short).
constexpr HeaderTemplates kTemplates[2][3] = {
    {
        {"        %02i/%02i/%4i %02i:%02i:%02i    ОТ: %-25s   ФАКС: %-21s Страница %i/%i",
         "        КОМУ: %-52.52s  КУДА: %-30.30s"},
        {"     %02i/%02i/%4i %02i:%02i:%02i  От: %-25.25s  Куда: %-29.29s  Стр. %i/%i", nullptr},
        {"      %02i/%02i/%4i %02i:%02i:%02i  От: %-56.56s  Страница %i/%i", nullptr},
    },
    {
        {"        %02i/%02i/%02i %02i:%02i:%02i   From: %-25s  Fax No.: %-21s Page %i/%i",
         "        Attn: %-52.52s  To: %-32.32s"},
        {"     %02i/%02i/%4i %02i:%02i:%02i  From: %-25.25s  To: %-30.30s  Page %i/%i", nullptr},
        {"      %02i/%02i/%4i %02i:%02i:%02i  From: %-58.58s  Page %i/%i", nullptr},
    },
};

constexpr const char* kFirstLine[2] = {"Передано  программой  %s  -  %s", "Transmitted with %s software - %s"};

std::string Cp1251(const std::string& utf8) { return platform::Utf8ToCp1251(utf8); }

// printf into a string of Windows-1251 text: widths count characters there.
template <typename... Args>
std::string Format(const std::string& format, Args... args) {
    // snprintf cuts longer text to 511 characters and still terminates it.
    char text[512];
    std::snprintf(text, sizeof text, format.c_str(), args...);
    return text;
}

// Maps the four kinds to three templates: kinds 1 and 2 share one and differ only in the recipient
// text put into it.
int KindIndex(int kind) { return kind == 0 ? 0 : kind == 3 ? 2 : 1; }

// The header's kind; a cover-header template, which only the page bitmaps can carry, is replaced
// by the short header with the addressee, as when the template does not render.
int HeaderKind(const PageSettings& s) { return s.coverHeader ? 1 : std::clamp(s.headerKind, 0, 3); }

}  // namespace

HeaderRows::HeaderRows(CodedPageWriter& coded, bool fine, const HeaderFont& font)
    : coded_(&coded), fine_(fine), font_(font) {}

// Double rows apply at normal resolution only, because at fine resolution the blank, text and rule
// emitters already send each row twice.
HeaderRows::HeaderRows(uint8_t* bits, int rowBytes, int rows, bool fine, bool doubleRows, const HeaderFont& font)
    : bits_(bits), rowBytes_(rowBytes), bitmapRows_(rows), fine_(fine), doubleRows_(!fine && doubleRows), font_(font) {}

// The row is first padded with white to full width, so callers may pass a single byte. `minBits`
// matters only for coded output; a bitmap ignores it.
void HeaderRows::EmitHeaderRow(const uint8_t* row, int bytes, int minBits) {
    bytes = std::clamp(bytes, 0, kRowBytes);
    uint8_t full[kRowBytes] = {};
    std::memcpy(full, row, size_t(bytes));
    if (coded_) {
        coded_->AddRow(full, minBits);
        ++rows_;
        return;
    }
    // Rows beyond the bitmap's height are dropped silently, and `rows_` counts only those stored.
    for (int copy = 0; copy < (doubleRows_ ? 2 : 1) && rows_ < bitmapRows_; ++copy) {
        // The bitmap is bottom-up, so the band fills it from the last stored row backwards: in 400
        // rows, row 0 goes to index 399 and row 1 to 398.
        uint8_t* target = bits_ + size_t(bitmapRows_ - 1 - rows_) * size_t(rowBytes_);
        const int n = std::min(kRowBytes, rowBytes_);
        // Rows arrive with 1 as black while the bitmap has 1 as white, so the copy inverts them;
        // any bytes past the row's width are set to white.
        ScanlineXorCopy(target, full, 0xFFFF, n);
        std::memset(target + n, 0xFF, size_t(rowBytes_ - n));
        ++rows_;
    }
}

void HeaderRows::EmitBlankRows(int count) {
    static const uint8_t kWhite[1] = {0};
    for (int i = 0; i < count * (fine_ ? 2 : 1); ++i) EmitHeaderRow(kWhite, 1);
}

void HeaderRows::EmitTextRows(std::string_view text, int startPixel) {
    for (int fontRow = 0; fontRow < font_.height; ++fontRow) {
        uint8_t row[kRowBytes] = {};
        RenderTextRow(row, kRowBytes, text, fontRow, font_, startPixel);
        for (int copy = 0; copy < (fine_ ? 2 : 1); ++copy) EmitHeaderRow(row, kRowBytes);
    }
}

std::vector<std::string> HeaderTextLines(const FaxPages& pages, int page, const platform::LocalTime& now) {
    const PageSettings& s = pages.settings;
    const FaxSessionParams& session = pages.link.session;
    const int english = s.headerLanguage != 0 ? 1 : 0;
    const int kind = HeaderKind(s);
    std::vector<std::string> lines;
    // EmitBand tests the same condition to decide whether to take this line, so the two must
    // change together.
    if (s.firstLine && page == 1) {
        // The first line turns English when either the header is English or the interface is not
        // Russian, so it can differ in language from the lines below it.
        const int firstEnglish = (english || !s.interfaceRussian) ? 1 : 0;
        std::string text = std::string(kind == 0 ? 8 : 5, ' ') + kFirstLine[firstEnglish];
        lines.push_back(Format(Cp1251(text), Cp1251(s.title).c_str(), Cp1251(s.url).c_str()));
    }
    const int first = s.headerDayFirst ? now.day : now.month;
    const int second = s.headerDayFirst ? now.month : now.day;
    const HeaderTemplates& t = kTemplates[english][KindIndex(kind)];
    const std::string sender = Cp1251(pages.senderText);
    // An empty cover destination falls back to the remote number.
    const std::string destination = session.CoverDestination[0] ? session.CoverDestination : s.remoteNumber;
    const int pagesTotal = pages.counters.documentPages;
    if (kind == 0) {
        // The English full template has a two-digit year field, so 2024 goes in as 24; the other
        // templates take four digits.
        const int year = english ? now.year % 100 : now.year;
        lines.push_back(Format(Cp1251(t.line1), first, second, year, now.hour, now.minute, now.second,
                               sender.substr(0, kSenderChars).c_str(), Cp1251(s.phone).c_str(), page, pagesTotal));
        lines.push_back(Format(Cp1251(t.line2), Cp1251(session.CoverAddressee).c_str(), Cp1251(destination).c_str()));
    } else if (kind == 3) {
        lines.push_back(Format(Cp1251(t.line1), first, second, int(now.year), now.hour, now.minute, now.second,
                               sender.c_str(), page, pagesTotal));
    } else {
        // Kind 1 names the addressee, kind 2 the destination.
        const std::string recipient = kind == 1 ? std::string(session.CoverAddressee) : destination;
        lines.push_back(Format(Cp1251(t.line1), first, second, int(now.year), now.hour, now.minute, now.second,
                               sender.c_str(), Cp1251(recipient).c_str(), page, pagesTotal));
    }
    // Widths were applied to single-byte text; the result goes back to UTF-8, and EmitBand
    // converts it once more for the font.
    for (std::string& line : lines) line = platform::Cp1251ToUtf8(line);
    return lines;
}

// For a length of 100 the rest is 4, so a 12-byte row is needed and the result is 84 bits; 100 +
// 12 gives 112, or 7 x 16.
int AlignmentRowMinBits(int length) {
    const int rest = length % 16;
    if (rest == 0) return -1;
    // A white row of k bytes has k x 8 - 12 bits before its EOL; its own code takes 17.
    int bytes = 16 - rest;
    // A gap of 1 to 3 bytes is too short for a white row, so a whole unit is added: length 30
    // leaves 2 bytes, which become 18, the result is 132 bits and the band ends at 48.
    if (bytes * 8 - 12 < 17) bytes += 16;
    return bytes * 8 - 12;
}

namespace {

// The band's rows, in the order the header kinds lay them out.
void EmitBand(HeaderRows& rows, const FaxPages& pages, int page, const std::vector<std::string>& lines) {
    const PageSettings& s = pages.settings;
    const int kind = HeaderKind(s);
    uint8_t rule[kRowBytes];
    std::memset(rule, kDottedRule, sizeof rule);
    // EmitHeaderRow does not double rows for fine resolution, so the rule has to do it here to
    // keep its thickness on the page.
    auto dottedRule = [&] {
        for (int copy = 0; copy < (rows.Fine() ? 2 : 1); ++copy) rows.EmitHeaderRow(rule, kRowBytes);
    };
    // Walks `lines` in the order HeaderTextLines pushed them: an optional first line, then two
    // lines for kind 0 or one for the others. The index is not checked, so both functions must
    // agree on the count.
    size_t next = 0;
    if (s.firstLine && page == 1) {
        rows.EmitBlankRows(2);
        rows.EmitTextRows(Cp1251(lines[next++]));
        rows.EmitBlankRows(2);
        dottedRule();
    }
    if (kind == 0) {
        rows.EmitBlankRows(4);
        rows.EmitTextRows(Cp1251(lines[next++]));
        rows.EmitTextRows(Cp1251(lines[next++]));
        rows.EmitBlankRows(1);
        dottedRule();
    } else {
        rows.EmitBlankRows(2);
        rows.EmitTextRows(Cp1251(lines[next++]));
        rows.EmitBlankRows(2);
    }
    rows.EmitBlankRows(1);
}

// The cover-header template of the header's kind and language.
const std::string& CoverHeaderFile(const PageSettings& s) {
    // Files 0 to 3 are the kinds for language 0 and 4 to 7 the same kinds for any other language;
    // kind 2 in English takes file 6.
    return s.coverHeaderFiles[size_t(std::clamp(s.headerKind, 0, 3) + (s.headerLanguage != 0 ? 4 : 0))];
}

bool HeaderOn(const FaxPages& pages) { return pages.jobMode != 1 && pages.settings.headerOn; }

// The font when the page gets a header, else null.
const HeaderFont* HeaderFontFor(const FaxPages& pages) { return HeaderOn(pages) ? EngineHeaderFont() : nullptr; }

// The band drawn from the cover-header template rendered for the page, stretched to the band's
// width: at its own height on fine pages and with double-height rows, at half its height
// otherwise. False when the template does not render.
bool DrawCoverHeader(FaxPages& pages, int page, HeaderBitmap& bitmap) {
    // Rendered at the page's load as a rule; a band made without that step renders it now.
    if (!pages.headerTemplateTried) RenderHeaderTemplate(pages, page);
    // The template carries the page number, so it serves one page only: the flag is cleared and
    // the bitmap taken out, and the next page renders its own.
    pages.headerTemplateTried = false;
    const HeldBitmap held(pages.headerTemplate.Release());
    const HBITMAP cover = held.get();
    if (!cover) return false;
    const PageSettings& s = pages.settings;
    BITMAP c{};
    if (!platform::GetBitmapObject(cover, &c)) return false;
    const bool fullHeight = pages.link.session.ResolutionCode != 0 || (s.headerVariant & 1) != 0;
    const int scaledHeight = fullHeight ? c.bmHeight : c.bmHeight / 2;
    // A template taller than the band keeps its proportions: only its top goes in.
    const int height = std::min(scaledHeight, bitmap.rows);
    // Turns the rows that fit back into template rows. A 600-row template at half height scales to
    // 300; in a 200-row band height is 200, and 200 x 600 / 300 takes the top 400 rows. A one-row
    // template halves to 0, hence the guard against dividing by zero.
    const int templateRows = scaledHeight > 0 ? height * c.bmHeight / scaledHeight : 0;
    const HBITMAP band = CreateNeedBitmap(kRowPixels, bitmap.rows, 1, 2040, 1960);
    BITMAP b{};
    // The bits are copied below in one block, which is only right when both bitmaps have the same
    // row length.
    const bool drawn = band && platform::GetBitmapObject(band, &b) && b.bmWidthBytes == kRowBytes;
    if (drawn) {
        if (height > 0) StretchHBitmap2HBitmap(band, 0, 0, kRowPixels, height, cover, 0, 0, c.bmWidth, templateRows);
        std::memcpy(bitmap.bits.data(), b.bmBits, bitmap.bits.size());
        pages.counters.headerLines = height;
    }
    if (band) platform::DeleteBitmap(band);
    return drawn;
}

}  // namespace

bool RenderHeaderTemplate(FaxPages& pages, int page) {
    pages.headerTemplate.Reset();
    // Set even when nothing gets rendered, so DrawCoverHeader does not repeat a failed attempt for
    // the same page.
    pages.headerTemplateTried = true;
    if (!HeaderOn(pages) || !pages.settings.coverHeader) return false;
    const std::string& file = CoverHeaderFile(pages.settings);
    PageLog(pages, " CoverHeader %s", file.c_str());
    HeldBitmap cover(pages.calls.loadCoverPageBitmap
                         ? pages.calls.loadCoverPageBitmap(file, 1, pages.counters.documentPages, page)
                         : HBITMAP(0));
    BITMAP c{};
    // Zero or negative sizes are refused here because the band scales by the template's height and
    // width.
    if (!cover || !platform::GetBitmapObject(cover.get(), &c) || c.bmWidth <= 0 || c.bmHeight <= 0) {
        PageLog(pages, "!! Cover header not drawn: the short header is sent");
        return false;
    }
    PageLog(pages, "Header loaded to bitmap %d*%d %dbit", c.bmWidth, c.bmHeight, c.bmBitsPixel);
    pages.headerTemplate.Reset(cover.Release());
    return true;
}

int RenderHeaderLine(FaxPages& pages, int page) {
    // Cleared before the font check, so a page without a header does not keep the length and row
    // count of the one before.
    pages.codedHeaderBytes = 0;
    pages.counters.headerLines = 0;
    const HeaderFont* font = HeaderFontFor(pages);
    if (!font) return 0;
    if (pages.settings.coverHeader) {
        // The file name is logged only if RenderHeaderTemplate has not run, since it logs the name
        // itself.
        if (!pages.headerTemplateTried) PageLog(pages, " CoverHeader %s", CoverHeaderFile(pages.settings).c_str());
        PageLog(pages, "!! Cover header not available for coded pages: the short header is sent");
    }

    CodedPageWriter coded;
    HeaderRows rows(coded, pages.link.session.ResolutionCode != 0, *font);
    EmitBand(rows, pages, page, HeaderTextLines(pages, page, platform::LocalTimeNow()));
    // Measured only after the whole band is coded, as the padding row depends on its final length;
    // that row is counted in headerLines too.
    const int minBits = AlignmentRowMinBits(int(coded.Bytes().size()));
    if (minBits >= 0) {
        static const uint8_t kWhite[1] = {0};
        rows.EmitHeaderRow(kWhite, 1, minBits);
    }
    std::vector<uint8_t>& bytes = coded.Bytes();
    // A band that does not fit the page buffer is cut to its whole 16-byte units.
    const size_t length = std::min(bytes.size(), size_t(kPageBufferBytes - 16)) & ~size_t(15);
    std::copy_n(bytes.begin(), length, pages.pageBuffer.begin());
    pages.codedHeaderBytes = int32_t(length);
    pages.counters.headerLines = rows.Rows();
    return 0;
}

int RenderHeaderBitmap(FaxPages& pages, int page, HeaderBitmap& bitmap) {
    pages.counters.headerLines = 0;
    const bool fine = pages.link.session.ResolutionCode != 0;
    bitmap.rows = fine ? kHeaderBitmapRows : kHeaderBitmapRows / 2;
    // Made white before anything can return, so a page without a header still gets a blank band of
    // the right size.
    bitmap.bits.assign(size_t(bitmap.rows) * kRowBytes, 0xFF);
    const HeaderFont* font = HeaderFontFor(pages);
    if (!font) return 0;
    // When the template cannot be drawn, control goes on to the text header, which HeaderKind
    // turns into the short form with the addressee.
    if (pages.settings.coverHeader && DrawCoverHeader(pages, page, bitmap)) return 0;
    HeaderRows rows(bitmap.bits.data(), kRowBytes, bitmap.rows, fine, (pages.settings.headerVariant & 1) != 0, *font);
    EmitBand(rows, pages, page, HeaderTextLines(pages, page, platform::LocalTimeNow()));
    pages.counters.headerLines = rows.Rows();
    return 0;
}

}  // namespace fax

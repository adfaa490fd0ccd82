// The header line of sent pages: a band with the date and time, the sender, the own fax number,
// the page number and count, and on the full form a second line with the addressee, at the top
// of every page the engine sends. The band is made as coded rows in front of a page's coded data,
// or as rows of a header bitmap for the pages sent from the page bitmap. The same row emitters
// write the report faxes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kxdrv32/fax/coded_page_writer.h"
#include "kxdrv32/fax/fax_pages.h"
#include "platform/clock/clock.h"

namespace fax {

struct HeaderFont;

// Where the rows of a band go: T.4 lines, or the rows of a bitmap (1 = white, filled from the
// top of a bottom-up bitmap). Rows are doubled as the resolution asks.
class HeaderRows {
public:
    // Coded rows into `coded`; `fine` doubles blank and text rows.
    HeaderRows(CodedPageWriter& coded, bool fine, const HeaderFont& font);
    // Rows into the bitmap's `rows` rows of `rowBytes` (bottom-up); at normal resolution with
    // `doubleRows` every row is stored twice.
    HeaderRows(uint8_t* bits, int rowBytes, int rows, bool fine, bool doubleRows, const HeaderFont& font);

    // One row of `bytes` bytes (1 = black; the rest of the 1728 pixels white), coded with at
    // least `minBits` data bits.
    void EmitHeaderRow(const uint8_t* row, int bytes, int minBits = 0);
    // `count` white rows, each twice at fine resolution.
    void EmitBlankRows(int count);
    // The text (Windows-1251) one font row at a time, each row twice at fine resolution.
    void EmitTextRows(std::string_view text, int startPixel = 0);
    // Rows stored so far, and whether the bitmap is full.
    int Rows() const { return rows_; }
    bool Full() const { return bits_ && rows_ >= bitmapRows_; }
    bool Fine() const { return fine_; }

private:
    CodedPageWriter* coded_ = nullptr;
    uint8_t* bits_ = nullptr;
    int rowBytes_ = 0;
    int bitmapRows_ = 0;
    const bool fine_;
    const bool doubleRows_ = false;
    const HeaderFont& font_;
    int rows_ = 0;
};

// The text lines of page `page`'s header (UTF-8), as the language, kind and date order say;
// the first line the "Transmitted with" line when it is shown.
std::vector<std::string> HeaderTextLines(const FaxPages& pages, int page, const platform::LocalTime& now);

// Renders the band for page `page` as coded rows at the start of the page buffer: its length in
// pages.codedHeaderBytes (a multiple of 16), its rows in pages.counters.headerLines. 0; without
// a header (switched off, a job without one, no font) the length is 0.
int RenderHeaderLine(FaxPages& pages, int page);

// The header band of a page sent from the page bitmaps: 1728 pixels wide, 400 rows (200 at
// normal resolution), bottom-up, 1 = white, filled from the top.
constexpr int kHeaderBitmapRows = 400;
struct HeaderBitmap {
    std::vector<uint8_t> bits;
    int rows = 0;
};

// Renders the band for page `page` into `bitmap` (made white, its rows as the resolution says);
// the rows stored go to pages.counters.headerLines. 0.
int RenderHeaderBitmap(FaxPages& pages, int page, HeaderBitmap& bitmap);

// When the header of page `page` is drawn from a header template: renders the template for the
// page (the document's page count, the session's fields) into pages.headerTemplate, where the band
// of the page bitmap takes it from. False when the header is no template or the template does not
// render; the page's header is then the text header.
bool RenderHeaderTemplate(FaxPages& pages, int page);

// Minimum data bits of the white row that brings a band of `length` bytes to a multiple of 16;
// -1 when it is one already.
int AlignmentRowMinBits(int length);

}  // namespace fax

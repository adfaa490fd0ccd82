#include "kxdrv32/fax/report_faxes.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "kxcore32/kxcore32.h"
#include "kxdrv32/fax/coded_page_writer.h"
#include "kxdrv32/fax/row_routines.h"
#include "platform/gdi/memory_blocks.h"

namespace fax {
namespace {

constexpr uint32_t kCoverPageAttribute = FAX_ATTR_TIFF_PATH;
constexpr uint32_t kSessionCoverPage = 0x1000;
constexpr int kEndOfPageWhiteRows = 8;

int Failed(FaxPages& pages, int32_t result, const std::string& source) {
    pages.link.sessionResult = result;
    pages.currentSource = source;
    return 1;
}

// Rows of 216 bytes turned by 180 degrees: the last row first, each row read from its end.
void RotateRows(std::vector<uint8_t>& rows, int count) {
    std::vector<uint8_t> turned(rows.size());
    for (int y = 0; y < count; ++y) {
        const uint8_t* from = rows.data() + size_t(count - 1 - y) * kRowBytes;
        uint8_t* to = turned.data() + size_t(y) * kRowBytes;
        for (int x = 0; x < kRowBytes; ++x) to[x] = ReversedBits(from[kRowBytes - 1 - x]);
    }
    rows.swap(turned);
}

}  // namespace

std::string TemporaryDocumentPath(const FaxPages& pages, const char* pattern) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, pages.settings.lineNumber);
    return pages.settings.tempFolder + name;
}

int RotateDocumentPage(FaxPages& pages, const std::string& file, int page) {
    FaxSessionParams& s = pages.link.session;
    const int32_t info = GetFaxPageInfo(file.c_str(), page);
    if (PACKED_FAX_IS_ERROR(info) || info == 0) {
        int32_t code = int16_t(info & 0xFFFF);
        return Failed(pages, (code == -11 || code == -12) ? kResultNoMemory : info == 0 ? kResultNoPage : std::abs(info), file);
    }
    pages.counters.documentPages = int32_t(PACKED_FAX_PAGES(info));
    const uint32_t attribute = PACKED_FAX_ATTRIBUTE(info);
    s.ResolutionCode = int32_t(attribute & ~kCoverPageAttribute);
    if (attribute & kCoverPageAttribute) {
        s.SessionFlags |= kSessionCoverPage;
    } else {
        s.SessionFlags &= ~kSessionCoverPage;
    }
    if (pages.description.empty()) {
        char text[FAX_DESCRIPTION_TEXT_BYTES] = "";
        if (GetDescription(file.c_str(), text) == 0) pages.description = text;
    }

    HGLOBAL block = 0;
    const int64_t loaded = BlindFaxPageLoad(file.c_str(), &block, page, 1, 0, pages.settings.autoCorrection);
    const int32_t word = int32_t(loaded & 0xFFFFFFFF);
    const uint8_t* data = block ? static_cast<const uint8_t*>(platform::GlobalLock(block)) : nullptr;
    if (word < 0 || !data) {
        if (block) platform::GlobalFree(block);
        return Failed(pages, word < 0 ? std::abs(word) : kResultNoMemory, file);
    }
    const int count = word & 0x7FFF;
    std::vector<uint8_t> rows(data, data + size_t(count) * kRowBytes);
    platform::GlobalFree(block);
    RotateRows(rows, count);

    const std::string path = TemporaryDocumentPath(pages, "$RotFax$%d.kxf");
    pages.tempDocument = path;
    pages.currentSource = path;
    TemporaryFaxDocument document;
    if (!document.Create(path)) return Failed(pages, kResultFileCreate, path);

    CodedPageWriter coded;
    coded.OpenPage();
    auto row = [&](int y) { return rows.data() + size_t(y) * kRowBytes; };
    if (s.ResolutionCode != 0) {
        for (int y = 0; y < count; ++y) {
            coded.AddInvertedRow(row(y));
            document.Flush(coded);
        }
    } else if (count > 0) {
        // Rows come at fine spacing: two make one normal row. Each second row is kept whole and
        // the one after it joins through a mask that drops one pixel in four, at alternating
        // places, so thin strokes of both survive without thickening the page.
        uint8_t merged[kRowBytes];
        std::memset(merged, 0, sizeof merged);
        ScanlineOrNotMasked(merged, row(0), 0xBBBB, kRowBytes);
        coded.AddRow(merged);
        uint16_t mask = 0xEEEE;
        for (int y = 1; y + 1 < count; y += 2) {
            ScanlineXorCopy(merged, row(y), 0xFFFF, kRowBytes);
            ScanlineOrNotMasked(merged, row(y + 1), mask, kRowBytes);
            coded.AddRow(merged);
            mask = mask == 0xBBBB ? 0xEEEE : 0xBBBB;
            document.Flush(coded);
        }
    }
    const int codedRows = coded.Rows();
    coded.AddWhiteRows(kEndOfPageWhiteRows);
    coded.ClosePage();
    if (!document.EndPage(coded, codedRows) || !document.Finish(s.ResolutionCode)) {
        return Failed(pages, kResultFileCreate, path);
    }
    return 0;
}

}  // namespace fax

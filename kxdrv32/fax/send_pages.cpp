#include "kxdrv32/fax/send_pages.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "kxcore32/kxcore32.h"
#include "kxdrv32/fax/report_faxes.h"
#include "kxdrv32/fax/row_routines.h"
#include "kxdrv32/fax/sent_header_line.h"
#include "platform/clock/clock.h"

namespace fax {
namespace {

constexpr uint32_t kCoverPageAttribute = FAX_ATTR_TIFF_PATH;  // attribute bit 6
constexpr uint32_t kSessionCoverPage = 0x1000;
constexpr int kSlowPageLoadMs = 4500;

bool IsTiffKind(const std::string& file) {
    std::string extension = LowerExtension(file);
    return extension == ".tif" || extension == ".kxc";
}

// The attribute byte of a document or page: the resolution and colour bits become the session's
// resolution code, bit 6 (a cover page with fields) a session flag.
void TakeAttributes(FaxSessionParams& session, uint32_t attribute) {
    session.ResolutionCode = int32_t(attribute & ~kCoverPageAttribute);
    if (attribute & kCoverPageAttribute) {
        session.SessionFlags |= kSessionCoverPage;
    } else {
        session.SessionFlags &= ~kSessionCoverPage;
    }
}

// PDF documents are described by the PDF reader of kxcore32 once it exports one.
int32_t DocumentInfoOfPdf(const std::string&) { return FAX_ERR_NOT_FAX_DOCUMENT; }

// A TIFF page 1 that carries cover-page fields.
bool DocumentHasCoverFields(const std::string& file) {
    const int32_t tags = GetCoverTags(file.c_str(), 1, nullptr);
    return !PACKED_FAX_IS_ERROR(tags) && (tags & 0x7FFF) != 0;
}

// The document's description text becomes the line's, unless it has one.
void TakeDescription(FaxPages& pages, const std::string& file) {
    if (!pages.description.empty()) return;
    char text[FAX_DESCRIPTION_TEXT_BYTES] = "";
    if (GetDescription(file.c_str(), text) == 0) pages.description = text;
}

int FailWith(FaxPages& pages, int32_t result, const std::string& source) {
    pages.link.sessionResult = result;
    pages.currentSource = source;
    return 1;
}

std::string MissingPageText(const std::string& file, int page) {
    return file + "  /errpage=" + std::to_string(page);
}

int LimitedPages(const FaxPages& pages, int documentPages) {
    return pages.lastPageToSend > 0 ? std::min(documentPages, pages.lastPageToSend) : documentPages;
}

}  // namespace

int CheckDocumentPages(FaxPages& pages, int page, const std::string& file) {
    FaxSessionParams& s = pages.link.session;
    s.StartsWithCoverPage = 0;
    s.DocumentAttributes = 0;
    int32_t info;
    if (LowerExtension(file) == ".pdf") {
        info = DocumentInfoOfPdf(file);
    } else {
        uint8_t header[2048];
        int32_t coding = 0;
        info = ReadFaxBlockInfo(file.c_str(), header, page, 0, nullptr, nullptr, &coding);
        if (info == 0) return FailWith(pages, kResultNoPage, MissingPageText(file, page));
        if (PACKED_FAX_IS_ERROR(info) && int16_t(info & 0xFFFF) == -9 && IsTiffKind(file)) {
            info = GetTiffInfo(file.c_str(), nullptr);
        } else if (!PACKED_FAX_IS_ERROR(info) && coding != 2 && coding != 3) {
            return FailWith(pages, kResultCoding, file);
        }
    }
    // A reader that finds nothing is a failure too, never a document of no pages.
    if (info == 0) return FailWith(pages, kResultNoPage, MissingPageText(file, page));
    if (PACKED_FAX_IS_ERROR(info)) return FailWith(pages, std::abs(info), file);

    const uint32_t attribute = PACKED_FAX_ATTRIBUTE(info);
    TakeAttributes(s, attribute);
    pages.counters.documentPages = int32_t(PACKED_FAX_PAGES(info));
    if (pages.counters.documentPages < page) return FailWith(pages, kResultNoPage, MissingPageText(file, page));
    // The send's range ends its document: its last page gets the end-of-document message.
    pages.counters.documentPages = std::max(LimitedPages(pages, pages.counters.documentPages), page);

    s.DocumentAttributes = int32_t(attribute & ~kCoverPageAttribute);
    if (page == 1 && IsTiffKind(file) && DocumentHasCoverFields(file)) {
        // The fields are filled in only on a page bitmap; without one the page goes as stored,
        // at its own resolution.
        if (pages.calls.loadPageForView) {
            s.StartsWithCoverPage = 1;
            int32_t second = GetFaxPageInfo(file.c_str(), 2);
            if (second > 0) s.DocumentAttributes = int32_t(PACKED_FAX_ATTRIBUTE(second) & ~kCoverPageAttribute);
        } else {
            PageLog(pages, "!! Cover page fields not available without page bitmaps: page 1 is sent as stored");
        }
    }
    if (pages.calls.startPreload) pages.calls.startPreload(file, page);
    return 0;
}

int LoadPageToSend(FaxPages& pages, const std::string& file, int page) {
    const uint32_t started = platform::TickCount();
    const PageSettings& settings = pages.settings;
    FaxSessionParams& s = pages.link.session;
    PageLog(pages, "Load page %d, header options: %d,%d,%d%s", page, settings.headerOn ? 1 : 0,
            settings.headerKind, settings.headerVariant, s.RotatePage ? " rotate" : "");
    if (pages.calls.releasePageBitmaps) pages.calls.releasePageBitmaps();
    // A new page: its pieces are read from its start and its lines counted from 0.
    pages.counters.pageBlocksRead = 0;
    pages.counters.pageLines = 0;
    pages.counters.pageBadLines = 0;
    pages.counters.runBadLines = 0;

    LoadedBitmap bitmap;
    // A band drawn from a header template travels only on a page bitmap: a page goes there for it
    // once the template has rendered, otherwise it keeps its coded data and the text header. A
    // page to be turned is turned in its coded data, so it keeps the text header too.
    pages.headerTemplate.Reset();
    pages.headerTemplateTried = false;
    const bool templateBand = pages.headerPending == 1 && pages.calls.loadPageForView && !s.RotatePage &&
                              RenderHeaderTemplate(pages, page);
    // Without the engine's bitmap loader every page goes from its coded data.
    int loaded = pages.calls.loadPageForView ? pages.calls.loadPageForView(file, page, bitmap, templateBand) : 1;
    if (loaded < 0) {
        pages.link.sessionResult = 1;
        return -1;
    }
    pages.pageFromBitmap = loaded == 0;
    if (loaded == 0) {
        pages.pageFile = file;
        pages.pageNumber = page;
        if (templateBand && (bitmap.attribute & ~kCoverPageAttribute) <= FAX_ATTR_FINE) {
            // A black-and-white page goes at its own resolution, as from its coded data.
            TakeAttributes(s, bitmap.attribute);
            TakeDescription(pages, file);
        }
        pages.counters.documentPages = LimitedPages(pages, pages.counters.documentPages);
        pages.counters.storedPageLines = bitmap.height;
    } else {
        pages.headerTemplate.Reset();
        if (s.RotatePage && RotateDocumentPage(pages, file, page) != 0) return -1;
        int r = LoadNativeFaxPage(pages, file, page);
        if (r < 0) return r;
        if (r == 1) {
            // A page the document does not have ends the send: the page buffer still holds the
            // page before it.
            FailWith(pages, kResultNoPage, MissingPageText(file, page));
            return -1;
        }
    }

    const int ms = int(platform::TickCount() - started);
    char bitmapText[64] = "";
    if (loaded == 0) {
        std::snprintf(bitmapText, sizeof bitmapText, " to bitmap %d*%d %dbit", bitmap.width, bitmap.height,
                      bitmap.bitsPerPixel);
    }
    const bool slow = ms > kSlowPageLoadMs;
    PageLog(pages, "Page is loaded%s, load time: %d ms%s", bitmapText, ms, slow ? ", (exceeding of valid)" : "");
    if (slow && settings.demoLine) {
        // The demonstration line plays a real call's timing: a load this slow loses the call.
        pages.link.sessionResult = pages.counters.currentPage <= 1 ? kResultNoFaxConnection : kResultDisconnected;
        return kSessionEndedByRemote;
    }
    return 0;
}

int LoadNativeFaxPage(FaxPages& pages, const std::string& file, int page) {
    FaxSessionParams& s = pages.link.session;
    FaxPageCounters& c = pages.counters;
    const bool rotated = s.RotatePage != 0;
    const std::string path = rotated ? pages.tempDocument : file;
    const int pageRead = rotated ? 1 : page;
    pages.pageFile = file;
    pages.pageNumber = page;
    pages.currentSource = path;

    uint8_t header[2048];
    int32_t fd = -1, left = 0, coding = 0;
    const int32_t info = ReadFaxBlockInfo(path.c_str(), header, pageRead, c.pageBlocksRead, &fd, &left, &coding);
    auto closeFile = [&] {
        if (fd >= 0) ::close(fd);
        fd = -1;
    };
    if (PACKED_FAX_IS_ERROR(info)) {
        pages.link.sessionResult = std::abs(info);
        closeFile();
        return -1;
    }
    c.storedPageLines = int32_t(PACKED_FAX_LINES(info));
    if (info != 0 && coding != 2 && coding != 3) {
        pages.link.sessionResult = kResultCoding;
        closeFile();
        return -1;
    }
    if (!rotated) TakeDescription(pages, path);
    if (info == 0 || PACKED_FAX_PAGES(info) == 0) {
        closeFile();
        return 1;
    }
    TakeAttributes(s, PACKED_FAX_ATTRIBUTE(info));
    c.documentPages = LimitedPages(pages, int(PACKED_FAX_PAGES(info)));
    c.pageDataBytes = 0;
    c.morePageData = 1;

    if (pages.headerPending == 1) {
        pages.headerPending = 0;
        c.headerLines = 0;
        RenderHeaderLine(pages, page);
        // Zero bytes up to a multiple of 16 are fill bits before the page's first EOL.
        int bytes = std::min(pages.codedHeaderBytes, kPageBufferBytes);
        int rounded = std::min((bytes + 15) & ~15, kPageBufferBytes);
        std::fill(pages.pageBuffer.begin() + bytes, pages.pageBuffer.begin() + rounded, uint8_t{0});
        c.pageDataBytes = rounded;
    }
    const int room = kPageBufferBytes - c.pageDataBytes;
    if (room <= 0) {
        closeFile();
        return 0;
    }
    const int want = std::min(left, room);
    if (left < room) c.morePageData = 0;
    int got = 0;
    while (got < want) {
        ssize_t n = ::read(fd, pages.pageBuffer.data() + c.pageDataBytes + got, size_t(want - got));
        if (n < 0) {
            closeFile();
            pages.link.sessionResult = kResultReadError;
            return -1;
        }
        if (n == 0) break;
        got += int(n);
    }
    if (coding == 2) {
        for (int i = 0; i < got; ++i) {
            uint8_t& b = pages.pageBuffer[size_t(c.pageDataBytes + i)];
            b = ReversedBits(b);
        }
    }
    c.pageBlocksRead += got / 16;
    if (got < want) c.morePageData = 0;
    c.pageDataBytes += got;
    closeFile();
    return 0;
}

void AddPageLineTotals(FaxPages& pages) {
    pages.counters.documentLines += pages.counters.pageLines;
    pages.counters.documentBadLines += pages.counters.pageBadLines;
}

}  // namespace fax

#include "kxdrv32/fax/fax_pages.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "shared_records/logbook_record.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/page_view.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/core/settings/line_settings.h"
#include "kxdrv32/fax/cover_page_bitmap.h"
#include "kxdrv32/fax/hdlc_frames.h"
#include "kxdrv32/fax/page_bitmap_loader.h"
#include "kxdrv32/fax/page_preload.h"
#include "kxdrv32/fax/page_view_image.h"
#include "platform/gdi/bitmap.h"
#include "platform/paths/data_folders.h"

namespace fax {

int ModemPageOutput::PutCodedBytes(std::span<const uint8_t> bytes) {
    AppendDleData(bytes, queued_);
    if (queued_.size() < chunk_) return 0;
    chunk_ = std::min(chunk_ * 2, kLargestChunk);
    return Flush();
}

int ModemPageOutput::Flush() {
    if (queued_.empty()) return 0;
    int r = port_.WriteBytes(queued_);
    queued_.clear();
    return r;
}

void HeldBitmap::Reset(HBITMAP bitmap) {
    if (handle_ && handle_ != bitmap) platform::DeleteBitmap(handle_);
    handle_ = bitmap;
}

void LoadPageSettings(PageSettings& out, const LineSettings& line, const EngineSettings& engine) {
    out.autoCorrection = line.autoCorrection;
    out.correctionInpFaxPage = line.correctionInpFaxPage;
    out.colorTiffRecompression = line.colorTiffRecompression;
    out.jpegQualityOut = line.jpegQualityOut;
    out.convert2Pdf = line.convert2Pdf;
    out.manRecPrint = line.manRecPrint;
    out.autoRecPrint = line.autoRecPrint;
    out.quickPrint = line.quickPrint;
    out.headerDayFirst = engine.headerDateOrder != 'A';
    out.headerOn = line.headerOff == 0;
    out.headerLanguage = line.headerLanguage;
    out.headerKind = line.headerLayout1;
    out.headerVariant = line.headerLayout2;
    out.firstLine = line.firstLine != 0;
    out.coverHeader = line.headerShortFlag;
    out.coverHeaderFiles = line.coverHeaderFile;
    out.title = engine.title;
    out.url = engine.url;
    out.phone = line.phone;
}

void PreparePages(FaxPages& pages, LineContext& line) {
    {
        std::lock_guard lock(line.settingsLock);
        std::lock_guard engineLock(gEngine.settingsLock);
        LoadPageSettings(pages.settings, line.settings, gEngine.settings);
    }
    PageSettings& s = pages.settings;
    const SessionState& session = line.session;
    s.lineNumber = line.lineNumber;
    s.multiLine = IsMultiLine();
    s.demoLine = line.demoJob != 0;
    s.tempFolder = DataFolderPath(platform::kTempFolderName);
    // The folder that holds the log book, which may be one of another spelling.
    s.serviceFolder = DataFilePath(platform::kServiceFolderName, kLogBookFileName);
    s.serviceFolder.resize(s.serviceFolder.size() - std::strlen(kLogBookFileName));
    s.headerOn = session.headerOff == 0;
    s.headerLanguage = session.headerLanguage;
    s.headerKind = session.headerLayout1;
    s.headerVariant = session.headerLayout2;
    s.remoteNumber = session.remoteNumberText.empty() ? session.dialNumber : session.remoteNumberText;
    pages.senderText = session.senderText;
    pages.description = session.description;
    LineContext* ctx = &line;
    pages.calls.releasePageBitmaps = [ctx] { ReleasePageBitmaps(ctx); };
    FaxPages* sessionPages = &pages;
    pages.calls.drawReceivedLines = [ctx, sessionPages] {
        DrawReceivedLines(ctx, sessionPages->view.rowCounter, sessionPages->counters.pageLines);
    };
    pages.calls.refreshPageView = [ctx] { RefreshPageView(ctx); };
    pages.calls.loadPageForView = [ctx](const std::string& file, int page, LoadedBitmap& loaded,
                                        bool forHeaderTemplate) {
        return LoadPageForView(ctx, file, page, loaded, forHeaderTemplate);
    };
    pages.calls.pageBitmapRows = [ctx](PageBitmapRows& rows) { return ReadPageBitmapRows(ctx, rows); };
    pages.calls.updatePageViewImage = [ctx] { UpdatePageViewImage(ctx); };
    pages.calls.startPreload = [ctx](const std::string& file, int firstPage) { StartPagePreload(ctx, file, firstPage); };
    pages.calls.stopPreload = [ctx] { StopPagePreload(ctx); };
    pages.calls.loadCoverPageBitmap = [ctx](const std::string& templatePath, int templatePage, int pageCount,
                                            int currentPage) {
        return LoadCoverPageBitmap(ctx, templatePath, templatePage, pageCount, currentPage);
    };
}

void PageLog(FaxPages& pages, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    pages.link.port.Log(text);
}

std::string LowerExtension(const std::string& path) {
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = path.substr(dot);
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension;
}

}  // namespace fax

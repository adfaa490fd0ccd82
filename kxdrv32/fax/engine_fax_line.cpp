#include "kxdrv32/fax/engine_fax_line.h"

#include "kxdrv32/core/engine_libraries.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/page_view.h"
#include "kxdrv32/fax/page_view_image.h"
#include "kxdrv32/fax/received_fax_pdf.h"
#include "kxdrv32/fax/received_page_printing.h"

namespace fax {
namespace {

// kxcommon's answer is a flag: nonzero when the print job was handed over.
int PrintWithClientLibrary(const std::string& file, int page) {
    PrintFaxPageFn* print = gLibraries.printFaxPage;
    return print && print(file.c_str(), page) != 0 ? 0 : -1;
}

}  // namespace

void EngineFaxLine::PrintReceivedPage(const std::string& file, int page) {
    const ReceivedPrintSettings settings = ReadSetting(ctx_, [](const LineSettings& s) {
        return ReceivedPrintSettings{s.quickPrint != 0, s.autoRecPrint != 0, s.manRecPrint != 0};
    });
    fax::PrintReceivedPage(link_, settings, ctx_->sessionLog.autoAnswered != 0,
                           gLibraries.printFaxPage ? &PrintWithClientLibrary : nullptr, file, page);
}

void EngineFaxLine::ReceivedFileKept(const std::string& file) {
    if (!pages_ || file.empty() || file != pages_->receivedPath) return;
    // The TIFF stays beside the PDF while the pages printed on reception are still read from it.
    pages_->callAnsweredAutomatically = ctx_->sessionLog.autoAnswered != 0 ? 1 : 0;
    ConvertReceivedFaxToPdf(*pages_);
}

EngineFaxLine::~EngineFaxLine() { ::CloseViewMapping(ctx_); }

void EngineFaxLine::ResetPageView() {
    const bool receiving = pages_ && pages_->transferMode == kTransferReceive;
    ::ResetPageView(ctx_, kResetRepaint, receiving);
    if (!pages_) return;
    PageViewState& v = ctx_->pageView;
    if (!v.display.load() || ValidViewScale(ctx_->viewScale) != v.scale) SetViewScale(ctx_);
    SetScrollSteps(ctx_, link_.session.ResolutionCode);
    PageView& view = pages_->view;
    view.active = 1;
    view.reduction = v.scale;
    view.grey = 1;  // the page face draws black and white from grey rows as the user asks
    view.totalRows = v.capacity;
    view.verticalPeriod = v.verticalStep;
    view.rowWeight = v.rowWeight;
    view.image = v.display.load();
    view.rowCounter = 0;
}

void EngineFaxLine::CreateViewMapping() {
    const bool sending = pages_ && pages_->transferMode == kTransferSend;
    if (!PageViewsPublished()) return;
    if (!sending && (ctx_->faxSession.SessionFlags & (kSessionColour | kSessionFullColour))) return;
    if (::CreateViewMapping(ctx_) != 0) {
        link_.port.Log(sending ? "!! Page view not available: the page is sent without it"
                               : "!! Page view not available: the page is received without it");
        return;
    }
    // A page sent from its bitmap was reduced when it was loaded; the view gets all of it now.
    if (sending) UpdatePageViewImage(ctx_);
}

void EngineFaxLine::CloseViewMapping() { ::CloseViewMapping(ctx_); }

}  // namespace fax

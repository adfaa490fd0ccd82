#include "kxdrv32/fax/engine_fax_line.h"

#include "kxdrv32/core/engine_libraries.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/page_view.h"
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

void EngineFaxLine::CreateViewMapping() {
    if (!PageViewsPublished() || (ctx_->faxSession.SessionFlags & (kSessionColour | kSessionFullColour))) return;
    if (::CreateViewMapping(ctx_) != 0) link_.port.Log("!! Page view not available: the page is received without it");
}

void EngineFaxLine::CloseViewMapping() { ::CloseViewMapping(ctx_); }

}  // namespace fax

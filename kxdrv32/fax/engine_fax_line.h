// The line of a fax session run by the engine: the modem calls of a Class 1 line, with the page
// view and the printing of received pages of the line's context.
#pragma once

#include <string>

#include "kxdrv32/fax/fax_pages.h"
#include "kxdrv32/voice/modem_call_line.h"

struct LineContext;

namespace fax {

class EngineFaxLine : public voice::ModemCallLine {
public:
    EngineFaxLine(FaxLink& link, LineContext* ctx) : ModemCallLine(link), ctx_(ctx) {}
    // A sent page's view lasts until the session ends.
    ~EngineFaxLine() override;
    // The session's pages, whose line coder draws into the line's display buffer.
    void AttachPages(FaxPages* pages) { pages_ = pages; }

    // Through the client library's printer, as the line's print settings ask.
    void PrintReceivedPage(const std::string& file, int page) override;
    // A new page: the line's counters start again and the line coder draws into the display
    // buffer at the line's scale.
    void ResetPageView() override;
    // The published view of the page being sent or received; a received colour page is left to
    // the colour receiver, a page sent from its bitmap is published whole.
    void CreateViewMapping() override;
    void CloseViewMapping() override;
    // A kept received document becomes a PDF where the line's settings ask for one; the PDF is
    // then the session's message file.
    void ReceivedFileKept(const std::string& file) override;

private:
    LineContext* ctx_;
    FaxPages* pages_ = nullptr;
};

}  // namespace fax

// The line of a fax session run by the engine: the modem calls of a Class 1 line, with the page
// view and the printing of received pages of the line's context.
#pragma once

#include <string>

#include "kxdrv32/voice/modem_call_line.h"

struct LineContext;

namespace fax {

class EngineFaxLine : public voice::ModemCallLine {
public:
    EngineFaxLine(FaxLink& link, LineContext* ctx) : ModemCallLine(link), ctx_(ctx) {}

    // Through the client library's printer, as the line's print settings ask.
    void PrintReceivedPage(const std::string& file, int page) override;
    // While the engine publishes page views; a colour page is left to the colour receiver.
    void CreateViewMapping() override;
    void CloseViewMapping() override;

private:
    LineContext* ctx_;
};

}  // namespace fax

// Printing each received page as it arrives, when the line's print settings ask for it.
#pragma once

#include <string>

#include "kxdrv32/fax/fax_port.h"

namespace fax {

struct ReceivedPrintSettings {
    bool quickPrint = false;    // print during the reception
    bool autoRecPrint = false;  // ... calls answered automatically
    bool manRecPrint = false;   // ... manual receptions
};

// The printer of fax pages (the client library's); 0 when the page was printed.
using PrintFaxPageCall = int (*)(const std::string& file, int page);

// Hands the page to printing under the engine-wide printing lock: 0 when it was printed, -1 when
// the settings do not ask for it or no printer is to be had.
int PrintReceivedPage(FaxLink& link, const ReceivedPrintSettings& settings, bool answeredAutomatically,
                      PrintFaxPageCall print, const std::string& file, int page);

}  // namespace fax

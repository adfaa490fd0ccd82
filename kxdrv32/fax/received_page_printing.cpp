/*
 * Decides from the print settings and the way the call was answered whether a received page goes
 * to the printer. A page the settings exclude is passed over silently, while a missing printer or
 * a failed job is logged.
 */
#include "kxdrv32/fax/received_page_printing.h"

#include <mutex>
#include <string>

#include "kxdrv32/core/engine_libraries.h"
#include "kxdrv32/fax/session_parameters.h"

namespace fax {

int PrintReceivedPage(FaxLink& link, const ReceivedPrintSettings& settings, bool answeredAutomatically,
                      PrintFaxPageCall print, const std::string& file, int page) {
    if (!settings.quickPrint) return -1;
    if (!(answeredAutomatically ? settings.autoRecPrint : settings.manRecPrint)) return -1;
    if (!print) {
        link.port.Log("!! Printing not available: the received page is not printed");
        return -1;
    }
    // Taken after the checks, so a line that prints nothing does not wait for another line's job.
    std::lock_guard<std::mutex> lock(EnginePrintLock());
    SessionLog(link, "StartPrinting Page %d", page);
    if (print(file, page) == 0) return 0;
    // The hand-off writes a job into the data folder's Spool folder; without one nothing prints.
    link.port.Log("!! Printing: the print job of page " + std::to_string(page) + " could not be written");
    return -1;
}

}  // namespace fax

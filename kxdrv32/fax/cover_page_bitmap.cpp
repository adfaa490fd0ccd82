/*
 * Fills a cover template with the line's session values and has the loaded library draw it as a
 * bitmap. LoadCoverPageBitmap gathers the values, waits for the one semaphore, renders and
 * releases it. All lines share that semaphore, so a slow render on one line holds up the others
 * until their own wait runs out.
 */
#include "kxdrv32/fax/cover_page_bitmap.h"

#include <chrono>
#include <cstring>

#include "kxdrv32/core/engine_libraries.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "platform/clock/clock.h"

namespace fax {
namespace {

// The session fields are fixed-size arrays; strnlen stops at the array's end, so a field filled to
// its last byte without a terminator is still read within bounds.
std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

HeaderTime CallTime() {
    const platform::LocalTime now = platform::LocalTimeNow();
    return HeaderTime{now.year, now.month, now.dayOfWeek, now.day, now.hour, now.minute, now.second, now.milliseconds};
}

}  // namespace

std::binary_semaphore& CoverPageSemaphore() {
    static std::binary_semaphore semaphore{1};
    return semaphore;
}

HBITMAP LoadCoverPageBitmap(LineContext* ctx, const std::string& templatePath, int templatePage, int pageCount,
                            int currentPage, int waitMs) {
    CoverPageToHBitmapFn* render = gLibraries.coverPageToHBitmap;
    if (!render) return 0;
    LogText(ctx, "Cover loading");
    const FaxSessionParams& s = ctx->faxSession;
    // The values structure holds bare pointers, so these copies must live until the render call
    // has returned.
    const std::string addressee = FieldText(s.CoverAddressee, sizeof s.CoverAddressee);
    const std::string destination = FieldText(s.CoverDestination, sizeof s.CoverDestination);
    const std::string ownFaxId = ReadSetting(ctx, [](const LineSettings& line) { return line.phone; });
    const std::string& sender = ctx->session.senderText;
    const std::string& remoteNumber = ctx->session.remoteNumberText;
    TCoverFieldValues values{};
    values.addressee = addressee.c_str();
    values.destination = destination.c_str();
    values.sender = sender.c_str();
    values.ownFaxId = ownFaxId.c_str();
    values.pages = uint16_t(pageCount);
    values.currentPage = uint16_t(currentPage);
    values.time = CallTime();
    values.remoteNumber = remoteNumber.c_str();
    if (!CoverPageSemaphore().try_acquire_for(std::chrono::milliseconds(waitMs))) {
        LogText(ctx, "!! TIMEOUT - VCL BUSY !!");
        // Nothing was acquired on this path, so nothing is released: an extra release would let
        // two renders run at once.
        return 0;
    }
    const HBITMAP bitmap = render(templatePath.c_str(), templatePage, &values, 0);
    CoverPageSemaphore().release();
    return bitmap;
}

}  // namespace fax

// Cover pages rendered through the cover-page library: a template page with the fields of the
// line's session filled in, for a cover page sent first and for a header band drawn from a
// cover-header template.
#pragma once

#include <semaphore>
#include <string>

#include "platform/gdi/gdi_types.h"

struct LineContext;

namespace fax {

constexpr int kCoverPageWaitMs = 20000;

// One call into the cover-page library at a time, for all lines: its drawing was not made for
// two callers at once.
std::binary_semaphore& CoverPageSemaphore();

// Page `templatePage` of the template with the fields of the line's session: the job's addressee
// and destination, the sender, the line's own fax number, `pageCount` and `currentPage`, the local
// time and the number of the call. The bitmap is the caller's; 0 when the library has no renderer,
// the page cannot be rendered, or the library stays busy longer than `waitMs` (then the log says
// "!! TIMEOUT - VCL BUSY !!").
HBITMAP LoadCoverPageBitmap(LineContext* ctx, const std::string& templatePath, int templatePage, int pageCount,
                            int currentPage, int waitMs = kCoverPageWaitMs);

}  // namespace fax

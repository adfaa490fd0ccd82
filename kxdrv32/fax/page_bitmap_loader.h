// The pages a line sends from its page bitmap: the cover page with the session's field values,
// and grey, colour and picture pages, loaded into the line's page bitmap where the page view
// shows them and the bitmap-page sender reads them.
#pragma once

#include <string>

#include "kxdrv32/fax/fax_pages.h"

struct LineContext;

namespace fax {

// Whether the page goes from a bitmap: the cover page, or a page whose attribute byte (without
// the TIFF-path bit) says more than "normal or fine black and white".
bool PageNeedsBitmap(const FaxSessionParams& session, int page, uint32_t attribute);

// Loads the page into the line's page bitmap: 0 when it is there (`loaded` describes it), 1 when
// the page goes from its coded data, -1 when a page that needs a bitmap cannot be loaded. With
// `forHeaderTemplate` a page that needs no bitmap of its own is loaded too, for the band drawn
// from a header template; when it cannot be, it goes from its coded data (1).
int LoadPageForView(LineContext* ctx, const std::string& file, int page, LoadedBitmap& loaded,
                    bool forHeaderTemplate = false);

// The line's page bitmap for the sender, held; false when there is none or its bits cannot be
// read.
bool ReadPageBitmapRows(LineContext* ctx, PageBitmapRows& rows);

}  // namespace fax

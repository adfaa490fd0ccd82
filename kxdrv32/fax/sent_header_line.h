// The header line of sent pages: the band of date and time, sender, fax number, page number and
// addressee at the top of every page the engine sends.
#pragma once

#include "kxdrv32/fax/fax_pages.h"

namespace fax {

// Renders the band for page `page` as coded rows at the start of the page buffer; their length
// goes to pages.codedHeaderBytes and their rows to pages.counters.headerLines.
int RenderHeaderLine(FaxPages& pages, int page);

}  // namespace fax

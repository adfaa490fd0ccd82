// Pages for sending: the check of a document before the call, and the loading of each page,
// either into the line's page bitmap (by the engine) or as coded data in pieces of the page
// buffer with the header line in front.
#pragma once

#include <cstdint>
#include <string>

#include "kxdrv32/fax/fax_pages.h"

namespace fax {

// 0 when the document can be sent from `page`, 1 when it cannot (the session result is set and
// the current source path names the file, with "  /errpage=" for a missing page). The page count
// it sets ends at the send's last page when one is set.
int CheckDocumentPages(FaxPages& pages, int page, const std::string& file);

// 0 when the page is ready (in the page bitmap, or its first piece in the page buffer), negative
// on failure.
int LoadPageToSend(FaxPages& pages, const std::string& file, int page);

// The next piece of the page's coded data into the page buffer (the header line first, for the
// first piece of a page that gets one). 0 when data was loaded (possibly none), 1 when the page
// does not exist, -1 on failure with the session result set.
int LoadNativeFaxPage(FaxPages& pages, const std::string& file, int page);

// Adds the page's lines and bad lines to the document's totals.
void AddPageLineTotals(FaxPages& pages);

}  // namespace fax

// Documents the engine makes to send: the rotated copy of a page ("$RotFax$<line>.kxf") and the
// report faxes of the schedule and the log book ("$TmpFax$<line>.kxf"), in the temp folder of the
// data folder. Their path becomes the session's temporary document and current source path.
#pragma once

#include <string>

#include "kxdrv32/fax/fax_pages.h"

namespace fax {

// The page `page` of `file` turned by 180 degrees into "$RotFax$<line>.kxf". 0, or 1 with the
// session result set.
int RotateDocumentPage(FaxPages& pages, const std::string& file, int page);

// The path of a temporary document of the line: "$RotFax$%d.kxf" or "$TmpFax$%d.kxf".
std::string TemporaryDocumentPath(const FaxPages& pages, const char* pattern);

}  // namespace fax

// Whether the desktop can open a document kind: the freedesktop counterpart of a registered file
// class. An extension counts when some installed application (.desktop file of the applications
// folders) lists the MIME type of that kind.
#pragma once

#include <set>
#include <string>

namespace kx {

// Those of the document extensions the open dialog offers (doc, rtf, txt, xls, pdf) that some
// application opens; one pass over the applications folders.
std::set<std::string> DocumentExtensionsWithApplication();

}  // namespace kx

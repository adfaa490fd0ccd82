// The demonstration line's sessions on an engine line: the played send and reception of the demo
// line, with the line's session state filled as a real session fills it.
#pragma once

#include <string_view>

struct LineContext;

namespace fax {

// A send from `firstPage` to `lastPage` of `document` (0: its end), `mode` as for SendFax: 0, 1
// with the session result stored, or kPortAbort.
int SendOnDemoLine(LineContext* ctx, int firstPage, int lastPage, int mode, std::string_view dialString,
                   std::string_view document);
// The reception of Demo.tif (or Demo.kxf) of the data folder's In folder.
int ReceiveOnDemoLine(LineContext* ctx);

// Puts the demonstration reception into the line thread's calls.
void InstallDemoLineCalls();

}  // namespace fax

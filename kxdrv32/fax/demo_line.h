// The demonstration line: a line without a modem whose fax sessions are played with fixed pauses,
// showing the same phases, texts and page views as real ones.
#pragma once

#include <string>
#include <string_view>

#include "kxdrv32/fax/fax_call.h"

namespace fax {

// Plays sending `document` from `firstPage`: 0, 1 when the document or a page cannot be loaded
// (result stored), or kPortAbort.
int RunDemoSend(FaxCall& call, int firstPage, int mode, std::string_view dialString, const std::string& document);

// Plays receiving the file Demo.tif (or Demo.kxf) of `inFolder` (ending with '/'): 0, 1, or
// kPortAbort. The file becomes the received file of the session.
int RunDemoReceive(FaxCall& call, const std::string& inFolder, std::string* receivedFile);

}  // namespace fax

// Which files of a record the phone book opens with the desktop's viewer: documents and
// pictures only. A book can come from anyone, so a program, a script or a launcher named in a
// record is never started from it.
#pragma once

#include <string>
#include <vector>

namespace phonedesk {

// `mimeType` and its ancestors as the shared MIME database gives them; `executable` when the
// file may be run.
bool MayOpenRecordFile(const std::string& mimeType, const std::vector<std::string>& ancestors, bool executable);

}  // namespace phonedesk

// Without the fax printer, PDF and PostScript documents and plain text (laid out here first)
// become fax pages through Ghostscript: A4 at 204 x 196 dpi, 1728 dots a row, in the send folder.
// Ghostscript runs beside the window loop, and its fax document comes back as a hand-over of "2"
// and the file, as a printed job does.
#pragma once

#include <string>

namespace movrafax {

// The Ghostscript program on the PATH; empty when there is none.
std::string GhostscriptProgram();
// The documents this road converts.
bool GhostscriptReads(const std::string& file);
// Starts converting `file` into `folder` (ending in "/") with `program`; false with the reason when
// it cannot start. A conversion that fails later is reported in an error box naming the file.
bool StartGhostscriptPages(const std::string& program, const std::string& file, const std::string& folder,
                           std::string* reason);

}  // namespace movrafax

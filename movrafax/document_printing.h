// Documents the engine cannot send as they are (word-processor files, pictures, text) become fax
// documents by printing them on the fax printer's queue, named as such: the default printer is
// never read or changed. The printed pages come back from the print-job converter as a hand-over
// of "2" and the fax document. Without that queue, Ghostscript makes the pages of the kinds it reads.
#pragma once

#include <string>

namespace movrafax {

enum class TPrintFileResult {
  NoConversion,  // a fax document, a voice file or a script: it is used as it is
  Printing,      // handed to the fax printer or Ghostscript; its fax document comes back later
  Failed,        // missing, or neither road took it (the user has been told which is missing)
};

TPrintFileResult WT_PrintFile(const std::string& file);

}  // namespace movrafax

// Documents the engine cannot send as they are (word-processor files, pictures, text) become fax
// documents by printing them on the fax printer's queue, named as such: the default printer is
// never read or changed. The printed pages come back from the print-job converter as a hand-over
// of "2" and the fax document. Without that queue, Ghostscript makes the pages of the kinds it reads.
#pragma once

#include <string>
#include <vector>

namespace movrafax {

enum class TPrintFileResult {
  NoConversion,  // a fax document, a voice file or a script: it is used as it is
  Printing,      // handed to the fax printer or Ghostscript; its fax document comes back later
  Failed,        // missing, or neither road took it (the user has been told which is missing)
};

TPrintFileResult WT_PrintFile(const std::string& file);

// What is wrong with a TIFF fax document, as a message naming it: missing, empty, or not readable
// as a fax document (damaged, cut short or no TIFF at all); empty when it is fine, is of another
// kind, or kxcore32 is not bound to tell.
std::string FaxDocumentFault(const std::string& file);

// The command line holds `/SA` or `/SM`.
bool IsSendCommand(const std::vector<std::string>& arguments);
// `movrafax /SA` or `/SM` whose document or number is missing or whose document is bad: the
// message (the switch, the file and what is wrong); empty for any other command line.
std::string SendSwitchFault(const std::vector<std::string>& arguments);

}  // namespace movrafax

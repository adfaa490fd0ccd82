// The send wizard's cover page part (the hidden design area PageControl2 with the cover page
// list): the fields a fax document's cover page is filled with, for its preview and its view.
#pragma once

#include <string>

namespace movrafax {

// The fax document has fields to fill (a cover page); false for any other file.
bool HasCoverFields(const std::string& file);
// A cover page named in the list: a bare name is one of the data folder's CoverPages.
std::string GetCoverPageFile(const std::string& text);

}  // namespace movrafax

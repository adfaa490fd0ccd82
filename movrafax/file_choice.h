// Files named by the settings: the question that removes a reference to a missing file, and the
// open-message dialog that chooses one.
#pragma once

#include <cstdint>
#include <string>

namespace movrafax {

// Kinds of WT_CheckSettingFile: 1 a cover page, 2 a logo, 3 a signature, others a greeting.
// When `pathField` names a missing file the user is asked whether to drop the reference; Yes
// empties the field.
void WT_CheckSettingFile(std::string& pathField, int kind);

// The open-message dialog of a file kind, starting at `name` (kind 8 with no name starts in the
// data folder's Service/; kind 5 becomes 14 when speech goes through the modem). True with the
// chosen name in `name` on OK.
bool WT_SelectFile(int kind, std::string& name, uint32_t owner, bool modemSpeech = false);

}  // namespace movrafax

// Substitution rules kept by older versions in movrafax.ini [Subst] move, once at start-up, into
// redefine.ini of the data folder, where the engine reads them.
#pragma once

#include <string>

namespace movrafax {

// The rules of [Subst] whose number redefine.ini lacks are added to it (the file replaced through a
// temporary name); the section is erased only after that succeeded. False when the file could not
// be written (the section is kept).
bool WT_MoveSubstRules(const std::string& settingsFile, const std::string& redefineFile);

}  // namespace movrafax

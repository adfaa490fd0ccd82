// The texts of a line's state and phase as the line panels show them: the codes the engine
// publishes in the line record (+0 the line state, +4 the phase) turned into language texts of
// the MOVRAFAX section, with their Russian defaults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/common/lang_sections.h"

namespace kx {

std::string GetPhaseText(int32_t code);
std::string GetLineStateText(int32_t state);
// What a line panel shows for the state: nothing for state 4 (no engine) while the main program
// runs without an engine of its own, otherwise GetLineStateText.
std::string GetLinePanelStateText(int32_t state, bool withoutOwnEngine);

// The texts of both tables.
std::vector<TLangKey> LineStatusTextKeys();

}  // namespace kx

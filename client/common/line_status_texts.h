// The texts of a line's state and phase as the line panels show them: the codes the engine
// publishes in the line record (+0 the line state, +4 the phase) turned into language texts of
// the MOVRAFAX section, with their Russian defaults.
#pragma once

#include <cstdint>
#include <string>

namespace kx {

std::string GetPhaseText(int32_t code);
std::string GetLineStateText(int32_t state);

}  // namespace kx

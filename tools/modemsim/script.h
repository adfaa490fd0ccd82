// Scenario scripts for the modemsim program (and for tests that keep a scenario as text). One
// instruction a line; '#' starts a comment. Times are milliseconds from the start of the script.
//
//   at <ms> ring [<rings> [<interval ms>]] [cid <number> [<name ...>]]
//   at <ms> line <text ...>           a line framed with CR LF
//   at <ms> nocr <text ...>           text without a line end
//   at <ms> dle <c>                   DLE and one code: a letter, or 0xNN
//   at <ms> dtmf <keys> [<gap ms>]
//   at <ms> handset up | down | dial <digits> [<gap ms>]   the telephone on the line, reported
//                                     as the modem reports it in the mode it is in
//   at <ms> garbage <count>
//   at <ms> mute | unmute | vanish
//   flood <command> <rings> <interval ms> [answer|silent]
//   lock-speed <bit/s>
//   deaf-until-dtr
//   dial <result ...> [delay=<ms>]     what ATD answers (CONNECT, BUSY, NO ANSWER, ...)
//   answer <result ...> [delay=<ms>]   what ATA answers
#pragma once

#include "tools/modemsim/modem_sim.h"

#include <string>
#include <string_view>

namespace modemsim {

// Applies the script to the sim. A script with a fault is not applied at all; `error` names the
// line.
bool ApplyScript(ModemSim& sim, std::string_view script, std::string* error);

}  // namespace modemsim

// The AT command line as a modem reads it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace modemsim {

// Splits what follows "AT" into the commands a modem runs in turn: basic commands ("E0", "S7=30",
// "S0?", "&D2", "\Q1", "I3"), extended commands up to the next ';' ("+FCLASS=?", "#CLS=8",
// "+CRC=1"), and a dial command, which takes the rest of the line. Blanks between commands are
// skipped; a character that starts no command becomes a command of its own (which fails).
std::vector<std::string> SplitAtCommands(std::string_view body);

// The form a command is looked up by: upper case and no blanks outside quotes, and a basic
// command's missing number written as 0 ("I" is "I0", "&F" is "&F0").
std::string NormalizeCommand(std::string_view command);

// A plain decimal number of at most 9 digits, as model files and scripts write counts and times.
bool ParseDecimal(std::string_view text, int* value);

}  // namespace modemsim

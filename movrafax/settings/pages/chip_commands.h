// Which line commands the voice profile of a chip has (kxcore32's GetChipParam): what decides the
// devices a line can use and whether the call log can listen without lifting the line.
#pragma once

#include <stdint.h>

namespace movrafax {

struct TChipCommands {
  bool line = false;               // the line alone
  bool phoneAndLine = false;       // the line with the phone at the modem
  bool speakerAndLine = false;     // the line with the modem's speaker
  bool speakerphone = false;       // entering the speakerphone mode
  bool lineWithoutConnection = false;  // listening on the line without lifting it
};

// All false without kxcore32, for chip 0, or for a profile of caller ID alone.
TChipCommands ChipCommands(int32_t chip);

}  // namespace movrafax

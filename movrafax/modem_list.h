// The known modems (modems.ini in the program folder: "<name>,<chip code>,<flags>" per key
// Modem1, Modem2, ... up to the first gap), the feature questions about the current line's modem,
// and the voice formats of a chip as kxcore32's chip profiles give them.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace movrafax {

// Feature bits of the modem list.
enum : int32_t {
  kModemHandset = 1,
  kModemHeadphones = 2,
  kModemMicrophone = 4,
  kModemSpeakerControls = 16,
  kModemExchangeCallerId = 32,
  kModemOwnCallerId = 64,
};

// Entry 0 is "no modem" (chip 0, flags 0); the file's entries follow in key order.
extern std::vector<std::string> ModemNames;
extern std::vector<std::string> ModemChipCodes;
extern std::vector<std::string> ModemFlags;

// Reads `file` into the lists; ModemListLoaded says whether it existed.
void WT_LoadModemList(const std::string& file);
int32_t WT_GetModemFlags(int32_t chip);
bool WT_ModemHasFeature(int32_t mask);
inline bool WT_ModemSupportsAON() { return WT_ModemHasFeature(kModemExchangeCallerId); }
bool WT_IsDataOnlyModem();
// The chip the engine identified on the current line, when its record is attached and the value is
// a real code (0 and 255 mean not yet known).
bool WT_GetDetectedChip(int32_t& chip);
bool WT_IsKeltoClockModem();
bool WT_ChipHasHangupGuard();
bool WT_ChipHasSnoopAonRequest();
bool WT_LineHasUSRMemory();

std::string WT_VoiceFormatName(int32_t code, int32_t rate);

// One item of a voice format list: its text and the format code it stands for.
struct TVoiceFormatItem {
  std::string text;
  int32_t formatCode = 0;
};
// The chip's formats (the default marked "* " when there are several); the default's index or -1
// when kxcore32 has no profile of the chip.
int WT_FillVoiceFormats(std::vector<TVoiceFormatItem>& list, int32_t chip);

}  // namespace movrafax

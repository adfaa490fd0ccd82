#include "movrafax/settings/pages/chip_commands.h"

#include "kxcore32/voice/chip_profile.h"
#include "movrafax/library_binding.h"
#include "movrafax/state_records.h"

namespace movrafax {

TChipCommands ChipCommands(int32_t chip) {
  TChipCommands commands;
  if (!Core.GetChipParam || chip == 0) return commands;
  MainWorkBlock.ChipProfileBuffer.fill(0);
  if (Core.GetChipParam(chip, MainWorkBlock.ChipProfileBuffer.data()) != chip) return commands;
  const ChipProfile& profile = MainWorkBlock.Profile();
  // A caller-ID-only profile ends before the line commands.
  if (profile.recordLength < static_cast<int32_t>(sizeof(ChipProfile))) return commands;
  commands.line = profile.lines[kChipLine][0] != 0;
  commands.phoneAndLine = profile.lines[kChipPhoneAndLine][0] != 0;
  commands.speakerAndLine = profile.lines[kChipSpeakerAndLine][0] != 0;
  commands.speakerphone = profile.speakerphone[kChipSpeakerphoneEnter][0] != 0;
  commands.lineWithoutConnection = profile.lines[kChipLineWithoutConnection][0] != 0;
  return commands;
}

}  // namespace movrafax

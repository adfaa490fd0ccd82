// The program-wide settings and history of the main program in movrafax.ini: loaded at start and
// when a profile is restored, saved (write-if-changed) when the program closes and after the
// dialogs that change them.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

namespace movrafax {

struct TProgramSettings {
  bool RecordAnswer = false;
  bool AutoShutDown = true;
  bool SaveAddress = true;
  bool AutoRun = false;
  int32_t EventSoundMask = 0x03FFFDFD;
  int32_t TabIndex = 1;
  int32_t RetryInterval = 0;
  int32_t RepeatDial = 10;
  int32_t RepeatCount = 25;
  int32_t DialInterval = 0;
  int32_t NEr15 = 3, NEr16 = 10, NEr18 = 10, NEr20 = 2, NEr76 = 1, NErXX = 3, NEr66 = 0;
  bool ConfirmStart = true;
  bool ConfirmStop = true;
  int32_t OpenFormat = 0;
  bool AlwaysInMemory = false;
  bool ToneBeforeRecord = true;
  int32_t VoiceHours = 0;
  int32_t VoiceMinutes = 30;
  std::vector<std::string> RecentNumbers;
  bool ScheduleSendOn = false;
  bool UseWizard = true;
  int32_t DelayReset = 60;
  int32_t ActivateMainWindow = 0;
  bool ServiceMode = false;
  bool AppendNewFile = true;
  int32_t EMailOptions = 0;
  bool LastPriorSchedMode = true;
  bool SortUserFolders = true;
  bool HideOtherDesignElements = false;
  bool UseGradient = true;
  int32_t DefaultTimeTable = 0;
  // Kept by the main window, saved here.
  int32_t FormColor = 0;
  int32_t HintPauseTime = 500;
};
extern TProgramSettings Settings;
// Shows a background colour (a Windows colour value) chosen in the settings at once: the main
// window sets it while its settings dialog is open; unset, a choice waits for the save.
extern std::function<void(int32_t)> FormColorShown;

// Redials of a busy number are at least this far apart, whatever [Send] DialInterval says: a
// redial every few seconds would hammer the far end and the exchange.
inline constexpr int32_t kMinimumRedialSeconds = 60;
int32_t EffectiveDialInterval();

// A recent number counts when it has a character other than blank, "$" and "-".
bool WT_IsSignificantNumber(const std::string& text);

void WT_ReadParam();
// False after the error box of the first write that failed.
bool WT_WriteParam();
void WT_WriteRetryParams();
void WT_LoadLastAddressee(bool documentMode);
// Copies `file` over movrafax.ini, keeping the current received-file counters.
bool WT_RestoreIniFile(const std::string& file);

}  // namespace movrafax

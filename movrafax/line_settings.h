// The settings of one telephone line in movrafax.ini: sections named by a stem and the line number
// ("Modem1", "Voice2"), loaded into CurrentLineBlock and the per-line globals, checked and
// repaired, and written back key by key when they changed.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>

namespace movrafax {

// Per-line values kept outside CurrentLineBlock.
extern int32_t RingGraph;  // sending time-table graph of the ring setting, 0 = none
extern int32_t RecTime;
extern int32_t AonFrequency;
extern bool AonManual;
extern bool PcCallerId;
extern std::string ConcludingRepl;
extern std::string IntroFaxRepl;
extern int32_t SilenceVolume;
extern int32_t ShortHeader;
extern int32_t G3ExEnableIn;
extern bool NoNumberTranslation;

std::string WT_LineSection(std::string_view stem);
std::string WT_MovraDrvSection();
std::string WT_ModemSection();
std::string WT_UserSection();
std::string WT_SendSection();
std::string WT_VoiceSection();
std::string WT_ReceiveSection();
std::string WT_ModemFeaturesSection();
std::string WT_SnoopSection();
std::string WT_TTSSection();

// "<rings>" or "<rings>:<graph>;<alt rings>:0".
void WT_ParseRings(std::string_view text, int32_t& rings, int32_t& altRings, int32_t& graph);
std::string WT_MakeRings(int32_t rings, int32_t altRings, int32_t graph);

// True when the settings file is new or was reset: [MovraDrv1] has no ResetSpeed.
bool IsFreshSettingsFile();

// A voice reply file of "Voice<line>": the stored file, or the default file (empty when that is
// missing too). A stored file that is missing is replaced in memory only: a disk that is briefly
// away must not rewrite the user's choice. An absent key and a fresh settings file take the
// default, which is then written.
std::string WT_LoadVoiceReply(int line, std::string_view key, std::string_view defaultName);

void WT_LoadLineSettings();
void WT_LoadVoiceLevels();
// Repairs of impossible values; each is written back at once.
void WT_CheckValidIniData();
// Raises TSettingsWriteError when a write fails.
void WT_SaveLineSettings();
void WT_SaveModemName(std::string_view name);
void WT_SetDemoMode(int line, bool on);

// The folder check of the settings (mode 1 reports a missing folder, 2 asks whether to correct it:
// No keeps it, 3 and others say nothing); adds the trailing delimiter to `path`; true when the
// folder exists or the user keeps it.
bool WT_CheckDir(std::string& path, int mode);

}  // namespace movrafax

#include "movrafax/program_settings.h"

#include <algorithm>
#include <filesystem>

#include "client/common/event_sounds.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/product_names.h"
#include "movrafax/line_settings.h"
#include "movrafax/settings_profiles.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"

namespace movrafax {

TProgramSettings Settings;
std::function<void(int32_t)> FormColorShown;

namespace {
constexpr int kRecentNumberKeys = 10;
}

int32_t EffectiveDialInterval() { return std::max(Settings.DialInterval, kMinimumRedialSeconds); }

bool WT_IsSignificantNumber(const std::string& text) {
  return text.find_first_not_of(" $-") != std::string::npos;
}

void WT_ReadParam() {
  for (int line = 1; line <= LineCount; ++line) {
    TPerLineGuiRecord& record = *PerLineGui(line);
    std::string n = std::to_string(line);
    record.AnswRepl = CutText(WT_LoadVoiceReply(line, "AnswRepl", "greet1.wav"), kPathChars);
    record.DirectToScript = LoadBool("Receive" + n, "DirectToScript", false);
    std::string option = LoadString("ModemFeatures" + n, "USROption", "0");
    int64_t value = 3341;
    try {
      size_t used = 0;
      value = std::stoll(option, &used);
      if (used != option.size()) value = 3341;
    } catch (...) {
      value = 3341;
    }
    record.USROption = static_cast<uint32_t>(value);
    record.Conference = LoadBool("Voice" + n, "Conference", false);
  }
  TProgramSettings& s = Settings;
  s.RecordAnswer = LoadBool("Send", "RecAnswer", false);
  s.AutoShutDown = LoadBool("Send", "AutoShutDown", true);
  s.SaveAddress = LoadBool("History", "SaveAddr", true);
  s.AutoRun = LoadBool("User", "AutoRun", false);
  s.EventSoundMask = LoadInt("History", "SoundMask", 67108349);
  // The player of the event sounds plays only the events the mask lets through.
  kx::EventSoundMask = static_cast<uint32_t>(s.EventSoundMask);
  s.TabIndex = LoadInt("History", "TabIndex", 1);
  MainWorkBlock.LastOpenPath =
      CutText(LoadString("History", "LastOpenPath", kx::ReadIniString("Send", "SendPath", "")), kPathChars);
  s.RetryInterval = LoadInt("Send", "Interval", 0);
  s.RepeatDial = LoadInt("Send", "RepeatDial", 10);
  s.RepeatCount = LoadInt("Send", "Repeat", 25);
  s.DialInterval = LoadInt("Send", "DialInterval", 0);
  s.NEr15 = LoadInt("Send", "NEr15", 3);
  s.NEr16 = LoadInt("Send", "NEr16", 10);
  s.NEr18 = LoadInt("Send", "NEr18", 10);
  s.NEr20 = LoadInt("Send", "NEr20", 2);
  s.NEr76 = LoadInt("Send", "NEr76", 1);
  s.NErXX = LoadInt("Send", "NErXX", 3);
  s.ConfirmStart = LoadBool("History", "ConfirmStart", true);
  s.ConfirmStop = LoadBool("History", "ConfirmStop", true);
  // The Windows default (wordpad's registered path) has no counterpart: empty opens with xdg-open.
  MainWorkBlock.EditorPath = CutText(LoadString("User", "NotePad", ""), kPathChars);
  s.OpenFormat = LoadInt("History", "OpenFormat", 0);
  s.AlwaysInMemory = LoadBool("MovraDrv", "AlwaysInMemory", false);
  s.NEr66 = LoadInt("Send", "NEr66", 0);
  s.ToneBeforeRecord = LoadBool("Voice", "ToneBeforeRecord", true);
  s.VoiceHours = LoadInt("Voice", "Hours", 0);
  s.VoiceMinutes = LoadInt("Voice", "Minutes", 30);
  s.RecentNumbers.clear();
  for (int k = 1; k <= kRecentNumberKeys; ++k) {
    std::string number = kx::ReadIniString("History", "OldAbonent" + std::to_string(k), "");
    if (WT_IsSignificantNumber(number) &&
        std::find(s.RecentNumbers.begin(), s.RecentNumbers.end(), number) == s.RecentNumbers.end())
      s.RecentNumbers.push_back(number);
  }
  s.ScheduleSendOn = LoadBool("Send", "SchedSendOn", false);
  s.UseWizard = LoadBool("History", "UseWizard", true);
  s.DelayReset = LoadInt("History", "DelayReset", 60);
  // The engine posts its notices only to a window whose caption begins with this title: the
  // first start writes the suite's own, which begins the main window's caption.
  LoadString("History", "Title", kx::kProductTitle);
  s.ActivateMainWindow = LoadInt("History", "ActivateMainWindow", 0);
  s.ServiceMode = LoadInt("MovraDrv", "NTService", 1) == 3;
  s.AppendNewFile = LoadBool("Send", "AppendNewFile", true);
  s.EMailOptions = LoadInt("EMail", "EMailOption", 0);
  s.LastPriorSchedMode = LoadBool("History", "LastPriorSchedMode", true);
  s.SortUserFolders = LoadBool("History", "SortUserFolders", true);
  std::string send = WT_SendSection();
  bool noDesignElements = kx::ReadIniString(send, "BlankFile", "").empty() &&
                          kx::ReadIniString(send, "LogoFile", "").empty() &&
                          kx::ReadIniString(send, "SignatureFile", "").empty();
  s.HideOtherDesignElements = LoadBool("History", "HideOtherDesEl", noDesignElements);
  s.UseGradient = LoadBool("History", "UseGradient", true);
  if (IsFreshSettingsFile()) {
    // A new or reset file starts with the engine as the user's program, not as a service.
    s.ServiceMode = false;
    try {
      SaveInt("MovraDrv", "NTService", 1);
    } catch (const TSettingsWriteError&) {
    }
  }
}

void WT_WriteRetryParams() {
  const TProgramSettings& s = Settings;
  SaveInt("Send", "Repeat", s.RepeatCount);
  SaveInt("Send", "NEr15", s.NEr15);
  SaveInt("Send", "NEr16", s.NEr16);
  SaveInt("Send", "NEr18", s.NEr18);
  SaveInt("Send", "NEr20", s.NEr20);
  SaveInt("Send", "NEr76", s.NEr76);
  SaveInt("Send", "NErXX", s.NErXX);
  SaveInt("Send", "Interval", s.RetryInterval);
  SaveInt("Send", "NEr66", s.NEr66);
}

bool WT_WriteParam() {
  const TProgramSettings& s = Settings;
  const TPerLineGuiRecord& line = *PerLineGui(CurrentLine);
  try {
    SaveInt("History", "FormColor", s.FormColor);
    SaveInt("History", "TabIndex", s.TabIndex);
    SaveString("History", "LastOpenPath", MainWorkBlock.LastOpenPath);
    WT_WriteRetryParams();
    SaveInt("Send", "RepeatDial", s.RepeatDial);
    SaveInt("Send", "DialInterval", s.DialInterval);
    SaveString("History", "LastCompany", MainWorkBlock.LastCompany);
    SaveString("History", "LastAbonent", CurrentLineBlock.Title);
    SaveString("User", "NotePad", MainWorkBlock.EditorPath);
    SaveString("User", "Language", kx::LanguageName);
    SaveBool("Send", "AutoShutDown", s.AutoShutDown);
    SaveBool("History", "ConfirmStart", s.ConfirmStart);
    SaveBool("History", "ConfirmStop", s.ConfirmStop);
    SaveBool("MovraDrv", "AlwaysInMemory", s.AlwaysInMemory);
    SaveInt("History", "OpenFormat", s.OpenFormat);
    SaveInt("History", "HintPauseTime", s.HintPauseTime);
    for (size_t k = 0; k < s.RecentNumbers.size() && k < kRecentNumberKeys; ++k)
      SaveString("History", "OldAbonent" + std::to_string(k + 1), s.RecentNumbers[k]);
    SaveInt("History", "SoundMask", s.EventSoundMask);
    SaveBool("History", "SaveAddr", s.SaveAddress);
    SaveBool("User", "AutoRun", s.AutoRun);
    SaveBool("History", "UseWizard", s.UseWizard);
    SaveInt("History", "ActivateMainWindow", s.ActivateMainWindow);
    SaveBool("Voice", "ToneBeforeRecord", s.ToneBeforeRecord);
    SaveInt("Voice", "Hours", s.VoiceHours);
    SaveInt("Voice", "Minutes", s.VoiceMinutes);
    SaveInt(WT_SnoopSection(), "SilenceVol", SilenceVolume);
    SaveString(WT_VoiceSection(), "AnswRepl", line.AnswRepl);
    SaveString(WT_VoiceSection(), "ConcludingRepl", ConcludingRepl);
    SaveString(WT_VoiceSection(), "IntroFaxRepl", IntroFaxRepl);
    SaveInt(WT_MovraDrvSection(), "AONFreq", AonFrequency);
    SaveBool(WT_MovraDrvSection(), "AONManual", AonManual);
    SaveBool(WT_MovraDrvSection(), "PCID", PcCallerId);
    SaveBool(WT_ReceiveSection(), "DirectToScript", line.DirectToScript);
    SaveInt(WT_ReceiveSection(), "RecTime", RecTime);
    SaveBool("Send", "AppendNewFile", s.AppendNewFile);
    SaveInt("EMail", "EMailOption", s.EMailOptions);
    SaveBool("History", "LastPriorSchedMode", s.LastPriorSchedMode);
    SaveInt("User", "ShortHeader", ShortHeader);
    SaveBool(WT_SendSection(), "TranslateNumber", !NoNumberTranslation);
    SaveInt(WT_ModemSection(), "G3ExEnableIn", G3ExEnableIn);
    SaveBool("History", "SortUserFolders", s.SortUserFolders);
    SaveBool("History", "HideOtherDesEl", s.HideOtherDesignElements);
    SaveBool("History", "UseGradient", s.UseGradient);
    WT_SaveLineSettings();
  } catch (const TSettingsWriteError& error) {
    kx::ShowErrorMsg("Error in WT_WriteParam: cannot write " + error.section + " " + error.key);
    return false;
  }
  return true;
}

void WT_LoadLastAddressee(bool documentMode) {
  TCurrentLineBlock& b = CurrentLineBlock;
  TMainWorkBlock& m = MainWorkBlock;
  std::string number = CutText(kx::ReadIniString("History", "LastPhoneNumber", ""), kShortTextChars);
  m.LastCompany = CutText(kx::ReadIniString("History", "LastCompany", ""), kPathChars);
  std::string name;
  if (documentMode) {
    m.LastCountry.clear();
    m.LastRegion.clear();
    b.LastFileName = CutText(kx::ReadIniString("History", "LastFileName", ""), kPathChars);
  } else {
    if (kx::NameOrder.size() == 4)
      for (char part : kx::NameOrder) {
        const char* key = part == 'f' ? "LastFam" : part == 'i' ? "LastName" : part == 'o' ? "LastOth" : "LastTitle";
        std::string text = kx::ReadIniString("History", key, "");
        if (!text.empty()) name += text + " ";
      }
    m.LastCountry = CutText(kx::ReadIniString("History", "LastCountry", ""), kPathChars);
    m.LastRegion = CutText(kx::ReadIniString("History", "LastRegion", ""), kPathChars);
    m.LastNumberCopy = number;
    m.LastPhonePath = CutText(kx::ReadIniString("History", "LastPhonePath", ""), kPathChars);
  }
  b.LastPhoneNumber = number;
  b.Title = CutText(name, kPathChars);
  Settings.DefaultTimeTable = kx::ReadIniInteger("History", "DefTTable", 0);
}

bool WT_RestoreIniFile(const std::string& file) {
  return kx::MainIni && kx::FileExists(file) && RestoreSettingsProfile(file);
}

}  // namespace movrafax

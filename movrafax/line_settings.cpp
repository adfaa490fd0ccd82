#include "movrafax/line_settings.h"

#include <charconv>
#include <cctype>

#include "client/common/event_sounds.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "movrafax/modem_list.h"
#include "movrafax/program_settings.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"
#include "platform/paths/data_folders.h"

namespace movrafax {

using kx::lsMovraFax;

int32_t RingGraph = 0;
int32_t RecTime = 0;
int32_t AonFrequency = 0;
bool AonManual = false;
bool PcCallerId = false;
std::string ConcludingRepl;
std::string IntroFaxRepl;
int32_t SilenceVolume = 0;
int32_t ShortHeader = 0;
int32_t G3ExEnableIn = 0;
bool NoNumberTranslation = false;

namespace {


// The whole text as a decimal number (blanks around it allowed), else `def`.
int32_t NumberOr(std::string_view text, int32_t def) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  int32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return def;
  return value;
}

std::string ServiceFile(std::string_view name) { return kx::DataPath + "Service/" + std::string(name); }

bool ValidMaxRate(int value) { return (value >= 0 && value <= 4) || (value >= 101 && value <= 115); }
bool ValidMinRate(int value) { return (value >= 1 && value <= 4) || (value >= 101 && value <= 115); }

}  // namespace

std::string WT_LineSection(std::string_view stem) { return std::string(stem) + std::to_string(CurrentLine); }
std::string WT_MovraDrvSection() { return WT_LineSection("MovraDrv"); }
std::string WT_ModemSection() { return WT_LineSection("Modem"); }
std::string WT_UserSection() { return WT_LineSection("User"); }
std::string WT_SendSection() { return WT_LineSection("Send"); }
std::string WT_VoiceSection() { return WT_LineSection("Voice"); }
std::string WT_ReceiveSection() { return WT_LineSection("Receive"); }
std::string WT_ModemFeaturesSection() { return WT_LineSection("ModemFeatures"); }
std::string WT_SnoopSection() { return WT_LineSection("Snoop"); }
std::string WT_TTSSection() { return WT_LineSection("TTS"); }

void WT_ParseRings(std::string_view text, int32_t& rings, int32_t& altRings, int32_t& graph) {
  graph = 0;
  altRings = 99;
  size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    rings = NumberOr(text, 2);
    return;
  }
  rings = NumberOr(text.substr(0, colon), 2);
  std::string_view rest = text.substr(colon + 1);
  size_t semicolon = rest.find(';');
  if (semicolon == std::string_view::npos) {
    graph = NumberOr(rest, 0);
    return;
  }
  graph = NumberOr(rest.substr(0, semicolon), 0);
  std::string_view alternative = rest.substr(semicolon + 1);
  altRings = NumberOr(alternative.substr(0, alternative.find(':')), 99);
}

std::string WT_MakeRings(int32_t rings, int32_t altRings, int32_t graph) {
  if (graph <= 0) return std::to_string(rings);
  return std::to_string(rings) + ":" + std::to_string(graph) + ";" + std::to_string(altRings) + ":0";
}

bool IsFreshSettingsFile() { return !KeyExists("MovraDrv1", "ResetSpeed"); }

std::string WT_LoadVoiceReply(int line, std::string_view key, std::string_view defaultName) {
  std::string section = "Voice" + std::to_string(line);
  std::string fallback = ServiceFile(defaultName);
  if (!kx::FileExists(fallback)) fallback.clear();
  if (!KeyExists(section, key)) return LoadString(section, key, fallback);
  if (IsFreshSettingsFile()) {
    SaveString(section, key, fallback);
    return fallback;
  }
  std::string stored = kx::ReadIniString(section, key, "");
  while (!stored.empty() && stored.back() == ' ') stored.pop_back();
  if (!stored.empty() && !kx::FileExists(stored)) return fallback;
  return stored;
}

void WT_LoadVoiceLevels() {
  std::string voice = WT_VoiceSection();
  CurrentLineBlock.RLevel = static_cast<int16_t>(LoadInt(voice, "RLevel", 51));
  CurrentLineBlock.RQuality = static_cast<int16_t>(LoadInt(voice, "RQuality", 1));
  CurrentLineBlock.VoicePlayDirect = static_cast<uint8_t>(LoadInt(voice, "VoicePlayDirect", 10));
}

void WT_LoadLineSettings() {
  TCurrentLineBlock& b = CurrentLineBlock;
  const std::string modem = WT_ModemSection(), send = WT_SendSection(), receive = WT_ReceiveSection(),
                    voice = WT_VoiceSection();
  b.Company = CutText(LoadString("User", "Company", ""), kShortTextChars);
  b.ChannelsNum = static_cast<uint8_t>(LoadInt("User", "ChannelsNum", 1));
  b.Phone = CutText(LoadString(WT_UserSection(), "Phone", ""), kShortTextChars);
  b.ComPort = static_cast<uint8_t>(LoadInt(modem, "COMPort", 0));
  b.FaxClass = static_cast<int16_t>(LoadInt(modem, "Class", 1));
  b.MaxSendRate = static_cast<uint8_t>(LoadInt(modem, "MaxSendRate", 0));
  b.MaxRecRate = static_cast<uint8_t>(LoadInt(modem, "MaxRecRate", 0));
  b.MinSendRate = static_cast<uint8_t>(LoadInt(modem, "MinSendRate", 4));
  b.MinRecRate = static_cast<uint8_t>(LoadInt(modem, "MinRecRate", 4));
  b.InitString = CutText(LoadString(modem, "InitString", ""), kShortTextChars);
  b.DialMode = static_cast<uint8_t>(LoadInt(modem, "DialMode", 0));
  b.Direction = static_cast<uint8_t>(LoadInt(modem, "Direction", 0));
  b.Protocol = static_cast<uint8_t>(LoadInt(modem, "Protocol", 0));
  b.WaitConnect = static_cast<int16_t>(LoadInt(modem, "WaitConnect", 30));
  b.SendPath = CutText(LoadString("Send", "SendPath", ""), kPathChars);
  b.FullPage = LoadBool("Send", "FullPage", true);
  b.Fine = LoadBool("Send", "Fine", true);
  b.WaitAnswer = static_cast<int16_t>(LoadInt(send, "WaitAnswer", 50));
  b.AutoDial = LoadBool(send, "AutoDial", true);
  b.BeepAfterSend = LoadBool(send, "BeepAfterSend", true);
  b.FirstPage = static_cast<uint8_t>(LoadInt(send, "FirstPage", 1));
  b.LastPage = static_cast<uint8_t>(LoadInt(send, "LastPage", 0));
  b.SendOptions = static_cast<uint16_t>(LoadInt(send, "Options", 6));
  b.InputData = CutText(LoadString(send, "InputData", ""), kPathChars);
  b.CoverPage = static_cast<uint16_t>(LoadInt(send, "CoverPage", 0));
  b.BlankFile = CutText(LoadString(send, "BlankFile", ""), kPathChars);
  b.LogoFile = CutText(LoadString(send, "LogoFile", ""), kPathChars);
  b.SignatureFile = CutText(LoadString(send, "SignatureFile", ""), kPathChars);
  b.Title = CutText(LoadString(send, "Title", ""), kPathChars);
  b.Pause = static_cast<int16_t>(LoadInt(send, "Pause", 0));
  b.PollingOn = LoadBool(send, "PollingOn", false);
  b.PollingFile = CutText(LoadString(send, "PollingFile", ""), kPathChars);
  b.AnswerDetect = static_cast<uint16_t>(LoadInt(send, "AnswerDetect", 3));
  b.RecPath = CutText(LoadString(receive, "RecPath", ""), kPathChars);
  WT_ParseRings(LoadString(receive, "Rings", "2"), b.Rings, b.AltRings, RingGraph);
  b.HandRecTo = static_cast<uint8_t>(LoadInt(receive, "HandRecTo", 0));
  b.AutoRecTo = static_cast<uint8_t>(LoadInt(receive, "AutoRecTo", 1));
  b.AutoCorrection = static_cast<uint8_t>(LoadInt(receive, "AutoCorrection", 2));
  b.AutoReceive = LoadBool(receive, "AutoReceive", false);
  b.RecFormat = 2;
  b.LastPhoneNumber = CutText(LoadString("History", "LastPhoneNumber", ""), kShortTextChars);
  b.LastFileName = CutText(LoadString("History", "LastFileName", ""), kPathChars);
  b.IntroWavRepl = CutText(LoadString(voice, "IntroWavRepl", ""), kPathChars);
  b.AnswerMode = static_cast<uint16_t>(LoadInt(voice, "AnswerMode", 0x7815) & ~0x20);
  b.VoiceSend = static_cast<uint16_t>(LoadInt(voice, "VoiceSend", 0x5804));
  WT_LoadVoiceLevels();
  b.WLevel = static_cast<int16_t>(LoadInt(voice, "WLevel", 51));
  b.WQuality = static_cast<int16_t>(LoadInt(voice, "WQuality", 1));
  b.ModemChip = static_cast<int16_t>(LoadInt(voice, "ModemChip", -1));
  ModemFeatureFlags = WT_GetModemFlags(b.ModemChip);
  b.VoiceRecDirect = static_cast<uint8_t>(LoadInt(voice, "VoiceRecDirect", 0));
  b.UseVoiceFunctions = LoadBool(voice, "UseKXFunctions", true);
  if (b.ModemChip != 0 && b.UseVoiceFunctions) {
    // A voice modem answers and sends with its voice functions; the engine needs both bits.
    bool changed = false;
    for (auto [field, key] : {std::pair{&b.AnswerMode, "AnswerMode"}, std::pair{&b.VoiceSend, "VoiceSend"}}) {
      if ((*field & 0x1800) != 0) continue;
      *field = static_cast<uint16_t>(*field | 0x1800);
      SaveInt(voice, key, *field);
      changed = true;
    }
    if (changed) SendLineCommand(" /c", CurrentLine);
  }
  b.TimeMen = static_cast<int16_t>(LoadInt(voice, "Time_men", 50));
  b.NHBell = static_cast<int16_t>(LoadInt(voice, "NHBELL", 6));
  b.DownerAnalisTime = static_cast<int16_t>(LoadInt(voice, "DownerAnalisTime", 15));
  b.WavFormat = static_cast<int16_t>(LoadInt(voice, "WavFormat", 2));

  RecTime = LoadInt(receive, "RecTime", 30);
  AonFrequency = LoadInt(WT_MovraDrvSection(), "AONFreq", 425);
  AonManual = LoadBool(WT_MovraDrvSection(), "AONManual", true);
  PcCallerId = LoadBool(WT_MovraDrvSection(), "PCID", false);
  ConcludingRepl = WT_LoadVoiceReply(CurrentLine, "ConcludingRepl", "final1.wav");
  IntroFaxRepl = WT_LoadVoiceReply(CurrentLine, "IntroFaxRepl", "intro1.wav");
  SilenceVolume = LoadInt(WT_SnoopSection(), "SilenceVol", 150);
  ShortHeader = LoadInt("User", "ShortHeader", 0) | 0x10;
  G3ExEnableIn = LoadInt(modem, "G3ExEnableIn", 768);
  NoNumberTranslation = !LoadBool(send, "TranslateNumber", true);
  WT_CheckValidIniData();
}

bool WT_CheckDir(std::string& path, int mode) {
  path = kx::IncludeTrailingBackslash(path);
  if (kx::FolderExists(path)) return true;
  std::string text = kx::ReplacePercentS(
      kx::GetLangConst("Указанная папка: %s не существует", "cwtCDir", lsMovraFax), {path});
  if (mode == 1) {
    kx::ShowErrorMsg(text);
    return false;
  }
  if (mode == 2)
    return kx::AskYesNo(text + ". " + kx::GetLangConst("Исправить?", "cwtCorrectDir", lsMovraFax)) == kx::mrNo;
  return false;
}

void WT_CheckValidIniData() {
  TCurrentLineBlock& b = CurrentLineBlock;
  try {
    const std::string modem = WT_ModemSection(), receive = WT_ReceiveSection(), voice = WT_VoiceSection();
    if (b.AutoCorrection > 2) SaveInt(receive, "AutoCorrection", b.AutoCorrection = 2);
    if (b.Direction > 1) SaveInt(modem, "Direction", b.Direction = 0);
    switch (b.FaxClass) {
      case -1: case 1: case 2: case 3: case 4: case 5: case 6: break;
      default: SaveInt(modem, "Class", b.FaxClass = 1);
    }
    if (!ValidMaxRate(b.MaxRecRate)) SaveInt(modem, "MaxRecRate", b.MaxRecRate = 0);
    if (!ValidMaxRate(b.MaxSendRate)) SaveInt(modem, "MaxSendRate", b.MaxSendRate = 0);
    if (!ValidMinRate(b.MinRecRate)) SaveInt(modem, "MinRecRate", b.MinRecRate = 4);
    if (!ValidMinRate(b.MinSendRate)) SaveInt(modem, "MinSendRate", b.MinSendRate = 4);
    if (kx::ReadIniInteger(voice, "SpVolumeH", -1) == -1) {
      SaveInt(voice, "SpVolumeH", 75);
      SaveInt(voice, "SpVolumeM", 50);
    }
    std::string sendPath = b.SendPath;
    // "Yes" to the question points the setting at the data folder's own, which exists after it.
    if (sendPath.empty() || !WT_CheckDir(sendPath, 2)) {
      b.SendPath = CutText(platform::SubfolderPath(kx::DataPath, platform::kOutFolderName), kPathChars);
      platform::MakeMissingFolders(b.SendPath);
      SaveString("Send", "SendPath", b.SendPath);
    }
    // The first folder that is missing is the user's question; the later lines follow the answer
    // without asking again.
    bool repaired = false;
    std::string firstFolder;
    bool allSame = true;
    for (int line = 1; line <= LineCount; ++line) {
      std::string section = "Receive" + std::to_string(line);
      std::string folder = kx::ReadIniString(section, "RecPath", "");
      if (folder.empty() || !WT_CheckDir(folder, repaired ? 3 : 2)) {
        folder = platform::SubfolderPath(kx::DataPath, platform::kInFolderName);
        platform::MakeMissingFolders(folder);
        SaveString(section, "RecPath", folder);
        repaired = true;
      }
      if (line == CurrentLine) b.RecPath = CutText(folder, kPathChars);
      if (line == 1) firstFolder = folder;
      else if (folder != firstFolder) allSame = false;
    }
    SaveBool("View", "CollapseIn", allSame);
  } catch (const TSettingsWriteError& error) {
    kx::ShowErrorMsg("Error in WT_CheckValidIniData: cannot write " + error.section + " " + error.key);
  }
}

void WT_SaveLineSettings() {
  const TCurrentLineBlock& b = CurrentLineBlock;
  const std::string modem = WT_ModemSection(), send = WT_SendSection(), receive = WT_ReceiveSection(),
                    voice = WT_VoiceSection();
  SaveString("User", "Company", b.Company);
  SaveInt("User", "ChannelsNum", b.ChannelsNum);
  SaveString(WT_UserSection(), "Phone", b.Phone);
  SaveInt(modem, "COMPort", b.ComPort);
  SaveInt(modem, "Class", b.FaxClass);
  SaveInt(modem, "MaxSendRate", b.MaxSendRate);
  SaveInt(modem, "MaxRecRate", b.MaxRecRate);
  SaveInt(modem, "MinSendRate", b.MinSendRate);
  SaveInt(modem, "MinRecRate", b.MinRecRate);
  SaveString(modem, "InitString", b.InitString);
  SaveInt(modem, "DialMode", b.DialMode);
  SaveInt(modem, "Direction", b.Direction);
  SaveInt(modem, "Protocol", b.Protocol);
  SaveInt(modem, "WaitConnect", b.WaitConnect);
  SaveString("Send", "SendPath", b.SendPath);
  SaveBool("Send", "FullPage", b.FullPage);
  SaveBool("Send", "Fine", b.Fine);
  SaveInt(send, "WaitAnswer", b.WaitAnswer);
  SaveBool(send, "AutoDial", b.AutoDial);
  SaveBool(send, "BeepAfterSend", b.BeepAfterSend);
  SaveInt(send, "FirstPage", b.FirstPage);
  SaveInt(send, "LastPage", b.LastPage);
  SaveInt(send, "Options", b.SendOptions);
  SaveString(send, "InputData", b.InputData);
  SaveInt(send, "CoverPage", b.CoverPage);
  SaveString(send, "BlankFile", b.BlankFile);
  SaveString(send, "LogoFile", b.LogoFile);
  SaveString(send, "SignatureFile", b.SignatureFile);
  SaveString(send, "Title", b.Title);
  SaveInt(send, "Pause", b.Pause);
  SaveBool(send, "ScheduleOn", Settings.ScheduleSendOn);
  SaveBool(send, "PollingOn", b.PollingOn);
  SaveString(send, "PollingFile", b.PollingFile);
  SaveInt(send, "AnswerDetect", b.AnswerDetect);
  SaveString(receive, "RecPath", b.RecPath);
  SaveString(receive, "Rings", WT_MakeRings(b.Rings, b.AltRings, RingGraph));
  SaveInt(receive, "HandRecTo", b.HandRecTo);
  SaveInt(receive, "AutoRecTo", b.AutoRecTo);
  SaveInt(receive, "AutoCorrection", b.AutoCorrection);
  SaveBool(receive, "AutoReceive", b.AutoReceive);
  SaveInt("Receive", "RecFormat", 2);
  SaveString("History", "LastPhoneNumber", b.LastPhoneNumber);
  SaveString("History", "LastFileName", b.LastFileName);
  SaveString(voice, "IntroWavRepl", b.IntroWavRepl);
  SaveInt(voice, "AnswerMode", b.AnswerMode);
  SaveInt(voice, "VoiceSend", b.VoiceSend);
  SaveInt(voice, "WLevel", b.WLevel);
  SaveInt(voice, "RLevel", b.RLevel);
  SaveInt(voice, "WQuality", b.WQuality);
  SaveInt(voice, "RQuality", b.RQuality);
  SaveInt(voice, "ModemChip", b.ModemChip);
  SaveInt(voice, "VoiceRecDirect", b.VoiceRecDirect);
  SaveInt(voice, "VoicePlayDirect", b.VoicePlayDirect);
  SaveBool(voice, "UseKXFunctions", b.UseVoiceFunctions);
  SaveInt(voice, "Time_men", b.TimeMen);
  SaveInt(voice, "NHBELL", b.NHBell);
  SaveInt(voice, "DownerAnalisTime", b.DownerAnalisTime);
  SaveInt(voice, "WavFormat", b.WavFormat);
}

void WT_SaveModemName(std::string_view name) {
  kx::WriteIniStringIfChanged(WT_ModemSection(), kx::GetModemNameKey(kx::WinVersion), name);
}

void WT_SetDemoMode(int line, bool on) {
  try {
    std::string file = kx::ReadIniString("Receive", "RecFile", "f0000001.tif");
    size_t dot = file.rfind('.');
    std::string name = file.substr(0, dot), extension = dot == std::string::npos ? "" : file.substr(dot);
    for (char& c : name) c = static_cast<char>(on ? std::toupper(static_cast<unsigned char>(c))
                                                  : std::tolower(static_cast<unsigned char>(c)));
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    SaveString("Receive", "RecFile", name + extension);
    SaveBool("MovraDrv" + std::to_string(line), "Demo", on);
  } catch (const TSettingsWriteError& error) {
    kx::ShowErrorMsg("Error in WT_SetDemoMode: cannot write " + error.section + " " + error.key);
  }
}

}  // namespace movrafax

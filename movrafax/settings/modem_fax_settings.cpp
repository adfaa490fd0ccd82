/*
 * Loads the fax modem settings from the ini file, hands edited ones to a settings batch, copies
 * them into the line model and builds the choice lists for fax class, rate and device. Many values
 * are brought into range on loading, so later code can work with the corrected ones. The save
 * functions take two copies, `l` with the values as loaded and `c` with the edited ones, and pass
 * both to the batch. List entries pair a text with its stored code, and the index helpers keep the
 * maximum and minimum rate lists consistent with each other.
 */
#include "movrafax/settings/modem_fax_settings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "movrafax/line_settings.h"
#include "movrafax/state_records.h"

namespace movrafax {

namespace {

using kx::ReadIniBool;
using kx::ReadIniInteger;
using kx::ReadIniString;
using enum kx::LanguageSection;

// A fixed section name, for the values that do not go through WT_MovraDrvSection().
constexpr std::string_view kProgramWide = "MovraDrv";
// The engine sends at most 79 characters of the additional initialisation string; a longer one
// would reach the modem cut.
constexpr size_t kInitStringChars = 79;

// Changes only a to z and leaves other bytes alone, so UTF-8 text survives and the locale plays no
// part.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

// Can be used alone when only the job limits are edited; the result then goes back through
// SaveModemFaxSettings with jobLimitsOnly. The values are taken as stored, without a range check.
void LoadJobLimits(TModemFaxSettings& v) {
  const std::string send = WT_SendSection();
  v.Interval = ReadIniInteger("Send", "Interval", 0);
  v.Repeat = ReadIniInteger("Send", "Repeat", 25);
  v.NEr15 = ReadIniInteger("Send", "NEr15", 3);
  v.NEr16 = ReadIniInteger("Send", "NEr16", 10);
  v.NEr18 = ReadIniInteger("Send", "NEr18", 10);
  v.NEr20 = ReadIniInteger("Send", "NEr20", 2);
  v.NEr76 = ReadIniInteger("Send", "NEr76", 1);
  v.NErXX = ReadIniInteger("Send", "NErXX", 3);
  v.NEr66 = ReadIniInteger("Send", "NEr66", 0);
  // Pause alone comes from the section WT_SendSection() names; the other limits come from the
  // fixed "Send".
  v.Pause = ReadIniInteger(send, "Pause", 0);
}

// Section and key of each value must match those in the save functions, or a saved value would not
// be read back. The last argument of each read is the default for a missing key.
TModemFaxSettings LoadModemFaxSettings() {
  TModemFaxSettings v;
  LoadJobLimits(v);
  const std::string modem = WT_ModemSection();
  const std::string drv = WT_MovraDrvSection();
  const std::string voice = WT_VoiceSection();
  const std::string send = WT_SendSection();
  const std::string features = WT_ModemFeaturesSection();

  v.ComPort = ReadIniInteger(modem, "COMPort", 0);
  v.ComDevice = ReadIniString(modem, "COMDevice", "");
  v.ModemName = ReadIniString(modem, kModemNameKey, "");
  v.FaxClass = ReadIniInteger(modem, "Class", 1);
  v.MaxSendRate = ReadIniInteger(modem, "MaxSendRate", 0);
  v.MaxRecRate = ReadIniInteger(modem, "MaxRecRate", 0);
  v.MinSendRate = ReadIniInteger(modem, "MinSendRate", 4);
  v.MinRecRate = ReadIniInteger(modem, "MinRecRate", 4);
  v.InitString = CutText(ReadIniString(modem, "InitString", ""), kInitStringChars);
  // Another number than 0 or 1 is reduced to a switch: a stored 5 loads as 1.
  v.Direction = ReadIniInteger(modem, "Direction", 0) ? 1 : 0;
  v.Protocol = ReadIniInteger(modem, "Protocol", 0) ? 1 : 0;
  // Values outside the range move to its nearer end: a stored 500 loads as 240 and -5 as 0.
  v.WaitConnect = std::clamp(ReadIniInteger(modem, "WaitConnect", 30), 0, 240);
  v.SpeakerVolume = std::clamp(ReadIniInteger(modem, "SpeakerVolume", 1), 0, 3);
  v.SpeakerOffAfterConnect = ReadIniBool(modem, "SpeakerOffAfterConnect", true);
  v.V34FaxEnabled = ReadIniInteger(modem, "V34FaxEnabled", 3);
  v.G3ExEnableIn = ReadIniInteger(modem, "G3ExEnableIn", 768);

  v.EnableFaxClass = ReadIniInteger(drv, "EnableFaxClass", 15);
  v.DistinctiveRingLimitations = ReadIniString(drv, "DistinctiveRingLimitations", "");
  v.CallerIdLimitations = ReadIniString(drv, "CallerIdLimitations", "");
  v.FaxFlowControl = ReadIniInteger(drv, "FaxFlowControl", 0);
  // An unknown value falls back to 0 and not to the nearest end: a stored 7 becomes 0, where a
  // clamp would give 2.
  if (v.FaxFlowControl < 0 || v.FaxFlowControl >= 3) v.FaxFlowControl = 0;
  v.ResetSpeed = std::clamp(ReadIniInteger(drv, "ResetSpeed", 1), 0, 4);
  v.ResetSpeedAsTAPI = ReadIniBool(drv, "ResetSpeedAsTAPI", true);
  v.FixRate = ReadIniBool(drv, "FixRate", true);
  v.TestQuality = std::clamp(ReadIniInteger(drv, "TestQuality", 60), 10, 100);
  v.RTNQuality = std::clamp(ReadIniInteger(drv, "RTNQuality", 50), 0, 100);
  v.FaxCarrierLossTimeout = std::clamp(ReadIniInteger(drv, "FaxCarrierLossTimeout", 10), 0, 50);
  v.MaxPagesRep = std::clamp(ReadIniInteger(drv, "MaxPagesRep", 0), 0, 5);
  v.RTNRotatePage = ReadIniBool(drv, "RTNRotatePage", false);
  // The engine sends at most 20 retransmissions; a larger figure would promise what it never does.
  v.ECMMaxRepOut = std::clamp(ReadIniInteger(drv, "ECMMaxRepOut", 8), 4, 20);
  v.ECMMaxRepInp = std::clamp(ReadIniInteger(drv, "ECMMaxRepInp", 5), 1, 100);
  v.ECMMaxErrFrameOut = std::clamp(ReadIniInteger(drv, "ECMMaxErrFrameOut", 1), 0, 255);
  v.ECMMaxErrFrameInp = std::clamp(ReadIniInteger(drv, "ECMMaxErrFrameInp", 1), 0, 255);
  v.ECM64 = ReadIniInteger(drv, "ECM64", 0) ? 1 : 0;
  v.CorrectionInpFaxPage = ReadIniBool(drv, "CorrectionInpFaxPage", true);
  v.DialTone = ReadIniBool(drv, "DialTone", true);
  v.BusyOff = ReadIniBool(drv, "BusyOff", false);
  v.DataModeDialing = ReadIniBool(drv, "DataModeDialing", false);
  // Only the lowest bit counts: a stored 3 loads as 1, but 2 loads as 0, unlike ECM64, where 2
  // gives 1.
  v.AfterOnlineDialing = ReadIniInteger(drv, "AfterOnlineDialing", 0) & 1;
  v.MaxPhoneLen = std::clamp(ReadIniInteger(drv, "MaxPhoneLen", 35), 1, 1000);
  v.HandSend = NormalisedHandSend(ReadIniString(drv, "HandSend", "ATX3D"));
  // Keeps the five low bits, so a stored 59 loads as 27. The default 27 has all of them set except
  // 0x04.
  v.FullProtocol = ReadIniInteger(drv, "FullProtocol", 27) & 0x1f;

  v.FTTOn = ReadIniInteger(kProgramWide, "FTTOn", 0) ? 1 : 0;
  v.MCFOn = ReadIniInteger(kProgramWide, "MCFOn", 1) ? 1 : 0;
  v.ColorTiffRecompression = ReadIniInteger(kProgramWide, "ColorTiffRecompression", 6);
  v.JPEGqualityOut = std::clamp(ReadIniInteger(kProgramWide, "JPEGqualityOut", 40), 1, 100);
  v.Convert2PDF = ReadIniBool(kProgramWide, "Convert2PDF", false);
  v.AutoCorrection = std::clamp(ReadIniInteger(WT_ReceiveSection(), "AutoCorrection", 2), 0, 2);

  // A missing key loads as -1, which stays distinct from a stored 0.
  v.ModemChip = ReadIniInteger(voice, "ModemChip", -1);
  v.UseKXFunctions = ReadIniBool(voice, "UseKXFunctions", true);
  v.AfterVoiceReInit = ReadIniBool(voice, "AfterVoiceReInit", false);

  v.IndepAonRings = std::clamp(ReadIniInteger(features, kIndepAonRingsKey, 1), 0, 99);
  v.LcdLight = std::clamp(ReadIniInteger(features, kLcdLightKey, 2), 0, 2);

  v.SendOptions = ReadIniInteger(send, "Options", 6);
  v.AutoDial = ReadIniBool(send, "AutoDial", true);
  v.WaitDialtoneChars = ReadIniString(send, "WaitDialtoneChars", "W");
  // These two come from the fixed "Send" section although their neighbours use `send`;
  // SaveModemFaxSettings keeps the same split.
  v.RepeatDial = std::clamp(ReadIniInteger("Send", "RepeatDial", 10), 0, 999);
  v.DialInterval = std::clamp(ReadIniInteger("Send", "DialInterval", 0), 0, 999);
  return v;
}

// Covers the same eight fields as TakeModemStep; a field added to one must be added to the other.
void SaveModemStep(const TModemFaxSettings& l, const TModemFaxSettings& c, TSettingsBatch& b) {
  const std::string modem = WT_ModemSection();
  const std::string drv = WT_MovraDrvSection();
  b.Int(modem, "COMPort", l.ComPort, c.ComPort);
  b.Text(modem, "COMDevice", l.ComDevice, c.ComDevice);
  b.Text(modem, kModemNameKey, l.ModemName, c.ModemName);
  b.Bool(drv, "ResetSpeedAsTAPI", l.ResetSpeedAsTAPI, c.ResetSpeedAsTAPI);
  b.Int(modem, "SpeakerVolume", l.SpeakerVolume, c.SpeakerVolume);
  b.Bool(modem, "SpeakerOffAfterConnect", l.SpeakerOffAfterConnect, c.SpeakerOffAfterConnect);
  b.Int(drv, "ResetSpeed", l.ResetSpeed, c.ResetSpeed);
  b.Bool(drv, "FixRate", l.FixRate, c.FixRate);
}

// With the loaded copy as `to` after a SaveModemStep, a later full save sees these eight fields as
// unchanged and does not count them as edited again.
void TakeModemStep(const TModemFaxSettings& from, TModemFaxSettings& to) {
  to.ComPort = from.ComPort;
  to.ComDevice = from.ComDevice;
  to.ModemName = from.ModemName;
  to.ResetSpeedAsTAPI = from.ResetSpeedAsTAPI;
  to.SpeakerVolume = from.SpeakerVolume;
  to.SpeakerOffAfterConnect = from.SpeakerOffAfterConnect;
  to.ResetSpeed = from.ResetSpeed;
  to.FixRate = from.FixRate;
}

void SaveModemFaxSettings(const TModemFaxSettings& l, const TModemFaxSettings& c, TSettingsBatch& b,
                          bool jobLimitsOnly) {
  const std::string send = WT_SendSection();
  b.Int("Send", "Interval", l.Interval, c.Interval);
  b.Int("Send", "Repeat", l.Repeat, c.Repeat);
  b.Int("Send", "NEr15", l.NEr15, c.NEr15);
  b.Int("Send", "NEr16", l.NEr16, c.NEr16);
  b.Int("Send", "NEr18", l.NEr18, c.NEr18);
  b.Int("Send", "NEr20", l.NEr20, c.NEr20);
  b.Int("Send", "NEr76", l.NEr76, c.NEr76);
  b.Int("Send", "NErXX", l.NErXX, c.NErXX);
  b.Int("Send", "NEr66", l.NEr66, c.NEr66);
  b.Int(send, "Pause", l.Pause, c.Pause);
  // The fields below are not read by LoadJobLimits, so a structure filled by it alone must not go
  // further. RepeatDial and DialInterval belong to them, although they share the "Send" section
  // with the limits.
  if (jobLimitsOnly) return;

  const std::string modem = WT_ModemSection();
  const std::string drv = WT_MovraDrvSection();
  const std::string voice = WT_VoiceSection();
  const std::string features = WT_ModemFeaturesSection();

  // The modem step first, as the engine needs port and speed together.
  SaveModemStep(l, c, b);
  b.Bool(voice, "AfterVoiceReInit", l.AfterVoiceReInit, c.AfterVoiceReInit);

  b.Int(modem, "Class", l.FaxClass, c.FaxClass);
  b.Int(modem, "Direction", l.Direction, c.Direction);
  b.Int(modem, "MaxSendRate", l.MaxSendRate, c.MaxSendRate);
  b.Int(modem, "MaxRecRate", l.MaxRecRate, c.MaxRecRate);
  b.Int(modem, "MinSendRate", l.MinSendRate, c.MinSendRate);
  b.Int(modem, "MinRecRate", l.MinRecRate, c.MinRecRate);
  b.Int(modem, "V34FaxEnabled", l.V34FaxEnabled, c.V34FaxEnabled);
  // The edited text is cut to the same length as on loading, so both sides of the comparison
  // follow one limit and the stored string never exceeds it.
  b.Text(modem, "InitString", l.InitString, CutText(c.InitString, kInitStringChars));
  b.Int(send, "Options", l.SendOptions, c.SendOptions);
  b.Bool(voice, "UseKXFunctions", l.UseKXFunctions, c.UseKXFunctions);
  b.Int(modem, "WaitConnect", l.WaitConnect, c.WaitConnect);
  b.Bool(send, "AutoDial", l.AutoDial, c.AutoDial);
  b.Int("Send", "RepeatDial", l.RepeatDial, c.RepeatDial);
  b.Int("Send", "DialInterval", l.DialInterval, c.DialInterval);
  b.Int(features, kIndepAonRingsKey, l.IndepAonRings, c.IndepAonRings);
  b.Int(features, kLcdLightKey, l.LcdLight, c.LcdLight);
  b.Int(modem, "Protocol", l.Protocol, c.Protocol);
  b.Int(voice, "ModemChip", l.ModemChip, c.ModemChip);
  b.Int(drv, "FaxCarrierLossTimeout", l.FaxCarrierLossTimeout, c.FaxCarrierLossTimeout);
  b.Int(drv, "FaxFlowControl", l.FaxFlowControl, c.FaxFlowControl);
  b.Int(drv, "TestQuality", l.TestQuality, c.TestQuality);
  b.Int(drv, "ECMMaxRepOut", l.ECMMaxRepOut, c.ECMMaxRepOut);
  b.Int(drv, "ECMMaxRepInp", l.ECMMaxRepInp, c.ECMMaxRepInp);
  b.Int(drv, "ECMMaxErrFrameOut", l.ECMMaxErrFrameOut, c.ECMMaxErrFrameOut);
  b.Int(drv, "ECMMaxErrFrameInp", l.ECMMaxErrFrameInp, c.ECMMaxErrFrameInp);
  b.Bool(drv, "DialTone", l.DialTone, c.DialTone);
  b.Bool(drv, "BusyOff", l.BusyOff, c.BusyOff);
  b.Int(drv, "MaxPagesRep", l.MaxPagesRep, c.MaxPagesRep);
  b.Int(drv, "RTNQuality", l.RTNQuality, c.RTNQuality);
  b.Bool(drv, "RTNRotatePage", l.RTNRotatePage, c.RTNRotatePage);
  b.Int(kProgramWide, "JPEGqualityOut", l.JPEGqualityOut, c.JPEGqualityOut);
  b.Int(kProgramWide, "ColorTiffRecompression", l.ColorTiffRecompression, c.ColorTiffRecompression);
  b.Bool(kProgramWide, "Convert2PDF", l.Convert2PDF, c.Convert2PDF);
  b.Int(WT_ReceiveSection(), "AutoCorrection", l.AutoCorrection, c.AutoCorrection);
  b.Int(drv, "FullProtocol", l.FullProtocol, c.FullProtocol);
  b.Text(drv, "HandSend", l.HandSend, c.HandSend);
  b.Text(send, "WaitDialtoneChars", l.WaitDialtoneChars, c.WaitDialtoneChars);
  b.Int(drv, "MaxPhoneLen", l.MaxPhoneLen, c.MaxPhoneLen);
  b.Int(drv, "ECM64", l.ECM64, c.ECM64);
  b.Bool(drv, "DataModeDialing", l.DataModeDialing, c.DataModeDialing);
  b.Int(drv, "AfterOnlineDialing", l.AfterOnlineDialing, c.AfterOnlineDialing);
  b.Int(kProgramWide, "FTTOn", l.FTTOn, c.FTTOn);
  b.Int(kProgramWide, "MCFOn", l.MCFOn, c.MCFOn);
  b.Bool(drv, "CorrectionInpFaxPage", l.CorrectionInpFaxPage, c.CorrectionInpFaxPage);
  b.Int(modem, "G3ExEnableIn", l.G3ExEnableIn, c.G3ExEnableIn);
}

// Narrows the settings to the field sizes of the line block. The loaded ranges fit where they are
// clamped: WaitConnect is at most 240, for example. ModemChip needs a signed type so that -1
// survives.
void CopyToLineModel(const TModemFaxSettings& v) {
  TCurrentLineBlock& b = CurrentLineBlock;
  b.ComPort = static_cast<uint8_t>(v.ComPort);
  b.FaxClass = static_cast<int16_t>(v.FaxClass);
  b.MaxSendRate = static_cast<uint8_t>(v.MaxSendRate);
  b.MaxRecRate = static_cast<uint8_t>(v.MaxRecRate);
  b.MinSendRate = static_cast<uint8_t>(v.MinSendRate);
  b.MinRecRate = static_cast<uint8_t>(v.MinRecRate);
  // The block has its own limit, kShortTextChars, which is separate from the 79 characters kept in
  // the ini file.
  b.InitString = CutText(v.InitString, kShortTextChars);
  b.Direction = static_cast<uint8_t>(v.Direction);
  b.Protocol = static_cast<uint8_t>(v.Protocol);
  b.WaitConnect = static_cast<int16_t>(v.WaitConnect);
  b.ModemChip = static_cast<int16_t>(v.ModemChip);
  // This is the flag CanSendVoiceMessage tests, so switching off UseKXFunctions also stops voice
  // files from being sent.
  b.UseVoiceFunctions = v.UseKXFunctions;
  b.SendOptions = static_cast<uint16_t>(v.SendOptions);
  b.AutoDial = v.AutoDial;
  b.Pause = static_cast<int16_t>(v.Pause);
  b.AutoCorrection = static_cast<uint8_t>(v.AutoCorrection);
  // Kept in a variable of its own, outside the line block.
  G3ExEnableIn = v.G3ExEnableIn;
}

// The first entry has code 0: "determined by the program" when the mask has a bit set, "none" when
// it is 0. The others follow the order of the class names, not of bits or codes, so mask 15 gives
// the codes 0, 1, 4, 2, 3. Callers must therefore go by the code and not by the position.
std::vector<TCodeItem> FaxClassItems(int32_t mask) {
  std::vector<TCodeItem> items;
  items.push_back(mask ? TCodeItem{kx::GetLangConst("Определяется программой", "cpdAutoDef", lsMovraFax), 0}
                       : TCodeItem{kx::GetLangConst("Нет", "cNone", lsMovraFax), 0});
  if (mask & 0x01) items.push_back({"Fax Class 1", 1});
  if (mask & 0x08) items.push_back({"Fax Class 1.0", 4});
  if (mask & 0x02) items.push_back({"Fax Class 2", 2});
  if (mask & 0x04) items.push_back({"Fax Class 2.0", 3});
  if (mask & 0x10) items.push_back({"Fax Class 2.1", 5});
  return items;
}

int FaxClassIndex(const std::vector<TCodeItem>& items, int32_t faxClass) {
  // Starts at 1 because entry 0 is the fallback: with mask 1 the list holds codes 0 and 1, and a
  // stored class 2 selects entry 0.
  for (size_t i = 1; i < items.size(); ++i)
    if (items[i].code == faxClass) return static_cast<int>(i);
  return 0;
}

// Needs the 0x20 flag together with code 4 or 5, which FaxClassItems lists as classes 1.0 and 2.1.
// Mask 0x28 gives true for code 4 and false for code 1.
bool OffersV34(int32_t enableFaxClass, int32_t classCode) {
  return (enableFaxClass & 0x20) && (classCode == 4 || classCode == 5);
}

// The two lists use separate code ranges, but both run from the fastest rate to the slowest. The
// index helpers below depend on that order, as a larger index must mean a slower rate.
std::vector<TCodeItem> RateItems(bool withNone, bool withV34) {
  std::vector<TCodeItem> items;
  if (withNone) items.push_back({kx::GetLangConst("Нет", "cNone", lsMovraFax), 0});
  if (withV34) {
    // Code 114 gives 2400 * 114 - 240000 = 33600, and code 101 gives 2400.
    for (int code = 114; code >= 101; --code) items.push_back({std::to_string(2400 * code - 240000), code});
  } else {
    // Here the codes rise as the rate falls: code 1 is 12000 - 2400 = 9600 and code 4 is 2400.
    for (int code = 1; code <= 4; ++code) items.push_back({std::to_string(12000 - 2400 * code), code});
  }
  return items;
}

int SelectRate(const std::vector<TCodeItem>& items, int32_t code, bool maximumList) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].code == code) return static_cast<int>(i);
  // A code the list lacks selects its least restrictive end: the first entry for a maximum, the
  // slowest for a minimum. After a change to the V.34 list the old minimum code 4 (2400) thus
  // lands on code 101, which is 2400 again.
  return maximumList ? 0 : static_cast<int>(items.size()) - 1;
}

// Returns the new index for the minimum list, or -1 to leave it. The maximum list has "none" in
// front and the minimum list does not, so the same rate sits one place lower there. Maximum index
// 3 (4800) matches minimum index 2; a minimum at 1 (7200) would exceed it, so 2 is returned.
int MinimumAfterMaximumChange(int maxIndex, int minIndex) {
  if (maxIndex <= 0) return -1;  // no limit never constrains the minimum
  return minIndex < maxIndex - 1 ? maxIndex - 1 : -1;
}

// The reverse case, where the maximum gives way: a minimum at 0 (9600) with the maximum at 3
// (4800) moves the maximum to 1 (9600). After either correction minIndex equals maxIndex - 1, for
// which both functions return -1, so change handlers that trigger each other come to rest.
int MaximumAfterMinimumChange(int maxIndex, int minIndex) {
  if (maxIndex <= 0 || minIndex < 0) return -1;
  return minIndex < maxIndex - 1 ? minIndex + 1 : -1;
}

std::string NormalisedHandSend(std::string_view text) {
  // Only the first two characters are checked, in either case, and an accepted text keeps its
  // spelling: "atx3dt" stays as it is, while "X3D" or an empty text becomes "ATX3D".
  if (Upper(text.substr(0, 2)) != "AT") return "ATX3D";
  return std::string(text);
}

std::string FilterDialtoneChars(std::string_view text) {
  std::string out;
  // Drops the other characters and keeps the order: "w, 9W" becomes "w,W".
  for (char c : text)
    if (c == ',' || c == 'W' || c == 'w') out.push_back(c);
  return out;
}

std::string FormatMsAsSeconds(int32_t ms) {
  char text[32];
  // Hundredths are cut, not rounded: 1239 ms shows as "1.23 s".
  std::snprintf(text, sizeof text, "%d.%02d s", ms / 1000, (ms % 1000) / 10);
  return text;
}

std::string ProtocolFileName(int32_t comPort) { return "protcom" + std::to_string(comPort) + ".txt"; }

// DataPath must end in "/", as the folder is simply appended; port 2 gives "Logs/protcom2.txt"
// below it.
std::string ProtocolFilePath(int32_t comPort) { return kx::DataPath + "Logs/" + ProtocolFileName(comPort); }

// The 0x20 flag decides first, whether or not a chip was found. The results 0 to 2 are the values
// LoadModemFaxSettings accepts for FaxFlowControl.
int FlowControlAfterDetection(int32_t enableFaxClass, bool chipFound) {
  if (enableFaxClass & 0x20) return 2;
  return chipFound ? 0 : 1;
}

namespace {

struct TDeviceFolders {
  std::string dev = "/dev";
  std::string ttyClass = "/sys/class/tty";
};
// One shared instance, created on first use; SetModemDeviceFolders changes it for the listings
// that follow.
TDeviceFolders& DeviceFolders() {
  static TDeviceFolders folders;
  return folders;
}

bool IsCharacterDevice(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a by-id link counts as the device it points to, and a link
  // without a target is refused.
  return stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// The kernel lists every possible 8250 port; only those with a port type are there.
bool IsRealUart(const std::string& name) {
  // When the type file is missing or holds no number, the read fails and the port counts as
  // absent.
  std::ifstream type(DeviceFolders().ttyClass + "/" + name + "/type");
  int value = 0;
  return type >> value && value != 0;
}

std::vector<std::string> SortedNames(const std::string& folder, std::string_view prefix) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code a missing folder yields an empty list instead of an exception;
  // "serial/by-id", for one, need not exist.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  // ttyS2 before ttyS10.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    // Shorter names first, then by text, which is numeric order for names that share a prefix and
    // differ in their number.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  return names;
}

}  // namespace

void SetModemDeviceFolders(std::string devFolder, std::string ttyClassFolder) {
  // An empty argument restores the standard folder, so the change can be undone.
  DeviceFolders().dev = devFolder.empty() ? "/dev" : std::move(devFolder);
  DeviceFolders().ttyClass = ttyClassFolder.empty() ? "/sys/class/tty" : std::move(ttyClassFolder);
}

// Lists built-in ports, then USB ones, then the by-id names, as full paths.
std::vector<std::string> ListModemDevices(std::string_view stored) {
  const std::string dev = DeviceFolders().dev;
  std::vector<std::string> devices;
  for (const std::string& name : SortedNames(dev, "ttyS"))
    if (IsRealUart(name) && IsCharacterDevice(dev + "/" + name)) devices.push_back(dev + "/" + name);
  // No port type check here: these entries appear only for an adapter or modem that is attached,
  // unlike the fixed ttyS list.
  for (std::string_view prefix : {"ttyUSB", "ttyACM"})
    for (const std::string& name : SortedNames(dev, prefix))
      if (IsCharacterDevice(dev + "/" + name)) devices.push_back(dev + "/" + name);
  // The same modem can be listed twice, as "ttyUSB0" and under its by-id name. The latter stays
  // valid when the numbering changes after replugging.
  const std::string byId = dev + "/serial/by-id";
  // An empty prefix matches every name in the folder.
  for (const std::string& name : SortedNames(byId, ""))
    if (IsCharacterDevice(byId + "/" + name)) devices.push_back(byId + "/" + name);
  // The stored device is offered even when it is unplugged, so that opening the list does not lose
  // the setting. The comparison is by exact text: a stored by-id path and its "ttyUSB0" count as
  // different entries.
  if (!stored.empty() && std::find(devices.begin(), devices.end(), stored) == devices.end())
    devices.insert(devices.begin(), std::string(stored));
  return devices;
}

}  // namespace movrafax

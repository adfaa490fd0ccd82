// The values of the modem, line and fax pages of the settings dialog as movrafax.ini holds them
// for the current line: loaded with the dialog's defaults and load rules, stored back through one
// settings batch, and copied into the line's model (CurrentLineBlock) where the model holds them.
// The page rules that tie values together (rate limits, fax classes, flow control) are plain
// functions here, so that tests call them without a window.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "movrafax/settings/settings_batch.h"

namespace movrafax {

struct TModemFaxSettings {
  // [Modem<n>]
  int32_t ComPort = 0;  // 0 = through the telephony (TAPI) line
  std::string ComDevice;
  std::string ModemName;
  int32_t FaxClass = 1;
  int32_t MaxSendRate = 0;
  int32_t MaxRecRate = 0;
  int32_t MinSendRate = 4;
  int32_t MinRecRate = 4;
  std::string InitString;
  int32_t Direction = 0;
  int32_t Protocol = 0;
  int32_t WaitConnect = 30;
  int32_t SpeakerVolume = 1;
  bool SpeakerOffAfterConnect = true;
  int32_t V34FaxEnabled = 3;
  int32_t G3ExEnableIn = 768;
  // [MovraDrv<n>]
  int32_t EnableFaxClass = 15;  // written by the engine's detection
  std::string DistinctiveRingLimitations;
  std::string CallerIdLimitations;
  int32_t FaxFlowControl = 0;
  int32_t ResetSpeed = 1;
  bool ResetSpeedAsTAPI = true;
  bool FixRate = true;
  int32_t TestQuality = 60;
  int32_t RTNQuality = 50;
  int32_t FaxCarrierLossTimeout = 10;
  int32_t MaxPagesRep = 0;
  bool RTNRotatePage = false;
  int32_t ECMMaxRepOut = 8;
  int32_t ECMMaxRepInp = 5;
  int32_t ECMMaxErrFrameOut = 1;
  int32_t ECMMaxErrFrameInp = 1;
  int32_t ECM64 = 0;
  bool CorrectionInpFaxPage = true;
  bool DialTone = true;
  bool BusyOff = false;
  bool DataModeDialing = false;
  int32_t AfterOnlineDialing = 0;
  int32_t MaxPhoneLen = 35;
  std::string HandSend = "ATX3D";
  int32_t FullProtocol = 27;
  // [MovraDrv]
  int32_t FTTOn = 0;
  int32_t MCFOn = 1;
  int32_t ColorTiffRecompression = 6;
  int32_t JPEGqualityOut = 40;
  bool Convert2PDF = false;
  // [Receive<n>]: correction of received pages, 0 none, 1 partial, 2 full.
  int32_t AutoCorrection = 2;
  // [Voice<n>]
  int32_t ModemChip = -1;
  bool UseKXFunctions = true;
  bool AfterVoiceReInit = false;
  // [ModemFeatures<n>], the modem with its own clock
  int32_t IndepAonRings = 1;
  int32_t LcdLight = 2;
  // [Send<n>]
  int32_t SendOptions = 6;
  bool AutoDial = true;
  std::string WaitDialtoneChars = "W";
  int32_t Pause = 0;
  // [Send]: the default job limits and the redial values
  int32_t Repeat = 25;
  int32_t Interval = 0;
  int32_t NEr15 = 3;
  int32_t NEr16 = 10;
  int32_t NEr18 = 10;
  int32_t NEr20 = 2;
  int32_t NEr66 = 0;
  int32_t NEr76 = 1;
  int32_t NErXX = 3;
  int32_t RepeatDial = 10;
  int32_t DialInterval = 0;

  bool operator==(const TModemFaxSettings&) const = default;
};

// The key names where the engine's reader and the dialog's tables part: the engine's spelling.
inline constexpr std::string_view kModemNameKey = "ModemName_2k";
inline constexpr std::string_view kIndepAonRingsKey = "TarvoProIndepAonRings";
inline constexpr std::string_view kLcdLightKey = "TarvoProLCDlight";

// Reads the current line's values from the settings file with the load rules of the pages.
TModemFaxSettings LoadModemFaxSettings();
// The default-job values only (the dialog's one-page mode).
void LoadJobLimits(TModemFaxSettings& values);
// Puts every value into the batch against what was loaded; `jobLimitsOnly` for the one-page mode.
void SaveModemFaxSettings(const TModemFaxSettings& loaded, const TModemFaxSettings& current,
                          TSettingsBatch& batch, bool jobLimitsOnly);
// The modem step alone (port, device, speed, speaker), which a detection stores at once so that
// the engine finds the modem shown; and the same values taken over after it was stored.
void SaveModemStep(const TModemFaxSettings& loaded, const TModemFaxSettings& current, TSettingsBatch& batch);
void TakeModemStep(const TModemFaxSettings& from, TModemFaxSettings& to);
// After a save: the model's copy of the values it holds.
void CopyToLineModel(const TModemFaxSettings& values);

// ---- Page rules ----

// "Fax Class ..." items offered for the EnableFaxClass bits; item 0 is the program's choice (code
// 0) or "none" when the modem has no fax mode.
struct TCodeItem {
  std::string text;
  int32_t code = 0;
};
std::vector<TCodeItem> FaxClassItems(int32_t enableFaxClass);
// The item of the class list that shows `faxClass` (code 0 and -1 are the program's choice).
int FaxClassIndex(const std::vector<TCodeItem>& items, int32_t faxClass);

// The V.34 rates are offered when the modem has them and a class that carries them is chosen.
bool OffersV34(int32_t enableFaxClass, int32_t classCode);
std::vector<TCodeItem> RateItems(bool withNone, bool withV34);
// The index of `code`, or the fallback (first for a maximum list, last for a minimum list).
int SelectRate(const std::vector<TCodeItem>& items, int32_t code, bool maximumList);
// After a change of one box: the other box's index that keeps minimum <= maximum, or -1 when it
// may stay. Index i of a minimum box is the rate of index i + 1 of its maximum box.
int MinimumAfterMaximumChange(int maxIndex, int minIndex);
int MaximumAfterMinimumChange(int maxIndex, int minIndex);

// A hand-over command that does not begin with "AT" becomes "ATX3D".
std::string NormalisedHandSend(std::string_view text);
// Only ",", "W" and "w" wait for a dial tone.
std::string FilterDialtoneChars(std::string_view text);
// 1250 -> "1.25 s".
std::string FormatMsAsSeconds(int32_t ms);
// "protcom<port>.txt" in the data folder's Logs folder.
std::string ProtocolFileName(int32_t comPort);
std::string ProtocolFilePath(int32_t comPort);

// The flow control a detection chooses: hardware for a modem that needs it (EnableFaxClass bit
// 0x20), the program's choice for a known chip, software for an unknown one.
int FlowControlAfterDetection(int32_t enableFaxClass, bool chipFound);

// The serial devices a modem may be on: the built-in UARTs, USB serial adapters and modems
// (ttyUSB, ttyACM) and their stable by-id names, in that order; `stored` first when given and
// not among them.
std::vector<std::string> ListModemDevices(std::string_view stored);
// Tests list devices from folders of their own in place of /dev and /sys/class/tty.
void SetModemDeviceFolders(std::string devFolder, std::string ttyClassFolder);

}  // namespace movrafax

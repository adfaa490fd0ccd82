// The main program's working state: the program-wide block, the block of the line the main
// window shows and one display record per line. Only the main program's GUI thread touches them,
// so they are plain objects; texts are UTF-8 in memory and are cut to their fields' capacity
// (in characters) when they are set from outside.
#pragma once

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

#include "shared_records/book_records.h"
#include "kxcore32/system/schedule_job.h"
#include "kxcore32/voice/chip_profile.h"

struct LineRecord;

namespace movrafax {

inline constexpr int kMaxLines = 32;
// Capacities of the record's text fields in characters: counted texts and char[256] fields hold
// 255, char[128] fields 127, the redial command 299.
inline constexpr size_t kPathChars = 255;
inline constexpr size_t kShortTextChars = 127;
inline constexpr size_t kRedialCommandChars = 299;
// A value of a Shown... field that forces the first display.
inline constexpr int32_t kNothingShown = -2;

std::string CutText(std::string_view text, size_t maxChars);

struct TMainWorkBlock {
  std::string StopButtonHint;
  std::string CommandLineDocument;
  std::string LastOpenPath;
  std::string EditorPath;
  std::string LastCompany;
  std::string LastCountry;
  std::string LastRegion;
  std::string LastNumberCopy;
  std::string LastPhonePath;
  std::string SkinFolder;
  std::string SavedTitleText;
  std::string SavedCompanyText;
  std::string DefaultPrinterName;  // 63 characters
  std::string DocumentDescription;
  std::string VoiceFileName;
  ScheduleJob PendingScheduleJob{};
  ScheduleJobDetail PendingScheduleJobDetail{};
  std::array<TAbonRecord, 8> OneTouchRecords{};
  // GetChipParam's profile of the current line's chip; sized for the largest profile.
  alignas(4) std::array<uint8_t, 2424> ChipProfileBuffer{};
  const ChipProfile& Profile() const { return *reinterpret_cast<const ChipProfile*>(ChipProfileBuffer.data()); }
};
static_assert(kChipProfileMaxBytes <= 2424);

struct TCurrentLineBlock {
  std::string SendPath;
  std::string RecPath;
  std::string InputData;
  std::string BlankFile;
  std::string LogoFile;
  std::string SignatureFile;
  std::string Title;
  std::string PollingFile;
  std::string LastFileName;
  std::string IntroWavRepl;
  std::string Company;          // 127
  std::string Phone;            // 127
  std::string LastPhoneNumber;  // 127
  std::string InitString;       // 127
  int16_t FaxClass = 0;
  int16_t WaitAnswer = 0;
  int16_t WaitConnect = 0;
  int32_t Rings = 0;
  int32_t AltRings = 0;
  int16_t Pause = 0;
  int16_t WLevel = 0;
  int16_t WQuality = 0;
  int16_t RLevel = 0;
  int16_t RQuality = 0;
  int16_t ModemChip = 0;
  int16_t TimeMen = 0;
  int16_t NHBell = 0;
  int16_t DownerAnalisTime = 0;
  int16_t WavFormat = 0;
  uint16_t SendOptions = 0;
  uint16_t CoverPage = 0;
  uint16_t VoiceSend = 0;
  uint16_t AnswerMode = 0;
  uint16_t AnswerDetect = 0;
  uint8_t ComPort = 0;
  uint8_t MaxSendRate = 0;
  uint8_t MaxRecRate = 0;
  uint8_t DialMode = 0;
  uint8_t Direction = 0;
  uint8_t FirstPage = 0;
  uint8_t LastPage = 0;
  uint8_t DocumentPages = 0;
  uint8_t HandRecTo = 0;
  uint8_t AutoRecTo = 0;
  uint8_t AutoCorrection = 0;
  bool AutoReceive = false;
  uint8_t RecFormat = 0;
  uint8_t Protocol = 0;
  uint8_t VoiceRecDirect = 0;
  uint8_t VoicePlayDirect = 0;
  uint8_t MinSendRate = 0;
  uint8_t MinRecRate = 0;
  uint8_t ChannelsNum = 0;
  bool AutoDial = false;
  bool BeepAfterSend = false;
  bool FullPage = false;
  bool Fine = false;
  bool PollingOn = false;
  bool UseVoiceFunctions = false;
};

struct TPerLineGuiRecord {
  uint32_t LineMapping = 0;  // kxcore32's mapping handle of the line's record, 0 = not attached
  bool IndicatorA = false;
  bool IndicatorB = false;
  bool SendPending = false;
  bool DirectToScript = false;
  bool Conference = false;
  bool ReplyMuted = false;
  uint32_t USROption = 0;
  LineRecord* LineView = nullptr;
  std::string AnswRepl;
  int32_t LineMode = 0;
  int32_t ShownLineState = kNothingShown;
  int32_t ShownStatus = kNothingShown;
  bool PreviewBitmapsHeld = false;
  int32_t ShownCounter = kNothingShown;
  int32_t CounterBeeps = 0;
  bool StatusPanelShown = false;
  bool ClearPending = false;
  double ClearDeadline = 0;
  bool RedialActive = false;
  bool RedialWaiting = false;
  int32_t RedialAttempt = 0;
  double RedialBaseTime = 0;
  bool RedialArmed = false;
  bool DialingShown = false;
  std::string RedialCommand;  // 299
  int32_t ShownSpeed = kNothingShown;
  int32_t ShownValue2 = kNothingShown;
  int32_t ShownBadLines = kNothingShown;
  int32_t ShownTotalLines = kNothingShown;
  double RecordStart = 0;
  bool RecordingFromLine = false;
  std::string NextCompany;    // 127
  std::string NextAddressee;  // 127
  uint32_t PreviewBitmap1 = 0;
  uint32_t PreviewBitmap2 = 0;
  bool CadenceNoticeShown = false;
  int32_t ShownRingCount = 0;
  std::vector<std::string> LineList1;
  std::vector<std::string> LineList2;
  double IndicatorStart = 0;

  // What a line's display shows again from scratch after its record is attached.
  void ResetShownValues();
};

// The selection of the current line.
extern int32_t LineCount;
extern int32_t CurrentLine;
extern LineRecord* CurrentLineRecord;
extern int32_t ModemFeatureFlags;
extern bool ModemListLoaded;

extern TMainWorkBlock MainWorkBlock;
extern TCurrentLineBlock CurrentLineBlock;

// The record of line 1..kMaxLines; null for any other number, so no caller indexes past the array.
TPerLineGuiRecord* PerLineGui(int line);

// Back to the state of a freshly started program (also what tests start from).
void ResetStateRecords();

}  // namespace movrafax

// "Формирование имен" (shFol3): the parts and the date of the names of sent and received messages
// and of message batches. The values and their load and store rules are plain functions here, so
// that tests and the engine round trip call them without a window.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "movrafax/settings/pages/settings_page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace movrafax {

// PrintFileNameFormat bits (outgoing) and InpFileNameFormat bits (incoming).
inline constexpr int32_t kOutNoUniqueId = 0x01, kOutDate = 0x02, kOutDocName = 0x10, kOutExtractName = 0x20,
                         kOutDeleteExt = 0x40;
inline constexpr int32_t kInDate = 0x02, kInPhone = 0x08, kInCsi = 0x10, kInLine = 0x20, kInNumber = 0x40,
                         kInNumberSeparate = 0x80;

struct TFileNaming {
  int32_t PrintFileNameFormat = 115;
  std::string PrintFileNameSubstrs;  // as the user typed it: blanks kept, no quotes
  std::string SendDateFormat = "yyyy-mm-dd";
  int32_t InpFileNameFormat = 192;
  std::string RecDateFormat = "yyyy-mm-dd";
  std::string FaxBatchName;
  bool UseFaxBatchName = true;
  bool UseFaxBatchDate = false;
  int32_t FaxBatchDateMode = 0;
  std::string VoiceBatchName;
  bool UseVoiceBatchName = true;
  bool UseVoiceBatchDate = false;
  int32_t VoiceBatchDateMode = 0;
  int32_t FNTabIndex = 0;

  bool operator==(const TFileNaming&) const = default;
};

TFileNaming LoadFileNaming();
void SaveFileNaming(const TFileNaming& loaded, const TFileNaming& current, TSettingsBatch& batch);

// A text that begins or ends with a blank is stored in double quotes, so that the blanks survive
// the settings file's reader, which takes one pair of enclosing quotes off.
std::string QuotedIfBlankEdged(std::string_view text);

// The date pictures offered: the locale's short date with "-" for "/" and "\", then the three fixed
// ones, each once (compared without regard to case).
std::vector<std::string> AvailableDateFormats(std::string_view localeShortDate);
// The item `format` selects (without regard to case; empty = the locale's), else the locale's, else 0.
int DateFormatIndex(const std::vector<std::string>& items, std::string_view format, std::string_view localeShortDate);
// The locale's short date as a picture.
std::string LocaleShortDatePicture();
// Today in the picture, by the routine the engine names received files with.
std::string DateSample(std::string_view picture);
// The batch file name the batch options give (`extension` ".tif" or ".mix").
std::string BatchNameSample(std::string_view name, bool useName, bool useDate, int dateMode, std::string_view extension);

class TPageFileNaming : public TSettingsPage {
  Q_OBJECT

 public:
  explicit TPageFileNaming(QWidget* parent);

  void DefNames() override;
  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override { loaded_ = ControlValues(); }
  TFileNaming ControlValues() const;

  void cbUseDocNameClick();
  void cbUseOldIDClick();
  void cbUseDateClick();
  void cbRecDateClick(QCheckBox* clicked);
  void cbRecNumClick();
  void cbDateOutClick();
  void cbDateInClick();
  void BatchBoxClick(QCheckBox* clicked);
  void EnableBatchNameControls();

 private:
  void FillAvaileDateFormat(QComboBox* list, const std::string& format);
  bool NoOutNamePart() const;
  bool NoInNamePart() const;

  TFileNaming loaded_;
  QTabWidget* PageControl2 = nullptr;
  QCheckBox* cbUseOldID = nullptr;
  QCheckBox* cbUseDate = nullptr;
  QCheckBox* cbUseDocName = nullptr;
  QCheckBox* cbExtractFileName = nullptr;
  QCheckBox* cbDelFileExt = nullptr;
  QLabel* lbDelText = nullptr;
  QLineEdit* edDelText = nullptr;
  QComboBox* cbDateOut = nullptr;
  QLabel* lbDateOutEx = nullptr;
  QCheckBox* cbRecDate = nullptr;
  QCheckBox* cbRecPhone = nullptr;
  QCheckBox* cbRecCSI = nullptr;
  QCheckBox* cbRecNum = nullptr;
  QCheckBox* cbRecNumSep = nullptr;
  QComboBox* cbDateIn = nullptr;
  QLabel* lbDateInEx = nullptr;
  QCheckBox* cbUseFaxBatchName = nullptr;
  QLineEdit* edFaxBatchName = nullptr;
  QCheckBox* cbUseFaxBatchDate = nullptr;
  QComboBox* cbFaxBatchDateMode = nullptr;
  QLabel* lbFBNSample = nullptr;
  QCheckBox* cbUseVoiceBatchName = nullptr;
  QLineEdit* edVoiceBatchName = nullptr;
  QCheckBox* cbUseVoiceBatchDate = nullptr;
  QComboBox* cbVoiceBatchDateMode = nullptr;
  QLabel* lbVBNSample = nullptr;
};

}  // namespace movrafax

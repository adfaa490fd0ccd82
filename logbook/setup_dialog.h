// TSetupDialog: the settings of the journal shown, in three pages: what a user journal contains
// (its name and filter), how its list looks (columns and their order, the result form, two
// background colours, the list font) and the program-wide settings. The window builds it for one
// opening, runs it and reads the chosen values from it afterwards.
#pragma once

#include <QDialog>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "logbook/columns.h"
#include "logbook/list_font.h"
#include "logbook/setup_settings.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace logbook {

struct TSetupInput {
  int journal = 1;
  bool userJournal = false;
  bool createMode = false;
  std::string journalName;
  std::string nodeText;                // caption after "Настройка отчета: "
  std::vector<std::string> nodeTexts;  // names already taken
  int32_t mask = -1;                   // the filter shown
  int32_t lineMask = -1;
  int32_t hours = 24;
  int32_t mailbox = 0;
  TColumnState columns;
  bool network = false, multiLine = false, client = false, archive = false;
  int lines = 1;
  TGeneralSettings general;
  TFontSpec listFont;
  int activePage = 1;
};

class TSetupDialog : public QDialog {
 public:
  TSetupDialog(QWidget* parent, const TSetupInput& input);

  std::string JournalName() const;
  int32_t Mask() const;
  int32_t LineMask() const;
  int32_t Hours() const;
  int32_t Mailbox() const;
  // The column order shown and the ticked columns as field flags; the colours.
  TColumnState Columns() const;
  TGeneralSettings General() const;
  TFontSpec ListFont() const { return font_; }
  int ActivePage() const;
  bool ReloadNeeded = false;
  // Apply: the window applies the journal part at once.
  std::function<void()> Applied;

  void OKBtnClick();
  void ApplyBtnClick();
  void bbUpRClick();
  void bbDownRClick();
  void bbResetRClick();
  void sedRecordsExit();

 private:
  QWidget* ContentPage();
  QWidget* ViewPage();
  QWidget* GeneralPage();
  QCheckBox* Box(QWidget* parent, const char* name, const char* def, const char* key, int section, int32_t bit);
  void FillColumnList();
  void KeepOneTicked(QCheckBox* clicked, const std::vector<QCheckBox*>& group);
  void UpdateEnabling();
  bool NameAccepted() const;
  void PaintSwatches();

  TSetupInput input_;
  TFontSpec font_;
  std::array<int, kColumnCount> order_ {};
  int32_t fieldFlags_ = 0;
  uint32_t color1_ = 0xFFFFFF, color2_ = 0;
  std::map<QCheckBox*, int32_t> bits_;
  int32_t recordsOnEntry_ = 0;
  int32_t recordsAtOpening_ = 0;

  QTabWidget* PageControl1 = nullptr;
  QLineEdit* edJournalName = nullptr;
  QGroupBox *gbSession = nullptr, *gbMessages = nullptr, *gbResult = nullptr, *gbSnoop = nullptr, *gbLines = nullptr;
  QCheckBox *cbSessionIn = nullptr, *cbSessionOut = nullptr, *cbFileIn = nullptr, *cbFileOut = nullptr,
            *cbFileNew = nullptr, *cbFileOld = nullptr, *cbSnoopOn = nullptr, *cbSnoopOff = nullptr,
            *cbLastHours = nullptr, *cbFirstRecord = nullptr, *cbPBox = nullptr, *cbDRType = nullptr;
  std::vector<QCheckBox*> fileKinds_, results_, ringModes_;
  QListWidget* clbLines = nullptr;
  QSpinBox *edLastHours = nullptr, *edPBox = nullptr;
  QLabel *lbLastHours = nullptr, *lbPBox = nullptr;
  QListWidget* CheckListBox1 = nullptr;
  QPushButton *bbUpR = nullptr, *bbDownR = nullptr, *bbResetR = nullptr;
  QRadioButton *rbFull = nullptr, *rbShort = nullptr;
  QLabel *PaintBox1 = nullptr, *PaintBox2 = nullptr, *lbFontName = nullptr, *lbFontSize = nullptr;
  QSpinBox* sedRecords = nullptr;
  QLabel* lbNRec = nullptr;
  QCheckBox *cbRunOneTime = nullptr, *cbMesToManager = nullptr, *cbClearNewAttr = nullptr, *cbFirstLine = nullptr,
            *cbRunExcel = nullptr;
  QSpinBox* seClearNewAttr = nullptr;
  QLineEdit *Edit1 = nullptr, *Edit2 = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *ApplyBtn = nullptr;
};

}  // namespace logbook

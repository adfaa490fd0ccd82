// PanelExt: the details of the current record at the bottom of the log book window: every field
// the list abbreviates, the row of state icons, and the five texts the user may correct
// (addressee and organisation of an incoming call, file name, description, comment), applied by
// btnApply or Enter. The small quick-view frame Panel3 sits at its right while the quick view is
// off.
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "logbook/record_details.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace logbook {

class TPanelExt : public QWidget {
 public:
  explicit TPanelExt(QWidget* parent);

  // Fills the fields; `editFile` and `editComment` say which edits take input.
  void Fill(const TRecordDetails& details, const std::vector<TStateIcon>& icons, bool editFile, bool editComment);
  void ApplyLanguage();
  QWidget* Frame() const { return Panel3; }
  void SetFrameShown(bool shown);

  QLineEdit* edTo = nullptr;
  QLineEdit* edFor = nullptr;
  QLineEdit* edFileName = nullptr;
  QLineEdit* edDescription = nullptr;
  QLineEdit* edExtData = nullptr;
  QPushButton* btnApply = nullptr;
  std::vector<QLabel*> Images;  // Image1 .. Image10

  std::function<void()> Apply;         // btnApply or Enter in an edit
  std::function<void(bool)> EditFocus;  // an edit got (true) or lost the focus

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* AddRow(QGridLayout* grid, int row, int column, const char* captionName, const char* valueName,
                 QLabel** caption);

  QLabel *lbPhoneCap = nullptr, *lbPhone = nullptr, *lbToCap = nullptr, *lbTo = nullptr, *lbForCap = nullptr,
         *lbFor = nullptr, *lbFileCap = nullptr, *lbDescrCap = nullptr, *lbExtCap = nullptr, *lbResCap = nullptr,
         *lbRes = nullptr, *lbSpeedCap = nullptr, *lbSpeed = nullptr, *lbCSICap = nullptr, *lbCSI = nullptr,
         *lbPageTimeCap = nullptr, *lbPageTime = nullptr, *lbQualityCap = nullptr, *lbQuality = nullptr,
         *lbDateCap = nullptr, *lbDate = nullptr, *lbEntryIDCap = nullptr, *lbEntryID = nullptr,
         *llbTimeCap = nullptr, *llbTime = nullptr, *lbQLineCap = nullptr, *lbQLine = nullptr,
         *lbDRLineCap = nullptr, *lbDRLine = nullptr, *lbUserIDCap = nullptr, *lbUserID = nullptr;
  QWidget* Panel3 = nullptr;
  bool filling_ = false;

 public:
  void SetResult(const std::string& text);
};

}  // namespace logbook

// TSearDlg: the search of the log book. Ten criteria, each a label, an edit and a check box that
// switches it on (ticked as the edit gets text), the options "Учитывать регистр", "Только слово
// целиком" and "Включить"/"Исключить", and the buttons Find, Select and Cancel. It opens over the
// window (window-modal, without a loop of its own) and is a window of the suite's message layer
// too, so other programs find it by its class.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>

#include "logbook/record_search.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace logbook {

inline constexpr const char* kSearchDialogClass = "TSearDlg";

// The dialog's results: Find collects the matches below the list, Select marks them in it.
inline constexpr int kSearchFind = 1;
inline constexpr int kSearchSelect = 6;

class TSearDlg : public QDialog {
 public:
  TSearDlg(QWidget* parent, const TSearchCriteria& criteria);
  ~TSearDlg() override;
  uint32_t WindowId() const { return window_; }

  // The criteria as the controls hold them now.
  TSearchCriteria Criteria() const;
  QLineEdit* Edit(int tag) const { return edits_[tag]; }
  QCheckBox* Switch(int tag) const { return switches_[tag]; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  uint32_t window_ = 0;
  std::array<QLabel*, kSearchFieldCount> labels_ {};
  std::array<QLineEdit*, kSearchFieldCount> edits_ {};
  std::array<QCheckBox*, kSearchFieldCount> switches_ {};
  QGroupBox* cgbOptions = nullptr;
  QCheckBox* cbCase = nullptr;
  QCheckBox* cbWhole = nullptr;
  QRadioButton* rbInclude = nullptr;
  QRadioButton* rbNotInclude = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* bbSelect = nullptr;
  QPushButton* CancelBtn = nullptr;
};

}  // namespace logbook

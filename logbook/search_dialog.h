// TSearDlg: the search of the log book. This form opens over the window (window-modal, without
// a loop of its own) and reports no results yet; it is a window of the suite's message layer too,
// so other programs find it by its class.
#pragma once

#include <QDialog>

#include <cstdint>

class QLabel;
class QPushButton;

namespace logbook {

inline constexpr const char* kSearchDialogClass = "TSearDlg";

class TSearDlg : public QDialog {
 public:
  explicit TSearDlg(QWidget* parent);
  ~TSearDlg() override;
  uint32_t WindowId() const { return window_; }

 private:
  uint32_t window_ = 0;
  QLabel* lbText = nullptr;
  QPushButton* bbClose = nullptr;
};

}  // namespace logbook

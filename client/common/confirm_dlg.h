// TConfirmDlg: asks whether a file that exists already is to be replaced or the new pages
// appended to it. exec() gives 1 (replace), 6 (append) or 2 (cancel).
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kx {

class TConfirmDlg : public QDialog {
 public:
  static constexpr int mrReplace = 1;
  static constexpr int mrAppend = 6;
  static constexpr int mrCancel = 2;

  explicit TConfirmDlg(QWidget* owner = nullptr);
  // Sets the captions from the language texts (done on every show).
  void SetCaptions();

  QLabel* lbFileExists;
  QPushButton* RenameBtn;
  QPushButton* AppendBtn;
  QPushButton* CancelBtn;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override { done(mrCancel); }
};

}  // namespace kx

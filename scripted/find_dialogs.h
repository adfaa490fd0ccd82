// The find and replace dialogs: not modal, always searching down. What they ask for is done by
// the editor window through OnFind and OnReplace.
#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace scripted {

class TFindDialog : public QDialog {
 public:
  // With `replacing` the dialog also has the replacement and its two buttons.
  TFindDialog(QWidget* owner, bool replacing);

  QLineEdit* FindEdit;
  QLineEdit* ReplaceEdit = nullptr;
  QCheckBox* WholeWordCBx;
  QCheckBox* MatchCaseCBx;
  QPushButton* FindNextBtn;
  QPushButton* ReplaceBtn = nullptr;
  QPushButton* ReplaceAllBtn = nullptr;
  QPushButton* CancelBtn;

  QString FindText() const;
  QString ReplaceText() const;
  // The find flags of the text control.
  int Flags() const;

  std::function<void()> OnFind;
  std::function<void(bool all)> OnReplace;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* findLabel_;
  QLabel* replaceLabel_ = nullptr;
  bool replacing_;
};

}  // namespace scripted

// TGenTipsBox: the tip-of-the-day box of the main program. Not modal; freed when closed. It shows
// the tips of the language's tip file one by one and remembers in [History] of movrafax.ini
// whether to show itself at start-up, which tip comes next and where it stood.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

#include "client/common/tip_list.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace kx {

class TGenTipsBox : public QDialog {
 public:
  // The box the main window opens at start-up: none when one is open already or the language
  // has no tip file. Placed at [History] TipWindowLeft / TipWindowTop when stored.
  static TGenTipsBox* Open(QWidget* owner = nullptr);
  // The box open now, if any.
  static TGenTipsBox* Current();

  explicit TGenTipsBox(QWidget* owner = nullptr);
  ~TGenTipsBox() override;

  // Loads the tips and shows the box at [History] TipIndex.
  void ShowTips();
  void ShowTip();
  void btnNextClick(QPushButton* button);
  void lbMoreClick();
  void CancelBtnClick() { close(); }

  const TTipList& Tips() const { return tips_; }
  int HelpContext() const { return TipHelpContext(helpReference_); }

  QLabel* lbTipHeader;
  QLabel* lbTips;
  QLabel* lbMore;
  QPushButton* btnNext;
  QPushButton* btnBack;
  QPushButton* CancelBtn;
  QCheckBox* cbHideTips;

  // Opens the program's help at a context number (xdg-open of the help file by default); tests
  // put their own in place.
  static std::function<void(int context)>& HelpOpener();

 private:
  TTipList tips_;
  std::string helpReference_;
};

}  // namespace kx

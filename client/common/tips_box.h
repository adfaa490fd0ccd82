// TTipsBox: the small warning box of the desktop programs, with "do not show again" and the
// button the user chose remembered per tip kind in [Tips] of movrafax.ini. Two builds of its
// captions and buttons exist: kxopen's (ShowWarningTipEx) and kxcommon's (the caller-ID window's).
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace kx {

class TIniFile;
class TLangFile;

class TTipsBox : public QDialog {
 public:
  // Modal results of the buttons.
  static constexpr int mrOk = 1;
  static constexpr int mrCancel = 2;
  static constexpr int mrYes = 6;
  static constexpr int mrNo = 7;

  explicit TTipsBox(QWidget* owner = nullptr);

  // kxopen's captions and buttons for `kind` (`uiFont` the form's font). Kind 302 gets the link.
  void SetupKxOpen(int32_t kind, const std::string& text, const TLangFile& lang, const std::string& uiFont);
  // kxcommon's captions and buttons for `kind`.
  void SetupKxCommon(int32_t kind, const std::string& text, const TLangFile& lang);

  // What the box remembers after showing: nothing for Cancel on a kind from `noStoreFirst` to
  // `noStoreLast`; otherwise HideTips<kind> := true when the box was checked, and always
  // LastRes<kind> := result. A write error is ignored.
  void StoreResult(TIniFile& ini, int result, int noStoreFirst, int noStoreLast) const;

  void lbMoreClick();

  int32_t Kind() const { return kind_; }
  int HelpContext() const { return helpContext_; }

  QFrame* Panel1;
  QLabel* Image1;
  QLabel* lbTips;
  QLabel* lbMore;
  QCheckBox* cbHideTips;
  QPushButton* YesBtn;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  // What the link does with its help context (kxopen: a broadcast; kxcommon: the help itself).
  std::function<void(int context)> onHelp;

 protected:
  void reject() override { done(mrCancel); }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void HideCheckBox();
  void OkInCancelsPlace();
  int32_t kind_ = 0;
  int helpContext_ = 0;
  int okResult_ = mrOk;
};

}  // namespace kx

namespace kx {

// kxcommon's tips box: set up for `kind`, shown modally on `box` (created and placed by the
// caller), and its answer stored into `ini` (nothing for Cancel on kinds 2 and 3). The link opens
// the program's help.
int ShowTipsBox(TTipsBox& box, int32_t kind, TIniFile& ini, const std::string& text, const TLangFile& lang);

}  // namespace kx

/*
 * Builds a warning box whose captions, visible buttons and results depend on a numeric kind. One
 * of the two setup methods runs first and records the kind; the modal run then returns the number
 * of the chosen button, and StoreResult writes it to the ini file under that kind. The link label
 * has its clicks caught by an event filter and passes a help context to onHelp.
 */
#include "client/common/tips_box.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "client/common/gen_tips_box.h"
#include "client/common/ini_file.h"
#include "client/common/lang_ini.h"
#include "client/common/lang_sections.h"

namespace kx {

namespace {

// The language text is taken as UTF-8 on its way into a QString.
QString Text(const TLangFile& lang, std::string_view def, std::string_view key, int section) {
  return QString::fromStdString(lang.GetLangString(def, key, section));
}

}  // namespace

TTipsBox::TTipsBox(QWidget* owner) : QDialog(owner) {
  setObjectName("TTipsBox");
  // CustomizeWindowHint drops the default title-bar buttons and just the title is asked for again.
  // Escape still ends the box through reject, with mrCancel.
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle("Внимание!");
  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameShape(QFrame::Panel);
  Panel1->setFrameShadow(QFrame::Sunken);
  Panel1->setAutoFillBackground(true);
  Panel1->setBackgroundRole(QPalette::Base);
  Image1 = new QLabel(Panel1);
  Image1->setObjectName("Image1");
  Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  Image1->setAlignment(Qt::AlignTop);
  lbTips = new QLabel(Panel1);
  lbTips->setObjectName("lbTips");
  lbTips->setWordWrap(true);
  lbTips->setTextFormat(Qt::PlainText);  // the caller's text, never markup
  lbTips->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lbMore = new QLabel("Подробнее...", Panel1);
  lbMore->setObjectName("lbMore");
  lbMore->setStyleSheet("color: blue; text-decoration: underline;");
  lbMore->setCursor(Qt::PointingHandCursor);
  // A plain label has no click signal, so its mouse events are watched by this dialog; see
  // eventFilter.
  lbMore->installEventFilter(this);
  lbMore->hide();
  cbHideTips = new QCheckBox(this);
  cbHideTips->setObjectName("cbHideTips");
  YesBtn = new QPushButton("&Yes", this);
  YesBtn->setObjectName("YesBtn");
  YesBtn->hide();
  OKBtn = new QPushButton("OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  connect(YesBtn, &QPushButton::clicked, this, [this] { done(mrYes); });
  // okResult_ is read at the click, not now, so a setup method can still turn this button into
  // "No" after the connection is made.
  connect(OKBtn, &QPushButton::clicked, this, [this] { done(okResult_); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });

  auto* texts = new QVBoxLayout;
  texts->addWidget(lbTips, 1);
  texts->addWidget(lbMore);
  auto* panel = new QHBoxLayout(Panel1);
  panel->addWidget(Image1);
  panel->addLayout(texts, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(YesBtn);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Panel1, 1);
  layout->addWidget(cbHideTips);
  layout->addLayout(buttons);
  setFixedSize(369, 244);
}

void TTipsBox::HideCheckBox() { cbHideTips->hide(); }  // the layout gives its room to the panel

void TTipsBox::OkInCancelsPlace() {
  // The layout puts the last visible button at the right edge: where Cancel stood.
  CancelBtn->hide();
}

// Meant for a freshly built box: neither setup method hides the Yes button again, brings back the
// check box or resets okResult_, so a second setup with another kind would inherit them.
void TTipsBox::SetupKxOpen(int32_t kind, const std::string& text, const TLangFile& lang, const std::string& uiFont) {
  kind_ = kind;
  setFont(QFont(QString::fromStdString(uiFont)));
  setWindowTitle(Text(lang, "ВНИМАНИЕ!", "cTipsCap", lsMovraFax));
  lbMore->setText(Text(lang, "Подробнее...", "cMore", lsMovraFax));
  cbHideTips->setText(Text(lang, "Не показывать больше это сообщение", "cHideTips", lsMovraFax));
  lbTips->setText(QString::fromStdString(text));
  switch (kind) {
    case 0:
      HideCheckBox();
      OKBtn->setText(Text(lang, "OK", "cOK", lsCommon));
      // Only the caption changes: the button still ends the box with mrCancel, which is what the
      // caller sees when help is chosen.
      CancelBtn->setText(Text(lang, "Справка", "cHelp", lsCommon));
      break;
    case 1:
    case 4:
      HideCheckBox();
      // "Yes" here is the OK button and returns mrOk (1), not mrYes (6).
      OKBtn->setText(Text(lang, "Да", "cYes", lsCommon));
      CancelBtn->setText(Text(lang, "Нет", "cNo", lsCommon));
      break;
    case 2:
    case 3:
      // Three answers: YesBtn gives mrYes (6), the OK button captioned "No" gives mrNo (7) through
      // okResult_, and Cancel gives 2.
      YesBtn->setText(Text(lang, "Да", "cYes", lsCommon));
      YesBtn->show();
      OKBtn->setText(Text(lang, "Нет", "cNo", lsCommon));
      okResult_ = mrNo;
      CancelBtn->setText(Text(lang, "Отмена", "cCancel", lsCommon));
      break;
    case 100:
      HideCheckBox();
      // Hiding Cancel removes the button but not the result: Escape still returns mrCancel.
      OkInCancelsPlace();
      OKBtn->setText(Text(lang, "OK", "cOK", lsCommon));
      break;
    case 101: case 102: case 104: case 105: case 300: case 301: case 302: case 303:
      OkInCancelsPlace();
      OKBtn->setText(Text(lang, "OK", "cOK", lsCommon));
      break;
    default:
      break;  // the form's own texts
  }
  if (kind == 302) {
    // The link works only with a context other than 0, so the context is set together with showing
    // it.
    helpContext_ = 79;
    lbMore->show();
  }
}

// Unlike SetupKxOpen, this leaves the font alone, keeps the check box for every kind and keeps the
// Cancel button visible.
void TTipsBox::SetupKxCommon(int32_t kind, const std::string& text, const TLangFile& lang) {
  kind_ = kind;
  setWindowTitle(Text(lang, "ВНИМАНИЕ!", "cTipsCap", lsMovraFax));
  lbMore->setText(Text(lang, "Подробнее...", "cMore", lsMovraFax));
  // Kind 103 falls in the range here, while SetupKxOpen leaves its buttons at their own texts.
  const bool okAndHelp = kind == 0 || (kind >= 100 && kind <= 104) || (kind >= 300 && kind <= 303);
  if (okAndHelp) {
    OKBtn->setText("OK");
    CancelBtn->setText(Text(lang, "Справка", "cHelp", lsCommon));
  } else if (kind == 2 || kind == 3) {
    // A question with Yes, No and Cancel: the Yes button must be there to be chosen.
    YesBtn->setText(Text(lang, "Да", "cYes", lsCommon));
    YesBtn->show();
    OKBtn->setText(Text(lang, "Нет", "cNo", lsCommon));
    okResult_ = mrNo;
    CancelBtn->setText(Text(lang, "Отмена", "cCancel", lsCommon));
  } else {
    // The remaining kinds, 1, 4 or 105 for example. "Yes" returns mrOk, since okResult_ is
    // unchanged.
    OKBtn->setText(Text(lang, "Да", "cYes", lsCommon));
    CancelBtn->setText(Text(lang, "Нет", "cNo", lsCommon));
  }
  cbHideTips->setText(Text(lang, "Не показывать больше это сообщение", "cHideTips", lsMovraFax));
  lbTips->setText(QString::fromStdString(text));
  if (kind == 302) {
    helpContext_ = 79;
    lbMore->show();
  }
}

void TTipsBox::StoreResult(TIniFile& ini, int result, int noStoreFirst, int noStoreLast) const {
  // With the range 2 to 3, Cancel on kind 2 stores nothing, even with the check box ticked; Cancel
  // on kind 0 stores LastRes0 = 2.
  if (result == mrCancel && kind_ >= noStoreFirst && kind_ <= noStoreLast) return;
  const std::string n = std::to_string(kind_);
  // An unticked box writes nothing rather than false, so a HideTips value stored earlier stays.
  if (cbHideTips->isChecked()) {
    ini.WriteBool("Tips", "HideTips" + n, true);
  }
  ini.WriteInteger("Tips", "LastRes" + n, result);
}

void TTipsBox::lbMoreClick() {
  // Calling an empty std::function throws, hence the test of onHelp.
  if (helpContext_ != 0 && onHelp) onHelp(helpContext_);
}

bool TTipsBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lbMore && event->type() == QEvent::MouseButtonRelease) {
    lbMoreClick();
    // The release counts as handled and goes no further; other events take the usual way.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace kx

namespace kx {

int ShowTipsBox(TTipsBox& box, int32_t kind, TIniFile& ini, const std::string& text, const TLangFile& lang) {
  box.SetupKxCommon(kind, text, lang);
  // A handler set by the caller is kept. The default asks for the help opener at the click, so one
  // installed after this line still takes effect.
  if (!box.onHelp) box.onHelp = [](int context) { TGenTipsBox::HelpOpener()(context); };
  const int result = box.exec();
  // Runs after exec because the check box is final only then; it relies on the kind recorded by
  // the setup above.
  box.StoreResult(ini, result, 2, 3);
  return result;
}

}  // namespace kx

/*
 * Shows the tips of the day in a small modeless window and remembers its place, the next tip and
 * the user's wish to see it at start. Open creates the one box, ShowTips loads the tips and
 * labels, and the buttons step through them by way of ShowTip. Closing deletes the box, and its
 * destructor writes the settings that the next Open and ShowTips read back.
 */
#include "client/common/gen_tips_box.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/program_launch.h"

namespace kx {

namespace {

// The one open box, set by the constructor and cleared by the destructor. It does not own the box,
// which deletes itself on closing.
TGenTipsBox* openBox = nullptr;

std::string TipFile() { return TipFileName(ProgramPath, LanguageName); }

}  // namespace

// Returns a reference to the stored function, so a program can assign an opener of its own that
// does use the context number.
std::function<void(int)>& TGenTipsBox::HelpOpener() {
  static std::function<void(int)> opener = [](int context) {
    // The help pages are opened by the desktop's viewer; it has no context numbers, so the file
    // opens at its start.
    (void)context;
    const std::string help = ResolvePathNoCase(ProgramPath, HelpFileName);
    if (FileExists(help)) RunProgram({"xdg-open", help}, kShowNormal);
  };
  return opener;
}

TGenTipsBox* TGenTipsBox::Current() { return openBox; }

TGenTipsBox* TGenTipsBox::Open(QWidget* owner) {
  // Also nullptr when a box is open already; Current() gives that one.
  if (openBox || !FileExists(TipFile())) return nullptr;
  auto* box = new TGenTipsBox(owner);
  // Without a stored place the box stays where Qt puts it. The left edge alone is checked, and a
  // missing top falls back to the present one.
  if (MainIni && MainIni->ValueExists("History", "TipWindowLeft"))
    box->move(ReadIniInteger("History", "TipWindowLeft", box->x()), ReadIniInteger("History", "TipWindowTop", box->y()));
  box->ShowTips();
  return box;
}

TGenTipsBox::TGenTipsBox(QWidget* owner) : QDialog(owner) {
  setObjectName("TGenTipsBox");
  // Closing must destroy the box, not just hide it: the settings are saved in the destructor, and
  // openBox would otherwise block the next Open.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  openBox = this;
  auto named = [this](auto* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
  };
  lbTipHeader = named(new QLabel(this), "lbTipHeader");
  QFont header = lbTipHeader->font();
  header.setBold(true);
  lbTipHeader->setFont(header);
  lbTips = named(new QLabel(this), "lbTips");
  lbTips->setWordWrap(true);
  lbTips->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lbTips->setMinimumSize(320, 90);
  lbMore = named(new QLabel(this), "lbMore");
  QFont link = lbMore->font();
  link.setUnderline(true);
  lbMore->setFont(link);
  lbMore->setCursor(Qt::PointingHandCursor);
  btnNext = named(new QPushButton(this), "btnNext");
  // The tag is the step btnNextClick passes on, 1 forward and -1 back, so one handler serves both
  // buttons.
  btnNext->setProperty("tag", 1);
  btnBack = named(new QPushButton(this), "btnBack");
  btnBack->setProperty("tag", -1);
  CancelBtn = named(new QPushButton(this), "CancelBtn");
  cbHideTips = named(new QCheckBox(this), "cbHideTips");
  connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(btnNext); });
  connect(btnBack, &QPushButton::clicked, this, [this] { btnNextClick(btnBack); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  // linkActivated is sent for a link within the label's text, so the text set in ShowTips has to
  // keep its anchor element.
  connect(lbMore, &QLabel::linkActivated, this, [this] { lbMoreClick(); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cbHideTips, 1);
  buttons->addWidget(btnBack);
  buttons->addWidget(btnNext);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lbTipHeader);
  layout->addWidget(lbTips, 1);
  layout->addWidget(lbMore, 0, Qt::AlignRight);
  layout->addLayout(buttons);
}

// The checkbox is still there to be read, because Qt deletes child widgets in the base class
// destructor, after this body. The writes are chained, so the first one that fails skips the rest
// and brings up the message.
TGenTipsBox::~TGenTipsBox() {
  if (openBox == this) openBox = nullptr;
  if (!MainIni) return;
  // The box asks to hide while the setting says to show, hence the negation here and again in
  // ShowTips. The index is stored one ahead: closing at index 4 stores 5, and the next opening
  // asks for the following tip.
  const bool written = MainIni->WriteBool("History", "ShowTips1", !cbHideTips->isChecked()) &&
                       MainIni->WriteInteger("History", "TipIndex", tips_.Index() + 1) &&
                       MainIni->WriteInteger("History", "TipWindowLeft", x()) &&
                       MainIni->WriteInteger("History", "TipWindowTop", y());
  if (!written) ShowErrorMsg("Error in GenTips: " + MainIni->FileName() + " cannot be written");
}

void TGenTipsBox::ShowTips() {
  setFont(QFont(QString::fromStdString(GetUIFontName())));
  tips_.Load(TipFile());
  // Set after loading. The stored index can lie one past the last tip, since the destructor adds 1
  // without looking at the number of tips.
  tips_.SetIndex(ReadIniInteger("History", "TipIndex", 0));
  // With no tips the window still appears, with its labels but no tip text, and the step buttons
  // do nothing.
  if (!tips_.Empty()) ShowTip();
  CancelBtn->setText(LangText("OK", "cOK", lsCommon));
  btnNext->setText(LangText("Далее >>", "cNext", lsCommon));
  btnBack->setText(LangText("<< Назад", "cBack", lsCommon));
  cbHideTips->setText(LangText("Не показывать это окно при старте программы", "cHideTips2", lsMovraFax));
  // The translated words are escaped because the label reads its text as markup; a "<" or "&" in
  // them could otherwise be taken for part of it.
  lbMore->setText("<a href=\"more\">" + LangText("Подробнее...", "cMore", lsMovraFax).toHtmlEscaped() + "</a>");
  lbTipHeader->setText(LangText("Знаете ли Вы, что...", "cTipHeader", lsMovraFax));
  // Must be set from the settings, as the destructor writes the checkbox back even when the user
  // has not touched it.
  cbHideTips->setChecked(!ReadIniBool("History", "ShowTips1", true));
  show();
}

void TGenTipsBox::ShowTip() {
  setWindowTitle(QString::fromStdString(tips_.Caption(GetLangConst("Совет дня", "cTipOfTheDay", lsMovraFax))));
  const TTip tip = tips_.Current();
  lbTips->setText(QString::fromStdString(tip.text));
  // Kept together with the text, so the stored reference belongs to the tip on show; the link is
  // hidden for a tip without one.
  helpReference_ = tip.helpReference;
  lbMore->setVisible(tip.hasReference);
}

void TGenTipsBox::btnNextClick(QPushButton* button) {
  if (tips_.Empty()) return;
  tips_.Step(button->property("tag").toInt());
  ShowTip();
}

void TGenTipsBox::lbMoreClick() {
  // Context 0 means there is no help to open, and the click is ignored.
  if (const int context = HelpContext(); context != 0) HelpOpener()(context);
}

}  // namespace kx

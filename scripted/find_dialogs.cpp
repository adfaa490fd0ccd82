/*
 * Builds one dialog class that serves for find or for find and replace, chosen by a constructor
 * flag. The dialog searches nothing itself: its buttons call the OnFind and OnReplace callbacks,
 * and the editor window then reads the pattern, the replacement and the flags back through
 * FindText(), ReplaceText() and Flags(). The replace widgets exist just in the replacing form, so
 * code that touches them later tests for null first.
 */
#include "scripted/find_dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "scripted/editor_boxes.h"
#include "scripted/rich_edit.h"

namespace scripted {

TFindDialog::TFindDialog(QWidget* owner, bool replacing) : QDialog(owner), replacing_(replacing) {
  setObjectName(replacing ? "ReplaceDialog" : "FindDialog");
  setModal(false);
  setFont(QFont(WindowFontName(), font().pointSize()));
  auto* grid = new QGridLayout(this);
  findLabel_ = new QLabel(this);
  FindEdit = new QLineEdit(this);
  FindEdit->setObjectName("FindEdit");
  grid->addWidget(findLabel_, 0, 0);
  grid->addWidget(FindEdit, 0, 1);
  // row is the next free grid line. It ends at 3 for find and at 4 for replace, and the button
  // column is given that number as its height, so a line added here stretches the column along
  // with it.
  int row = 1;
  if (replacing) {
    replaceLabel_ = new QLabel(this);
    ReplaceEdit = new QLineEdit(this);
    ReplaceEdit->setObjectName("ReplaceEdit");
    grid->addWidget(replaceLabel_, row, 0);
    grid->addWidget(ReplaceEdit, row++, 1);
  }
  WholeWordCBx = new QCheckBox(this);
  WholeWordCBx->setObjectName("WholeWordCBx");
  MatchCaseCBx = new QCheckBox(this);
  MatchCaseCBx->setObjectName("MatchCaseCBx");
  grid->addWidget(WholeWordCBx, row++, 0, 1, 2);
  grid->addWidget(MatchCaseCBx, row++, 0, 1, 2);
  auto* buttons = new QVBoxLayout;
  FindNextBtn = new QPushButton(this);
  FindNextBtn->setObjectName("FindNextBtn");
  FindNextBtn->setDefault(true);
  buttons->addWidget(FindNextBtn);
  if (replacing) {
    ReplaceBtn = new QPushButton(this);
    ReplaceBtn->setObjectName("ReplaceBtn");
    ReplaceAllBtn = new QPushButton(this);
    ReplaceAllBtn->setObjectName("ReplaceAllBtn");
    buttons->addWidget(ReplaceBtn);
    buttons->addWidget(ReplaceAllBtn);
    connect(ReplaceBtn, &QPushButton::clicked, this, [this] {
      // false asks for one replacement, true in the next handler for all of them; with no callback
      // set a click does nothing.
      if (OnReplace) OnReplace(false);
    });
    connect(ReplaceAllBtn, &QPushButton::clicked, this, [this] {
      if (OnReplace) OnReplace(true);
    });
  }
  CancelBtn = new QPushButton(this);
  CancelBtn->setObjectName("CancelBtn");
  buttons->addWidget(CancelBtn);
  buttons->addStretch();
  grid->addLayout(buttons, 0, 2, row, 1);
  connect(FindNextBtn, &QPushButton::clicked, this, [this] {
    if (OnFind) OnFind();
  });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);
}

void TFindDialog::showEvent(QShowEvent* event) {
  // Texts are set at each show and not in the constructor, so a language loaded in between appears
  // the next time the dialog opens.
  setWindowTitle(replacing_ ? Tx("Заменить", "cReplace", "[movrafax]") : Tx("Поиск", "cSearch", "[common]"));
  findLabel_->setText(Tx("Образец:", "cFindWhat", "[scripted]"));
  if (replaceLabel_) replaceLabel_->setText(Tx("Заменить на:", "cReplaceWith", "[scripted]"));
  WholeWordCBx->setText(Tx("Только слово целиком", "cWholeWord", "[scripted]"));
  MatchCaseCBx->setText(Tx("С учетом регистра", "cMatchCase", "[scripted]"));
  FindNextBtn->setText(Tx("Найти далее", "cFindNext", "[scripted]"));
  if (ReplaceBtn) ReplaceBtn->setText(Tx("Заменить", "cReplace", "[movrafax]"));
  if (ReplaceAllBtn) ReplaceAllBtn->setText(Tx("Заменить все", "cReplaceAll", "[scripted]"));
  CancelBtn->setText(Tx("Отмена", "cCancel", "[common]"));
  FindEdit->setFocus();
  QDialog::showEvent(event);
}

QString TFindDialog::FindText() const { return FindEdit->text(); }
QString TFindDialog::ReplaceText() const { return ReplaceEdit ? ReplaceEdit->text() : QString(); }

int TFindDialog::Flags() const {
  // The forward bit is set unconditionally; each ticked box adds its own bit.
  return TMyRichEdit::kFindForward | (WholeWordCBx->isChecked() ? TMyRichEdit::kFindWholeWord : 0) |
         (MatchCaseCBx->isChecked() ? TMyRichEdit::kFindMatchCase : 0);
}

}  // namespace scripted

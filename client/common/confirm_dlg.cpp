/*
 * Builds a small modal question with three buttons, each of which closes it with its own result
 * code through done(). The constructor creates and lays out the widgets and then sets the
 * captions; showing the dialog sets them again, so a language change between two shows is picked
 * up. The dialog is the parent of its widgets, and Qt deletes them with it.
 */
#include "client/common/confirm_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "client/common/paths.h"

namespace kx {

TConfirmDlg::TConfirmDlg(QWidget* owner) : QDialog(owner) {
  setObjectName("TConfirmDlg");
  // Only the title is asked for, so the frame offers no close button; Escape goes through
  // reject(), which gives mrCancel instead of Qt's usual 0.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFont(QFont(QString::fromStdString(GetUIFontName())));
  lbFileExists = new QLabel(this);
  lbFileExists->setObjectName("lbFileExists");
  lbFileExists->setAlignment(Qt::AlignCenter);
  RenameBtn = new QPushButton(this);
  RenameBtn->setObjectName("RenameBtn");
  // Enter replaces the file unless another button has the focus.
  RenameBtn->setDefault(true);
  AppendBtn = new QPushButton(this);
  AppendBtn->setObjectName("AppendBtn");
  CancelBtn = new QPushButton(this);
  CancelBtn->setObjectName("CancelBtn");
  connect(RenameBtn, &QPushButton::clicked, this, [this] { done(mrReplace); });
  connect(AppendBtn, &QPushButton::clicked, this, [this] { done(mrAppend); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(RenameBtn);
  buttons->addWidget(AppendBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lbFileExists);
  layout->addLayout(buttons);
  resize(317, 84);
  SetCaptions();
}

void TConfirmDlg::SetCaptions() {
  setWindowTitle(LangText("Подтверждение", "cConfirm", lsMovraFax));
  RenameBtn->setText(LangText("Заменить", "cReplace", lsMovraFax));
  AppendBtn->setText(LangText("Присоединить", "cAppend", lsMovraFax));
  CancelBtn->setText(LangText("Отмена", "cCancel", lsCommon));
  lbFileExists->setText(LangText("Файл с таким именем существует", "cExistFile", lsMovraFax));
}

void TConfirmDlg::showEvent(QShowEvent* event) {
  SetCaptions();
  // Puts the two centres together: with an owner of 800 by 600 at (0, 0) and a dialog of 317 by
  // 84, the corner goes to (241, 258). Without an owner the position is left to Qt and the system.
  if (QWidget* owner = parentWidget()) move(owner->geometry().center() - rect().center());
  QDialog::showEvent(event);
}

}  // namespace kx

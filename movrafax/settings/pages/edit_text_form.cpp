#include "movrafax/settings/pages/edit_text_form.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "client/common/lang_sections.h"

namespace movrafax {

TEditTextForm::TEditTextForm(QWidget* parent) : QDialog(parent) {
  setObjectName("EditTextForm");
  setWindowTitle(kx::LangText("Текст письма", "cFText", kx::lsMovraFax));
  auto* outer = new QVBoxLayout(this);
  MemoText = new QPlainTextEdit(this);
  MemoText->setObjectName("MemoText");
  MemoText->setLineWrapMode(QPlainTextEdit::NoWrap);
  outer->addWidget(MemoText, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  OkBtn = new QPushButton(kx::LangText("OK", "cOK", kx::lsCommon), this);
  OkBtn->setObjectName("OkBtn");
  CancelBtn = new QPushButton(kx::LangText("Отмена", "cCancel", kx::lsCommon), this);
  CancelBtn->setObjectName("CancelBtn");
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  outer->addLayout(buttons);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // The memo holds at most 1023 characters.
  connect(MemoText, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = MemoText->toPlainText();
    if (text.size() <= kRuleBodyChars) return;
    QSignalBlocker block(MemoText);
    MemoText->setPlainText(text.left(kRuleBodyChars));
    MemoText->moveCursor(QTextCursor::End);
  });
  resize(480, 300);
}

void TEditTextForm::SetLines(const std::vector<std::string>& lines) {
  QStringList text;
  for (const std::string& line : lines) text << QString::fromStdString(line);
  MemoText->setPlainText(text.join('\n'));
}

std::vector<std::string> TEditTextForm::Lines() const {
  std::vector<std::string> lines;
  const QString text = MemoText->toPlainText();
  if (text.isEmpty()) return {std::string()};
  for (const QString& line : text.split('\n')) lines.push_back(line.toStdString());
  return lines;
}

}  // namespace movrafax

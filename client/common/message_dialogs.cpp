#include "client/common/message_dialogs.h"

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include "client/common/event_sounds.h"
#include "client/common/lang_unit.h"
#include "client/common/text_utils.h"
#include "client/common/user_message.h"

namespace kx {

QWidget* MainForm = nullptr;
bool MessageBoxShown = false;

namespace {

TMessageBoxDouble& Double() {
  static TMessageBoxDouble answer;
  return answer;
}

QMessageBox::Icon IconOf(int kind) {
  switch (kind) {
    case mdError: return QMessageBox::Critical;
    case mdInformation: return QMessageBox::Information;
    case mdConfirmation: return QMessageBox::Question;
    default: return QMessageBox::Warning;
  }
}

int ShowBox(const TMessageBoxRequest& request) {
  if (Double()) return Double()(request);
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return request.buttons.empty() ? mrOk : request.buttons.back().result;
  if (!request.buttons.empty()) {
    QMessageBox box(IconOf(request.kind), QString::fromStdString(request.caption), QString::fromStdString(request.text),
                    QMessageBox::NoButton, MainForm);
    box.setObjectName("MessageDlg");
    std::vector<std::pair<QAbstractButton*, int>> results;
    for (const TMessageBoxButton& b : request.buttons)
      results.emplace_back(box.addButton(QString::fromStdString(b.caption), QMessageBox::AcceptRole), b.result);
    box.setDefaultButton(qobject_cast<QPushButton*>(results.front().first));
    box.setEscapeButton(results.back().first);
    box.exec();
    for (const auto& [button, result] : results)
      if (box.clickedButton() == button) return result;
    return request.buttons.back().result;
  }
  QMessageBox box(IconOf(request.kind), QString::fromStdString(request.caption), QString::fromStdString(request.text),
                  request.kind == mdConfirmation ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, MainForm);
  box.setObjectName("MessageDlg");
  // The buttons speak the user's language, as the rest of the box does.
  const std::pair<QMessageBox::StandardButton, std::string> buttons[] = {
      {QMessageBox::Yes, "&" + GetLangConst("Да", "cYes", lsCommon)},
      {QMessageBox::No, "&" + GetLangConst("Нет", "cNo", lsCommon)},
      {QMessageBox::Ok, "&" + GetLangConst("OK", "cOk", lsCommon)}};
  for (const auto& [which, caption] : buttons)
    if (QAbstractButton* button = box.button(which)) button->setText(QString::fromStdString(caption));
  const int button = box.exec();
  if (request.kind == mdConfirmation) return button == QMessageBox::Yes ? mrYes : mrNo;
  return mrOk;
}

void ErrorSink(std::string_view caption, std::string_view text) {
  TMessageBoxRequest request{std::string(caption), std::string(text), mdError, {}};
  PlayEventSound(kEventSoundMessageBox);
  MessageBoxShown = true;
  ShowBox(request);
  MessageBoxShown = false;
}

bool QuestionSink(std::string_view text) { return AskYesNo(std::string(text)) == mrYes; }

}  // namespace

int ShowMsgDlg(const std::string& text, int kind) { return ShowCaptionedMsgDlg(GetProductTitle(), text, kind); }

int ShowCaptionedMsgDlg(const std::string& caption, const std::string& text, int kind) {
  PlayEventSound(kEventSoundMessageBox);
  MessageBoxShown = true;
  const int result = ShowBox({caption, text, kind, {}});
  MessageBoxShown = false;
  return result;
}

int ShowMessageBoxEx(const TMessageBoxRequest& request) {
  MessageBoxShown = true;
  const int result = ShowBox(request);
  MessageBoxShown = false;
  return result;
}

TMessageBoxDouble SetMessageBoxDouble(TMessageBoxDouble answer) {
  TMessageBoxDouble previous = std::move(Double());
  Double() = std::move(answer);
  return previous;
}

void InstallMessageBoxSinks() {
  SetUserMessageSink(ErrorSink);
  SetUserQuestionSink(QuestionSink);
}

}  // namespace kx

/*
 * Shows the editor's message boxes and file dialogs, opens its help and limits the keys a field
 * accepts. ShowMessageBox turns a kind into a title and hands a request to ShowBox, while
 * ChooseFile takes its request directly. Both look first for a double, a callable kept in a
 * function-local static, which answers in place of a window when set. The two functions that set a
 * double return the previous one, so a caller can put it back.
 */
#include "scripted/editor_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <cstdlib>

#include "client/common/gen_tips_box.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "scripted/editor_texts.h"

namespace scripted {

namespace {

TBoxDouble& Double() {
  static TBoxDouble answer;
  return answer;
}

QMessageBox::Icon IconOf(TBoxKind kind) {
  switch (kind) {
    case bkError: return QMessageBox::Critical;
    case bkInformation: return QMessageBox::Information;
    case bkConfirmation: return QMessageBox::Question;
    default: return QMessageBox::Warning;
  }
}

// The result is the index DialogTitle takes, so the two switches must change together: bkError
// gives 2, the title "Ошибка". A kind without a case gets 0, the warning title, in step with the
// icon from IconOf.
int TitleIndex(TBoxKind kind) {
  switch (kind) {
    case bkConfirmation: return 1;
    case bkError: return 2;
    case bkInformation: return 3;
    default: return 0;
  }
}

int ShowBox(const TBoxRequest& request) {
  if (Double()) return Double()(request);
  // Widgets need a QApplication. With none, or with a plain QCoreApplication, no box is made and
  // the answer is OK, whatever buttons were asked for.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return kResultOk;
  QMessageBox box(IconOf(request.kind), QString::fromStdString(request.caption), QString::fromStdString(request.text),
                  QMessageBox::NoButton, kx::MainForm);
  box.setObjectName("MessageDlg");
  struct Button {
    int bit;
    QMessageBox::StandardButton standard;
    int caption;
    int result;
  };
  // Each row ties a request bit to Qt's button, the index for ButtonCaption and the result. For
  // kButtonYes | kButtonNo the first loop adds two buttons, and the second turns QMessageBox::No
  // into kResultNo.
  static constexpr Button kButtons[] = {{kButtonYes, QMessageBox::Yes, 0, kResultYes},
                                        {kButtonNo, QMessageBox::No, 1, kResultNo},
                                        {kButtonOk, QMessageBox::Ok, 2, kResultOk},
                                        {kButtonCancel, QMessageBox::Cancel, 3, kResultCancel}};
  for (const Button& b : kButtons)
    if (request.buttons & b.bit) box.addButton(b.standard)->setText(QString::fromStdString(ButtonCaption(b.caption)));
  const int pressed = box.exec();
  for (const Button& b : kButtons)
    if (pressed == b.standard) return b.result;
  return (request.buttons & kButtonCancel) ? kResultCancel : kResultOk;
}

}  // namespace

std::string DialogTitle(int index) {
  switch (index) {
    case 0: return Text("Предупреждение", "cSound6", "[movrafax]");
    case 1: return Text("Подтверждение", "cConfirm", "[movrafax]");
    case 2: return Text("Ошибка", "cError", "[movrafax]");
    default: return Text("Информация", "cInformation", "[common]");
  }
}

std::string ButtonCaption(int index) {
  std::string caption;
  switch (index % 4) {
    case 0: caption = Text("Да", "cYes", "[common]"); break;
    case 1: caption = Text("Нет", "cNo", "[common]"); break;
    case 2: caption = Text("OK", "cOk", "[common]"); break;
    default: caption = Text("Отмена", "cCancel", "[common]"); break;
  }
  // The ampersand is Qt's mark for an access key: 1 gives "&Нет", while 3 stays plain. Indexes
  // from 4 on repeat the words without the mark, so 6 gives "OK".
  return index < 3 ? "&" + caption : caption;
}

TBoxDouble SetBoxDouble(TBoxDouble answer) {
  TBoxDouble previous = std::move(Double());
  Double() = std::move(answer);
  return previous;
}

int ShowMessageBox(const std::string& text, TBoxKind kind, int buttons) {
  kx::MessageBoxShown = true;
  const int result = ShowBox({DialogTitle(TitleIndex(kind)), text, kind, buttons});
  kx::MessageBoxShown = false;
  return result;
}

std::function<void(const std::string&)>& HelpTopicOpener() {
  // The help viewer has no topics of its own: a context number goes to the suite's help opener,
  // a topic name opens the help at its start.
  static std::function<void(const std::string&)> opener = [](const std::string& topic) {
    // atoi returns 0 for text that does not begin with a number: "12" passes on 12, "scr_set_var"
    // passes on 0.
    kx::TGenTipsBox::HelpOpener()(std::atoi(topic.c_str()));
  };
  return opener;
}

void OpenHelpTopic(const std::string& topic) {
  if (HelpTopicOpener()) HelpTopicOpener()(topic);
}

namespace {

TFileDialogDouble& FileDouble() {
  static TFileDialogDouble answer;
  return answer;
}

}  // namespace

TFileDialogDouble SetFileDialogDouble(TFileDialogDouble answer) {
  TFileDialogDouble previous = std::move(FileDouble());
  FileDouble() = std::move(answer);
  return previous;
}

QString QtFileFilter(std::string_view filter) {
  const QStringList parts = QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size())).split('|');
  QStringList filters;
  // Names and pattern lists alternate, so a last name without patterns is dropped. "TIFF
  // (*.tif)|*.tif;*.tiff" becomes "TIFF (*.tif *.tiff)". A bracket at position 0 is not cut, since
  // no name would remain.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i];
    // The name's own list of patterns gives way to the patterns themselves.
    if (const qsizetype open = name.lastIndexOf('('); open > 0) name = name.left(open).trimmed();
    filters << name + " (" + parts[i + 1].split(';', Qt::SkipEmptyParts).join(' ') + ")";
  }
  return filters.join(";;");
}

std::string ChooseFile(QWidget* owner, const TFileDialogRequest& request) {
  if (FileDouble()) return FileDouble()(request);
  QFileDialog dialog(owner, QString(), QString::fromStdString(request.folder), QtFileFilter(request.filter));
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The bare extension is wanted: "*.tif" and ".tif" both end as "tif", and "*.*" is stripped to
  // nothing, which means no default suffix.
  QString suffix = QString::fromStdString(request.defaultExt);
  while (suffix.startsWith('*') || suffix.startsWith('.')) suffix.remove(0, 1);
  if (suffix != "*") dialog.setDefaultSuffix(suffix);
  if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first().toStdString();
}

QString WindowFontName() { return QString::fromStdString(kx::GetUIFontName()); }

bool KeyAllowed(TKeyFilterKind kind, int key, Qt::KeyboardModifiers modifiers) {
  if (key == Qt::Key_Backspace || key == Qt::Key_Delete) return true;
  const Qt::KeyboardModifiers held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  // Keypad digits pass too, since `held` leaves KeypadModifier out. Ctrl and Alt combinations such
  // as Ctrl+V fail, as no later test accepts them.
  if (held == Qt::NoModifier && key >= Qt::Key_0 && key <= Qt::Key_9) return true;
  if (kind == TKeyFilterKind::Numeric) return false;
  if (held == Qt::NoModifier && key == Qt::Key_Asterisk && (modifiers & Qt::KeypadModifier)) return true;
  if (held != Qt::ShiftModifier) return false;
  // The key's character as the layout gives it, or the digit key itself.
  switch (key) {
    case Qt::Key_NumberSign:
    case Qt::Key_Asterisk:
    case Qt::Key_3:
    case Qt::Key_8: return true;
    case Qt::Key_Exclam:
    case Qt::Key_1: return kind == TKeyFilterKind::Dtmf;
    default: return false;
  }
}

namespace {

class TKeyFilter : public QObject {
 public:
  TKeyFilter(QLineEdit* edit, TKeyFilterKind kind) : QObject(edit), edit_(edit), kind_(kind) {}

 protected:
  // Read-only serves as the gate. It is set before the edit sees the key, and returning false lets
  // the event go on: "a" makes the field read-only and is ignored, and a "5" after it makes the
  // field writable again and is typed.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Moving the caret and leaving the field stay possible; they type nothing.
      if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab && key->key() != Qt::Key_Return &&
          key->key() != Qt::Key_Enter && key->key() != Qt::Key_Escape)
        edit_->setReadOnly(!KeyAllowed(kind_, key->key(), key->modifiers()));
    }
    return false;
  }

 private:
  QLineEdit* edit_;
  TKeyFilterKind kind_;
};

}  // namespace

// The filter is a child of the edit, so Qt deletes the two together and nobody has to keep the
// pointer.
void InstallKeyFilter(QLineEdit* edit, TKeyFilterKind kind) { edit->installEventFilter(new TKeyFilter(edit, kind)); }

void ShowFileNotFound(const std::string& path) {
  ShowError(kx::ReplacePercentS(Text("Файл %s не найден", "msgFileNotFound", "[movrafax]"), {path}));
}

}  // namespace scripted

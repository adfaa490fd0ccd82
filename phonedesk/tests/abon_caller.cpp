// Another program of the suite adding a subscriber to a book through kxabon, as the log book
// does, for the phone book's tests: abon_caller <book> <password> <last name> <fax>. It answers
// kxabon's password and record dialogs itself, key by key as its user would, tells the phone
// book window to read its books again and exits with Set_Abonent's result.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <string>

#include "client/common/paths.h"
#include "client/common/short_string.h"
#include "client/kxabon/book_files.h"
#include "client/kxabon/kxabon.h"
#include "phonedesk/main_form.h"
#include "platform/binder/binder.h"
#include "platform/codepage/codepage.h"
#include "platform/msg/msg.h"

namespace {

void Type(QDialog& dialog, const char* field, const QString& text) {
  auto* edit = dialog.findChild<QLineEdit*>(field);
  if (!edit) return;
  edit->setFocus();
  edit->selectAll();
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &press);
    QApplication::sendEvent(edit, &release);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 100;
  QApplication app(argc, argv);
  const std::string book = argv[1];
  const QString password = QString::fromUtf8(argv[2]), lastName = QString::fromUtf8(argv[3]), fax = QString::fromUtf8(argv[4]);
  platform::SharedLibrary kxabon;
  if (!kxabon.Load(std::string(KX_PROGRAM_DIR) + "/" + platform::SharedLibraryFileName("kxabon"))) return 101;
  auto* setAbonent = kxabon.Bind<std::remove_pointer_t<Set_AbonentProc>>("Set_Abonent");
  if (!setAbonent) return 102;

  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || dialog->property("answered").toBool()) return;
    dialog->setProperty("answered", true);
    if (dialog->objectName() == "Tpass_spr") {
      Type(*dialog, "Ed_pass", password);
    } else if (dialog->objectName() == "TAbonDlg") {
      Type(*dialog, "Fild_fam", lastName);
      Type(*dialog, "Fild_fax", fax);
    }
    if (auto* ok = dialog->findChild<QPushButton*>("OKBtn")) ok->click();
    else dialog->accept();  // a message box
  });
  answer.start(20);

  kx::TBookPlace place;
  TAbonRecord record;
  kx::NewEmptyRecord(record, place);
  uint8_t path[256];
  kx::SetShortString(path, sizeof path, platform::Utf8ToCp1251(book));
  const auto entries = static_cast<int32_t>(kx::GetFileSizeByName(book) / static_cast<int64_t>(kBookRecordSize)) - 1;
  const int32_t result = setAbonent(0, 0, &record, 0 /* a new record */, path, entries);
  if (platform::WindowId window = platform::FindWindow(phonedesk::kWindowClass))
    platform::PostMessage(window, phonedesk::WM_RELOAD_BOOKS, 0, 0);
  return result;
}

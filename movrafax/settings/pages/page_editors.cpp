/*
 * Lets the user choose the picture program and the text editor as command lines, and offers the
 * desktop's defaults where none is stored. LoadPage keeps the stored values apart from what the
 * edits show, and SavePage hands both to the batch so that it can tell a change. PageSaved then
 * makes the shown values the new base and passes the editor on to MainWorkBlock. Finishing an edit
 * runs a check that warns of a missing program but never stops a save.
 */
#include "movrafax/settings/pages/page_editors.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "client/common/lang_sections.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "movrafax/desktop_defaults.h"
#include "movrafax/state_records.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;


const TControlText kTexts[] = {
    {"lbExtProg", "Программа просмотра и редактирования изображений", "cpdExtProg", lsMovraFax},
    {"lbRed", "Текстовый редактор", "cpdRed", lsMovraFax},
};

// A quoted program runs to the closing quote, so "/opt/my app/edit" -n gives /opt/my app/edit; an
// unquoted one ends at the first space.
std::string FirstWord(const std::string& command) {
  const QString text = QString::fromStdString(command).trimmed();
  if (text.startsWith('"')) return text.mid(1, text.indexOf('"', 1) - 1).toStdString();
  return text.section(' ', 0, 0).toStdString();
}

}  // namespace

std::string DefaultTiffProgram() { return DesktopDefaultCommand("image/tiff"); }

bool ProgramFound(const std::string& command) {
  const std::string program = FirstWord(command);
  if (program.empty()) return false;
  // A name with a slash is checked as a file itself; a bare name such as edit is searched for in
  // PATH.
  if (program.find('/') != std::string::npos) {
    const QFileInfo info(QString::fromStdString(program));
    return info.isFile() && info.isExecutable();
  }
  return !QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty();
}

TPageEditors::TPageEditors(QWidget* parent) : TSettingsPage("shFol2", parent) {
  auto* outer = new QVBoxLayout(this);
  Add<QLabel>(outer, "lbExtProg");
  edExtProg = Add<QLineEdit>(outer, "edExtProg");
  Add<QLabel>(outer, "lbRed");
  edRed = Add<QLineEdit>(outer, "edRed");
  for (QLineEdit* edit : {edExtProg, edRed}) {
    edit->setMaxLength(kPathChars);
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] { CheckProgram(edit); });
  }
  outer->addStretch(1);
}

void TPageEditors::DefNames() { ApplyTexts(kTexts); }

void TPageEditors::LoadPage() {
  // The loaded values stay empty when nothing is stored, though the edits may show a default; at
  // saving that default therefore counts as a new value.
  loadedExtProg_ = kx::ReadIniString("User", "ExtProg", "");
  loadedNotePad_ = MainWorkBlock.EditorPath;
  edExtProg->setText(QString::fromStdString(loadedExtProg_.empty() ? DefaultTiffProgram() : loadedExtProg_));
  edRed->setText(QString::fromStdString(loadedNotePad_.empty() ? DefaultTextEditor() : loadedNotePad_));
}

bool TPageEditors::SavePage(TSettingsBatch& batch) {
  batch.Text("User", "ExtProg", loadedExtProg_, edExtProg->text().trimmed().toStdString());
  batch.Text("User", "NotePad", loadedNotePad_, edRed->text().trimmed().left(kPathChars).toStdString());
  return true;
}

void TPageEditors::PageSaved() {
  loadedExtProg_ = edExtProg->text().trimmed().toStdString();
  loadedNotePad_ = edRed->text().trimmed().left(kPathChars).toStdString();
  // The main program writes the editor from its model.
  MainWorkBlock.EditorPath = loadedNotePad_;
}

void TPageEditors::CheckProgram(QLineEdit* edit) {
  const std::string command = edit->text().trimmed().toStdString();
  // An empty edit is a valid choice: LoadPage offers the default again next time.
  if (command.empty() || ProgramFound(command)) return;
  kx::ShowWarningMsg(kx::GetLangConst("Программа не найдена", "cpdProgNotFound", lsMovraFax) + ": " + FirstWord(command));
}

}  // namespace movrafax

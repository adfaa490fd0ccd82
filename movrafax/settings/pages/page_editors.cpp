#include "movrafax/settings/pages/page_editors.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <fstream>

#include "client/common/lang_qt.h"
#include "client/common/lang_sections.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "movrafax/state_records.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;


const TControlText kTexts[] = {
    {"lbExtProg", "Программа просмотра и редактирования изображений", "cpdExtProg", lsMovraFax},
    {"lbRed", "Текстовый редактор", "cpdRed", lsMovraFax},
};

std::string FirstWord(const std::string& command) {
  const QString text = QString::fromStdString(command).trimmed();
  if (text.startsWith('"')) return text.mid(1, text.indexOf('"', 1) - 1).toStdString();
  return text.section(' ', 0, 0).toStdString();
}

}  // namespace

std::string DesktopEntryCommand(const std::string& desktopFile) {
  std::ifstream in(desktopFile);
  std::string line;
  bool entry = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("[")) entry = line == "[Desktop Entry]";
    if (!entry || !line.starts_with("Exec=")) continue;
    QStringList words;
    for (const QString& word : QString::fromStdString(line.substr(5)).split(' ', Qt::SkipEmptyParts))
      if (!(word.size() == 2 && word[0] == '%')) words << word;
    return words.join(' ').toStdString();
  }
  return {};
}

std::string DefaultTiffProgram() {
  QProcess query;
  query.start("xdg-mime", {"query", "default", "image/tiff"});
  if (!query.waitForFinished(5000) || query.exitCode() != 0) return {};
  const QString name = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
  if (name.isEmpty() || name.contains('/')) return {};
  const QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, name);
  return file.isEmpty() ? std::string() : DesktopEntryCommand(file.toStdString());
}

bool ProgramFound(const std::string& command) {
  const std::string program = FirstWord(command);
  if (program.empty()) return false;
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
  loadedExtProg_ = kx::ReadIniString("User", "ExtProg", "");
  loadedNotePad_ = MainWorkBlock.EditorPath;
  edExtProg->setText(QString::fromStdString(loadedExtProg_.empty() ? DefaultTiffProgram() : loadedExtProg_));
  edRed->setText(QString::fromStdString(loadedNotePad_));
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
  if (command.empty() || ProgramFound(command)) return;
  kx::ShowWarningMsg(kx::GetLangConst("Программа не найдена", "cpdProgNotFound", lsMovraFax) + ": " + FirstWord(command));
}

}  // namespace movrafax

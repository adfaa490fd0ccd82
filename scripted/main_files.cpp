// The editor window's files: loading, New, Open, Save, Save as, the recent files and the script
// another start hands over.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTreeWidget>

#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "client/common/text_utils.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"
#include "platform/paths/data_folders.h"
#include "scripted/editor_boxes.h"
#include "scripted/editor_dialogs.h"
#include "scripted/main_form.h"
#include "scripted/options_form.h"
#include "scripted/rich_edit.h"

namespace scripted {

namespace {

std::string ServiceFolder() { return platform::SubfolderPath(kx::DataPath, platform::kServiceFolderName); }

std::string ScriptFilter() { return Text("Файл сценария", "cScriptFileEx", "[scripted]") + " (*.kxa)|*.kxa"; }

bool IsRegularFile(const std::string& path) { return kx::FileExists(path) && !kx::IsDirectory(path); }

}  // namespace

// Switches the text's events and the tree's signals together. Whoever turns them off for a load or
// a recolouring has to turn them on again on each way out, or later edits would no longer reach
// the tree.
void TScriptEdMainForm::SetTextEvents(bool attached) {
  RichEdit->SetEventsAttached(attached);
  MenuTree->blockSignals(!attached);
}

void TScriptEdMainForm::PutCaretAtLine(int line, int column) {
  const int start = RichEdit->LineIndex(std::clamp(line, 0, std::max(RichEdit->LineCount() - 1, 0)));
  RichEdit->SetSelStart(std::clamp(start + std::max(column, 0), 0, RichEdit->TextLength()));
}

// A firstVisibleLine of -1 places the caret on the first tree node; other values restore the given
// line, column and scroll position. The first steps already empty the text and the tree, so
// unsaved changes have to be settled beforehand. A missing file leaves the editor empty, and that
// early exit has to put back the events, the drawing and the cursor itself.
void TScriptEdMainForm::LoadScriptFile(const std::string& path, int firstVisibleLine, int column, int line) {
  Reparse = true;
  ReparseKeepsSaved = false;
  Saved = true;
  SetTextEvents(false);
  QApplication::setOverrideCursor(Qt::BusyCursor);
  Tree.Clear();
  TestRunTick.Forget();
  SyncTreeView();
  RichEdit->ClearLines();
  if (!kx::FileExists(path)) {
    SetTextEvents(true);
    RichEdit->SetRedraw(true);
    QApplication::restoreOverrideCursor();
    AcSave->setEnabled(false);
    return;
  }
  RichEdit->SetRedraw(false);
  RichEdit->LoadFromFile(path);
  // The stacks are emptied so that undo cannot take the loading back.
  RichEdit->document()->clearUndoRedoStacks();
  // Comes before the refresh, which puts back the modified flag it finds: a flag left set by the
  // loading would survive it.
  RichEdit->SetModified(false);
  RefreshSectionTree();
  if (!Tree.Empty()) {
    if (QTreeWidgetItem* first = MenuTree->topLevelItem(0)) MenuTree->setCurrentItem(first);
    if (firstVisibleLine == -1) {
      // The caret's line comes to the top of the view.
      RichEdit->LineScroll(RichEdit->LineCount());
      PutCaretAtLine(Tree.Item(0).line, 0);
    } else {
      PutCaretAtLine(line, column);
      RichEdit->verticalScrollBar()->setValue(firstVisibleLine);
    }
  }
  SetTextEvents(true);
  RichEdit->SetRedraw(true);
  QApplication::restoreOverrideCursor();
  StatusPanels[2]->clear();
  ShowCaretPosition();
}

// Returns true when the caller may go on and drop the text. Yes gives the result of the save, so a
// cancelled file dialog or a failed write stops the caller just as Cancel does. silentAutoSave
// skips the question when the autoSaveFile option is on as well, but a script that still has the
// default name brings up the file dialog even then.
bool TScriptEdMainForm::CheckUnsaved(bool silentAutoSave) {
  if (Saved) return true;
  if (silentAutoSave && Options().autoSaveFile) return AcSaveExecute();
  switch (ShowMessageBox(Text("Редактируемый файл не сохранен. Сохранить?", "cmSave", "[scripted]"), bkConfirmation,
                         kButtonYes | kButtonNo | kButtonCancel)) {
    case kResultYes: return AcSaveExecute();
    case kResultNo: return true;
    default: return false;
  }
}

void TScriptEdMainForm::AcNewExecute() {
  if (!CheckUnsaved(true)) return;
  SetTextEvents(false);
  RichEdit->ClearLines();
  RichEdit->document()->clearUndoRedoStacks();
  Tree.Clear();
  TestRunTick.Forget();
  SyncTreeView();
  SetTextEvents(true);
  Reparse = true;
  ReparseKeepsSaved = false;
  CurrentFile = DefaultScriptName(kx::DataPath);
  SetCaption();
  // The first section goes through the same dialog as later ones, with its name fixed to Start.
  // The read-only state also tells AcAddSectionExecute() to leave out the leading line break, and
  // it is lifted afterwards because the dialog object is shared.
  QLineEdit* name = Dialogs->AddSectionForm.MenuNameEd;
  name->setText("Start");
  name->setReadOnly(true);
  AcAddSectionExecute();
  name->setReadOnly(false);
  RichEdit->setFocus();
  // Comes last because the full refresh that follows the adding of the section sets Saved to true.
  Saved = false;
}

void TScriptEdMainForm::AcOpenExecute() {
  TFileDialogRequest request;
  request.folder = ServiceFolder();
  request.filter = ScriptFilter();
  request.defaultExt = "*.kxa";
  const std::string chosen = ChooseFile(this, request);
  // The question about unsaved text comes after the choice, so cancelling the file dialog asks
  // nothing.
  if (chosen.empty() || !CheckUnsaved(false)) return;
  if (!kx::FileExists(chosen)) {
    ShowFileNotFound(chosen);
    return;
  }
  OpenFile(chosen);
}

// Replaces the text without asking; its callers run CheckUnsaved() and test that the file exists
// first.
void TScriptEdMainForm::OpenFile(const std::string& path) {
  CurrentFile = path;
  RecentFiles.Put(path);
  RebuildRecentFilesMenu();
  SetCaption();
  LoadScriptFile(path, -1, -1, -1);
}

void TScriptEdMainForm::WriteFile(const std::string& path) {
  // Windows-1251 with CR LF, as the engine reads scripts; by rename, since it may be reading this one.
  std::string error;
  // A failure leaves as an exception, which both save commands catch before they touch CurrentFile
  // or Saved.
  if (!kx::ReplaceFileAtomically(path, platform::Utf8ToCp1251(RichEdit->Text()), &error)) throw std::runtime_error(error);
}

void TScriptEdMainForm::SavedUnderNewName() {
  LineRecords.MapMissing(NLines, kx::IsServiceMode(kx::WinVersion, kx::MainIni.get()));
  // The handle is tested with IsWindow() before the post, because the window it names may be gone
  // by now.
  if (const LineRecord* first = LineRecords.Line(1); first && first->mainWindow && platform::IsWindow(first->mainWindow))
    platform::PostMessage(first->mainWindow, WM_RELOAD_TREE, 0, 0);
}

bool TScriptEdMainForm::AcSaveExecute() {
  bool newName = false;
  std::string path = CurrentFile;
  // The default name stands for a script not yet named, so saving it asks for a name. CurrentFile
  // and Saved change after the write has succeeded; a false result means cancelled or failed, and
  // CheckUnsaved() relies on it.
  if (path == DefaultScriptName(kx::DataPath)) {
    TFileDialogRequest request{true, ServiceFolder(), kx::ExtractFileName(path), ScriptFilter(), "*.kxa"};
    path = ChooseFile(this, request);
    if (path.empty()) return false;
    newName = true;
  }
  try {
    WriteFile(path);
  } catch (const std::exception& e) {
    ShowError(e.what());
    return false;
  }
  CurrentFile = path;
  SetCaption();
  if (newName) SavedUnderNewName();
  Saved = true;
  RichEdit->SetModified(false);
  StatusPanels[2]->clear();
  AcSave->setEnabled(false);
  RecentFiles.Put(path);
  RebuildRecentFilesMenu();
  if (newName && changeSelectionsMessage_) platform::BroadcastMessage(changeSelectionsMessage_, 0, 0, 1000);
  return true;
}

void TScriptEdMainForm::AcSaveAsExecute() {
  TFileDialogRequest request{true, ServiceFolder(), kx::ExtractFileName(CurrentFile), ScriptFilter(), "*.kxa"};
  const std::string path = ChooseFile(this, request);
  if (path.empty()) return;
  try {
    WriteFile(path);
  } catch (const std::exception& e) {
    ShowError(e.what());
    return;
  }
  CurrentFile = path;
  SetCaption();
  SavedUnderNewName();
  Saved = true;
  RecentFiles.Put(path);
  RebuildRecentFilesMenu();
  if (changeSelectionsMessage_) platform::BroadcastMessage(changeSelectionsMessage_, 0, 0, 1000);
}

void TScriptEdMainForm::RebuildRecentFilesMenu() {
  // Old entries are known by their recent property. They are removed at once but deleted later,
  // because this method can run from the triggered signal of one of them, by way of
  // OpenRecentFile() and OpenFile().
  for (QAction* action : MIFile->actions())
    if (action->property("recent").toBool()) {
      MIFile->removeAction(action);
      action->deleteLater();
    }
  RecentSeparator->setVisible(!RecentFiles.Empty());
  const std::vector<std::string>& files = RecentFiles.Files();
  for (size_t i = 0; i < files.size(); ++i) {
    // An empty slot is skipped without renumbering the rest, so the index in a caption still leads
    // OpenRecentFile() to the right slot.
    if (files[i].empty()) continue;
    auto* item = new QAction(QString::fromStdString(TRecentFiles::MenuCaption(i, files[i])), MIFile);
    item->setObjectName(QString("Recent%1").arg(i));
    item->setProperty("recent", true);
    MIFile->insertAction(RecentSeparator, item);
    connect(item, &QAction::triggered, this, [this, item] { OpenRecentFile(item->text()); });
  }
}

void TScriptEdMainForm::OpenRecentFile(const QString& caption) {
  const size_t index = TRecentFiles::IndexOfCaption(caption.toStdString());
  if (index >= RecentFiles.Files().size()) return;
  // This is a copy, since CheckUnsaved() may save and put that file into the list, which can move
  // the entries.
  const std::string path = RecentFiles.Files()[index];
  if (!CheckUnsaved(false)) return;
  if (!kx::FileExists(path)) {
    ShowFileNotFound(path);
    return;
  }
  OpenFile(path);
}

void TScriptEdMainForm::ReopenScript() {
  showNormal();
  raise();
  activateWindow();
  if (OptionsForm->isVisible()) OptionsForm->raise();
  const std::string path = kx::ReadIniString("ScriptEd", "ReOpen", "");
  // main() of a second start left the path under this key. It is deleted once read, so a later
  // message without a new path opens nothing.
  if (kx::MainIni) platform::IniFile(kx::MainIni->FileName()).DeleteKey("ScriptEd", "ReOpen");
  if (path.empty() || !CheckUnsaved(true)) return;
  if (!IsRegularFile(path)) {
    ShowFileNotFound(path);
    return;
  }
  OpenFile(path);
}

}  // namespace scripted

// The main window's copy, move and rename commands: the copy dialog, the list's in-place rename,
// dragging a message out of the list and dropping files on the tree and the list. Every file
// operation goes through message_transfer, which never destroys another file; the log book
// follows a message that moved.
#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>

#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "kxmanager/copy_dialog.h"
#include "kxmanager/editor/edit_frame.h"
#include "kxmanager/manager_main_form.h"
#include "kxmanager/message_transfer.h"

namespace kxmanager {

using kx::GetLangConst;
using kx::lsManager;

namespace {

// Passed to each transfer below as its TAskReplace. Just a Yes lets the other file go to the
// trash; any other answer comes back as a cancelled result and leaves it in place.
bool AskReplace(const std::string& target) {
  return kx::AskYesNo(GetLangConst("Файл с таким именем существует. Заместить?", "mesFileExists", lsManager) + "\n" +
                      target) == kx::mrYes;
}

// Stays silent on a cancelled result as well, because the user has just made that choice in
// AskReplace.
void ReportFailure(const TFileOpResult& result) {
  if (result.ok || result.cancelled) return;
  kx::ShowErrorMsg(GetLangConst("Файл не скопирован и не перемещен", "cTransferFailed", lsManager) + "\n" + result.error);
}

// The one dragged or dropped local file; empty for anything else.
std::string SingleLocalFile(const QMimeData* data) {
  // A drag of two files, or of a web link, gives an empty string, which the callers treat as
  // nothing to take.
  if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().front().isLocalFile()) return {};
  return data->urls().front().toLocalFile().toStdString();
}

}  // namespace

// Runs once the file is already at its new path, so a false result does not bring the file back.
// The callers here go on regardless, and the user has by then seen the error. Having no log book
// counts as success.
bool TManagerMainForm::FollowWithLogBook(const std::string& newPath, const std::string& oldPath) {
  const TLogRewriteResult rewritten =
      RewriteLogBookPath(kx::DataPath, newPath, oldPath, kx::IsServiceMode(kx::WinVersion, kx::MainIni.get()),
                         LogBookWaitMs);
  if (!rewritten.ok)
    kx::ShowErrorMsg(GetLangConst("Записи журнала не изменены", "cLogBookNotChanged", lsManager) + "\n" + rewritten.error);
  return rewritten.ok;
}

void TManagerMainForm::ActionCopyExecute() { CopyDialogRun(cmCopy); }
void TManagerMainForm::ActionMoveExecute() { CopyDialogRun(cmMove); }

void TManagerMainForm::CopyDialogRun(int mode) {
  if (!Viewer.DocInfo.DocLoaded || Viewer.DocInfo.CurrentFile.empty()) return;
  std::string folder;
  // ChooseCopyFolder, when set, takes the place of the dialog; false from it cancels just as a
  // rejected dialog does.
  if (ChooseCopyFolder) {
    if (!ChooseCopyFolder(mode, folder)) return;
  } else {
    TCopyDlg dialog(this, mode);
    if (dialog.exec() != QDialog::Accepted) return;
    folder = dialog.SelectedFolder();
  }
  if (!folder.empty()) CopyCurrentMessage(folder, mode == cmMove);
}

bool TManagerMainForm::CopyCurrentMessage(const std::string& folder, bool move) {
  const std::string source = Viewer.DocInfo.CurrentFile;
  // ShellMoveFile builds the same path for itself from the folder and the source's name. This one
  // is for the log book, so the two must be put together alike.
  const std::string target = kx::IncludeTrailingBackslash(folder) + kx::ExtractFileName(source);
  NotificationThread.WatchPaused = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (move) StopThumbnailLoad();
  const TFileOpResult result = move ? ShellMoveFile(source, folder, AskReplace) : ShellCopyFile(source, folder, AskReplace);
  QApplication::restoreOverrideCursor();
  // The pause and the wait cursor end before the result is looked at, so a failed transfer cannot
  // leave either behind, and the error box opens with the normal cursor.
  NotificationThread.WatchPaused = false;
  ReportFailure(result);
  if (!result.ok) return false;
  if (move) {
    FollowWithLogBook(target, source);
    // The disk decides: the entry goes only when nothing is left at the old path.
    if (!kx::FileExists(source)) RemoveCurrentListEntry();
  }
  // ListedFolder ends with its separator, since file names are appended to it directly, so the
  // folder is given one before the two are compared.
  if (kx::SameText(kx::IncludeTrailingBackslash(folder), ListedFolder)) RefreshFolder();
  return true;
}

bool TManagerMainForm::RenameListItem(int row, const std::string& typed) {
  if (row < 0 || row >= static_cast<int>(ShellItems.size())) return false;
  const std::string oldName = ShellItems[row].FileName;
  const std::string name = CheckedNewName(typed, oldName);
  // An empty name is CheckedNewName's refusal. Both cases end quietly, without a message.
  if (name.empty() || name == oldName) return false;
  const std::string oldPath = ListedFolder + oldName, newPath = ListedFolder + name;
  // Worked out before the rename, while CurrentFile still holds the old path.
  const bool current = kx::SameText(oldPath, Viewer.DocInfo.CurrentFile);
  NotificationThread.WatchPaused = true;
  if (current) StopThumbnailLoad();
  const TFileOpResult result = PlaceMessageFile(oldPath, newPath, true, AskReplace);
  NotificationThread.WatchPaused = false;
  ReportFailure(result);
  if (!result.ok) return false;
  FollowWithLogBook(newPath, oldPath);
  ShellItems[row].FileName = name;
  if (current) {
    // The path and the name change together; later comparisons with CurrentFile would otherwise
    // miss the renamed document.
    Viewer.DocInfo.CurrentFile = newPath;
    Viewer.DocInfo.CurrentFileName = name;
    UpdateCaption();
  }
  // A file that went to the trash to make room leaves the list.
  RefreshFolder();
  // Selected by name, because the refreshed list may hold the file at another row.
  SelectFileByName(name);
  return true;
}

// --- Dragging ------------------------------------------------------------------------------------

int TManagerMainForm::TreeDropNode(const QPoint& at, const std::string& file) const {
  // Gives the index in TreeNodes of the node under the pointer if it may take the file, or -1. A
  // .bmp (kind 5) goes only to the stamps node, a .pdf (kind 8) only to a folder or user folder,
  // and a .txt (kind -1) nowhere.
  QTreeWidgetItem* item = TreeView->itemAt(at);
  if (!item || file.empty()) return -1;
  const int node = item->data(0, Qt::UserRole).toInt();
  if (node < 0 || node >= static_cast<int>(TreeNodes.size())) return -1;
  const int kind = FileKindOf(file);
  const TTreeNodeInfo& info = TreeNodes[node].Info;
  const bool picture = kind == 5;
  if (info.Kind == NodeStamps && picture) return node;
  if ((info.Kind == NodeFolder || info.Kind == NodeUserFolder) && kind > 0 && !picture) return node;
  return -1;
}

bool TManagerMainForm::DropOnTreeNode(int node, const std::string& file, bool copy) {
  if (node < 0 || node >= static_cast<int>(TreeNodes.size())) return false;
  const std::string folder = TreeNodes[node].Info.Folder;
  const std::string target = kx::IncludeTrailingBackslash(folder) + kx::ExtractFileName(file);
  NotificationThread.WatchPaused = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Only a move takes the open document's file away, so a copy lets its thumbnails go on loading.
  if (!copy && kx::SameText(file, Viewer.DocInfo.CurrentFile)) StopThumbnailLoad();
  const TFileOpResult result = copy ? ShellCopyFile(file, folder, AskReplace) : ShellMoveFile(file, folder, AskReplace);
  QApplication::restoreOverrideCursor();
  NotificationThread.WatchPaused = false;
  ReportFailure(result);
  if (!result.ok) return false;
  if (!copy) FollowWithLogBook(target, file);
  if (kx::SameText(kx::IncludeTrailingBackslash(folder), ListedFolder)) RefreshFolder();
  return true;
}

// Serves the hover events and the drop itself: Qt derives the drag move event from QDropEvent, so
// one cast fits both. True means the event was dealt with, even when the drop is refused.
bool TManagerMainForm::TreeDragEvent(QEvent* event) {
  auto* drag = static_cast<QDropEvent*>(event);
  if (drag->mimeData()->hasFormat(kUserFolderMime)) return UserFolderDragEvent(drag);
  const std::string file = SingleLocalFile(drag->mimeData());
  const int node = TreeDropNode(drag->position().toPoint(), file);
  const bool copy = drag->modifiers() & Qt::ControlModifier;
  if (node < 0) {
    drag->ignore();
    return true;
  }
  // Ctrl asks for a copy, otherwise the file moves. The action is set before accept(), which keeps
  // it and so reports it to the drag's source.
  drag->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
  if (event->type() == QEvent::Drop) {
    // Accepted only once the file is in place. After an ignored drop the source sees no move, so
    // StartListDrag marks nothing for removal.
    if (DropOnTreeNode(node, file, copy)) drag->accept();
    else drag->ignore();
    return true;
  }
  drag->accept();
  return true;
}

bool TManagerMainForm::ListDropEvent(QEvent* event) {
  auto* drop = static_cast<QDropEvent*>(event);
  const std::string file = SingleLocalFile(drop->mimeData());
  const int kind = file.empty() ? -1 : FileKindOf(file);
  // Picture mode takes only .bmp files and the normal mode only the other kinds. A file already in
  // the listed folder is refused, as it would be put onto itself.
  const bool acceptable = kind > 0 && ((kind == 5) == Viewer.PictureMode) &&
                          !kx::SameText(kx::ExtractFilePath(file), ListedFolder) && !ListedFolder.empty();
  if (!acceptable) {
    drop->ignore();
    return true;
  }
  const bool copy = drop->modifiers() & Qt::ControlModifier;
  drop->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
  // Hovering ends here with the answer alone; the disk is touched only by a real drop.
  if (event->type() != QEvent::Drop) {
    drop->accept();
    return true;
  }
  NotificationThread.WatchPaused = true;
  const TFileOpResult result =
      copy ? ShellCopyFile(file, ListedFolder, AskReplace) : ShellMoveFile(file, ListedFolder, AskReplace);
  NotificationThread.WatchPaused = false;
  ReportFailure(result);
  if (!result.ok) {
    drop->ignore();
    return true;
  }
  if (!copy) FollowWithLogBook(ListedFolder + kx::ExtractFileName(file), file);
  drop->accept();
  RefreshFolder();
  SelectFileByName(kx::ExtractFileName(file));
  const int selected = SelectedListIndex();
  // The selection can be -1 when the filter's mask leaves the new file out, such as a .wav under
  // the fax mask. A document that is already open is not shown again.
  if (selected >= 0 && !kx::SameText(ListedFolder + ShellItems[selected].FileName, Viewer.DocInfo.CurrentFile))
    ShowDocument(ListedFolder + ShellItems[selected].FileName, 1);
  return true;
}

// With several pages in view the screen behaves as the list does. Otherwise the file is opened
// where it lies, and the link action keeps the source from taking this for a move. Nothing is
// opened while the editor is in edit mode.
bool TManagerMainForm::ScreenDropEvent(QEvent* event) {
  if (Viewer.DocInfo.MultiView) return ListDropEvent(event);
  auto* drop = static_cast<QDropEvent*>(event);
  const std::string file = SingleLocalFile(drop->mimeData());
  const int kind = file.empty() ? -1 : FileKindOf(file);
  if (kind <= 0 || (kind == 5) != Viewer.PictureMode || EditFrame->EditMode) {
    drop->ignore();
    return true;
  }
  drop->setDropAction(Qt::LinkAction);
  drop->accept();
  if (event->type() == QEvent::Drop) OpenMessageFile(file);
  return true;
}

bool TManagerMainForm::ListMouseEvent(QAbstractItemView* view, QEvent* event) {
  // Follow gets the event and a way to find the row under a point; a row it returns starts the
  // drag, and -1 leaves the event unhandled. View rows index ShellItems directly, so both must
  // keep the same order.
  const int row = listDrag_.Follow(*static_cast<QMouseEvent*>(event), [view](QPoint at) {
    const QModelIndex index = view->indexAt(at);
    return index.isValid() ? index.row() : -1;
  });
  if (row < 0 || row >= static_cast<int>(ShellItems.size())) return false;
  StartListDrag(ListedFolder + ShellItems[row].FileName);
  return true;
}

void TManagerMainForm::StartListDrag(const std::string& file) {
  // exec() below runs its own event loop, so a path left from an earlier drag must be gone before
  // it starts.
  PendingRemoval.clear();
  auto* drag = new QDrag(lvFileList);
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
  drag->setMimeData(data);
  // Returns when the drag is over. A drop on this window's own tree has by then run DropOnTreeNode
  // inside this call.
  const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
  // A moved file leaves the list once it is gone (the timer's removal step).
  if (done == Qt::MoveAction) PendingRemoval = file;
  else PendingRemoval.clear();
}

}  // namespace kxmanager

/*
 * Accepts files dragged onto a window and passes their names on. TDropTarget filters the form's
 * drag events and calls its callback with the names; WT_HandleDroppedFiles starts a collected list
 * from several files or hands a single one to takeDocument.
 */
#include "movrafax/dropped_files.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "movrafax/collected_files.h"

namespace movrafax {

std::vector<std::string> DroppedFileNames(const QMimeData& data) {
  std::vector<std::string> files;
  // Web addresses and other URLs that are not local are left out, so the result may be empty.
  for (const QUrl& url : data.urls())
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  return files;
}

void WT_HandleDroppedFiles(std::vector<std::string> files, TCommandLineFiles& collected,
                           const std::function<void(const std::vector<std::string>&)>& takeDocument) {
  if (files.size() > TCommandLineFiles::kSlots) files.resize(TCommandLineFiles::kSlots);
  if (files.empty()) return;
  // If the list is refused, for instance because its first file does not exist, only that first
  // name goes on.
  if (files.size() == 1 || !collected.TakeCommandLineFiles(files)) takeDocument({files.front()});
}

TDropTarget::TDropTarget(QWidget* form, std::function<void(std::vector<std::string>)> dropped)
    : QObject(form), dropped_(std::move(dropped)) {
  form->setAcceptDrops(true);
  form->installEventFilter(this);
}

bool TDropTarget::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
    // The drag-enter and drag-move events derive from QDropEvent, so one cast serves both. Without
    // acceptance here Qt would not deliver the drop.
    auto* drag = static_cast<QDropEvent*>(event);
    if (drag->mimeData() && !DroppedFileNames(*drag->mimeData()).empty()) {
      drag->acceptProposedAction();
      return true;
    }
  }
  if (event->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    std::vector<std::string> files = drop->mimeData() ? DroppedFileNames(*drop->mimeData()) : std::vector<std::string>();
    if (files.empty()) return false;
    drop->acceptProposedAction();
    if (dropped_) dropped_(std::move(files));
    return true;
  }
  return false;
}

}  // namespace movrafax

// Files dropped on the main window: one document is sent as it is or printed to the fax printer
// first, as a document of the command line is; two or more (ten at most) are printed one after
// the other and joined into one fax document to send.
#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <vector>

class QMimeData;
class QWidget;

namespace movrafax {

class TCommandLineFiles;

// The local files of a drop, in their order.
std::vector<std::string> DroppedFileNames(const QMimeData& data);

// `takeDocument` is the window's road for one document (TakeArguments); several files become the
// collected files that the tick prints and joins.
void WT_HandleDroppedFiles(std::vector<std::string> files, TCommandLineFiles& collected,
                           const std::function<void(const std::vector<std::string>&)>& takeDocument);

// Lets the window take drops of files and hands their names on.
class TDropTarget : public QObject {
 public:
  TDropTarget(QWidget* form, std::function<void(std::vector<std::string>)> dropped);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void(std::vector<std::string>)> dropped_;
};

}  // namespace movrafax

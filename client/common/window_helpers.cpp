/*
 * Gives forms a folder dialog, saved tree branches, placement on a point and the palette's text
 * colour. CentreFormAt finds the screen and the form's size and leaves the arithmetic to
 * CentredPosition, which needs no window.
 */
#include "client/common/window_helpers.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"

namespace kx {

bool BrowseForFolder(QWidget* owner, const std::string& startFolder, std::string& folder) {
  QFileDialog dialog(owner);
  dialog.setObjectName("BrowseForFolder");
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  if (!startFolder.empty()) dialog.setDirectory(QString::fromStdString(startFolder));
  // Cleared only after startFolder was used, so a caller may pass the same string for both.
  folder.clear();
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  folder = IncludeTrailingBackslash(dialog.selectedFiles().front().toStdString());
  return true;
}

void SaveRestoreTreeState(QTreeWidget* tree, bool save, const std::string& section) {
  if (!tree) return;
  tree->setUpdatesEnabled(false);
  const bool allOpen = SameText(section, kLogBookTreeSection);
  int number = 0;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    QTreeWidgetItem* item = *it;
    if (item->childCount() == 0) continue;
    // The key is the branch's place in the walk, not its name: adding or removing a branch shifts
    // the stored states of those after it.
    const std::string key = "Expand" + std::to_string(number);
    if (save)
      WriteIniBoolIfChanged(section, key, item->isExpanded());
    else
      item->setExpanded(ReadIniBool(section, key, number == 0 || allOpen));
    ++number;
  }
  tree->setUpdatesEnabled(true);
}

void CentredPosition(int width, int height, int x, int y, int areaLeft, int areaTop, int areaWidth, int areaHeight,
                     int& left, int& top) {
  // The inner min holds the right edge, the outer max the left. Width 400 at x 1900 in an area
  // from 0 to 1920 gives min(1700, 1520) = 1520. A form wider than the area starts at areaLeft, so
  // its left edge stays in view.
  left = std::max(areaLeft, std::min(x - width / 2, areaLeft + areaWidth - width));
  top = std::max(areaTop, std::min(y - height / 2, areaTop + areaHeight - height));
}

void CentreFormAt(QWidget* form, int x, int y) {
  if (!form) return;
  // Null when the point lies on no screen, for example after a monitor was unplugged; the primary
  // screen then serves.
  QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);
  // The frame's size is known once the window exists; a form not yet shown is created for it.
  if (form->isWindow()) form->winId();
  const QSize size = form->frameGeometry().size();
  int left = 0, top = 0;
  CentredPosition(size.width(), size.height(), x, y, area.left(), area.top(), area.width(), area.height(), left, top);
  form->move(left, top);
}

uint32_t GetTextColor() {
  const QColor color = QGuiApplication::palette().color(QPalette::WindowText);
  // Red 255, green 128, blue 0 gives 0x000080FF.
  return static_cast<uint32_t>(color.red()) | static_cast<uint32_t>(color.green()) << 8 |
         static_cast<uint32_t>(color.blue()) << 16;
}

}  // namespace kx

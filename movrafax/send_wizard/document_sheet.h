// The send wizard's document sheet (MessSheet) and the document part of the send window: the file
// to send and its recent list, its description, the page preview and page keys, the page range,
// the fax header and the rotation; the watch that notices the file changing.
#pragma once

#include <QFrame>

#include <functional>
#include <string>

#include "platform/gdi/gdi_types.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace movrafax {

// The page preview: the scaled page bitmap in a 3D frame; a click views the document.
class TPagePreview : public QFrame {
 public:
  TPagePreview(QWidget* parent, const QString& name);
  void SetBitmap(HBITMAP bitmap) {
    bitmap_ = bitmap;
    update();
  }
  std::function<void()> clicked;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  HBITMAP bitmap_ = 0;
};

// The controls of the document part of a mode (the wizard's first sheet, the send window's top).
struct TDocumentControls {
  QLabel* fileLabel = nullptr;
  QComboBox* fileBox = nullptr;
  QToolButton* openButton = nullptr;
  QToolButton* viewButton = nullptr;
  QLabel* descriptionLabel = nullptr;
  QLineEdit* description = nullptr;
  QLabel* resultFileLabel = nullptr;
  QLineEdit* resultFile = nullptr;
  TPagePreview* preview = nullptr;
  QToolButton* prevPage = nullptr;
  QToolButton* nextPage = nullptr;
  QLabel* pagesLabel = nullptr;
  QLabel* sizeLabel = nullptr;
};

// The page preview over its page keys, the page label between them, and the size below.
QVBoxLayout* PreviewColumn(const TDocumentControls& c);
// The combo shows a file of the line's send folder by its name alone, any other by its path.
QString RecentFileText(const std::string& path);
// The caption of the view keys: the first of the log book's "view/play".
QString ViewCaption();

}  // namespace movrafax

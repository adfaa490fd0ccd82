// TPagesForm: reordering or dropping the pages of a document; a cover page stays first and is not
// listed.
#pragma once

#include <QDialog>

#include <cstdint>
#include <vector>

class QListWidget;
class QToolButton;

namespace kxmanager {

class TPagesForm : public QDialog {
 public:
  TPagesForm(QWidget* parent, int32_t pageCount, int32_t currentPage, bool coverFirst);
  // The listed pages in their order.
  std::vector<int32_t> Order() const;
  void MoveSelected(int delta);
  void DropSelected();

  QListWidget* lbPages = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QToolButton* SpeedButton2 = nullptr;
  QToolButton* SpeedButton3 = nullptr;
};

}  // namespace kxmanager

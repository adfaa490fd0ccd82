// TPagesForm: reordering or dropping the pages of a document; a cover page stays first and is not
// listed. The selected page is shown reduced beside the list.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QToolButton;

namespace kxmanager {

class TPagesForm : public QDialog {
 public:
  // `file`: the document whose pages the preview shows.
  TPagesForm(QWidget* parent, int32_t pageCount, int32_t currentPage, bool coverFirst, const std::string& file = "");
  // The listed pages in their order.
  std::vector<int32_t> Order() const;
  void MoveSelected(int delta);
  void DropSelected();

  QListWidget* lbPages = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QToolButton* SpeedButton2 = nullptr;
  QToolButton* SpeedButton3 = nullptr;
  QLabel* Image = nullptr;

 private:
  void ShowPreview();
  std::string file_;
};

inline constexpr int32_t kPreviewWidth = 108, kPreviewHeight = 145;
// The preview's size for a page: reduced by whole steps to the image's height or width, keeping
// the page's proportions.
void PreviewSize(int32_t pageWidth, int32_t pageHeight, int32_t& width, int32_t& height);

}  // namespace kxmanager

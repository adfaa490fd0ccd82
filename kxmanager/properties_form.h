// TPropertiesForm: the properties of the shown fax document and its current page, read-only.
#pragma once

#include <QDialog>

#include <string>

#include "kxmanager/page_viewer.h"

class QLabel;

namespace kxmanager {

struct TPropertyValues {
  std::string FileSize, Date, PageCount, ViewPageNum, Size, Dimension, Comp, Color;
};

// The values the form shows for the document on show; `compression` is the page's coding class
// (1 PackBits ... 6 JPEG YCbCr, others unknown) and `fileTime` its date text.
TPropertyValues PropertyValues(const TKXDocInfo& doc, int32_t compression, const std::string& fileTime);
// The coding class of a document's page, through kxcore32's page information readers; 3 for a
// .kxf document (its pages are Group 3 always), 0 when unknown.
int32_t PageCodingClass(const std::string& path, int32_t page);

class TPropertiesForm : public QDialog {
 public:
  explicit TPropertiesForm(QWidget* parent);
  void Show(const TPropertyValues& values);

 private:
  QLabel* FileSizeValueLabel;
  QLabel* DateValueLabel;
  QLabel* PageCountValueLabel;
  QLabel* ViewPageNumValueLabel;
  QLabel* SizeValueLabel;
  QLabel* DimensionValueLabel;
  QLabel* CompValueLabel;
  QLabel* ColorValueLabel;
};

}  // namespace kxmanager

// TSetSizeDlg: asked once a print job when a page does not fit on the sheet: shrink, cut or split
// its height, shrink or cut its width, keep the proportions. The choices are kept in [View].
#pragma once

#include <QDialog>

#include "kxmanager/page_printing.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;

namespace kxmanager {

class TSetSizeDlg : public QDialog {
 public:
  TSetSizeDlg(QWidget* parent, bool heightOverflows, bool widthOverflows);
  ~TSetSizeDlg() override;
  // The fit chosen (valid after OK).
  TPageFit Fit() const;

  QRadioButton* rbAutoSize = nullptr;
  QRadioButton* rbTruncPage = nullptr;
  QRadioButton* rbMultiPage = nullptr;
  QRadioButton* rbAuto = nullptr;
  QRadioButton* rbTrunc = nullptr;
  QCheckBox* cbProportional = nullptr;

 private:
  void rbClick();
  bool height_, width_;
  QGroupBox* gbHeight = nullptr;
  QGroupBox* gbWidth = nullptr;
};

}  // namespace kxmanager

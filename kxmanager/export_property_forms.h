// The options of the save dialog: the compression and quality of TIFF and PDF pages
// (TTIFFPropertyForm, the shared compression form with the document's page kinds and the
// convert-to-fine box) and the quality of JPEG pictures (TJPEGPropertyForm).
#pragma once

#include <QDialog>

#include <cstdint>

#include "client/common/tiff_property_form.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QSlider;
class QSpinBox;
class QPushButton;

namespace kxmanager {

class TTIFFPropertyForm : public kx::TTIFFPropertyForm {
 public:
  explicit TTIFFPropertyForm(QWidget* owner = nullptr);

  // Bit 0: the document has black-and-white pages; bit 1: colour pages.
  int32_t PageKinds = 0;
  // PDF pages have no CIELab JPEG.
  bool PdfMode = false;
  // Follows the box at once, so it holds also when the form is cancelled.
  bool ConvertToFine = false;
  bool ConvertEnabled = true;

  QCheckBox* DemCBx;

 protected:
  void showEvent(QShowEvent* event) override;
};

class TJPEGPropertyForm : public QDialog {
 public:
  explicit TJPEGPropertyForm(QWidget* owner = nullptr);

  int32_t Quality = 75;

  QGroupBox* GroupBox;
  QLabel* BestCompLabel;
  QLabel* BestQualLabel;
  QSlider* TrackBar;
  QSpinBox* QualityEdit;
  QPushButton* OkBtn;
  QPushButton* CancelBtn;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Whether a key may change the quality's text: the digits of either block, Backspace and
// Delete, none while Shift is held.
bool QualityKeyAllowed(int key, Qt::KeyboardModifiers modifiers);

}  // namespace kxmanager

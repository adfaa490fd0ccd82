// TTIFFPropertyForm: the compression of black-and-white and colour TIFF pages and the JPEG quality.
// The caller sets Quality, BWFormat, ColorFormat and NoCIELab, runs exec(), and reads the fields
// after OK (1); any other result leaves them as they were.
#pragma once

#include <QDialog>

#include <stdint.h>

#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

namespace kx {

// The compression codes kxcore32 takes for TIFF output.
inline constexpr int32_t kTiffPackBitsBW = 0x1000, kTiffLzwBW = 0x2000, kTiffFax3BW = 0x3000, kTiffFax3TwoDBW = 0x4000;
inline constexpr int32_t kTiffPackBitsColor = 0x10000, kTiffLzwColor = 0x20000, kTiffJpegCieLab = 0x50000,
                         kTiffJpegYCbCr = 0x60000;

struct TCompressionItem {
  const char* text;
  int32_t code;
};
// The items of each list, in their order.
std::vector<TCompressionItem> BlackWhiteCompressions();
std::vector<TCompressionItem> ColorCompressions(bool noCieLab);
// The index of the item with `code`, the first (0) when none has it.
int CompressionIndex(const std::vector<TCompressionItem>& items, int32_t code);
// The quality controls serve JPEG only.
inline bool QualityApplies(bool colorListEnabled, int32_t colorCode) {
  return colorListEnabled && (colorCode == kTiffJpegCieLab || colorCode == kTiffJpegYCbCr);
}

class TTIFFPropertyForm : public QDialog {
 public:
  explicit TTIFFPropertyForm(QWidget* owner = nullptr);

  int32_t Quality = 65;
  int32_t BWFormat = kTiffPackBitsBW;
  int32_t ColorFormat = kTiffPackBitsColor;
  bool NoCIELab = false;

  QComboBox* FormatBWCmb;
  QComboBox* FormatCLCmb;
  QGroupBox* GroupBox1;  // image quality
  QGroupBox* GroupBox2;  // compression format
  QLabel* BestCompLabel;
  QLabel* BestQualLabel;
  QLabel* CompBWLabel;
  QLabel* CompCLLabel;
  QSlider* TrackBar;
  QSpinBox* QualityEdit;  // the edit with its up-down buttons
  QPushButton* OkBtn;
  QPushButton* CancelBtn;

  // What showing the form does: captions, lists and selection from the fields.
  void FormShow();
  void FormatCLCmbChange();
  void TrackBarChange();
  void UpDownChanging();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  void reject() override { done(2); }
};

}  // namespace kx

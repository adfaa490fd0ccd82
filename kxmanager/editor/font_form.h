// TFontForm: the font of the selected cover-page field or of the text labels: a family of those
// fontconfig has, the size in points, bold, italic, underline and strike-out (style bits 0-3).
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace kxmanager {

class TFontForm : public QDialog {
 public:
  TFontForm(const std::string& family, int size, uint32_t style, QWidget* parent = nullptr);
  std::string Family() const;
  int Size() const;
  uint32_t Style() const;

  QComboBox* FontNameCBx;
  QSpinBox* FontSizeEdit;
  QCheckBox* cbBold;
  QCheckBox* cbItalic;
  QCheckBox* cbUnderline;
  QCheckBox* cbStrikeOut;
};

}  // namespace kxmanager

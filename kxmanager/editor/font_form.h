// TFontForm: the font of the selected cover-page field or of the text labels: a family of those
// fontconfig has, the size in points, bold, italic, underline and strike-out (style bits 0-3), and
// where the text lies in its box: across (0 left, 1 centre, 2 right), down (0 top, 4 centre,
// 8 bottom) and whether it wraps (16), the text flags kxcovpg draws a field with.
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
  TFontForm(const std::string& family, int size, uint32_t style, uint32_t format, QWidget* parent = nullptr);
  std::string Family() const;
  int Size() const;
  uint32_t Style() const;
  uint32_t Format() const;

  // The text flags of a field from the three choices, and back (the item indices).
  static uint32_t FormatOf(int across, int down, bool wrap);
  static void ChoicesOf(uint32_t format, int& across, int& down, bool& wrap);

  QComboBox* FontNameCBx;
  QSpinBox* FontSizeEdit;
  QCheckBox* cbBold;
  QCheckBox* cbItalic;
  QCheckBox* cbUnderline;
  QCheckBox* cbStrikeOut;
  QComboBox* HAlignCBx;
  QComboBox* VAlignCBx;
  QCheckBox* WordBreakCBx;
};

}  // namespace kxmanager

// TFontForm: the font of the selected cover-page field or of the text labels: a family of those
// fontconfig has, the size in points, the character set of the family's scripts, bold, italic,
// underline and strike-out (style bits 0-3), and where the text lies in its box: across (0 left, 1 centre, 2 right), down (0 top, 4 centre,
// 8 bottom) and whether it wraps (16), the text flags kxcovpg draws a field with.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace kxmanager {

class TFontForm : public QDialog {
 public:
  TFontForm(const std::string& family, int size, uint32_t charset, uint32_t style, uint32_t format,
            QWidget* parent = nullptr);
  std::string Family() const;
  int Size() const;
  // The character set chosen (the Windows charset number a field stores).
  uint32_t Charset() const;
  uint32_t Style() const;
  uint32_t Format() const;

  // The text flags of a field from the three choices, and back (the item indices).
  static uint32_t FormatOf(int across, int down, bool wrap);
  static void ChoicesOf(uint32_t format, int& across, int& down, bool& wrap);
  // The charsets whose scripts `family` has a glyph for (a symbol family: the symbol charset only),
  // sorted by their names in the program's language.
  static std::vector<uint32_t> FamilyCharsets(const QString& family);

  QComboBox* FontNameCBx;
  QSpinBox* FontSizeEdit;
  // The scripts the family covers, by name, each with its charset number as item data.
  QComboBox* CharsetsComboBox;
  QCheckBox* cbBold;
  QCheckBox* cbItalic;
  QCheckBox* cbUnderline;
  QCheckBox* cbStrikeOut;
  QComboBox* HAlignCBx;
  QComboBox* VAlignCBx;
  QCheckBox* WordBreakCBx;

 private:
  // Refills the charset list for the family, keeping `charset` when the family has it.
  void FillCharsets(uint32_t charset);
};

}  // namespace kxmanager

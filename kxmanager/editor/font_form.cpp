/*
 * Dialog for a field's font and text alignment, which takes and returns the numeric codes that
 * fields store. The constructor turns the codes into widget states, and the reading methods turn
 * the states back, so both sides must agree on bit order and item order. The list of character
 * sets depends on the family: it is refilled whenever the family changes, from what the font can
 * show.
 */
#include "kxmanager/editor/font_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QRawFont>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "client/common/lang_qt.h"
#include "kxmanager/editor/dialog_buttons.h"

namespace kxmanager {

using kx::LangText;

namespace {

// Has no test letter; FamilyCharsets recognises it by the family's writing system instead.
constexpr uint32_t kSymbolCharset = 2;

// The character sets a field can name: the Windows number, the name's default and key, and a
// letter of the script that a family covering it has.
struct TCharsetName {
  uint32_t charset;
  const char* def;
  const char* key;
  int section;
  // Zero leaves the row out of the letter test.
  char32_t letter;
};
// A set is offered only if it has a row here, with a letter that tells its script from the others.
// Row order does not reach the user, as the offered sets are sorted by name.
constexpr TCharsetName kCharsets[] = {
    {0, "Западноевропейский", "cCharset0", kx::lsManager, U'\u00E9'},
    {238, "Центральноевропейский", "cCharset238", kx::lsManager, U'\u0151'},
    {204, "Кириллица", "cCharset204", kx::lsManager, U'\u0436'},
    {161, "Греческий", "cCharset161", kx::lsManager, U'\u03B1'},
    {162, "Турецкий", "cCharset162", kx::lsManager, U'\u011F'},
    {186, "Балтийский", "cCharset186", kx::lsManager, U'\u0117'},
    {163, "Вьетнамский", "cCharset163", kx::lsManager, U'\u01B0'},
    {177, "Иврит", "cCharset177", kx::lsManager, U'\u05D0'},
    {178, "Арабский", "cCharset178", kx::lsManager, U'\u0627'},
    {222, "Тайский", "cCharset222", kx::lsManager, U'\u0E01'},
    {128, "Японский", "cCharset128", kx::lsManager, U'\u3042'},
    {129, "Корейский", "cCharset129", kx::lsManager, U'\uAC00'},
    {134, "Китайский упрощенный", "cCharset134", kx::lsManager, U'\u4E2A'},
    {136, "Китайский традиционный", "cCharset136", kx::lsManager, U'\u500B'},
    {kSymbolCharset, "Символьный", "cCharset2", kx::lsManager, 0},
};

// A number without a row is shown as digits, so the result is never an empty name.
QString CharsetName(uint32_t charset) {
  for (const TCharsetName& c : kCharsets)
    if (c.charset == charset) return LangText(c.def, c.key, c.section);
  return QString::number(charset);
}

}  // namespace

// Returns the sets a family can show, at least one in every case, which FillCharsets relies on
// when it falls back to the first item.
std::vector<uint32_t> TFontForm::FamilyCharsets(const QString& family) {
  std::vector<uint32_t> charsets;
  // A symbol family offers the symbol set alone; the return skips the letter tests.
  if (QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol)) {
    charsets.push_back(kSymbolCharset);
    return charsets;
  }
  // Loaded once for all the letters. If the font is not valid no letter passes, and the fallback
  // below applies.
  const QRawFont font = QRawFont::fromFont(QFont(family));
  for (const TCharsetName& c : kCharsets)
    if (c.letter && font.isValid() && font.supportsCharacter(static_cast<uint>(c.letter))) charsets.push_back(c.charset);
  // A family the fonts cannot tell about still offers the western set.
  if (charsets.empty()) charsets.push_back(0);
  // Sorted by the translated name, so the order follows the interface language and not the set's
  // number.
  std::sort(charsets.begin(), charsets.end(), [](uint32_t a, uint32_t b) {
    return CharsetName(a).compare(CharsetName(b), Qt::CaseInsensitive) < 0;
  });
  return charsets;
}

void TFontForm::FillCharsets(uint32_t charset) {
  CharsetsComboBox->clear();
  // The number travels as item data; the set is found and read back by it, whatever language the
  // names are in.
  for (uint32_t c : FamilyCharsets(FontNameCBx->currentText())) CharsetsComboBox->addItem(CharsetName(c), c);
  // findData gives -1 when the family lacks the set, and the first item is taken then.
  const int kept = CharsetsComboBox->findData(charset);
  CharsetsComboBox->setCurrentIndex(kept >= 0 ? kept : 0);
}

// Turns list positions into text flags: right (2), middle (1) and wrapping give 2 + 4 + 16 = 22.
// The clamp makes -1, a box with nothing chosen, count as left or top.
uint32_t TFontForm::FormatOf(int across, int down, bool wrap) {
  static const uint32_t kAcross[] = {0, 1, 2}, kDown[] = {0, 4, 8};
  return kAcross[std::clamp(across, 0, 2)] + kDown[std::clamp(down, 0, 2)] + (wrap ? 16u : 0u);
}

// Undoes FormatOf: 22 gives 2, 1 and true. Other bits are dropped and centring wins over a clash,
// so a format of 3 comes back from the dialog as 1.
void TFontForm::ChoicesOf(uint32_t format, int& across, int& down, bool& wrap) {
  across = (format & 1) ? 1 : (format & 2) ? 2 : 0;
  down = (format & 4) ? 1 : (format & 8) ? 2 : 0;
  wrap = format & 16;
}

// Builds the widgets and sets them from the codes. The order matters in places: the family must be
// chosen before the character sets are listed, and the change signal is connected after both.
TFontForm::TFontForm(const std::string& family, int size, uint32_t charset, uint32_t style, uint32_t format,
                     QWidget* parent)
    : QDialog(parent) {
  setObjectName("FontForm");
  setWindowTitle(LangText("Шрифт", "cFont", kx::lsManager));
  auto* form = new QFormLayout;
  FontNameCBx = new QComboBox(this);
  FontNameCBx->setObjectName("FontNameCBx");
  // The families fontconfig knows; a name asked for that it lacks (Arial) stays first, as
  // fontconfig resolves it to its metric twin.
  const QStringList families = QFontDatabase::families();
  const QString wanted = QString::fromStdString(family.empty() ? "Arial" : family);
  if (!families.contains(wanted)) FontNameCBx->addItem(wanted);
  FontNameCBx->addItems(families);
  // The box is not editable, so this selects an existing item only; adding a missing family above
  // guarantees that there is one.
  FontNameCBx->setCurrentText(wanted);
  form->addRow(LangText("Шрифт", "cFont", kx::lsManager), FontNameCBx);
  FontSizeEdit = new QSpinBox(this);
  FontSizeEdit->setObjectName("FontSizeEdit");
  FontSizeEdit->setRange(1, 200);
  // Zero or a negative size means 14, and the spin box cuts a larger one to its range, so 250
  // becomes 200.
  FontSizeEdit->setValue(size > 0 ? size : 14);
  form->addRow(LangText("Размер", "cFontSize", kx::lsManager), FontSizeEdit);
  CharsetsComboBox = new QComboBox(this);
  CharsetsComboBox->setObjectName("CharsetsComboBox");
  // Called directly for the first fill, because the signal is not connected yet.
  FillCharsets(charset);
  // Another family has other scripts; the set chosen stays when the new one has it too.
  connect(FontNameCBx, &QComboBox::currentTextChanged, this, [this] { FillCharsets(Charset()); });
  form->addRow(LangText("Набор символов", "cCharset", kx::lsManager), CharsetsComboBox);
  auto* styles = new QGridLayout;
  cbBold = new QCheckBox(LangText("Жирный", "cBold", kx::lsManager), this);
  cbBold->setObjectName("cbBold");
  cbItalic = new QCheckBox(LangText("Курсив", "cItalic", kx::lsManager), this);
  cbItalic->setObjectName("cbItalic");
  cbUnderline = new QCheckBox(LangText("Подчеркнутый", "cUnderline", kx::lsManager), this);
  cbUnderline->setObjectName("cbUnderline");
  cbStrikeOut = new QCheckBox(LangText("Зачеркнутый", "cStrikeOut", kx::lsManager), this);
  cbStrikeOut->setObjectName("cbStrikeOut");
  // The position in this array is the style bit: bold 1, italic 2, underline 4, strike out 8.
  // Style() has the same array, and the two must stay in the same order.
  QCheckBox* boxes[] = {cbBold, cbItalic, cbUnderline, cbStrikeOut};
  for (int bit = 0; bit < 4; ++bit) {
    // A style of 5 ticks bold and underline. The grid puts bits 0 and 1 in the first row and bits
    // 2 and 3 in the second.
    boxes[bit]->setChecked(style & (1u << bit));
    styles->addWidget(boxes[bit], bit / 2, bit % 2);
  }
  form->addRow(styles);
  auto* fonts = new QGroupBox(LangText("Шрифты", "cFonts", kx::lsManager), this);
  // Setting the layout hands it to the group box and makes the widgets in it children of that box.
  fonts->setLayout(form);
  auto* align = new QGroupBox(LangText("Выравнивание", "cAlign", kx::lsManager), this);
  auto* alignRows = new QFormLayout(align);
  HAlignCBx = new QComboBox(align);
  HAlignCBx->setObjectName("HAlignCBx");
  // The item order carries meaning: positions 0, 1 and 2 are what FormatOf and ChoicesOf take for
  // left, centre and right.
  HAlignCBx->addItems({LangText("По левому краю", "cLeftAlign", kx::lsManager),
                       LangText("По центру", "cCenterAlign", kx::lsManager),
                       LangText("По правому краю", "cRightAlign", kx::lsManager)});
  VAlignCBx = new QComboBox(align);
  VAlignCBx->setObjectName("VAlignCBx");
  // Same rule for the vertical box: top, centre, bottom as 0, 1, 2.
  VAlignCBx->addItems({LangText("По верху", "cTopAlign", kx::lsManager), LangText("По центру", "cCenterAlign", kx::lsManager),
                       LangText("По низу", "cBottomAlign", kx::lsManager)});
  WordBreakCBx = new QCheckBox(LangText("Переносить слова", "cWordWrap", kx::lsManager), align);
  WordBreakCBx->setObjectName("WordBreakCBx");
  int across = 0, down = 0;
  bool wrap = true;
  // Overwrites all three values, so the initial ones above never reach the widgets.
  ChoicesOf(format, across, down, wrap);
  HAlignCBx->setCurrentIndex(across);
  VAlignCBx->setCurrentIndex(down);
  WordBreakCBx->setChecked(wrap);
  alignRows->addRow(LangText("По горизонтали", "cHorizontal", kx::lsManager), HAlignCBx);
  alignRows->addRow(LangText("По вертикали", "cVertical", kx::lsManager), VAlignCBx);
  alignRows->addRow(WordBreakCBx);
  auto* column = new QVBoxLayout(this);
  column->addWidget(fonts);
  column->addWidget(align);
  AddOkCancelButtons(this, column);
}

std::string TFontForm::Family() const { return FontNameCBx->currentText().toStdString(); }

int TFontForm::Size() const { return FontSizeEdit->value(); }

// Reads the number stored with the item, not its name; with no current item the result would be 0,
// the western set.
uint32_t TFontForm::Charset() const { return CharsetsComboBox->currentData().toUInt(); }

uint32_t TFontForm::Format() const {
  // Gives back only alignment and wrapping; bits beyond those in the format passed in are not
  // kept.
  return FormatOf(HAlignCBx->currentIndex(), VAlignCBx->currentIndex(), WordBreakCBx->isChecked());
}

// Collects the ticks into bits, the reverse of the constructor's loop: italic and strike out give
// 2 + 8 = 10. Higher bits of the style passed in are not returned.
uint32_t TFontForm::Style() const {
  const QCheckBox* boxes[] = {cbBold, cbItalic, cbUnderline, cbStrikeOut};
  uint32_t style = 0;
  for (int bit = 0; bit < 4; ++bit)
    if (boxes[bit]->isChecked()) style |= 1u << bit;
  return style;
}

}  // namespace kxmanager

// The cover-page fields of TEditFrame: loading them with the page, the switch between picture
// tools and fields, the field buttons, the font window, and the fields drawn over the page.
#include "kxmanager/editor/edit_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>
#include <QToolButton>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <vector>

#include "client/common/lang_qt.h"
#include "client/common/lang_unit.h"
#include "client/common/date_time.h"
#include "client/common/main_ini.h"
#include "kxmanager/editor/font_form.h"
#include "client/common/page_image.h"
#include "client/kxcovpg/cover_render.h"
#include "platform/gdi/bitmap.h"
#include "kxmanager/manager_libraries.h"
#include "kxmanager/page_viewer.h"
#include "platform/codepage/codepage.h"

namespace kxmanager {

using kx::LangText;

// The name is used for a new field in AddFieldClick, for the bracketed placeholders and, through
// FieldButtonCaption, for buttons. LangText gets the built-in Russian text, a key and a section. A
// kind without its own case, cfkMemo among them, gets the comment text.
QString TEditFrame::FieldName(uint32_t kind) const {
  using namespace kx;
  switch (kind) {
    case cfkAddressee: return LangText("Кому", "cAttn", lsCommon);
    case cfkDestination: return LangText("Куда", "cTo", lsCommon);
    case cfkSender: return LangText("От кого", "csdFrom", lsMovraFax);
    case cfkOwnFaxId: return LangText("Идентификатор факса", "cpdFaxID", lsMovraFax);
    case cfkFaxNumber: return LangText("Факс", "cFax", lsCommon);
    case cfkDate: return LangText("Дата", "cDate", lsCommon);
    case cfkTime: return LangText("Время", "cTime", lsCommon);
    case cfkPageCount: return LangText("Число страниц", "cNumPageHint", lsManager);
    case cfkPageNumber: return LangText("Текущая страница", "cCurPageHint", lsManager);
    default: return LangText("Примечание", "csdComment", lsMovraFax);
  }
}

// Four kinds have a caption of their own here; the rest fall through to FieldName. A new kind
// therefore needs an entry here only when its full name is too long for the button.
QString TEditFrame::FieldButtonCaption(uint32_t kind) const {
  using namespace kx;
  switch (kind) {
    case cfkOwnFaxId: return LangText("Ид. факса", "cFaxID", lsManager);
    case cfkPageCount: return LangText("Страницы", "cNumPageCaption", lsManager);
    case cfkPageNumber: return LangText("Страница", "cCurPageCaption", lsManager);
    case cfkMemo: return LangText("Прим.", "cComm", lsManager);
    default: return FieldName(kind);
  }
}

// Reads the fields of the document's current page into Layout. The layout is reset first, so a
// page without fields, or one whose records can't be read, ends with an empty layout instead of
// the previous page's fields.
void TEditFrame::LoadFields() {
  Layout = TFieldLayout();
  const TKXDocInfo& d = viewer_.DocInfo;
  // Pages are counted from 1 here, so a current page of 0 or less asks for page 1.
  const int32_t page = std::max(d.CurrentPage, 1);
  // The first call only gives the number of records, which sizes the block for the second. Both
  // library functions are optional: a null pointer counts as no fields.
  const int32_t count = Exports.GetOldCPIFDCount ? Exports.GetOldCPIFDCount(d.CurrentFile.c_str(), page) : 0;
  if (count > 0 && Exports.GetOldCPIFD) {
    std::vector<uint8_t> block(COVER_TAG_BLOCK_BYTES(count), 0);
    auto* tags = reinterpret_cast<CoverTagBlock*>(block.data());
    // The block tells the library how many records it has room for, so the count has to be set
    // before the call.
    tags->count = static_cast<uint32_t>(count);
    // The records are taken only when the second call returns the same number as the first; a
    // partial or failed read leaves the layout empty.
    if (Exports.GetOldCPIFD(d.CurrentFile.c_str(), page, tags) == count)
      Layout.Load(std::vector<CoverTagRecord>(tags->records, tags->records + count));
  }
  std::string extension = std::filesystem::path(d.CurrentFile).extension().string();
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
  // non-ASCII byte in the extension would give where char is signed.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A template has fields even while its layout is still empty, so ".KXC" with no records gives
  // true, while a fax document gives true only when records were loaded.
  HasFields = !Layout.Fields.empty() || extension == ".kxc";
  // A flag that is already set is kept, so loading a page with another extension does not clear
  // it.
  IsCoverPage = IsCoverPage || extension == ".kxc";
}

// Switches between drawing on the picture and working with the fields. Pending work is committed
// before the flag changes, while the old mode is still in force, and the panels are refreshed
// after it.
void TEditFrame::sbImageClick(bool pictureTools) {
  Editor.CommitPending();
  Editor.PictureTools = pictureTools;
  if (auto* b = findChild<QToolButton*>(pictureTools ? "sbImage" : "sbFields")) b->setChecked(true);
  if (auto* tools = findChild<QWidget*>("ToolsPanel")) tools->setVisible(pictureTools);
  FiledsPanel->setVisible(!pictureTools);
  ArrangeToolOptions();
  ShowSelectedField();
  UpdateActions();
}

void TEditFrame::ReadFieldDefaults() {
  TFieldDefaults& d = FieldDefaults;
  d.fontName = kx::ReadIniString("View", "CPFontName", "Arial");
  // A key that is present but empty also ends up as Arial, so new fields never start without a
  // font name from here.
  if (d.fontName.empty()) d.fontName = "Arial";
  d.fontSize = kx::ReadIniInteger("View", "CPFontSize", 14);
  d.transparent = kx::ReadIniBool("View", "CPTransp", true);
  // The 16 is the word-wrap bit, the one ShowSelectedField and ApplyTextLabelFormat test, so new
  // fields wrap unless the settings say otherwise.
  d.align = static_cast<uint32_t>(kx::ReadIniInteger("View", "CPAlign", 16));
  // The built-in Russian texts write Cyrillic; another language the western set.
  d.charset = static_cast<uint32_t>(kx::ReadIniInteger("View", "CPCharSet", kx::IsRussian ? 204 : 0));
  d.fontStyle = static_cast<uint32_t>(kx::ReadIniInteger("View", "CPFontStyle", 0));
  // The place counts as known only when both coordinates are stored. Otherwise the zeros read on
  // the next line are not used to move the font window.
  fontFormPlaced_ = kx::MainIni->ValueExists("View", "FontFormLeft") && kx::MainIni->ValueExists("View", "FontFormTop");
  fontFormPlace_ = QPoint(kx::ReadIniInteger("View", "FontFormLeft", 0), kx::ReadIniInteger("View", "FontFormTop", 0));
}

void TEditFrame::WriteFieldDefaults() const {
  const TFieldDefaults& d = FieldDefaults;
  kx::WriteIniStringIfChanged("View", "CPFontName", d.fontName);
  kx::WriteIniIntIfChanged("View", "CPFontSize", d.fontSize);
  kx::WriteIniBoolIfChanged("View", "CPTransp", d.transparent);
  kx::WriteIniIntIfChanged("View", "CPAlign", static_cast<int32_t>(d.align));
  kx::WriteIniIntIfChanged("View", "CPCharSet", static_cast<int32_t>(d.charset));
  kx::WriteIniIntIfChanged("View", "CPFontStyle", static_cast<int32_t>(d.fontStyle));
  // Until the font window has a known place, nothing is written, so the zero defaults can't be
  // taken for a real position at the next start.
  if (fontFormPlaced_) {
    kx::WriteIniIntIfChanged("View", "FontFormLeft", fontFormPlace_.x());
    kx::WriteIniIntIfChanged("View", "FontFormTop", fontFormPlace_.y());
  }
}

// Adds a field in the current pen and brush colours. The defaults are copied first, so these
// colours go into this field only and FieldDefaults stays as it was.
void TEditFrame::AddFieldClick(uint32_t kind) {
  TFieldDefaults defaults = FieldDefaults;
  const QRgb pen = Editor.Style.penColor, brush = Editor.Style.brushColor;
  // QRgb keeps red in the higher byte and blue in the lowest, while the field's colour has red
  // lowest. Red 0x12, green 0x34 and blue 0x56 become 0x563412.
  defaults.textColour = qRed(pen) | qGreen(pen) << 8 | uint32_t(qBlue(pen)) << 16;
  defaults.backColour = qRed(brush) | qGreen(brush) << 8 | uint32_t(qBlue(brush)) << 16;
  Layout.Add(kind, FieldName(kind).toStdString(), defaults, Editor.PageSizePx().height());
  HasFields = true;
  Editor.EditSaved = false;
  ShowSelectedField();
  EditImage->setFocus();
}

// The choice goes to the selected field, if there is one, and in either case becomes the default
// of new fields, which is written to the settings at once.
void TEditFrame::sbFieldTranspClick(bool transparent) {
  Editor.EditSaved = false;
  if (Layout.Selected >= 0) Layout.Fields[static_cast<size_t>(Layout.Selected)].attributes.transparent = transparent ? 1 : 0;
  FieldDefaults.transparent = transparent;
  WriteFieldDefaults();
  ShowSelectedField();
}

// The settings are read anew at each call and no copy is kept, so a changed choice must be written
// there before this is called.
uint32_t TEditFrame::TextLabelFormat() {
  const int across = kx::ReadIniInteger("View", "HAlignCBxFontDlg", 0);
  const int down = kx::ReadIniInteger("View", "VAlignCBxFontDlg", 0);
  return TFontForm::FormatOf(across, down, kx::ReadIniBool("View", "WordWrap", true));
}

// Edits either the selected field or, with the picture tools on or nothing selected, the text
// labels. Both take the form's font, size, style and charset into FieldDefaults; the placement
// goes to the field and d.align in the first case and to the label settings in the second.
void TEditFrame::sbFontClick() {
  const bool field = !Editor.PictureTools && Layout.Selected >= 0;
  // This points into Layout.Fields and is used again after the form closes, so fields must not be
  // added or removed while the form is open.
  kx::TCoverFieldAttributes* a = field ? &Layout.Fields[static_cast<size_t>(Layout.Selected)].attributes : nullptr;
  TFieldDefaults& d = FieldDefaults;
  // The field stores its font name in code page 1251, while the form and the defaults use UTF-8;
  // the accepted name is converted back below.
  const std::string family = a ? platform::Cp1251ToUtf8(a->fontName) : d.fontName;
  TFontForm form(family, a ? a->fontSize : d.fontSize, a ? a->charset : d.charset, a ? a->fontStyle : d.fontStyle,
                 a ? a->format : TextLabelFormat(), this);
  // The window comes back where the user last left it, while that is on a screen.
  if (fontFormPlaced_ && QGuiApplication::screenAt(fontFormPlace_ + QPoint(20, 20))) form.move(fontFormPlace_);
  // Without a RunFontForm handler the form counts as cancelled.
  const bool accepted = RunFontForm && RunFontForm(form);
  // The place is remembered even after a cancel, but then only in memory, until the next
  // WriteFieldDefaults.
  fontFormPlace_ = form.pos();
  fontFormPlaced_ = true;
  if (!accepted) return;
  // The choices become the defaults of new fields and text labels.
  d.fontName = form.Family();
  d.fontSize = form.Size();
  d.fontStyle = form.Style();
  d.charset = form.Charset();
  if (a) {
    const std::string face = platform::Utf8ToCp1251(form.Family());
    // Clearing the array and copying at most its size less one keeps the name zero-terminated; a
    // longer name loses its tail.
    std::memset(a->fontName, 0, sizeof a->fontName);
    std::memcpy(a->fontName, face.data(), std::min(face.size(), sizeof a->fontName - 1));
    a->fontSize = form.Size();
    a->fontStyle = form.Style();
    a->charset = form.Charset();
    a->format = form.Format();
    d.align = a->format;
    WriteFieldDefaults();
    Editor.EditSaved = false;
    ShowSelectedField();
    return;
  }
  WriteFieldDefaults();
  // These three have to be written before ApplyTextLabelFormat, which reads them back through
  // TextLabelFormat.
  kx::WriteIniIntIfChanged("View", "HAlignCBxFontDlg", form.HAlignCBx->currentIndex());
  kx::WriteIniIntIfChanged("View", "VAlignCBxFontDlg", form.VAlignCBx->currentIndex());
  kx::WriteIniBoolIfChanged("View", "WordWrap", form.WordBreakCBx->isChecked());
  ApplyTextLabelFormat();
}

void TEditFrame::ApplyTextLabelFormat() {
  const uint32_t format = TextLabelFormat();
  QTextOption option = TextLabel->document()->defaultTextOption();
  // Only the horizontal flags are passed on; the mask drops the vertical and wrapping ones. The
  // option is a changed copy of the document's own, so its other settings survive.
  option.setAlignment(Qt::Alignment(QtTextFlags(format) & Qt::AlignHorizontal_Mask));
  TextLabel->document()->setDefaultTextOption(option);
  TextLabel->setLineWrapMode((format & 16) ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

// Shows which side or corner a press would pull. The zone is worked out in display pixels relative
// to the field's top left corner; off the fields it stays rkNone.
void TEditFrame::ShowFrameCursor(QPoint at) {
  const int index = Layout.FieldAt(Editor.ToPage(at));
  TResizeKind zone = rkNone;
  if (index >= 0) {
    const QRect shown = Editor.ToDisplay(Layout.Rect(index));
    zone = FrameZone(at - shown.topLeft(), shown.size());
  }
  // The table is indexed by TResizeKind, so its order must follow that enum, and a new zone needs
  // an entry here.
  static const Qt::CursorShape kCursors[] = {Qt::ArrowCursor,     Qt::SizeVerCursor,   Qt::SizeVerCursor,
                                             Qt::SizeHorCursor,   Qt::SizeHorCursor,   Qt::SizeFDiagCursor,
                                             Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeBDiagCursor};
  EditImage->setCursor(kCursors[zone]);
}

// Pulls the selected field's frame to the pointer. The step is computed in display pixels, limited
// by the size of EditImage, and then carried back to page pixels.
void TEditFrame::ResizeField(QPoint at) {
  if (Layout.Selected < 0) return;
  const QRect page = Layout.Rect(Layout.Selected);
  const QRect shown = Editor.ToDisplay(page);
  const QRect pulled = ResizeStep(shown, fieldResize_, fieldAnchor_, at - shown.topLeft(), EditImage->size());
  // A pointer move that changes nothing leaves the document's saved state alone.
  if (pulled == shown) return;
  // Only the sides that moved take new page places, so a zoomed view does not shift the others.
  QRect placed = page;
  if (pulled.left() != shown.left()) placed.setLeft(static_cast<int>(pulled.left() * Editor.ScaleX));
  if (pulled.top() != shown.top()) placed.setTop(static_cast<int>(pulled.top() * Editor.ScaleY));
  // QRect's right and bottom are the last pixels inside, so the edge after them is scaled and one
  // taken off. With ScaleX 2, display column 99 gives 100 * 2 - 1 = 199, and page columns 0 to 199
  // fill display columns 0 to 99; scaling 99 alone would lose one column.
  if (pulled.right() != shown.right()) placed.setRight(static_cast<int>((pulled.right() + 1) * Editor.ScaleX) - 1);
  if (pulled.bottom() != shown.bottom()) placed.setBottom(static_cast<int>((pulled.bottom() + 1) * Editor.ScaleY) - 1);
  Layout.Place(placed);
  Editor.EditSaved = false;
  if (ShowStatus) ShowStatus(2, QString("%1x%2").arg(placed.width()).arg(placed.height()));
  EditImage->update();
}

// Brings the memo and the transparency buttons in line with Layout.Selected, where a negative
// value means no selection. Code that changes the selection or the selected field's attributes
// calls this afterwards.
void TEditFrame::ShowSelectedField() {
  const bool chosen = Layout.Selected >= 0;
  FieldText->setEnabled(chosen);
  const QString text = chosen ? QString::fromStdString(Layout.Fields[static_cast<size_t>(Layout.Selected)].text) : QString();
  // setPlainText resets the cursor and the undo history, so equal text is left alone.
  if (FieldText->toPlainText() != text) FieldText->setPlainText(text);
  // The memo wraps as the field's text does.
  const bool wrap = !chosen || (Layout.Fields[static_cast<size_t>(Layout.Selected)].attributes.format & 16);
  FieldText->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  // The transparency buttons show the selected field's, else the default of new fields.
  const bool transparent =
      chosen ? Layout.Fields[static_cast<size_t>(Layout.Selected)].attributes.transparent != 0 : FieldDefaults.transparent;
  (transparent ? sbFieldTransp : sbFieldNotTransp)->setChecked(true);
  EditImage->update();
}

// A field as kxcovpg draws it, in a picture of its own size: white where it leaves the page as it
// is (a transparent field), so that it can be laid over the page. The picture has the page's
// depth: on a black-and-white page the text is thresholded as it is there.
static HBITMAP FieldPicture(const kx::TCoverField& field, const kx::TCoverValueTexts& values, int dpiY, bool colour) {
  const kx::TCoverFieldAttributes& a = field.attributes;
  if (a.width <= 0 || a.height <= 0 || a.width > 20000 || a.height > 20000) return 0;
  // Index 1 is white, so filling with 0xFF bytes below gives white at both depths.
  const RGBQUAD mono[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  const int depth = colour ? 24 : 1;
  void* bits = nullptr;
  const HBITMAP box = platform::CreateDibSection(a.width, a.height, depth, colour ? nullptr : mono, colour ? 0 : 2, &bits);
  if (!box) return 0;
  // DIB rows are padded to four bytes, so the size comes from the row length and not from the
  // width: 10 colour pixels take 30 bytes, padded to 32.
  std::memset(bits, 0xFF, static_cast<size_t>(platform::DibRowBytes(a.width, depth)) * static_cast<size_t>(a.height));
  kx::TCoverField shown = field;
  // The box is only as large as the field, so a copy is drawn at 0,0; at its page position the
  // field would fall partly or wholly outside.
  shown.attributes.left = 0, shown.attributes.top = 0;
  kx::DrawCoverFields(box, dpiY, {shown}, values);
  return box;
}

kx::TCoverValueTexts TEditFrame::Placeholders() const {
  using namespace kx;
  const auto bracketed = [](const QString& name) { return "<" + name.toStdString() + ">"; };
  TCoverPlaceholders p;
  p.addressee = bracketed(FieldName(cfkAddressee));
  p.destination = bracketed(FieldName(cfkDestination));
  p.sender = bracketed(FieldName(cfkSender));
  p.ownFaxId = bracketed(FieldName(cfkOwnFaxId));
  p.faxNumber = bracketed(FieldName(cfkFaxNumber));
  // The two page values use shorter texts than FieldName gives.
  p.pageCount = bracketed(LangText("Всего", "cNumPage", lsManager));
  p.pageNumber = bracketed(LangText("Стр.", "cCurPage", lsManager));
  // The date and time as the wizard's fill writes them.
  TFormatSettings formats = UserFormats();
  // The user's own format serves as the default when the settings hold none.
  formats.ShortDateFormat = ReadIniString("Send", "HeaderDateFormat", formats.ShortDateFormat);
  formats.TimeFormat = ReadIniString("Send", "HeaderTimeFormat", formats.TimeFormat);
  return TCoverValueTexts(nullptr, p, formats, Now());
}

// Draws the fields in layout order, so a later one lies over an earlier one. The values are built
// once per painting, so all fields show the same time.
void TEditFrame::PaintFields(QPainter& painter) {
  if (Editor.PictureTools) return;
  const kx::TCoverValueTexts values = Placeholders();
  for (int i = 0; i < static_cast<int>(Layout.Fields.size()); ++i) {
    const kx::TCoverField& field = Layout.Fields[static_cast<size_t>(i)];
    const QRect shown = Editor.ToDisplay(Layout.Rect(i));
    // The field shows its own text and the placeholder of its value, drawn as the wizard's fill
    // will draw it (font, placement, wrapping).
    if (const HBITMAP picture = FieldPicture(field, values, Editor.PageDpiY(), Editor.ColorPage)) {
      painter.save();
      // Multiplying by white leaves the page pixel as it was, 255 * c / 255 = c, while black text
      // stays black. The save and restore keep this mode away from the frame and the next field.
      if (field.attributes.transparent != 0) painter.setCompositionMode(QPainter::CompositionMode_Multiply);
      kx::DrawPageBitmap(painter, shown, picture);
      painter.restore();
      platform::DeleteBitmap(picture);
    }
    // A pen width of 0 is cosmetic: the frame stays one pixel thick whatever the painter's scale.
    painter.setPen(QPen(i == Layout.Selected ? QColor(0, 0, 255) : QColor(128, 128, 128), 0,
                        i == Layout.Selected ? Qt::SolidLine : Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    // With a one-pixel pen drawRect covers one column and one row more than the rectangle's size,
    // so a field 100 wide would take 101; the adjustment keeps the frame inside the field.
    painter.drawRect(shown.adjusted(0, 0, -1, -1));
  }
}

}  // namespace kxmanager

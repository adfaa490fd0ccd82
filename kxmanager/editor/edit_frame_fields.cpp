// The cover-page fields of TEditFrame: loading them with the page, the switch between picture
// tools and fields, the field buttons, the font window, and the fields drawn over the page.
#include "kxmanager/editor/edit_frame.h"

#include <QCheckBox>
#include <QComboBox>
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
#include "client/common/main_ini.h"
#include "kxmanager/editor/font_form.h"
#include "kxmanager/manager_libraries.h"
#include "kxmanager/page_viewer.h"
#include "platform/codepage/codepage.h"

namespace kxmanager {

using kx::LangText;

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
    case cfkPageCount: return LangText("Всего страниц", "cNumPageCaption", lsManager);
    case cfkPageNumber: return LangText("Текущая страница", "cCurPageCaption", lsManager);
    default: return LangText("Комментарий", "csdComment", lsMovraFax);
  }
}

void TEditFrame::LoadFields() {
  Layout = TFieldLayout();
  const TKXDocInfo& d = viewer_.DocInfo;
  const int32_t page = std::max(d.CurrentPage, 1);
  const int32_t count = Exports.GetOldCPIFDCount ? Exports.GetOldCPIFDCount(d.CurrentFile.c_str(), page) : 0;
  if (count > 0 && Exports.GetOldCPIFD) {
    std::vector<uint8_t> block(COVER_TAG_BLOCK_BYTES(count), 0);
    auto* tags = reinterpret_cast<CoverTagBlock*>(block.data());
    tags->count = static_cast<uint32_t>(count);
    if (Exports.GetOldCPIFD(d.CurrentFile.c_str(), page, tags) == count)
      Layout.Load(std::vector<CoverTagRecord>(tags->records, tags->records + count));
  }
  std::string extension = std::filesystem::path(d.CurrentFile).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  HasFields = !Layout.Fields.empty() || extension == ".kxc";
  IsCoverPage = IsCoverPage || extension == ".kxc";
}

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

void TEditFrame::AddFieldClick(uint32_t kind) {
  TFieldDefaults defaults;
  defaults.fontName = kx::ReadIniString("View", "CPFontName", "Arial");
  defaults.fontSize = kx::ReadIniInteger("View", "CPFontSize", 14);
  defaults.transparent = kx::ReadIniBool("View", "CPTransp", true);
  defaults.align = static_cast<uint32_t>(kx::ReadIniInteger("View", "CPAlign", 16));
  defaults.fontStyle = static_cast<uint32_t>(kx::ReadIniInteger("View", "CPFontStyle", 0));
  const QRgb pen = Editor.Style.penColor, brush = Editor.Style.brushColor;
  defaults.textColour = qRed(pen) | qGreen(pen) << 8 | uint32_t(qBlue(pen)) << 16;
  defaults.backColour = qRed(brush) | qGreen(brush) << 8 | uint32_t(qBlue(brush)) << 16;
  Layout.Add(kind, FieldName(kind).toStdString(), defaults, Editor.PageSizePx().height());
  HasFields = true;
  Editor.EditSaved = false;
  ShowSelectedField();
  EditImage->setFocus();
}

uint32_t TEditFrame::TextLabelFormat() {
  const int across = kx::ReadIniInteger("View", "HAlignCBxFontDlg", 0);
  const int down = kx::ReadIniInteger("View", "VAlignCBxFontDlg", 0);
  return TFontForm::FormatOf(across, down, kx::ReadIniBool("View", "WordWrap", true));
}

void TEditFrame::sbFontClick() {
  const bool field = !Editor.PictureTools && Layout.Selected >= 0;
  kx::TCoverFieldAttributes* a = field ? &Layout.Fields[static_cast<size_t>(Layout.Selected)].attributes : nullptr;
  const std::string family = a ? platform::Cp1251ToUtf8(a->fontName) : kx::ReadIniString("View", "CPFontName", "Arial");
  TFontForm form(family, a ? a->fontSize : kx::ReadIniInteger("View", "CPFontSize", 14),
                 a ? a->fontStyle : static_cast<uint32_t>(kx::ReadIniInteger("View", "CPFontStyle", 0)),
                 a ? a->format : TextLabelFormat(), this);
  if (!RunFontForm || !RunFontForm(form)) return;
  // The choices become the defaults of new fields and text labels.
  kx::WriteIniStringIfChanged("View", "CPFontName", form.Family());
  kx::WriteIniIntIfChanged("View", "CPFontSize", form.Size());
  kx::WriteIniIntIfChanged("View", "CPFontStyle", static_cast<int32_t>(form.Style()));
  if (a) {
    const std::string face = platform::Utf8ToCp1251(form.Family());
    std::memset(a->fontName, 0, sizeof a->fontName);
    std::memcpy(a->fontName, face.data(), std::min(face.size(), sizeof a->fontName - 1));
    a->fontSize = form.Size();
    a->fontStyle = form.Style();
    a->format = form.Format();
    kx::WriteIniIntIfChanged("View", "CPAlign", static_cast<int32_t>(a->format));
    Editor.EditSaved = false;
    ShowSelectedField();
    return;
  }
  kx::WriteIniIntIfChanged("View", "HAlignCBxFontDlg", form.HAlignCBx->currentIndex());
  kx::WriteIniIntIfChanged("View", "VAlignCBxFontDlg", form.VAlignCBx->currentIndex());
  kx::WriteIniBoolIfChanged("View", "WordWrap", form.WordBreakCBx->isChecked());
  ApplyTextLabelFormat();
}

void TEditFrame::ApplyTextLabelFormat() {
  const uint32_t format = TextLabelFormat();
  QTextOption option = TextLabel->document()->defaultTextOption();
  option.setAlignment(Qt::Alignment(QtTextFlags(format) & Qt::AlignHorizontal_Mask));
  TextLabel->document()->setDefaultTextOption(option);
  TextLabel->setLineWrapMode((format & 16) ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TEditFrame::ShowFrameCursor(QPoint at) {
  const int index = Layout.FieldAt(Editor.ToPage(at));
  TResizeKind zone = rkNone;
  if (index >= 0) {
    const QRect shown = Editor.ToDisplay(Layout.Rect(index));
    zone = FrameZone(at - shown.topLeft(), shown.size());
  }
  static const Qt::CursorShape kCursors[] = {Qt::ArrowCursor,     Qt::SizeVerCursor,   Qt::SizeVerCursor,
                                             Qt::SizeHorCursor,   Qt::SizeHorCursor,   Qt::SizeFDiagCursor,
                                             Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeBDiagCursor};
  EditImage->setCursor(kCursors[zone]);
}

void TEditFrame::ResizeField(QPoint at) {
  if (Layout.Selected < 0) return;
  const QRect page = Layout.Rect(Layout.Selected);
  const QRect shown = Editor.ToDisplay(page);
  const QRect pulled = ResizeStep(shown, fieldResize_, fieldAnchor_, at - shown.topLeft(), EditImage->size());
  if (pulled == shown) return;
  // Only the sides that moved take new page places, so a zoomed view does not shift the others.
  QRect placed = page;
  if (pulled.left() != shown.left()) placed.setLeft(static_cast<int>(pulled.left() * Editor.ScaleX));
  if (pulled.top() != shown.top()) placed.setTop(static_cast<int>(pulled.top() * Editor.ScaleY));
  if (pulled.right() != shown.right()) placed.setRight(static_cast<int>((pulled.right() + 1) * Editor.ScaleX) - 1);
  if (pulled.bottom() != shown.bottom()) placed.setBottom(static_cast<int>((pulled.bottom() + 1) * Editor.ScaleY) - 1);
  Layout.Place(placed);
  Editor.EditSaved = false;
  if (ShowStatus) ShowStatus(2, QString("%1x%2").arg(placed.width()).arg(placed.height()));
  EditImage->update();
}

void TEditFrame::ShowSelectedField() {
  const bool chosen = Layout.Selected >= 0;
  FieldText->setEnabled(chosen);
  const QString text = chosen ? QString::fromStdString(Layout.Fields[static_cast<size_t>(Layout.Selected)].text) : QString();
  if (FieldText->toPlainText() != text) FieldText->setPlainText(text);
  // The memo wraps as the field's text does.
  const bool wrap = !chosen || (Layout.Fields[static_cast<size_t>(Layout.Selected)].attributes.format & 16);
  FieldText->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  EditImage->update();
}

void TEditFrame::PaintFields(QPainter& painter) {
  if (Editor.PictureTools) return;
  for (int i = 0; i < static_cast<int>(Layout.Fields.size()); ++i) {
    const kx::TCoverField& field = Layout.Fields[static_cast<size_t>(i)];
    const QRect shown = Editor.ToDisplay(Layout.Rect(i));
    QFont font(QString::fromStdString(platform::Cp1251ToUtf8(field.attributes.fontName)));
    font.setPixelSize(std::max(4, static_cast<int>(field.attributes.fontSize * 196.0 / 72 / Editor.ScaleY)));
    painter.setFont(font);
    painter.setPen(Qt::black);
    QString text = QString::fromStdString(field.text);
    if (field.attributes.kind != kx::cfkText && field.attributes.kind != kx::cfkMemo)
      text += (text.isEmpty() ? "<" : " <") + FieldName(field.attributes.kind) + ">";
    painter.drawText(shown, QtTextFlags(field.attributes.format), text);
    painter.setPen(QPen(i == Layout.Selected ? QColor(0, 0, 255) : QColor(128, 128, 128), 0,
                        i == Layout.Selected ? Qt::SolidLine : Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(shown.adjusted(0, 0, -1, -1));
  }
}

}  // namespace kxmanager

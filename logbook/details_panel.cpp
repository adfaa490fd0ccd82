/*
 * Lays out the details of one record as a grid of caption and value pairs, with line edits where
 * the text may be corrected. The owner sets the Apply and EditFocus callbacks and calls Fill for
 * each record. Fill rewrites the fields from the record and turns btnApply off, typing turns it on
 * again, and a click or Enter calls Apply. Nothing is stored from here: whoever handles Apply
 * reads the public edits. The result text does not come with Fill but through SetResult.
 */
#include "logbook/details_panel.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/common/lang_qt.h"
#include "logbook/row_icons.h"

namespace logbook {

using kx::lsCommon;
using kx::lsLogBook;
using kx::lsMovraFax;

using kx::LangText;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A maxChars of 0 sets no limit, so the edit keeps Qt's default maximum length.
QLineEdit* MakeEdit(QWidget* parent, const char* name, int maxChars) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  if (maxChars > 0) edit->setMaxLength(maxChars);
  return edit;
}

}  // namespace

// The widgets are held as raw pointers because each has a Qt parent that deletes it. Grid columns
// 0 and 1 hold the left captions and values, columns 2 and 3 the right ones.
TPanelExt::TPanelExt(QWidget* parent) : QWidget(parent) {
  setObjectName("PanelExt");
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(3, 3, 3, 3);
  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(2);
  outer->addLayout(grid, 1);

  lbPhone = AddRow(grid, 0, 0, "lbPhoneCap", "lbPhone", &lbPhoneCap);
  lbTo = AddRow(grid, 1, 0, "lbToCap", "lbTo", &lbToCap);
  // edTo shares its grid cell with lbTo, and edFor below shares one with lbFor. Fill shows exactly
  // one of each pair, so the two never cover each other.
  edTo = MakeEdit(this, "edTo", 73);
  grid->addWidget(edTo, 1, 1);
  lbFor = AddRow(grid, 2, 0, "lbForCap", "lbFor", &lbForCap);
  edFor = MakeEdit(this, "edFor", 63);
  grid->addWidget(edFor, 2, 1);
  // Rows whose value is always an edit get only their caption label here, as AddRow would also
  // create a value label in the edit's cell.
  lbFileCap = new QLabel(this);
  grid->addWidget(lbFileCap, 3, 0);
  edFileName = MakeEdit(this, "edFileName", 255);
  grid->addWidget(edFileName, 3, 1);
  lbDescrCap = new QLabel(this);
  grid->addWidget(lbDescrCap, 4, 0);
  edDescription = MakeEdit(this, "edDescription", 0);
  grid->addWidget(edDescription, 4, 1);
  lbExtCap = new QLabel(this);
  grid->addWidget(lbExtCap, 5, 0);
  edExtData = MakeEdit(this, "edExtData", 63);
  grid->addWidget(edExtData, 5, 1);
  lbRes = AddRow(grid, 6, 0, "lbResCap", "lbRes", &lbResCap);
  lbSpeed = AddRow(grid, 7, 0, "lbSpeedCap", "lbSpeed", &lbSpeedCap);
  lbCSI = AddRow(grid, 8, 0, "lbCSICap", "lbCSI", &lbCSICap);

  lbDate = AddRow(grid, 0, 2, "lbDateCap", "lbDate", &lbDateCap);
  lbEntryID = AddRow(grid, 1, 2, "lbEntryIDCap", "lbEntryID", &lbEntryIDCap);
  llbTime = AddRow(grid, 2, 2, "llbTimeCap", "llbTime", &llbTimeCap);
  lbPageTime = AddRow(grid, 3, 2, "lbPageTimeCap", "lbPageTime", &lbPageTimeCap);
  lbQuality = AddRow(grid, 4, 2, "lbQualityCap", "lbQuality", &lbQualityCap);
  lbQLine = AddRow(grid, 5, 2, "lbQLineCap", "lbQLine", &lbQLineCap);
  lbDRLine = AddRow(grid, 6, 2, "lbDRLineCap", "lbDRLine", &lbDRLineCap);
  lbUserID = AddRow(grid, 7, 2, "lbUserIDCap", "lbUserID", &lbUserIDCap);

  auto* icons = new QHBoxLayout();
  icons->setSpacing(0);
  // The icon labels are made once and start hidden. Fill reuses them, so icons beyond the tenth
  // are not shown.
  for (int i = 1; i <= 10; ++i) {
    auto* image = new QLabel(this);
    image->setObjectName(QString("Image%1").arg(i));
    image->setFixedSize(16, 16);
    image->hide();
    Images.push_back(image);
    icons->addWidget(image);
  }
  icons->addStretch(1);
  btnApply = new QPushButton(this);
  btnApply->setObjectName("btnApply");
  btnApply->setEnabled(false);
  icons->addWidget(btnApply);
  // The icons and btnApply take row 8 across both right-hand columns, beside the fax identifier at
  // the left.
  grid->addLayout(icons, 8, 2, 1, 2);
  grid->setColumnStretch(1, 3);
  grid->setColumnStretch(3, 2);

  Panel3 = new QWidget(this);
  Panel3->setObjectName("Panel3");
  Panel3->setFixedWidth(180);
  auto* frameLayout = new QHBoxLayout(Panel3);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(Panel3);
  Panel3->hide();

  for (QLineEdit* edit : {edTo, edFor, edFileName, edDescription, edExtData}) {
    edit->installEventFilter(this);
    // QLineEdit emits textEdited for the user's changes and not for setText, so filling the panel
    // does not enable the button. The filling_ flag keeps it off as well while Fill runs.
    connect(edit, &QLineEdit::textEdited, this, [this] {
      if (!filling_) btnApply->setEnabled(true);
    });
    // Enter calls Apply even while btnApply is disabled, so the callback can run with nothing
    // edited. The test is needed because calling an empty std::function throws.
    connect(edit, &QLineEdit::returnPressed, this, [this] {
      if (Apply) Apply();
    });
  }
  connect(btnApply, &QPushButton::clicked, this, [this] {
    if (Apply) Apply();
  });
  // Must come after every caption label and btnApply exist, since it dereferences them without a
  // test.
  ApplyLanguage();
}

// Puts the caption at `column` and the value in the next one. The value label is returned and the
// caption goes out through `caption`, so one call sets both members. Values can be selected with
// the mouse for copying.
QLabel* TPanelExt::AddRow(QGridLayout* grid, int row, int column, const char* captionName, const char* valueName,
                          QLabel** caption) {
  *caption = new QLabel(this);
  (*caption)->setObjectName(captionName);
  auto* value = new QLabel(this);
  value->setObjectName(valueName);
  value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  grid->addWidget(*caption, row, column);
  grid->addWidget(value, row, column + 1);
  return value;
}

void TPanelExt::SetFrameShown(bool shown) { Panel3->setVisible(shown); }

// May be called again after a language change. The captions of lbTo, lbFor, lbPageTime and
// lbQuality are not set here: they depend on the record, so they keep their old text until the
// next Fill.
void TPanelExt::ApplyLanguage() {
  lbPhoneCap->setText(LangText("Номер телефона", "cPhoneNumber", lsCommon) + ":");
  lbFileCap->setText(LangText("Имя файла", "cFileName", lsCommon) + ":");
  lbDescrCap->setText(LangText("Описание файла", "cFileDescr", lsCommon) + ":");
  lbExtCap->setText(LangText("Примечание", "cComment", lsCommon) + ":");
  lbResCap->setText(LangText("Результат", "capcbResult", lsLogBook) + ":");
  lbSpeedCap->setText(LangText("Скорость", "capcbSpeed", lsLogBook) + ":");
  lbCSICap->setText(LangText("Идентификатор факса", "cpdFaxID", lsMovraFax) + ":");
  lbDateCap->setText(LangText("Дата сеанса", "capcbDate", lsLogBook) + ":");
  lbEntryIDCap->setText(LangText("Номер записи", "cEntryID", lsLogBook) + ":");
  llbTimeCap->setText(LangText("Длительность сеанса связи", "capcbTime", lsLogBook) + ":");
  lbQLineCap->setText(LangText("Качество линии", "cQLine", lsLogBook) + ":");
  lbDRLineCap->setText(LangText("Тип звонка", "cDRLine", lsLogBook) + ":");
  lbUserIDCap->setText(LangText("Пользователь", "ctUser", lsCommon) + ":");
  btnApply->setText(LangText("Применить", "cApply", lsCommon));
}

// Fill leaves lbRes alone, so moving to another record needs this call too, or the previous
// record's result stays on show.
void TPanelExt::SetResult(const std::string& text) { lbRes->setText(Q(text)); }

void TPanelExt::Fill(const TRecordDetails& d, const std::vector<TStateIcon>& icons, bool editFile, bool editComment) {
  filling_ = true;
  lbPhone->setText(Q(d.phone));
  lbToCap->setText(Q(d.toCaption));
  lbForCap->setText(Q(d.forCaption));
  // An incoming record shows the edits, any other the plain labels. Both get the text below, so
  // the hidden one never holds that of an earlier record.
  edTo->setVisible(d.incoming);
  edFor->setVisible(d.incoming);
  lbTo->setVisible(!d.incoming);
  lbFor->setVisible(!d.incoming);
  edTo->setText(Q(d.to));
  edFor->setText(Q(d.forText));
  lbTo->setText(Q(d.to));
  lbFor->setText(Q(d.forText));
  // editComment governs edTo, edFor and edExtData, while editFile governs edFileName and
  // edDescription. Read-only edits, unlike disabled ones, still let the user select and copy.
  edTo->setReadOnly(!editComment);
  edFor->setReadOnly(!editComment);
  edFileName->setText(Q(d.fileName));
  edFileName->setReadOnly(!editFile);
  edDescription->setText(Q(d.description));
  edDescription->setReadOnly(!editFile);
  edExtData->setText(Q(d.comment));
  edExtData->setReadOnly(!editComment);
  lbSpeed->setText(Q(d.speed));
  lbCSI->setText(Q(d.csi));
  lbPageTimeCap->setText(Q(d.pageTimeCaption));
  lbPageTime->setText(Q(d.pageTime));
  lbQualityCap->setText(Q(d.qualityCaption));
  lbQuality->setText(Q(d.quality));
  lbDate->setText(Q(d.date));
  lbEntryID->setText(Q(d.entryId));
  llbTime->setText(Q(d.duration));
  lbQLine->setText(Q(d.lineQuality));
  lbDRLine->setText(Q(d.ringLine));
  lbUserID->setText(Q(d.user));
  lbUserIDCap->setVisible(d.showUser);
  lbUserID->setVisible(d.showUser);
  for (size_t i = 0; i < Images.size(); ++i) {
    QLabel* image = Images[i];
    if (i >= icons.size()) {
      image->hide();
      continue;
    }
    const int state = icons[i].state;
    // One number selects from two image sets: below 100 it goes to StateImage as it is, from 100
    // on to RecordImage less 100. State 103, for example, draws RecordImage(3).
    image->setPixmap(state < 100 ? StateImage(state) : RecordImage(state - 100));
    image->setToolTip(Q(icons[i].hint));
    image->show();
  }
  // The fields now match the record, so there is nothing to apply. This also drops the enabled
  // state left by an edit that was never applied.
  btnApply->setEnabled(false);
  filling_ = false;
}

// Only reports the focus change. The event goes on to the base class, so the edit still handles
// it. Moving from one edit to another reports false and then true.
bool TPanelExt::eventFilter(QObject* watched, QEvent* event) {
  if (EditFocus && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
    EditFocus(event->type() == QEvent::FocusIn);
  return QWidget::eventFilter(watched, event);
}

}  // namespace logbook

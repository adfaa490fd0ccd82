/*
 * Shows a dialog for picking TIFF compression and JPEG quality, laid out in code. On showing,
 * FormShow copies the public fields into the controls; done copies the controls back into the
 * fields, and only when the result is Accepted. Between the two, the slider and the spin box
 * mirror each other, and the choice in the colour list greys or frees the quality controls.
 */
#include "client/common/tiff_property_form.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "client/common/paths.h"

namespace kx {

namespace {

// The code travels with its row as item data, so reading the choice does not depend on row
// numbers, which shift when an item is left out. Clearing first keeps a second showing from
// doubling the items.
void Fill(QComboBox* list, const std::vector<TCompressionItem>& items) {
  list->clear();
  for (const TCompressionItem& item : items) list->addItem(item.text, item.code);
}

// With no current row the item data is an invalid variant and this gives 0, which is none of the
// codes.
int32_t ChosenCode(const QComboBox* list) { return list->currentData().toInt(); }

}  // namespace

std::vector<TCompressionItem> BlackWhiteCompressions() {
  return {{"PACKBITS", kTiffPackBitsBW}, {"LZW", kTiffLzwBW}, {"CCITTFAX3", kTiffFax3BW}, {"CCITTFAX3 2D", kTiffFax3TwoDBW}};
}

// With noCieLab the YCbCr item moves from row 3 to row 2, so a row number has a meaning only
// together with the vector it came from.
std::vector<TCompressionItem> ColorCompressions(bool noCieLab) {
  std::vector<TCompressionItem> items{{"PACKBITS", kTiffPackBitsColor}, {"LZW", kTiffLzwColor}};
  if (!noCieLab) items.push_back({"JPEG (CIElab)", kTiffJpegCieLab});
  items.push_back({"JPEG (YCbCr)", kTiffJpegYCbCr});
  return items;
}

// A ColorFormat of kTiffJpegCieLab looked up in a list built with noCieLab finds no match and
// gives 0. The form then shows PACKBITS, and OK stores kTiffPackBitsColor.
int CompressionIndex(const std::vector<TCompressionItem>& items, int32_t code) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].code == code) return static_cast<int>(i);
  return 0;
}

TTIFFPropertyForm::TTIFFPropertyForm(QWidget* owner) : QDialog(owner) {
  setObjectName("TTIFFPropertyForm");
  setFont(QFont(QString::fromStdString(GetUIFontName())));
  auto named = [this](auto* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
  };
  FormatBWCmb = named(new QComboBox(this), "FormatBWCmb");
  FormatCLCmb = named(new QComboBox(this), "FormatCLCmb");
  FormatBWCmb->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  FormatCLCmb->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  FormatCLCmb->addItem("JPEG (CIElab)");  // sized for its longest item
  CompBWLabel = named(new QLabel(this), "CompBWLabel");
  CompCLLabel = named(new QLabel(this), "CompCLLabel");
  GroupBox1 = named(new QGroupBox(this), "GroupBox1");
  GroupBox2 = named(new QGroupBox(this), "GroupBox2");
  BestCompLabel = named(new QLabel(GroupBox1), "BestCompLabel");
  BestQualLabel = named(new QLabel(GroupBox1), "BestQualLabel");
  TrackBar = named(new QSlider(Qt::Horizontal, GroupBox1), "TrackBar");
  // The same range as the spin box below: each value is copied across as it is, and a narrower
  // range on one side would clamp it there and leave the two different.
  TrackBar->setRange(0, 100);
  TrackBar->setPageStep(5);
  TrackBar->setTickInterval(10);
  TrackBar->setTickPosition(QSlider::TicksBelow);
  TrackBar->setValue(65);
  QualityEdit = named(new QSpinBox(GroupBox1), "QualityEdit");
  QualityEdit->setRange(0, 100);
  QualityEdit->setSingleStep(5);
  QualityEdit->setValue(65);
  OkBtn = named(new QPushButton(this), "OkBtn");
  OkBtn->setDefault(true);
  CancelBtn = named(new QPushButton(this), "CancelBtn");

  auto* formats = new QFormLayout(GroupBox2);
  formats->addRow(CompBWLabel, FormatBWCmb);
  formats->addRow(CompCLLabel, FormatCLCmb);
  auto* ends = new QHBoxLayout;
  ends->addWidget(BestCompLabel);
  ends->addStretch();
  ends->addWidget(BestQualLabel);
  auto* quality = new QVBoxLayout(GroupBox1);
  quality->addLayout(ends);
  auto* bar = new QHBoxLayout;
  bar->addWidget(TrackBar, 1);
  bar->addWidget(QualityEdit);
  quality->addLayout(bar);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox2);
  layout->addWidget(GroupBox1);
  layout->addLayout(buttons);

  // Both buttons end in the overridden done. Cancel passes 2, as reject does, so Escape and the
  // button give the caller the same result.
  connect(OkBtn, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
  connect(FormatCLCmb, &QComboBox::currentIndexChanged, this, [this] { FormatCLCmbChange(); });
  connect(TrackBar, &QSlider::valueChanged, this, [this] { TrackBarChange(); });
  connect(QualityEdit, &QSpinBox::valueChanged, this, [this] { UpDownChanging(); });
}

// The lists are filled before their rows are chosen, since a row can be selected only once it
// exists.
void TTIFFPropertyForm::FormShow() {
  setWindowTitle(LangText("Параметры сжатия", "csdCompPar", lsMovraFax));
  OkBtn->setText(LangText("OK", "cOK", lsCommon));
  CancelBtn->setText(LangText("Отмена", "cCancel", lsCommon));
  BestCompLabel->setText(LangText("Лучше сжатие", "cBestCompression", lsMovraFax));
  BestQualLabel->setText(LangText("Лучше качество", "cBestQuality", lsMovraFax));
  CompBWLabel->setText(LangText("Черно-белые факсы", "cpdBWFax", lsMovraFax));
  CompCLLabel->setText(LangText("Цветные факсы", "cpdColorFax", lsMovraFax));
  GroupBox1->setTitle(LangText("Качество изображения", "cImageQuality", lsMovraFax));
  GroupBox2->setTitle(LangText("Формат сжатия", "cCompressFormat", lsMovraFax));
  // Clearing and refilling the colour list would run FormatCLCmbChange on a half-filled list. The
  // block lasts to the end of this method, so the handler is called by hand as the last step.
  const QSignalBlocker quietColors(FormatCLCmb);
  const std::vector<TCompressionItem> blackWhite = BlackWhiteCompressions();
  // The same vector fills the list and finds the row below, which keeps the two in step whatever
  // NoCIELab is.
  const std::vector<TCompressionItem> colors = ColorCompressions(NoCIELab);
  Fill(FormatBWCmb, blackWhite);
  Fill(FormatCLCmb, colors);
  CompBWLabel->setEnabled(FormatBWCmb->isEnabled());
  CompCLLabel->setEnabled(FormatCLCmb->isEnabled());
  // The controls clamp to 0..100: a Quality of 150 shows as 100 in both, and OK then stores 100.
  TrackBar->setValue(Quality);
  QualityEdit->setValue(Quality & 0xFFFF);
  FormatBWCmb->setCurrentIndex(CompressionIndex(blackWhite, BWFormat));
  FormatCLCmb->setCurrentIndex(CompressionIndex(colors, ColorFormat));
  FormatCLCmbChange();
}

void TTIFFPropertyForm::FormatCLCmbChange() {
  // A colour list the caller has disabled turns the quality controls off even when a JPEG item is
  // selected in it.
  const bool on = QualityApplies(FormatCLCmb->isEnabled(), ChosenCode(FormatCLCmb));
  for (QWidget* control : std::initializer_list<QWidget*>{GroupBox1, BestCompLabel, BestQualLabel, TrackBar, QualityEdit})
    control->setEnabled(on);
}

void TTIFFPropertyForm::TrackBarChange() {
  // Without the block the spin box would report the new value and call back into the slider.
  // UpDownChanging does the same the other way round.
  const QSignalBlocker quiet(QualityEdit);
  QualityEdit->setValue(TrackBar->value());
}

void TTIFFPropertyForm::UpDownChanging() {
  const QSignalBlocker quiet(TrackBar);
  TrackBar->setValue(QualityEdit->value());
}

// Loads the controls from the fields before the base class handles the event, so choices dropped
// with Cancel are gone when the same form is shown again.
void TTIFFPropertyForm::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

void TTIFFPropertyForm::done(int result) {
  // The fields are written before the base class closes the dialog, so they are ready when exec()
  // returns or a slot hears that the dialog has finished. The slider stands for both quality
  // controls, as they hold the same value.
  if (result == QDialog::Accepted) {
    BWFormat = ChosenCode(FormatBWCmb);
    ColorFormat = ChosenCode(FormatCLCmb);
    Quality = TrackBar->value();
  }
  QDialog::done(result);
}

}  // namespace kx

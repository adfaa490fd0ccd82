#include "movrafax/settings/pages/fax_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "client/common/main_ini.h"
#include "movrafax/line_settings.h"
#include "movrafax/modem_list.h"
#include "movrafax/state_records.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

// Bit of the line's voice sending word: the voice mode is left while a fax is sent.
constexpr int32_t kVoiceOffForFax = 0x0080;

const TControlText kTexts[] = {
    {"cbRotate", "Переворачивать страницу при запросе ее повторной передачи", "cpdRotate", lsMovraFax},
    {"cbSoftDetectOff", "Отключать голосовой режим при передаче факса", "cpdSoftDetectOff", lsMovraFax},
    {"cbAllowColorFax", "Разрешить прием цветных факсов", "cEnColorRec", lsMovraFax},
    {"gbRateRec", "Прием", "cReceive", lsMovraFax},
    {"gbRateSend", "Передача", "cTransm", lsMovraFax},
    {"gbEnableV34", "Разрешить использование протокола V.34 fax (Super G3)", "cpdEnableV34", lsMovraFax},
    {"cbEnableV34Rec", "при приеме", "cpdEnableV34R", lsMovraFax},
    {"cbEnableV34Send", "при передаче", "cpdEnableV34T", lsMovraFax},
    {"cbRecECM", "Использовать при приеме", "cpdRecECM", lsMovraFax},
    {"gbRecECM", "Прием", "cReceive", lsMovraFax},
    {"cbSendECM", "Использовать при передаче", "cpdSendECM", lsMovraFax},
    {"gbTrECM", "Передача", "cTransm", lsMovraFax},
    {"lbInFaxFormat", "Формат принятых факсов", "cpdInFaxFormat", lsMovraFax},
    {"gbCorInpFax", "Коррекция принятых страниц", "cpdCorInpFax", lsMovraFax},
    {"rbFileAndScreenCorrection", "на экране и в файле", "cpdScreenAndFile", lsMovraFax},
    {"rbScreenOnlyCorrection", "только на экране", "cpdScreenOnly", lsMovraFax},
    {"lb_sedConnect", "Ожидание факсимильной связи, с", "cpdConnect", lsMovraFax},
    {"lb_seMaxNPages", "Повторять передачу страницы не более", "cpdlbMaxNPages", lsMovraFax},
    {"lb_seTest", "Снижать скорость при качестве тестового сигнала ниже, %", "cpdlbTest", lsMovraFax},
    {"lb_seRTNQuality", "Запрашивать страницу повторно при качестве ниже, %", "cpdlbRTNQuality", lsMovraFax},
    {"lb_seLossCarier", "Допустимая потеря несущей при приеме, мс", "cpdLossCarier", lsMovraFax},
    {"lb_cbDirection", "Порядок бит", "cpdDirection", lsMovraFax},
    {"lb_cbMaxRecRate", "Максимальная", "cpdMax", lsMovraFax},
    {"lb_cbMinRecRate", "Минимальная", "cpdMin", lsMovraFax},
    {"lb_cbMaxSendRate", "Максимальная", "cpdMax", lsMovraFax},
    {"lb_cbMinSendRate", "Минимальная", "cpdMin", lsMovraFax},
    {"lb_seECMMaxRepR", "Запросов повторной передачи", "cpdlbECMMaxRepR", lsMovraFax},
    {"lb_seECMContR", "Предел ошибочных кадров", "cpdECMContR", lsMovraFax},
    {"lb_seECMMaxRep", "Повторных передач", "cpdlbECMMaxRep", lsMovraFax},
    {"lb_seECMCont", "Предел ошибочных кадров", "cpdECMCont", lsMovraFax},
    {"lb_cbAutoCorrection", "Исправление ошибок в принятых факсах", "cpdAutoCorrection", lsMovraFax},
    {"lb_cbCompressionIn", "Сжатие цветных страниц", "cpdComprF", lsMovraFax},
    {"lb_seJpegQuality", "Качество JPEG", "cpdJpegQ", lsMovraFax},
    {"rgFTT", "Ответ на плохой тестовый сигнал", "cpdFTT", lsMovraFax},
    {"rgFTT_0", "Адаптивный", "cpdFTT0", lsMovraFax},
    {"rgFTT_1", "Обычный", "cpdFTT1", lsMovraFax},
    {"rgRTP", "Подтверждение последней страницы", "cpdRTP", lsMovraFax},
    {"rgBlockSize", "Размер кадра при передаче", "crgBlockSize", lsMovraFax},
    {"rgBlockSize_0", "256 байтов", "crgBlockSize0", lsMovraFax},
    {"rgBlockSize_1", "64 байта", "crgBlockSize1", lsMovraFax},
    {"TabSheet9", "Черно-белые факсы", "cpdBWFax", lsMovraFax},
    {"TabSheet10", "Цветные факсы", "cpdColorFax", lsMovraFax},
};

void SelectByCode(QComboBox* box, int32_t code) {
  for (int i = 0; i < box->count(); ++i)
    if (box->itemData(i).toInt() == code) {
      box->setCurrentIndex(i);
      return;
    }
}

// The chosen item's code, or `old` with nothing chosen.
int32_t StoreComboObject(const QComboBox* box, int32_t old) {
  return box->currentIndex() >= 0 ? box->itemData(box->currentIndex()).toInt() : old;
}

}  // namespace

TFaxPages::TFaxPages(QStackedWidget* stack, const TModemFaxSettings& loaded) : TPageGroup(stack), loaded_(loaded) {
  {
    QWidget* page = AddPage("shFax0");
    auto* l = new QVBoxLayout(page);
    sedConnect = AddSpin(l, "sedConnect", 0, 240);
    seMaxNPages = AddSpin(l, "seMaxNPages", 0, 5);
    cbRotate = Add<QCheckBox>(page, l, "cbRotate");
    cbAllowColorFax = Add<QCheckBox>(page, l, "cbAllowColorFax");
    cbSoftDetectOff = Add<QCheckBox>(page, l, "cbSoftDetectOff");
    l->addStretch(1);
    // The greeting before a fax is offered only while the voice mode stays on for the fax.
    connect(cbSoftDetectOff, &QCheckBox::toggled, this, [this] {
      if (voiceOffChanged) voiceOffChanged();
    });
    connect(seMaxNPages, &QSpinBox::valueChanged, this, [this] { seMaxNPagesChange(); });
  }
  {
    QWidget* page = AddPage("shFax0a");
    auto* l = new QVBoxLayout(page);
    seTest = AddSpin(l, "seTest", 10, 100);
    seRTNQuality = AddSpin(l, "seRTNQuality", 0, 100, 5);
    seLossCarier = AddSpin(l, "seLossCarier", 0, 5000, 100);
    rgFTT = RadioGroup(page, l, "rgFTT", ftt_, 2);
    rgRTP = RadioGroup(page, l, "rgRTP", rtp_, 2);
    rtp_[0]->setText("RTP");
    rtp_[1]->setText("MCF");
    cbDirection = AddCombo(l, "cbDirection");
    l->addStretch(1);
  }
  {
    QWidget* page = AddPage("shFax1");
    auto* l = new QVBoxLayout(page);
    auto* rec = Add<QGroupBox>(page, l, "gbRateRec");
    auto* rl = new QVBoxLayout(rec);
    cbMaxRecRate = AddCombo(rl, "cbMaxRecRate");
    cbMinRecRate = AddCombo(rl, "cbMinRecRate");
    auto* send = Add<QGroupBox>(page, l, "gbRateSend");
    auto* sl = new QVBoxLayout(send);
    cbMaxSendRate = AddCombo(sl, "cbMaxSendRate");
    cbMinSendRate = AddCombo(sl, "cbMinSendRate");
    gbEnableV34 = Add<QGroupBox>(page, l, "gbEnableV34");
    auto* vl = new QVBoxLayout(gbEnableV34);
    cbEnableV34Rec = Add<QCheckBox>(gbEnableV34, vl, "cbEnableV34Rec");
    cbEnableV34Send = Add<QCheckBox>(gbEnableV34, vl, "cbEnableV34Send");
    l->addStretch(1);
    connect(cbMaxRecRate, &QComboBox::activated, this, [this] { cbMaxRateClick(cbMaxRecRate, cbMinRecRate); });
    connect(cbMinRecRate, &QComboBox::activated, this, [this] { cbMinRateClick(cbMaxRecRate, cbMinRecRate); });
    connect(cbMaxSendRate, &QComboBox::activated, this, [this] { cbMaxRateClick(cbMaxSendRate, cbMinSendRate); });
    connect(cbMinSendRate, &QComboBox::activated, this, [this] { cbMinRateClick(cbMaxSendRate, cbMinSendRate); });
  }
  {
    QWidget* page = AddPage("shFax2");
    auto* l = new QVBoxLayout(page);
    cbRecECM = Add<QCheckBox>(page, l, "cbRecECM");
    gbRecECM = Add<QGroupBox>(page, l, "gbRecECM");
    auto* rl = new QVBoxLayout(gbRecECM);
    seECMMaxRepR = AddSpin(rl, "seECMMaxRepR", 1, 100);
    seECMContR = AddSpin(rl, "seECMContR", 0, 255);
    cbSendECM = Add<QCheckBox>(page, l, "cbSendECM");
    gbTrECM = Add<QGroupBox>(page, l, "gbTrECM");
    auto* tl = new QVBoxLayout(gbTrECM);
    // The engine retransmits at most 20 times.
    seECMMaxRep = AddSpin(tl, "seECMMaxRep", 4, 20, 4);
    seECMCont = AddSpin(tl, "seECMCont", 0, 255);
    rgBlockSize = RadioGroup(page, l, "rgBlockSize", blockSize_, 2);
    l->addStretch(1);
    connect(cbRecECM, &QCheckBox::toggled, this, [this] { cbRecECMClick(); });
    connect(cbSendECM, &QCheckBox::toggled, this, [this] { cbRecECMClick(); });
  }
  {
    QWidget* page = AddPage("shFax4");
    auto* l = new QVBoxLayout(page);
    PageControl4 = Add<QTabWidget>(page, l, "PageControl4");
    auto* first = new QWidget(PageControl4);
    first->setObjectName("TabSheet8");
    PageControl4->addTab(first, "");
    QVBoxLayout* bl = AddSheet(PageControl4, "TabSheet9");
    QWidget* bw = bl->parentWidget();
    Add<QLabel>(bw, bl, "lbInFaxFormat");
    rbTiff = Add<QRadioButton>(bw, bl, "rbTiff");
    rbTiff->setText("TIFF");
    rbPDF = Add<QRadioButton>(bw, bl, "rbPDF");
    rbPDF->setText("PDF");
    auto* correction = Add<QGroupBox>(bw, bl, "gbCorInpFax");
    auto* cl = new QVBoxLayout(correction);
    rbFileAndScreenCorrection = Add<QRadioButton>(correction, cl, "rbFileAndScreenCorrection");
    rbScreenOnlyCorrection = Add<QRadioButton>(correction, cl, "rbScreenOnlyCorrection");
    cbAutoCorrection = AddCombo(bl, "cbAutoCorrection");
    for (int level = 0; level < 3; ++level) cbAutoCorrection->addItem("");
    bl->addStretch(1);
    QVBoxLayout* sheet10 = AddSheet(PageControl4, "TabSheet10");
    gbCompr = Add<QGroupBox>(sheet10->parentWidget(), sheet10, "gbCompr");
    auto* cl2 = new QVBoxLayout(gbCompr);
    QWidget* color = gbCompr;
    cbCompressionIn = AddCombo(cl2, "cbCompressionIn");
    lbCompressionIn = Add<QLabel>(color, cl2, "lbCompressionIn");
    lbCompressionIn->setWordWrap(true);
    cbCompressionIn->addItem("JPEG (YCbCr)", 6);
    cbCompressionIn->addItem("JPEG (CIElab)", 0);
    cbCompressionIn->addItem("LZW", 2);
    seJpegQuality = AddSpin(cl2, "seJpegQuality", 1, 100);
    tbJpegQuality = new QSlider(Qt::Horizontal, color);
    tbJpegQuality->setObjectName("tbJpegQuality");
    tbJpegQuality->setRange(1, 100);
    cl2->addWidget(tbJpegQuality);
    sheet10->addStretch(1);
    // The first sub-page carries no tab of its own.
    PageControl4->setTabVisible(0, false);
    l->addStretch(1);
    connect(seJpegQuality, &QSpinBox::valueChanged, tbJpegQuality, &QSlider::setValue);
    // Colour pages are recompressed only into TIFF files.
    connect(rbTiff, &QRadioButton::toggled, this, [this] { rbTiffClick(); });
    connect(cbCompressionIn, &QComboBox::currentIndexChanged, this, [this] { cbCompressionInChange(); });
    connect(tbJpegQuality, &QSlider::valueChanged, seJpegQuality, &QSpinBox::setValue);
  }
}

void TFaxPages::DefNames() {
  ApplyTexts(kTexts);
  cbCompressionInChange();
}

void TFaxPages::DefLists() {
  RenameItems(cbDirection, {kx::LangText("Обычный", "cpdDirection0", lsMovraFax),
                            kx::LangText("Как у модемов Multitech", "cpdDirection1", lsMovraFax)});
  RenameItems(cbAutoCorrection, {kx::LangText("Нет", "cNone", lsMovraFax),
                                 kx::LangText("Частичная", "cpdAutoCorrection1", lsMovraFax),
                                 kx::LangText("Полная", "cpdAutoCorrection2", lsMovraFax)});
}

void TFaxPages::Prepare() {
  const int format = kx::ReadIniInteger("History", "FaxFrmTab", 1);
  PageControl4->setCurrentIndex(format == 1 || format == 2 ? format : 1);
}

void TFaxPages::Load(const TModemFaxSettings& v) {
  sedConnect->setValue(v.WaitConnect);
  seMaxNPages->setValue(v.MaxPagesRep);
  cbRotate->setChecked(v.RTNRotatePage);
  seMaxNPagesChange();
  cbAllowColorFax->setChecked(v.G3ExEnableIn != 0);
  loadedVoiceSend_ = kx::ReadIniInteger(WT_VoiceSection(), "VoiceSend", 0x5804);
  cbSoftDetectOff->setChecked((loadedVoiceSend_ & kVoiceOffForFax) || WT_IsDataOnlyModem());
  seTest->setValue(v.TestQuality);
  seRTNQuality->setValue(v.RTNQuality);
  seLossCarier->setValue(v.FaxCarrierLossTimeout * 100);
  ftt_[v.FTTOn]->setChecked(true);
  rtp_[v.MCFOn]->setChecked(true);
  cbDirection->setCurrentIndex(v.Direction);
  cbRecECM->setChecked(v.SendOptions & 0x02);
  cbSendECM->setChecked(v.SendOptions & 0x04);
  seECMMaxRep->setValue(v.ECMMaxRepOut);
  seECMMaxRepR->setValue(v.ECMMaxRepInp);
  seECMCont->setValue(v.ECMMaxErrFrameOut);
  seECMContR->setValue(v.ECMMaxErrFrameInp);
  blockSize_[v.ECM64]->setChecked(true);
  cbRecECMClick();
  (v.CorrectionInpFaxPage ? rbFileAndScreenCorrection : rbScreenOnlyCorrection)->setChecked(true);
  (v.Convert2PDF ? rbPDF : rbTiff)->setChecked(true);
  cbAutoCorrection->setCurrentIndex(v.AutoCorrection);
  cbCompressionIn->setCurrentIndex(-1);
  SelectByCode(cbCompressionIn, v.ColorTiffRecompression);
  seJpegQuality->setValue(v.JPEGqualityOut);
  rbTiffClick();
  cbCompressionInChange();
}

void TFaxPages::Store(TModemFaxSettings& v) const {
  v.WaitConnect = sedConnect->value();
  v.MaxPagesRep = seMaxNPages->value();
  v.RTNRotatePage = cbRotate->isChecked();
  if (cbAllowColorFax->isVisible() || !cbAllowColorFax->isHidden()) v.G3ExEnableIn = cbAllowColorFax->isChecked() ? 768 : 0;
  v.TestQuality = seTest->value();
  v.RTNQuality = seRTNQuality->value();
  v.FaxCarrierLossTimeout = seLossCarier->value() / 100;
  v.FTTOn = CheckedIndex(ftt_);
  v.MCFOn = CheckedIndex(rtp_);
  v.Direction = std::max(0, cbDirection->currentIndex());
  v.MaxRecRate = StoreComboObject(cbMaxRecRate, v.MaxRecRate);
  v.MinRecRate = StoreComboObject(cbMinRecRate, v.MinRecRate);
  v.MaxSendRate = StoreComboObject(cbMaxSendRate, v.MaxSendRate);
  v.MinSendRate = StoreComboObject(cbMinSendRate, v.MinSendRate);
  v.V34FaxEnabled = gbEnableV34->isEnabled()
                        ? (cbEnableV34Rec->isChecked() ? 1 : 0) | (cbEnableV34Send->isChecked() ? 2 : 0)
                        : 0;
  v.SendOptions = (v.SendOptions & ~0x06) | (cbRecECM->isChecked() ? 0x02 : 0) | (cbSendECM->isChecked() ? 0x04 : 0);
  v.ECMMaxRepOut = seECMMaxRep->value();
  v.ECMMaxRepInp = seECMMaxRepR->value();
  v.ECMMaxErrFrameOut = seECMCont->value();
  v.ECMMaxErrFrameInp = seECMContR->value();
  v.ECM64 = CheckedIndex(blockSize_);
  v.CorrectionInpFaxPage = rbFileAndScreenCorrection->isChecked();
  v.Convert2PDF = rbPDF->isChecked();
  v.AutoCorrection = std::max(0, cbAutoCorrection->currentIndex());
  v.ColorTiffRecompression = StoreComboObject(cbCompressionIn, v.ColorTiffRecompression);
  v.JPEGqualityOut = seJpegQuality->value();
}

void TFaxPages::SaveKeys(TSettingsBatch& batch) const {
  batch.Bits(WT_VoiceSection(), "VoiceSend", loadedVoiceSend_, kVoiceOffForFax, VoiceOffForFaxBit());
}

void TFaxPages::Saved() {
  loadedVoiceSend_ = (loadedVoiceSend_ & ~kVoiceOffForFax) | VoiceOffForFaxBit();
  CurrentLineBlock.VoiceSend = static_cast<uint16_t>((CurrentLineBlock.VoiceSend & ~kVoiceOffForFax) | VoiceOffForFaxBit());
}

void TFaxPages::WriteCloseKeys(TSettingsBatch& batch) const {
  batch.Always("History", "FaxFrmTab", std::to_string(PageControl4->currentIndex()));
}

void TFaxPages::UpdateRules(bool voiceOn) { cbSoftDetectOff->setEnabled(voiceOn && !WT_IsDataOnlyModem()); }

int32_t TFaxPages::VoiceOffForFaxBit() const { return cbSoftDetectOff->isChecked() ? kVoiceOffForFax : 0; }

void TFaxPages::SetVoiceOffForFax(bool on) { cbSoftDetectOff->setChecked(on); }

void TFaxPages::UpdateRateLists(bool withV34) {
  const struct {
    QComboBox* box;
    bool maximum;
    int32_t code;
  } lists[] = {{cbMaxRecRate, true, StoreComboObject(cbMaxRecRate, loaded_.MaxRecRate)},
               {cbMaxSendRate, true, StoreComboObject(cbMaxSendRate, loaded_.MaxSendRate)},
               {cbMinRecRate, false, StoreComboObject(cbMinRecRate, loaded_.MinRecRate)},
               {cbMinSendRate, false, StoreComboObject(cbMinSendRate, loaded_.MinSendRate)}};
  for (const auto& list : lists) {
    const std::vector<TCodeItem> items = RateItems(list.maximum, withV34);
    FillCodes(list.box, items);
    list.box->setCurrentIndex(SelectRate(items, list.code, list.maximum));
  }
  gbEnableV34->setEnabled(withV34);
  cbEnableV34Rec->setChecked(withV34 && (loaded_.V34FaxEnabled & 1));
  cbEnableV34Send->setChecked(withV34 && (loaded_.V34FaxEnabled & 2));
}

void TFaxPages::cbMaxRateClick(QComboBox* maximum, QComboBox* minimum) {
  const int index = MinimumAfterMaximumChange(maximum->currentIndex(), minimum->currentIndex());
  if (index >= 0) minimum->setCurrentIndex(index);
}

void TFaxPages::cbMinRateClick(QComboBox* maximum, QComboBox* minimum) {
  const int index = MaximumAfterMinimumChange(maximum->currentIndex(), minimum->currentIndex());
  if (index >= 0) maximum->setCurrentIndex(index);
}

void TFaxPages::cbRecECMClick() {
  gbRecECM->setEnabled(cbRecECM->isChecked());
  gbTrECM->setEnabled(cbSendECM->isChecked());
  rgBlockSize->setEnabled(cbSendECM->isChecked() && cbSendECM->isEnabled());
}

void TFaxPages::rbTiffClick() { gbCompr->setEnabled(rbTiff->isChecked()); }

void TFaxPages::cbCompressionInChange() {
  if (cbCompressionIn->currentIndex() < 0) return;
  QStringList parts;
  switch (cbCompressionIn->currentData().toInt()) {
    case 0:
      parts = {kx::LangText("Исходный формат без преобразования", "cpdJpegC1", lsMovraFax),
               kx::LangText("Хорошее сжатие, небольшой размер файла", "cpdJpegC2", lsMovraFax),
               kx::LangText("Плохая совместимость с другими графическими редакторами и средствами просмотра", "cpdJpegC3",
                            lsMovraFax)};
      break;
    case 2:
      parts = {kx::LangText("Преобразование без потери качества", "cpdLZW1", lsMovraFax),
               kx::LangText("Среднее сжатие, большой размер файла", "cpdLZW2", lsMovraFax),
               kx::LangText("Хорошая совместимость с другими графическими редакторами и средствами просмотра, включая "
                            "встроенные средства Windows",
                            "cpdLZW3", lsMovraFax)};
      break;
    case 6:
      parts = {kx::LangText("Оптимальный вариант как для хранения, так и для передачи, например, по электронной почте",
                            "cpdJpegY1", lsMovraFax),
               kx::LangText("Хорошее сжатие, небольшой размер файла", "cpdJpegC2", lsMovraFax),
               kx::LangText("Хорошая совместимость с другими графическими редакторами и средствами просмотра за "
                            "исключением встроенных средств Windows",
                            "cpdJpegY3", lsMovraFax)};
      break;
  }
  lbCompressionIn->setText(parts.join(". "));
}

void TFaxPages::seMaxNPagesChange() { cbRotate->setEnabled(seMaxNPages->value() > 0); }

}  // namespace movrafax

/*
 * Shows the sound levels, the recording format and the modem's voice format, and turns the
 * controls back into stored numbers. LoadPage fills loaded_ and the controls, Current reads the
 * controls, and SavePage gives the batch both sides; PageSaved then renews loaded_ and the copy in
 * CurrentLineBlock. The list of modem formats depends on the chip in CurrentLineBlock, which
 * UpdateRules checks each time it runs.
 */
#include "movrafax/settings/pages/voice_general_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "movrafax/line_settings.h"
#include "movrafax/state_records.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

const TControlText kTexts[] = {
    {"lb_tbLevelW", "Уровень записи", "cpdLevelW", lsMovraFax},
    {"lb_tbLevelP", "Уровень воспроизведения", "cpdLevelP", lsMovraFax},
    {"lb_tbInputLevel", "Усиление входного сигнала", "cpdAmp", lsMovraFax},
    {"cbInputLevel", "АРУ", "cpdcbILevel", lsMovraFax},
    {"lb_cmbWavFormat", "Формат записи", "caplbWavFormat", lsMovraFax},
    {"lb_cbQuality", "Формат голосовых данных модема", "cpdVoiceFormat", lsMovraFax},
};

// The wave format tags of the items.
constexpr int32_t kWavTags[] = {1, 2, 17, 49};
// Shares the InputLevel key with the manual levels; it lies outside the bar's 0 to 100, so the two
// cannot be confused.
constexpr int32_t kAutomaticGain = -1;

}  // namespace

TVoiceGeneralPage::TVoiceGeneralPage(const TPageContext& context, QWidget* parent) : TLinePage("shVoice0", context, parent) {
  tbLevelW = AddLevelRow("tbLevelW", 0, 100);
  tbLevelP = AddLevelRow("tbLevelP", 0, 100);
  tbInputLevel = AddLevelRow("tbInputLevel", 0, 100);
  cbInputLevel = AddCheck("cbInputLevel");
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(this);
  label->setObjectName("lb_cmbWavFormat");
  cmbWavFormat = new QComboBox(this);
  cmbWavFormat->setObjectName("cmbWavFormat");
  // The items are made empty here and named by index in DefNames. Their number and order must
  // match kWavTags: item 2 stands for tag 17.
  for (int i = 0; i < 4; ++i) cmbWavFormat->addItem("");
  row->addWidget(label);
  row->addWidget(cmbWavFormat);
  row->addStretch(1);
  pageLayout()->addLayout(row);
  cbQuality = AddComboRow(pageLayout(), this, "cbQuality");
  // Bound only now, since the helper keeps the pointer to the box that AddComboRow has just made.
  quality_ = TVoiceFormatBox(cbQuality);
  pageLayout()->addStretch(1);
  connect(cbInputLevel, &QCheckBox::toggled, this, [this] { UpdateRules(); });
  for (QSlider* bar : {tbLevelW, tbLevelP, tbInputLevel})
    connect(bar, &QSlider::valueChanged, this, [this, bar] {
      // Finds the number beside the bar by name, such as lbtbLevelWVal for tbLevelW. The result is
      // used without a test, so that label must exist.
      findChild<QLabel*>(QString("lb") + bar->objectName() + "Val")->setText(QString::number(Level(bar)));
    });
}

std::span<const TControlText> TVoiceGeneralPage::Texts() const { return kTexts; }

void TVoiceGeneralPage::DefNames() {
  TLinePage::DefNames();
  const QString items[] = {kx::LangText("PCM (без сжатия)", "cpdWavFormat0", lsMovraFax),
                           kx::LangText("MS ADPCM (коэффициент сжатия 4)", "cpdWavFormat1", lsMovraFax),
                           kx::LangText("IMA ADPCM (коэффициент сжатия 4)", "cpdWavFormat2", lsMovraFax),
                           kx::LangText("GSM 610 (коэффициент сжатия 8)", "cpdWavFormat3", lsMovraFax)};
  // Changing the text of existing items keeps the selection, which clearing and refilling the box
  // would lose.
  for (int i = 0; i < 4; ++i) cmbWavFormat->setItemText(i, items[i]);
}

void TVoiceGeneralPage::LoadPage() {
  const std::string voice = WT_VoiceSection();
  TValues& v = loaded_;
  v.WLevel = kx::ReadIniInteger(voice, "WLevelM", 51);
  v.RLevel = kx::ReadIniInteger(voice, "RLevelM", 51);
  v.WavFormat = kx::ReadIniInteger(voice, "WavFormat", 2);
  v.InputLevel = kx::ReadIniInteger(WT_MovraDrvSection(), "InputLevel", kAutomaticGain);
  SetLevel(tbLevelW, v.WLevel);
  SetLevel(tbLevelP, v.RLevel);
  cbInputLevel->setChecked(v.InputLevel == kAutomaticGain);
  // With automatic gain the bar stands at its lowest.
  SetLevel(tbInputLevel, v.InputLevel == kAutomaticGain ? 0 : v.InputLevel);
  // Cleared first, so a stored tag not in kWavTags leaves nothing selected instead of the previous
  // item.
  cmbWavFormat->setCurrentIndex(-1);
  for (int i = 0; i < 4; ++i)
    if (kWavTags[i] == v.WavFormat) cmbWavFormat->setCurrentIndex(i);
  // Qt emits valueChanged only when the value differs, so a bar already standing at the loaded
  // level would leave its number unwritten.
  for (QSlider* bar : {tbLevelW, tbLevelP, tbInputLevel})
    findChild<QLabel*>(QString("lb") + bar->objectName() + "Val")->setText(QString::number(Level(bar)));
  quality_.Load(CurrentLineBlock.ModemChip, kx::ReadIniInteger(voice, "QualityM", -1));
  // Takes the index really chosen, not the stored one: if that was absent or outside the list, the
  // default becomes the basis for comparison. It is -1 when no format is selected.
  v.Quality = quality_.Value(-1);
  UpdateRules();
}

TVoiceGeneralPage::TValues TVoiceGeneralPage::Current() const {
  TValues v;
  v.WLevel = Level(tbLevelW);
  v.RLevel = Level(tbLevelP);
  // A tag without an item stays as stored.
  v.WavFormat = cmbWavFormat->currentIndex() >= 0 ? kWavTags[cmbWavFormat->currentIndex()] : loaded_.WavFormat;
  // While the box is ticked the bar's position is ignored; unticking it makes the bar's level the
  // value.
  v.InputLevel = cbInputLevel->isChecked() ? kAutomaticGain : Level(tbInputLevel);
  v.Quality = quality_.Value(loaded_.Quality);
  return v;
}

bool TVoiceGeneralPage::SavePage(TSettingsBatch& batch) {
  const std::string voice = WT_VoiceSection();
  const TValues v = Current();
  batch.Int(voice, "WLevelM", loaded_.WLevel, v.WLevel);
  batch.Int(voice, "RLevelM", loaded_.RLevel, v.RLevel);
  batch.Int(voice, "WavFormat", loaded_.WavFormat, v.WavFormat);
  batch.Int(WT_MovraDrvSection(), "InputLevel", loaded_.InputLevel, v.InputLevel);
  // Stored only when the chip offers a format.
  if (v.Quality >= 0) batch.Int(voice, "QualityM", loaded_.Quality, v.Quality);
  return true;
}

void TVoiceGeneralPage::PageSaved() {
  loaded_ = Current();
  CurrentLineBlock.WavFormat = static_cast<int16_t>(loaded_.WavFormat);
}

void TVoiceGeneralPage::UpdateRules() {
  // Catches a chip changed since the load. Right after LoadPage the chip is the same, so the
  // stored choice is not replaced by the default.
  quality_.FollowChip(CurrentLineBlock.ModemChip);
  // An unset condition counts as voice being on.
  const bool voice = !context_.voiceOn || context_.voiceOn();
  setEnabled(voice);
  tbInputLevel->setEnabled(!cbInputLevel->isChecked());
}

}  // namespace movrafax

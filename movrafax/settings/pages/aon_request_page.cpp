/*
 * Edits how the caller's number is requested and how the answer is recorded, with the usual cycle
 * of loaded_, Current(), SavePage and PageSaved. The way of making the request is special: it is a
 * bit of AONType, which this page reads but does not write, giving it out through RequestBit
 * instead. What is enabled depends largely on the general page, so UpdateRules reads general_ and
 * has to run again when a choice there changes.
 */
#include "movrafax/settings/pages/aon_request_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "movrafax/line_settings.h"
#include "movrafax/modem_list.h"
#include "movrafax/settings/pages/aon_general_page.h"
#include "movrafax/state_records.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

const TControlText kTexts[] = {
    {"gbParAon1", "Способ формирования", "cpdParAon1", lsMovraFax},
    {"rbAonType0", "в голосовом режиме", "cpdAonType0", lsMovraFax},
    {"rbAonType1", "командами модема", "cpdAonType1", lsMovraFax},
    {"cbMeandr", "в форме меандра", "cpdMeandr", lsMovraFax},
    {"gbAon1", "Сигнал запроса", "cpdAon1", lsMovraFax},
    {"lb_tbAONTime1", "Задержка", "cpdAonTime1", lsMovraFax},
    {"lb_tbAONTime2", "Длительность", "cpdAonLength", lsMovraFax},
    {"lb_tbAONLevel", "Уровень", "cpdLevel", lsMovraFax},
    {"gbParAon2", "Ответный сигнал станции", "cpdParAon2", lsMovraFax},
    {"lb_tbAONTime3", "Время записи", "cpdAonRecordTime", lsMovraFax},
    {"lb_tbAonGain", "Усиление", "cpdAonGain", lsMovraFax},
    {"lbAONQuality", "Формат записи сигнала", "cpdAonQuality", lsMovraFax},
    {"cbEmulCID", "Включить эмуляцию Caller ID", "cpdEmulCID", lsMovraFax},
    {"lb_seEmulCIDTime", "Время", "cpdEmulCIDTime", lsMovraFax},
    {"lb_seEmulCIDTime_unit", "мс", "cMs", lsCommon},
};

// The same bit of AONType that the general page keeps under this name; the two constants must stay
// equal.
constexpr int32_t kRequestByCommands = 0x01;

}  // namespace

// The general page is only read, and must outlive this one. quality_ starts without a box because
// the combo box is created further down.
TAonRequestPage::TAonRequestPage(const TPageContext& context, const TAonGeneralPage& general, QWidget* parent)
    : TLinePage("shAON1", context, parent), general_(general), quality_(nullptr) {
  gbParAon1 = AddGroup("gbParAon1", pageLayout());
  // The cast relies on AddGroup giving the group a vertical layout; the same holds for the two
  // groups below.
  auto* way = static_cast<QVBoxLayout*>(gbParAon1->layout());
  rbAonType0 = new QRadioButton(gbParAon1);
  rbAonType0->setObjectName("rbAonType0");
  rbAonType1 = new QRadioButton(gbParAon1);
  rbAonType1->setObjectName("rbAonType1");
  way->addWidget(rbAonType0);
  way->addWidget(rbAonType1);
  cbMeandr = AddCheck("cbMeandr", way);

  auto* bars = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  bars->addLayout(left);
  bars->addLayout(right);
  pageLayout()->addLayout(bars);
  gbAon1 = AddGroup("gbAon1", left);
  auto* request = static_cast<QVBoxLayout*>(gbAon1->layout());
  tbAONTime1 = AddLevelRow("tbAONTime1", 0, 1500, request);
  tbAONTime2 = AddLevelRow("tbAONTime2", 0, 500, request);
  tbAONLevel = AddLevelRow("tbAONLevel", 0, 100, request);
  gbParAon2 = AddGroup("gbParAon2", right);
  auto* answer = static_cast<QVBoxLayout*>(gbParAon2->layout());
  tbAONTime3 = AddLevelRow("tbAONTime3", 500, 1500, answer);
  tbAonGain = AddLevelRow("tbAonGain", 1, 256, answer);
  right->addStretch(1);

  auto* row = new QHBoxLayout;
  auto* label = new QLabel(this);
  label->setObjectName("lbAONQuality");
  cbAONQuality = new QComboBox(this);
  cbAONQuality->setObjectName("cbAONQuality");
  label->setBuddy(cbAONQuality);
  // From here on the format box works on the real combo box; this has to come before the first
  // load or run of the rules.
  quality_ = TVoiceFormatBox(cbAONQuality);
  row->addWidget(label);
  row->addWidget(cbAONQuality, 1);
  pageLayout()->addLayout(row);
  cbEmulCID = AddCheck("cbEmulCID");
  seEmulCIDTime = AddSpinRow("seEmulCIDTime", 0, 3000, 100);
  pageLayout()->addStretch(1);

  for (QSlider* bar : {tbAONTime1, tbAONTime2, tbAONLevel, tbAONTime3, tbAonGain})
    connect(bar, &QSlider::valueChanged, this, [this] { UpdateLabels(); });
  // Only rbAonType0 is watched, as it is the one of the two radios that a rule reads, for
  // cbMeandr.
  connect(rbAonType0, &QRadioButton::toggled, this, [this] { UpdateRules(); });
  connect(cbEmulCID, &QCheckBox::toggled, this, [this] { UpdateRules(); });
}

std::span<const TControlText> TAonRequestPage::Texts() const { return kTexts; }

// There is no loading flag here: signals run UpdateLabels and UpdateRules while the controls are
// still being filled. Both only refresh the view, and the calls at the end work from the complete
// set.
void TAonRequestPage::LoadPage() {
  const std::string drv = WT_MovraDrvSection();
  TValues& v = loaded_;
  v.Time1 = kx::ReadIniInteger(drv, "AONTime1", 165);
  v.Time2 = kx::ReadIniInteger(drv, "AONTime2", 200);
  v.Time3 = kx::ReadIniInteger(drv, "AONTime3", 800);
  v.Gain = kx::ReadIniInteger(drv, "AONGain", 192);
  v.Level = kx::ReadIniInteger(drv, "AONLevel", 50);
  v.Meandr = kx::ReadIniBool(drv, "AonMeandr", false);
  v.Emul = kx::ReadIniBool(drv, "EmulCID", false);
  v.EmulTime = kx::ReadIniInteger(drv, "EmulCIDTime", 300);
  const int32_t type = kx::ReadIniInteger(drv, "AONType", 0);
  // Cleared first, so that for a data-only modem with the bit unset neither radio stays checked
  // from an earlier load. RequestBit then returns the loaded bit.
  ClearChoices({rbAonType0, rbAonType1});
  // Voice mode only for a modem that has one.
  if (type & kRequestByCommands) rbAonType1->setChecked(true);
  else if (!WT_IsDataOnlyModem()) rbAonType0->setChecked(true);
  SetLevel(tbAONTime1, v.Time1);
  SetLevel(tbAONTime2, v.Time2);
  SetLevel(tbAONTime3, v.Time3);
  SetLevel(tbAonGain, v.Gain);
  SetLevel(tbAONLevel, v.Level);
  cbMeandr->setChecked(v.Meandr);
  quality_.Load(CurrentLineBlock.ModemChip, kx::ReadIniInteger(drv, "AONQuality", -1));
  // The baseline is what the box holds after loading, not the number read, so a format the user
  // has not touched does not count as a change.
  v.Quality = quality_.Value(-1);
  cbEmulCID->setChecked(v.Emul);
  seEmulCIDTime->setValue(v.EmulTime);
  UpdateLabels();
  UpdateRules();
}

// This compares the whole set of flags, not one bit: a modem with any further feature keeps its
// choice. Nothing here switches back to voice mode.
void TAonRequestPage::ChipChanged() {
  if (ModemListLoaded && ModemFeatureFlags == kModemOwnCallerId) rbAonType1->setChecked(true);
}

// `loadedBit` is returned as it came, so the caller must mask it first, as the general page does
// with loaded_.Type & 0x01. Otherwise other bits of AONType would slip into the result.
int32_t TAonRequestPage::RequestBit(int32_t loadedBit) const {
  if (rbAonType1->isChecked()) return kRequestByCommands;
  if (rbAonType0->isChecked()) return 0;
  return loadedBit;
}

TAonRequestPage::TValues TAonRequestPage::Current() const {
  TValues v;
  v.Time1 = Level(tbAONTime1);
  v.Time2 = Level(tbAONTime2);
  v.Time3 = Level(tbAONTime3);
  v.Gain = Level(tbAonGain);
  v.Level = Level(tbAONLevel);
  v.Meandr = cbMeandr->isChecked();
  v.Quality = quality_.Value(loaded_.Quality);
  v.Emul = cbEmulCID->isChecked();
  v.EmulTime = seEmulCIDTime->value();
  return v;
}

// The request radios are missing here on purpose of the split: AONType is one value, and the
// general page writes it with both bits together.
bool TAonRequestPage::SavePage(TSettingsBatch& batch) {
  const std::string drv = WT_MovraDrvSection();
  const TValues v = Current();
  batch.Int(drv, "AONTime1", loaded_.Time1, v.Time1);
  batch.Int(drv, "AONTime2", loaded_.Time2, v.Time2);
  batch.Int(drv, "AONTime3", loaded_.Time3, v.Time3);
  batch.Int(drv, "AONGain", loaded_.Gain, v.Gain);
  batch.Int(drv, "AONLevel", loaded_.Level, v.Level);
  batch.Bool(drv, "AonMeandr", loaded_.Meandr, v.Meandr);
  // Stored only when the box offers a format.
  if (v.Quality >= 0) batch.Int(drv, "AONQuality", loaded_.Quality, v.Quality);
  batch.Bool(drv, "EmulCID", loaded_.Emul, v.Emul);
  batch.Int(drv, "EmulCIDTime", loaded_.EmulTime, v.EmulTime);
  return true;
}

void TAonRequestPage::PageSaved() { loaded_ = Current(); }

// The value labels are found by name, "lb" + the slider's name + "Val", so tbAONLevel needs
// lbtbAONLevelVal. A slider renamed without its label would leave a null pointer here.
void TAonRequestPage::UpdateLabels() {
  const QString ms = " " + PageText("мс", "cMs", lsCommon);
  findChild<QLabel*>("lbtbAONTime1Val")->setText(QString::number(Level(tbAONTime1)) + ms);
  findChild<QLabel*>("lbtbAONTime2Val")->setText(QString::number(Level(tbAONTime2)) + ms);
  findChild<QLabel*>("lbtbAONTime3Val")->setText(QString::number(Level(tbAONTime3)) + ms);
  findChild<QLabel*>("lbtbAonGainVal")->setText(QString::number(Level(tbAonGain)));
  findChild<QLabel*>("lbtbAONLevelVal")->setText(QString::number(Level(tbAONLevel)) + " %");
}

void TAonRequestPage::UpdateRules() {
  // The chip may have been changed since the load, and the formats offered depend on it.
  quality_.FollowChip(CurrentLineBlock.ModemChip);
  const bool voice = Holds(context_.voiceOn);
  const bool aon = voice && !general_.CallerIdKind();
  rbAonType0->setEnabled(voice);
  rbAonType1->setEnabled(voice);
  // The radios and cbMeandr sit inside this group, so a disabled group greys them whatever their
  // own state. It is open only when the program finds the number without the modem's settings.
  gbParAon1->setEnabled(aon && !general_.UseModemSetting() && !general_.ByModem());
  cbMeandr->setEnabled(voice && rbAonType0->isChecked());
  // ByProgram is not the opposite of ByModem: with neither mode chosen both are false, and the
  // recording format stays disabled.
  const bool byProgram = aon && general_.ByProgram();
  cbAONQuality->setEnabled(byProgram);
  findChild<QLabel*>("lbAONQuality")->setEnabled(byProgram);
  // The request and the exchange's answer: the program makes them for a modem of the exchange's
  // caller ID, unless the modem does it with its own settings.
  const bool request = !general_.CallerIdKind() && (!general_.ByModem() || WT_ModemHasFeature(kModemOwnCallerId)) &&
                       !(general_.UseModemSetting() && general_.ByModem()) && !Holds(context_.noVoiceModem) &&
                       WT_ModemHasFeature(kModemExchangeCallerId);
  // For a modem with both features, the number found by the modem and its settings unused, the
  // groups are enabled; ticking the use of its settings disables them. With the program finding
  // the number, that tick has no effect here.
  gbAon1->setEnabled(request);
  gbParAon2->setEnabled(request);
  cbEmulCID->setEnabled(!general_.CallerIdKind() && general_.ByModem());
  // isEnabled also takes in the parents, so on a disabled page the time is disabled too. It must
  // be read after the line that sets the box's state.
  const bool emulation = cbEmulCID->isEnabled() && cbEmulCID->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{seEmulCIDTime, findChild<QLabel*>("lb_seEmulCIDTime"),
                                                    findChild<QLabel*>("lb_seEmulCIDTime_unit")})
    w->setEnabled(emulation);
}

}  // namespace movrafax

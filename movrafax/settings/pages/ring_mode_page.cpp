/*
 * Shows which ring types a line answers and turns the ticks into a bit mask for the line's receive
 * settings. LoadPage reads two masks and spreads them over the boxes, SavePage hands the batch the
 * loaded and the new value of each, and PageSaved makes the new values the loaded ones.
 * UpdateRingModeControls works out which controls can be used; the toggle handlers, LoadPage and
 * UpdateRules all call it. Two dialogs are opened from here, and ResetDrOnOff withdraws the record
 * of a heard cadence on which the button of one of them depends.
 */
#include "movrafax/settings/pages/ring_mode_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstring>

#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "shared_records/line_record.h"
#include "movrafax/line_settings.h"
#include "movrafax/main_texts.h"
#include "movrafax/settings/pages/dist_ring_dialog.h"
#include "movrafax/settings/pages/ring_cadence_dialog.h"
#include "movrafax/state_records.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

// The first column repeats the object names given in the constructor, so a control renamed there
// must be renamed here too. The boxes cbRingMode1_0 to cbRingMode1_4 have no row because DefNames
// captions them.
const TControlText kTexts[] = {
    {"cbRingMode", "Различать звонки", "cpdRingMode", lsMovraFax},
    {"rbDistByTAPI", "через TAPI", "cpdDistByTAPI", lsMovraFax},
    {"rbDistByProg", "программно", "cpdDistByProg", lsMovraFax},
    {"lbRingType", "Принимать вызовы", "cpdRingType", lsMovraFax},
    {"cbRingMode0", "Не определен", "cpdRingMode0", lsMovraFax},
    {"cbRingMode1", "Голос", "cpdRingMode1", lsMovraFax},
    {"cbRingMode2", "Данные", "cpdRingMode2", lsMovraFax},
    {"cbRingMode3", "Факс", "cpdRingMode3", lsMovraFax},
    {"lbRingType1", "Отвечать на звонки", "cpdRingType", lsMovraFax},
    {"btnAdvParA", "Дополнительно", "cpdAdvPar", lsMovraFax},
    {"btnAdvParB", "Дополнительно", "cpdAdvanced", lsMovraFax},
    {"btnAdvParC", "Дополнительно", "cpdAdvanced", lsMovraFax},
    {"btnAdvParD", "Дополнительно", "cpdAdvanced", lsMovraFax},
    {"btnSetupDrOnOff", "Настройка DRON/DROF", "cpdSetupDrOnOff", lsMovraFax},
};

// The modem tells ring cadences apart, or may with more settings.
bool DistinctiveRingOffered() {
  // Only the first character counts. A missing or empty value is taken as 1, which is not among
  // the accepted digits, so the page stays off until the setting says otherwise.
  const std::string value = kx::ReadIniString(WT_MovraDrvSection(), "DistinctiveRingLimitations", "");
  const char digit = value.empty() ? '1' : value[0];
  return digit == '0' || digit == '2' || digit == '3';
}

}  // namespace

TRingModePage::TRingModePage(const TPageContext& context, QWidget* parent) : TLinePage("shRec1b", context, parent) {
  cbRingMode = AddCheck("cbRingMode");
  auto radio = [this](const char* name) {
    auto* button = new QRadioButton(this);
    button->setObjectName(name);
    pageLayout()->addWidget(button);
    return button;
  };
  rbDistByTAPI = radio("rbDistByTAPI");
  auto* tapiLabel = new QLabel(this);
  tapiLabel->setObjectName("lbRingType");
  pageLayout()->addWidget(tapiLabel);
  for (int i = 0; i < 4; ++i) tapiKinds_[i] = AddCheck(("cbRingMode" + std::to_string(i)).c_str());
  rbDistByProg = radio("rbDistByProg");
  auto* progLabel = new QLabel(this);
  progLabel->setObjectName("lbRingType1");
  pageLayout()->addWidget(progLabel);
  // Box 0 has no answer button, so buttons and boxes are shifted by one: for i = 3 the button is
  // advanced_[2], is named btnAdvParC and passes tag 2. No control depends on box 0, so it needs
  // no toggle handler.
  for (int i = 0; i < 5; ++i) {
    auto* row = new QHBoxLayout;
    types_[i] = new QCheckBox(this);
    types_[i]->setObjectName(QString("cbRingMode1_%1").arg(i));
    row->addWidget(types_[i]);
    if (i > 0) {
      advanced_[i - 1] = new QPushButton(this);
      advanced_[i - 1]->setObjectName(QString("btnAdvPar%1").arg(QChar('A' + i - 1)));
      row->addWidget(advanced_[i - 1]);
      const int tag = i - 1;
      connect(advanced_[tag], &QPushButton::clicked, this, [this, tag] { btnAdvParAClick(tag); });
      connect(types_[i], &QCheckBox::toggled, this, [this] { UpdateRingModeControls(); });
    }
    row->addStretch(1);
    pageLayout()->addLayout(row);
  }
  btnSetupDrOnOff = new QPushButton(this);
  btnSetupDrOnOff->setObjectName("btnSetupDrOnOff");
  pageLayout()->addWidget(btnSetupDrOnOff, 0, Qt::AlignLeft);
  pageLayout()->addStretch(1);
  connect(cbRingMode, &QCheckBox::toggled, this, [this] { cbRingModeClick(); });
  connect(rbDistByTAPI, &QRadioButton::toggled, this, [this] { UpdateRingModeControls(); });
  connect(rbDistByProg, &QRadioButton::toggled, this, [this] { UpdateRingModeControls(); });
  connect(btnSetupDrOnOff, &QPushButton::clicked, this, [this] { btnSetupDrOnOffClick(); });
}

std::span<const TControlText> TRingModePage::Texts() const { return kTexts; }

void TRingModePage::DefNames() {
  TLinePage::DefNames();
  for (size_t i = 0; i < types_.size(); ++i) types_[i]->setText(QString::fromStdString(WT_RingTypeName(static_cast<int>(i))));
}

void TRingModePage::LoadPage() {
  const std::string receive = WT_ReceiveSection();
  cbRingMode->setEnabled(DistinctiveRingOffered());
  // The members keep what is stored even when the modem offers no distinction, while the boxes
  // below are then filled from 0. SavePage can thus pass the real old value beside the new 0.
  loadedAccept_ = kx::ReadIniInteger(receive, "AcceptRingMode", 0);
  loadedDirect_ = kx::ReadIniInteger(receive, "DirectAcceptRingMode", 0);
  const int32_t accept = cbRingMode->isEnabled() ? loadedAccept_ : 0;
  const int32_t direct = cbRingMode->isEnabled() ? loadedDirect_ : 0;
  cbRingMode->setChecked(accept != 0 || direct != 0);
  rbDistByTAPI->setChecked(accept != 0);
  // The radio buttons share a parent and exclude each other, so with both masks set this one wins
  // and clears the other. With neither set it is checked as the default.
  rbDistByProg->setChecked(direct != 0 || !rbDistByTAPI->isChecked());
  // These bits are not consecutive, so a table is used instead of a shift: a mask of 0x14 ticks
  // boxes 1 and 2.
  static constexpr int32_t kTapiBits[] = {0x02, 0x04, 0x10, 0x20};
  for (int i = 0; i < 4; ++i) tapiKinds_[i]->setChecked(accept & kTapiBits[i]);
  for (int i = 0; i < 5; ++i) types_[i]->setChecked(direct & (1 << i));
  // Called explicitly because a setChecked that changes nothing emits no toggled signal, and the
  // controls would keep their old state.
  UpdateRingModeControls();
}

// Bit i stands for box i, the reverse of the loop in LoadPage: boxes 1 and 3 give 0x02 | 0x08 =
// 0x0A. The result is 0 whenever the main box or the programmatic choice is off, whatever the type
// boxes still show.
int32_t TRingModePage::DirectAcceptRingMode() const {
  if (!cbRingMode->isChecked() || !rbDistByProg->isChecked()) return 0;
  int32_t bits = 0;
  for (int i = 0; i < 5; ++i)
    if (types_[i]->isChecked()) bits |= 1 << i;
  return bits;
}

bool TRingModePage::SavePage(TSettingsBatch& batch) {
  const std::string receive = WT_ReceiveSection();
  // The telephony layer's distinction is never enabled here, so its key is 0.
  batch.Int(receive, "AcceptRingMode", loadedAccept_, 0);
  batch.Int(receive, "DirectAcceptRingMode", loadedDirect_, DirectAcceptRingMode());
  return true;
}

void TRingModePage::PageSaved() {
  // Must match the 0 that SavePage writes for this key, or the next save would start from a wrong
  // old value.
  loadedAccept_ = 0;
  loadedDirect_ = DirectAcceptRingMode();
}

void TRingModePage::UpdateRules() { UpdateRingModeControls(); }

void TRingModePage::UpdateRingModeControls() {
  // Unchecking emits toggled and enters this method again through cbRingModeClick; the nested call
  // finds the box already clear, so it goes no deeper.
  if (!cbRingMode->isEnabled()) cbRingMode->setChecked(false);
  const bool on = cbRingMode->isChecked();
  rbDistByTAPI->setEnabled(false);
  rbDistByProg->setEnabled(on);
  const bool byTapi = false;
  const bool byProg = rbDistByProg->isEnabled() && rbDistByProg->isChecked();
  findChild<QLabel*>("lbRingType")->setEnabled(byTapi);
  for (QCheckBox* box : tapiKinds_) box->setEnabled(byTapi);
  findChild<QLabel*>("lbRingType1")->setEnabled(byProg);
  for (QCheckBox* box : types_) box->setEnabled(byProg);
  const TPerLineGuiRecord* gui = PerLineGui(CurrentLine);
  // Either source is enough: the flag in the line's record or the History key, which is read when
  // the record is absent or its flag is clear.
  const bool cadenceKnown = (gui && gui->CadenceNoticeShown) ||
                            kx::ReadIniBool("History", "DronDrof" + std::to_string(CurrentLine), false);
  btnSetupDrOnOff->setEnabled(byProg && cadenceKnown);
  for (int i = 0; i < 4; ++i) advanced_[i]->setEnabled(types_[i + 1]->isEnabled() && types_[i + 1]->isChecked());
}

void TRingModePage::cbRingModeClick() { UpdateRingModeControls(); }

void TRingModePage::btnAdvParAClick(int tag) {
  // The tag counts answer buttons, so the matching box is one further on: tag 0 belongs to
  // types_[1].
  const bool typeOn = types_[tag + 1]->isChecked() && rbDistByProg->isChecked();
  const bool active = cbRingMode->isEnabled() && cbRingMode->isChecked() && typeOn;
  const bool voiceOff = context_.voiceOn && !context_.voiceOn();
  TDistRingParDlg dialog(this);
  dialog.Prepare(tag, voiceOff, active);
  if (DialogDouble) DialogDouble(dialog);
  else dialog.exec();
}

// Both the History key and the record's flag have to be cleared, since either alone would let
// UpdateRingModeControls enable the button again.
void TRingModePage::ResetDrOnOff() {
  btnSetupDrOnOff->setEnabled(false);
  kx::WriteIniBoolIfChanged("History", "DronDrof" + std::to_string(CurrentLine), false);
  if (TPerLineGuiRecord* gui = PerLineGui(CurrentLine)) gui->CadenceNoticeShown = false;
  if (CurrentLineRecord) std::memset(RingCadenceBytes(CurrentLineRecord), 0, kRingCadenceBytes + 1);
}

void TRingModePage::btnSetupDrOnOffClick() {
  TDrOnOffDlg dialog(this);
  dialog.Prepare();
  if (DialogDouble) DialogDouble(dialog);
  else dialog.exec();
}

}  // namespace movrafax

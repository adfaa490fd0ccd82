/*
 * Shows the recognition settings of the line and turns them back into stored numbers, some of them
 * single bits of words shared with other settings. LoadPage reads all values into loaded_ and sets
 * the controls; Current computes the same values from the controls, and both SavePage and
 * PageSaved rely on it. PageSaved also copies the bits into CurrentLineBlock. UpdateRules enables
 * and clears controls by the voice state, so it runs after each load, click on a recognition box
 * or voice switch.
 */
#include "movrafax/settings/pages/voice_detect_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "movrafax/line_settings.h"
#include "movrafax/modem_list.h"
#include "movrafax/state_records.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

const TControlText kTexts[] = {
    {"gbOutDetect", "Распознавание состояния линии при исходящих звонках", "cpdOutDetect", lsMovraFax},
    {"gbInDetect", "Распознавание состояния линии при входящих звонках", "cpdInDetect", lsMovraFax},
    {"cbOutModemDetect", "модемом", "cpdByModem", lsMovraFax},
    {"cbInModemDetect", "модемом", "cpdByModem", lsMovraFax},
    {"cbOutSoftDetect", "программой", "cpdBySoftware", lsMovraFax},
    {"cbInSoftDetect", "программой", "cpdBySoftware", lsMovraFax},
    {"gbVoiceAnswer", "Считать, что ответили голосом если", "cpdVAnswer", lsMovraFax},
    {"cbTime_men", "не обнаружены специальные сигналы", "capTime_men", lsMovraFax},
    {"lb_seTime_men", "в течение", "capTime_men1", lsMovraFax},
    {"lb_seTime_men_unit", "мс", "cMs", lsCommon},
    {"cbImpVoiceDetect", "обнаружен сигнал с параметрами голоса", "cpdImpVoiceDetect", lsMovraFax},
    {"lb_seNHBELL", "Число коротких гудков, означающих \"занято\"", "caplbNHBELL", lsMovraFax},
    {"cbSpPhoneDetect", "Использовать и при наборе номера без отправки сообщения", "cpdSpPhoneDetect", lsMovraFax},
    {"cbRecLineAnalis", "Использовать и при записи разговора", "cpdRecLineAnalis", lsMovraFax},
    {"gbUseDelayDLE", "Обнаружение поднятия трубки местного телефона модемом", "cpdUseDelayDLE", lsMovraFax},
    {"rbUseDelayDLEOn", "включено", "cpdUseDelayOn", lsMovraFax},
    {"rbUseDelayDLE", "с задержкой", "cpdUseDelay", lsMovraFax},
    {"rbUseDelayDLEOff", "выключено", "cpdUseDelayOff", lsMovraFax},
    {"lb_seSilenceLen", "Считать тишиной паузу не менее", "clbSilenceLen", lsMovraFax},
    {"lb_seSilenceLen_unit", "с", "cSec", lsCommon},
    {"lb_seSilenceVol", "Уровень сигнала тишины", "clbSilenceVol", lsMovraFax},
};

// Bits of AnswerMode (incoming) and VoiceSend (outgoing).
constexpr int32_t kVoiceUsed = 0x0001;
// Set in both words when at least one box of the outgoing pair is ticked; the incoming pair has no
// say in it.
constexpr int32_t kRecognition = 0x0002;
constexpr int32_t kBySoftware = 0x0800;
constexpr int32_t kByModem = 0x1000;
// Equals 0x1802. Together with kVoiceUsed it makes 0x1803, the bits this page may change in either
// word.
constexpr int32_t kPairMask = kRecognition | kBySoftware | kByModem;

QCheckBox* AddBox(QGroupBox* group, const char* name) {
  auto* box = new QCheckBox(group);
  box->setObjectName(name);
  group->layout()->addWidget(box);
  return box;
}

// The two bits are independent: both boxes ticked give 0x1800, the modem's alone 0x1000.
int32_t PairBits(const QCheckBox* soft, const QCheckBox* modem) {
  return (soft->isChecked() ? kBySoftware : 0) | (modem->isChecked() ? kByModem : 0);
}

}  // namespace

TVoiceDetectPage::TVoiceDetectPage(const TPageContext& context, QWidget* parent) : TLinePage("shVoice2", context, parent) {
  auto* pairs = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  pairs->addLayout(left);
  pairs->addLayout(right);
  pageLayout()->addLayout(pairs);
  gbOutDetect = AddGroup("gbOutDetect", left);
  cbOutModemDetect = AddBox(gbOutDetect, "cbOutModemDetect");
  cbOutSoftDetect = AddBox(gbOutDetect, "cbOutSoftDetect");
  gbInDetect = AddGroup("gbInDetect", right);
  cbInModemDetect = AddBox(gbInDetect, "cbInModemDetect");
  cbInSoftDetect = AddBox(gbInDetect, "cbInSoftDetect");

  gbVoiceAnswer = AddGroup("gbVoiceAnswer", pageLayout());
  auto* answer = static_cast<QVBoxLayout*>(gbVoiceAnswer->layout());
  cbTime_men = AddCheck("cbTime_men", answer);
  // Always ticked and never changed: the time alone says when.
  cbTime_men->setChecked(true);
  // The box works in milliseconds while the setting counts hundreds of them: a stored 50 is shown
  // as 5000.
  seTime_men = AddSpinRow("seTime_men", 0, 10000, 100, answer);
  cbImpVoiceDetect = AddCheck("cbImpVoiceDetect", answer);
  seNHBELL = AddSpinRow("seNHBELL", 3, 10);
  cbSpPhoneDetect = AddCheck("cbSpPhoneDetect");
  cbRecLineAnalis = AddCheck("cbRecLineAnalis");

  gbUseDelayDLE = AddGroup("gbUseDelayDLE", pageLayout(), true);
  for (auto [button, name] : {std::pair{&rbUseDelayDLEOn, "rbUseDelayDLEOn"}, std::pair{&rbUseDelayDLE, "rbUseDelayDLE"},
                              std::pair{&rbUseDelayDLEOff, "rbUseDelayDLEOff"}}) {
    *button = new QRadioButton(gbUseDelayDLE);
    (*button)->setObjectName(name);
    // The three buttons share the group as parent, which makes Qt keep just one of them checked.
    gbUseDelayDLE->layout()->addWidget(*button);
  }
  seSilenceLen = AddSpinRow("seSilenceLen", 0, 999);
  seSilenceVol = AddSpinRow("seSilenceVol", 0, 32000, 10);
  pageLayout()->addStretch(1);

  // The signal is clicked, not toggled: setChecked calls in LoadPage, VoiceSwitched and
  // UpdateRules do not run these handlers, and a handler that ticks the other box does not start
  // itself again.
  connect(cbInSoftDetect, &QCheckBox::clicked, this, [this] { cbInSoftDetectClick(cbInSoftDetect); });
  connect(cbInModemDetect, &QCheckBox::clicked, this, [this] { cbInSoftDetectClick(cbInModemDetect); });
  connect(cbOutSoftDetect, &QCheckBox::clicked, this, [this] { cbOutSoftDetectClick(cbOutSoftDetect); });
  connect(cbOutModemDetect, &QCheckBox::clicked, this, [this] { cbOutSoftDetectClick(cbOutModemDetect); });
}

std::span<const TControlText> TVoiceDetectPage::Texts() const { return kTexts; }

void TVoiceDetectPage::LoadPage() {
  const std::string voice = WT_VoiceSection();
  const std::string drv = WT_MovraDrvSection();
  TValues& v = loaded_;
  // The default 0x7815 contains 0x0800 and 0x1000, so both incoming boxes are ticked when the key
  // is absent; 0x5804 does the same for the outgoing pair.
  v.AnswerMode = kx::ReadIniInteger(voice, "AnswerMode", 0x7815);
  v.VoiceSend = kx::ReadIniInteger(voice, "VoiceSend", 0x5804);
  v.AnswerDetect = kx::ReadIniInteger(WT_SendSection(), "AnswerDetect", 3);
  v.TimeMen = kx::ReadIniInteger(voice, "Time_men", 50);
  v.NhBell = kx::ReadIniInteger(voice, "NHBELL", 6);
  v.Improved = kx::ReadIniBool(drv, "ImprovedVoiceDetect", true);
  v.SpPhone = kx::ReadIniBool(drv, "SpPhoneDetect", true);
  v.RecLine = kx::ReadIniBool(drv, "RecLineAnalis", false);
  v.DleDelay = kx::ReadIniInteger(drv, "DleAnalisDelay", 0);
  v.SilenceLen = kx::ReadIniInteger(drv, "SilenceLen", 7);
  v.SilenceVol = kx::ReadIniInteger(drv, "SilenceVol", 200);
  cbInSoftDetect->setChecked(v.AnswerMode & kBySoftware);
  cbInModemDetect->setChecked(v.AnswerMode & kByModem);
  cbOutSoftDetect->setChecked(v.VoiceSend & kBySoftware);
  cbOutModemDetect->setChecked(v.VoiceSend & kByModem);
  seTime_men->setValue(v.TimeMen * 100);
  seNHBELL->setValue(v.NhBell);
  cbImpVoiceDetect->setChecked(v.Improved);
  // Loaded here only: a tick the user gives stays while the other rules run again.
  cbSpPhoneDetect->setChecked(v.SpPhone);
  cbRecLineAnalis->setChecked(v.RecLine);
  (v.DleDelay == 1 ? rbUseDelayDLE : v.DleDelay == 2 ? rbUseDelayDLEOff : rbUseDelayDLEOn)->setChecked(true);
  seSilenceLen->setValue(v.SilenceLen);
  seSilenceVol->setValue(v.SilenceVol);
  // Must follow the ticks above, as it reads them to enable the dependent controls and clears the
  // recognition boxes when voice is off.
  UpdateRules();
}

// Starts from loaded_ and replaces what the controls show. The two words need the loaded value,
// since their other bits have no control here and must survive.
TVoiceDetectPage::TValues TVoiceDetectPage::Current() const {
  TValues v = loaded_;
  // Both words carry "the voice functions are used" and "the answer is recognised" (from the
  // outgoing pair); without the first the engine takes no voice bit at all.
  const int32_t common = (cbOutSoftDetect->isChecked() || cbOutModemDetect->isChecked() ? kRecognition : 0) |
                         (Holds(context_.voiceSwitchedOff) ? 0 : kVoiceUsed);
  // Clears the page's four bits and sets them afresh. With 0x7815 loaded, voice in use, an
  // outgoing box ticked and only the program's incoming box ticked: 0x6014 remains, then 0x0800
  // and 0x0003 give 0x6817.
  v.AnswerMode = (loaded_.AnswerMode & ~(kPairMask | kVoiceUsed)) | PairBits(cbInSoftDetect, cbInModemDetect) | common;
  // The default 0x5804 with both outgoing boxes ticked and voice in use becomes 0x5807, so the
  // value can differ from the loaded one though no box was clicked.
  v.VoiceSend = (loaded_.VoiceSend & ~(kPairMask | kVoiceUsed)) | PairBits(cbOutSoftDetect, cbOutModemDetect) | common;
  // Gives 0 for neither, 1 for the program, 2 for the modem and 3 for both.
  v.AnswerDetect = (cbOutSoftDetect->isChecked() ? 1 : 0) + (cbOutModemDetect->isChecked() ? 2 : 0);
  // Integer division drops the remainder: 5050 ms typed in is stored as 50, that is 5000 ms.
  v.TimeMen = seTime_men->value() / 100;
  v.NhBell = seNHBELL->value();
  v.Improved = cbImpVoiceDetect->isChecked();
  v.SpPhone = cbSpPhoneDetect->isChecked();
  v.RecLine = cbRecLineAnalis->isChecked();
  // The reverse of LoadPage, where 1 and 2 choose their buttons and any other number chooses "on";
  // a loaded 5 would therefore come back as 0.
  v.DleDelay = rbUseDelayDLE->isChecked() ? 1 : rbUseDelayDLEOff->isChecked() ? 2 : 0;
  v.SilenceLen = seSilenceLen->value();
  v.SilenceVol = seSilenceVol->value();
  return v;
}

bool TVoiceDetectPage::SavePage(TSettingsBatch& batch) {
  const std::string voice = WT_VoiceSection();
  const std::string drv = WT_MovraDrvSection();
  const TValues v = Current();
  // The mask tells the batch which bits belong to this page; AnswerMode and VoiceSend must use the
  // same one as Current.
  batch.Bits(voice, "AnswerMode", loaded_.AnswerMode, kPairMask | kVoiceUsed, v.AnswerMode);
  batch.Bits(voice, "VoiceSend", loaded_.VoiceSend, kPairMask | kVoiceUsed, v.VoiceSend);
  // Passed without its loaded value, unlike the settings below.
  batch.Always(WT_SendSection(), "AnswerDetect", std::to_string(v.AnswerDetect));
  batch.Int(voice, "Time_men", loaded_.TimeMen, v.TimeMen);
  batch.Int(voice, "NHBELL", loaded_.NhBell, v.NhBell);
  batch.Bool(drv, "ImprovedVoiceDetect", loaded_.Improved, v.Improved);
  batch.Bool(drv, "SpPhoneDetect", loaded_.SpPhone, v.SpPhone);
  batch.Bool(drv, "RecLineAnalis", loaded_.RecLine, v.RecLine);
  batch.Int(drv, "DleAnalisDelay", loaded_.DleDelay, v.DleDelay);
  batch.Int(drv, "SilenceLen", loaded_.SilenceLen, v.SilenceLen);
  batch.Int(drv, "SilenceVol", loaded_.SilenceVol, v.SilenceVol);
  return true;
}

void TVoiceDetectPage::PageSaved() {
  loaded_ = Current();
  // The main window stores these bits with the rest of its copy.
  constexpr int32_t kMine = kPairMask | kVoiceUsed;
  // The remaining bits come from CurrentLineBlock itself, not from loaded_, so changes made there
  // by others since the load are kept. The page's highest bit is 0x1000, so the cast to 16 bits
  // loses none of them.
  CurrentLineBlock.AnswerMode = static_cast<uint16_t>((CurrentLineBlock.AnswerMode & ~kMine) | (loaded_.AnswerMode & kMine));
  CurrentLineBlock.VoiceSend = static_cast<uint16_t>((CurrentLineBlock.VoiceSend & ~kMine) | (loaded_.VoiceSend & kMine));
  CurrentLineBlock.AnswerDetect = static_cast<uint16_t>(loaded_.AnswerDetect);
}

bool TVoiceDetectPage::OutBySoftware() const { return cbOutSoftDetect->isChecked(); }

// Called after the click has changed the box. If that left the pair empty, the other box is
// ticked, so the user's unticking stands: clearing the modem's box hands the work to the program.
// When the program's box is disabled nothing is forced, and the pair may stay empty.
void TVoiceDetectPage::KeepOneOfPair(QCheckBox* clicked, QCheckBox* soft, QCheckBox* modem) {
  if (!soft->isChecked() && !modem->isChecked() && soft->isEnabled()) (clicked == modem ? soft : modem)->setChecked(true);
}

void TVoiceDetectPage::cbInSoftDetectClick(QCheckBox* clicked) {
  KeepOneOfPair(clicked, cbInSoftDetect, cbInModemDetect);
  UpdateRules();
}

void TVoiceDetectPage::cbOutSoftDetectClick(QCheckBox* clicked) {
  KeepOneOfPair(clicked, cbOutSoftDetect, cbOutModemDetect);
  UpdateRules();
  // Only the outgoing pair reports its change, as OutBySoftware exposes its state outside this
  // page. The callback may be unset.
  if (context_.rulesChanged) context_.rulesChanged();
}

// Sets all four boxes anew, so earlier choices in the pairs are lost. With voice on, the modem's
// boxes are ticked, and the program's too unless WT_IsDataOnlyModem holds; with voice off, all are
// cleared.
void TVoiceDetectPage::VoiceSwitched() {
  const bool voiceBoxTicked = Holds(context_.voiceSwitchedOff);
  const bool w = !voiceBoxTicked && !WT_IsDataOnlyModem();
  for (QCheckBox* box : {cbOutModemDetect, cbInModemDetect}) {
    box->setEnabled(!voiceBoxTicked);
    box->setChecked(!voiceBoxTicked);
  }
  for (QCheckBox* box : {cbOutSoftDetect, cbInSoftDetect}) {
    box->setEnabled(w);
    box->setChecked(w);
  }
  // Comes after the ticks, because the answer group and the recording box are enabled according to
  // them.
  UpdateRules();
}

// Without voice the ticks are removed, not just greyed, so Current then yields no pair bits, no
// kRecognition and an AnswerDetect of 0. When voice returns this method does not bring the ticks
// back; VoiceSwitched does.
void TVoiceDetectPage::UpdateRules() {
  const bool voice = Holds(context_.voiceOn);
  setEnabled(voice);
  for (QCheckBox* box : {cbOutModemDetect, cbOutSoftDetect, cbInModemDetect, cbInSoftDetect}) {
    box->setEnabled(voice);
    if (!voice) box->setChecked(false);
  }
  gbUseDelayDLE->setEnabled(voice);
  // These settings apply only while the program itself listens on outgoing calls.
  gbVoiceAnswer->setEnabled(voice && cbOutSoftDetect->isChecked() && cbOutSoftDetect->isEnabled());
  // In Qt a child disabled explicitly stays so when its parent is enabled, so the box remains grey
  // inside an open group.
  cbTime_men->setEnabled(false);
  const bool inPair = (cbInSoftDetect->isChecked() || cbInModemDetect->isChecked()) &&
                      (cbInSoftDetect->isEnabled() || cbInModemDetect->isEnabled());
  // Depends on the incoming pair, either box being enough; the outgoing pair does not matter. The
  // tick itself is left alone.
  cbRecLineAnalis->setEnabled(inPair);
}

}  // namespace movrafax

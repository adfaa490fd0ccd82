#include "movrafax/settings/pages/tts_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "client/common/lang_sections.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "client/common/wave_threads.h"
#include "movrafax/line_settings.h"
#include "movrafax/state_records.h"
#include "platform/binder/binder.h"
#include "platform/codepage/codepage.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

const TControlText kTexts[] = {
    {"lb_cbTTS", "Голос", "cpdSelectTTS", lsMovraFax},
    {"gbTTSPar", "Характеристики", "cpdTTSPar", lsMovraFax},
    {"lb_tbTTSVolume", "Громкость", "cpdTTSVol", lsMovraFax},
    {"lb_tbTTSRate", "Скорость", "cpdTTSRate", lsMovraFax},
    {"lb_tbTTSPitch", "Высота", "cpdTTSPitch", lsMovraFax},
    {"cbTTSSoundCard", "Озвучивать данные звонящего через звуковую карту", "cpdUseTTSViaSD", lsMovraFax},
    {"cbTTSModem", "Озвучивать через модем", "cpdUseTTSViaMdm", lsMovraFax},
    {"lbTTS4TextFiles", "Текстовые файлы передавать", "cpdUseTTS4Text", lsMovraFax},
    {"rbTextAsVoice", "как голосовые сообщения", "cpdTextAsVoice", lsMovraFax},
    {"rbTextAsFax", "как факсы", "cpdTextAsFax", lsMovraFax},
    {"bbPlayTestTTS", "Проверить", "cpdTestTTS", lsMovraFax},
    {"bbStopTestTTS", "Стоп", "cpdStopTestTTS", lsMovraFax},
};

constexpr int kMostVoices = 40;
constexpr uint32_t kHalvedVolume = 0x80000000u;

std::string VoiceName(const TtsVoiceRecord& voice) {
  return platform::Cp1251ToUtf8(std::string_view(voice.name, strnlen(voice.name, sizeof voice.name)));
}

void SetRange(QSlider* bar, int min, int max) {
  bar->setRange(min, max);
  const int line = std::max(1, (max - min) / 10);
  bar->setSingleStep(line);
  bar->setPageStep(5 * line);
  bar->setTickInterval(std::max(1, (max - min) / 5));
}

}  // namespace

std::vector<TtsVoiceRecord> TTTSPage::LibraryVoices() {
  std::vector<TtsVoiceRecord> voices(kMostVoices);
  std::memset(voices.data(), 0, voices.size() * sizeof(TtsVoiceRecord));
  platform::SharedLibrary library;
  // From the program folder, as the client's other libraries are loaded.
  const std::string folder =
      kx::ProgramPath.empty() ? platform::ProgramFolder() + "/" : kx::IncludeTrailingBackslash(kx::ProgramPath);
  if (!library.Load(folder + platform::SharedLibraryFileName("kxsapid"))) return {};
  using TList = int32_t(int32_t, TtsVoiceRecord*, int32_t);
  auto* list = library.Bind<TList>("GetSAPITTSDevicesA");
  if (!list || list(3, voices.data(), kMostVoices) <= 0) return {};
  size_t n = 0;
  while (n < voices.size() && voices[n].name[0] != '\0') ++n;
  voices.resize(n);
  return voices;
}

TTTSPage::TTTSPage(const TPageContext& context, QWidget* parent) : TLinePage("shTTS0", context, parent) {
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(this);
  label->setObjectName("lb_cbTTS");
  cbTTS = new QComboBox(this);
  cbTTS->setObjectName("cbTTS");
  row->addWidget(label);
  row->addWidget(cbTTS, 1);
  pageLayout()->addLayout(row);
  gbTTSPar = new QGroupBox(this);
  gbTTSPar->setObjectName("gbTTSPar");
  auto* par = new QVBoxLayout(gbTTSPar);
  tbTTSVolume = AddLevelRow("tbTTSVolume", 0, 100, par);
  tbTTSRate = AddLevelRow("tbTTSRate", 0, 100, par);
  tbTTSPitch = AddLevelRow("tbTTSPitch", 0, 100, par);
  pageLayout()->addWidget(gbTTSPar);
  cbTTSSoundCard = AddCheck("cbTTSSoundCard");
  cbTTSModem = AddCheck("cbTTSModem");
  lbTTS4TextFiles = new QLabel(this);
  lbTTS4TextFiles->setObjectName("lbTTS4TextFiles");
  pageLayout()->addWidget(lbTTS4TextFiles);
  rbTextAsVoice = new QRadioButton(this);
  rbTextAsVoice->setObjectName("rbTextAsVoice");
  pageLayout()->addWidget(rbTextAsVoice);
  rbTextAsFax = new QRadioButton(this);
  rbTextAsFax->setObjectName("rbTextAsFax");
  pageLayout()->addWidget(rbTextAsFax);
  auto* test = new QHBoxLayout;
  edTestTTS = new QLineEdit(this);
  edTestTTS->setObjectName("edTestTTS");
  edTestTTS->setMaxLength(255);
  bbPlayTestTTS = new QPushButton(this);
  bbPlayTestTTS->setObjectName("bbPlayTestTTS");
  bbStopTestTTS = new QPushButton(this);
  bbStopTestTTS->setObjectName("bbStopTestTTS");
  test->addWidget(edTestTTS, 1);
  test->addWidget(bbPlayTestTTS);
  test->addWidget(bbStopTestTTS);
  pageLayout()->addLayout(test);
  pageLayout()->addStretch(1);
  connect(cbTTS, &QComboBox::activated, this, [this] { cbTTSClick(); });
  connect(cbTTSModem, &QCheckBox::toggled, this, [this] { UpdateTTSControls(); });
  connect(bbPlayTestTTS, &QPushButton::clicked, this, [this] { bbPlayTestTTSClick(); });
  connect(bbStopTestTTS, &QPushButton::clicked, this, [this] { bbStopTestTTSClick(); });
  for (QSlider* bar : {tbTTSVolume, tbTTSRate, tbTTSPitch})
    connect(bar, &QSlider::valueChanged, this, [this, bar] {
      findChild<QLabel*>(QString("lb") + bar->objectName() + "Val")->setText(QString::number(Level(bar)));
    });
}

TTTSPage::~TTTSPage() {
  // A test still speaking is stopped before the page goes.
  speechStop_ = kx::kSpeechStopRequest;
  kx::WaitForSpeech(5000);
}

std::span<const TControlText> TTTSPage::Texts() const { return kTexts; }

void TTTSPage::LoadPage() {
  // A new opening reads the list again when the page is shown.
  listLoaded_ = false;
  voices_.clear();
  cbTTS->clear();
  if (isVisible()) shTTS0Show();
  else ReadTTSParam();
}

void TTTSPage::showEvent(QShowEvent* event) {
  TLinePage::showEvent(event);
  shTTS0Show();
}

void TTTSPage::shTTS0Show() {
  if (listLoaded_) return;
  voices_ = ListVoices ? ListVoices() : LibraryVoices();
  cbTTS->clear();
  for (const TtsVoiceRecord& voice : voices_) cbTTS->addItem(QString::fromStdString(VoiceName(voice)));
  listLoaded_ = !voices_.empty();
  ReadTTSParam();
}

void TTTSPage::ReadTTSParam() {
  const std::string tts = WT_TTSSection();
  const std::string name = kx::ReadIniString(tts, "Name", "");
  const int32_t options = kx::ReadIniInteger(tts, "Options", 0);
  if (!listLoaded_) {
    ModemTTSEnabled = !name.empty() && (options & 2);
    UpdateTTSControls();
    return;
  }
  if (!name.empty()) {
    cbTTS->setCurrentIndex(cbTTS->findText(QString::fromStdString(name), Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (cbTTS->currentIndex() >= 0) SetTTSVoice(cbTTS->currentIndex(), false);
  } else {
    // The first voice of the user's language, as the speech engine names its voices.
    const QString language = kx::IsRussian ? "Russian" : "English";
    int index = 0;
    for (int i = 0; i < cbTTS->count(); ++i)
      if (cbTTS->itemText(i).startsWith(language, Qt::CaseInsensitive)) {
        index = i;
        break;
      }
    cbTTS->setCurrentIndex(index);
    SetTTSVoice(index, false);
    // The first voice's settings go to the file at once, but only where it holds none.
    TSettingsBatch batch;
    WriteTTSParam(batch, true);
    batch.Commit(SettingsFileName(), nullptr);
  }
  UpdateTTSControls();
}

void TTTSPage::SetTTSVoice(int index, bool fromVoice) {
  if (index < 0 || index >= static_cast<int>(voices_.size())) return;
  const TtsVoiceRecord& r = voices_[index];
  const std::string tts = WT_TTSSection();
  volumeHalved_ = static_cast<uint32_t>(r.highestVolume) & kHalvedVolume;
  const int maxVolume = volumeHalved_ ? static_cast<int>(static_cast<uint32_t>(r.highestVolume) >> 1) : r.highestVolume;
  SetRange(tbTTSVolume, r.lowestVolume, maxVolume);
  SetRange(tbTTSRate, r.lowestRate, r.highestRate);
  SetRange(tbTTSPitch, r.lowestPitch, r.highestPitch);
  const int volume = fromVoice ? r.volume : kx::ReadIniInteger(tts, "Volume", r.volume);
  SetLevel(tbTTSVolume, volumeHalved_ ? volume / 2 : volume);
  SetLevel(tbTTSRate, fromVoice ? r.rate : kx::ReadIniInteger(tts, "Rate", r.rate));
  SetLevel(tbTTSPitch, fromVoice ? r.pitch : kx::ReadIniInteger(tts, "Pitch", r.pitch));
  const int32_t options = kx::ReadIniInteger(tts, "Options", 0);
  cbTTSSoundCard->setChecked(options & 1);
  cbTTSModem->setChecked(options & 2);
  (kx::ReadIniBool(tts, "UseTTS4TestFiles", false) ? rbTextAsVoice : rbTextAsFax)->setChecked(true);
}

void TTTSPage::cbTTSClick() {
  if (cbTTS->currentIndex() >= 0) SetTTSVoice(cbTTS->currentIndex(), true);
  UpdateTTSControls();
}

void TTTSPage::WriteTTSParam(TSettingsBatch& batch, bool absentOnly) const {
  const int index = cbTTS->currentIndex();
  if (!listLoaded_ || index < 0 || index >= static_cast<int>(voices_.size())) return;
  const std::string tts = WT_TTSSection();
  const int factor = volumeHalved_ ? 2 : 1;
  const std::pair<const char*, std::string> keys[] = {
      {"Name", cbTTS->currentText().toStdString()},
      {"Volume", std::to_string(Level(tbTTSVolume) * factor)},
      {"VolumeMin", std::to_string(tbTTSVolume->minimum() * factor)},
      {"VolumeMax", std::to_string(tbTTSVolume->maximum() * factor)},
      {"Rate", std::to_string(Level(tbTTSRate))},
      {"RateMin", std::to_string(tbTTSRate->minimum())},
      {"RateMax", std::to_string(tbTTSRate->maximum())},
      {"Pitch", std::to_string(Level(tbTTSPitch))},
      {"PitchMin", std::to_string(tbTTSPitch->minimum())},
      {"PitchMax", std::to_string(tbTTSPitch->maximum())},
      {"Version", std::to_string(voices_[index].generation)},
      {"Options", std::to_string((cbTTSSoundCard->isChecked() ? 1 : 0) + (cbTTSModem->isChecked() ? 2 : 0))},
      {"UseTTS4TestFiles", rbTextAsVoice->isChecked() ? "1" : "0"},
  };
  // Against what the file holds: a changed value is written; with absentOnly only a missing one.
  for (const auto& [key, value] : keys)
    batch.Text(tts, key, absentOnly ? value : kx::ReadIniString(tts, key, "\x01"), value);
}

bool TTTSPage::SavePage(TSettingsBatch& batch) {
  WriteTTSParam(batch, false);
  return true;
}

void TTTSPage::UpdateTTSControls() {
  const bool chosen = cbTTS->currentIndex() >= 0 && listLoaded_;
  for (QWidget* w : std::initializer_list<QWidget*>{gbTTSPar, cbTTSSoundCard, cbTTSModem, bbPlayTestTTS, bbStopTestTTS})
    w->setEnabled(chosen);
  ModemTTSEnabled = chosen && cbTTSModem->isChecked();
  const bool textFiles = cbTTSModem->isEnabled() && cbTTSModem->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{lbTTS4TextFiles, rbTextAsVoice, rbTextAsFax}) w->setEnabled(textFiles);
}

void TTTSPage::bbPlayTestTTSClick() {
  if (edTestTTS->text().isEmpty() || cbTTS->currentIndex() < 0) return;
  speechStop_ = 0;
  const int index = cbTTS->currentIndex();
  kx::SpeakText(edTestTTS->text().toStdString(), kx::ProgramPath, &speechStop_, CurrentLine, cbTTS->currentText().toStdString(),
                Level(tbTTSVolume) * (volumeHalved_ ? 2 : 1), Level(tbTTSRate), Level(tbTTSPitch),
                voices_[index].generation);
}

void TTTSPage::bbStopTestTTSClick() { speechStop_ = kx::kSpeechStopRequest; }

}  // namespace movrafax

// "Преобразование текста в речь — Общие" (shTTS0): the speech voice of the line (from the speech
// library's list), its volume, rate and pitch, where it speaks, and a test phrase spoken on the
// sound card. The voice list is read when the page is first shown; until then nothing of the
// page is stored.
#pragma once

#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

#include "movrafax/settings/pages/line_page.h"
#include "speech/kxsapid/tts_voice_record.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace movrafax {

// A voice speaks through the modem: the choice of a greeting file offers text files too.
inline bool ModemTTSEnabled = false;

class TTTSPage : public TLinePage {
 public:
  TTTSPage(const TPageContext& context, QWidget* parent);
  ~TTTSPage() override;

  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override {}
  void UpdateRules() override { UpdateTTSControls(); }

  void shTTS0Show();
  void cbTTSClick();
  void UpdateTTSControls();
  void bbPlayTestTTSClick();
  void bbStopTestTTSClick();

  // The speech library's voices; tests list voices of their own.
  static inline std::function<std::vector<TtsVoiceRecord>()> ListVoices;
  static std::vector<TtsVoiceRecord> LibraryVoices();

 protected:
  std::span<const TControlText> Texts() const override;
  void showEvent(QShowEvent* event) override;

 private:
  void ReadTTSParam();
  void SetTTSVoice(int index, bool fromVoice);
  // The voice keys into `batch`; the first show writes those absent at once.
  void WriteTTSParam(TSettingsBatch& batch, bool absentOnly) const;

  std::vector<TtsVoiceRecord> voices_;
  bool listLoaded_ = false;
  bool volumeHalved_ = false;
  std::atomic<int32_t> speechStop_{0};
  QComboBox* cbTTS = nullptr;
  QGroupBox* gbTTSPar = nullptr;
  QSlider* tbTTSVolume = nullptr;
  QSlider* tbTTSRate = nullptr;
  QSlider* tbTTSPitch = nullptr;
  QCheckBox* cbTTSSoundCard = nullptr;
  QCheckBox* cbTTSModem = nullptr;
  QLabel* lbTTS4TextFiles = nullptr;
  QRadioButton* rbTextAsVoice = nullptr;
  QRadioButton* rbTextAsFax = nullptr;
  QLineEdit* edTestTTS = nullptr;
  QPushButton* bbPlayTestTTS = nullptr;
  QPushButton* bbStopTestTTS = nullptr;
};

}  // namespace movrafax

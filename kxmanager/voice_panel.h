// TVoicePanel: the manager's voice view, shown in place of the page screen for a .wav or .mix: the
// device diagram and choice, the modem's level and voice format, play, pause and stop, the
// position slider, the remaining time, the date and the level picture, and with several lines a
// tab row choosing the line. The play itself is TVoicePlayer's; the window's 55 ms tick calls
// Tick.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "kxmanager/voice_player.h"
#include "platform/shm/shared_memory.h"

class QAction;
class QCheckBox;
class QHBoxLayout;
class QComboBox;
class QLabel;
class QRadioButton;
class QSlider;
class QTabBar;
class QToolButton;

namespace kxmanager {

struct TKXDocInfo;

class TVoicePanel : public QWidget {
 public:
  explicit TVoicePanel(QWidget* parent);

  // The window's state it needs: the current line and the number of lines.
  void Setup(int32_t currentLine, int32_t lineCount, uint32_t linesMask);
  // A voice document was shown (or another document replaced it: the card player stops).
  void DocumentShown(const TKXDocInfo& doc);
  void SetLanguageTexts();
  // A speed button after the play buttons that runs the window's `action` and follows its state
  // (sbPrev, sbNext, sbErase).
  QToolButton* AddSpeedButton(QAction* action, const char* name);

  void LoadVoiceSettings();
  void SaveVoiceSettings();
  void StartPlayback();
  void ActionPauseExecute();
  void ActionStopExecute();
  void NotifyMainProgram();
  // At close: an engine this program started (for a play) is ended when the current line is in
  // mode 0 and neither the schedule nor the automatic answer needs it.
  void EndStartedEngine();
  // WM_VOICE_DEVICE_CHANGED from the main program.
  void WMVoiceDeviceChanged();
  // The window's tick; false when the window is to close (a play-and-close start ended).
  bool Tick();
  // Slider handlers.
  void PlaySliderMouseDown();
  void PlaySliderMouseUp();
  void PlaySliderChange(int position);

  TVoicePlayer Player;
  int32_t CurrentLine = 1;
  bool StartupDone = false;
  bool DocumentLoaded = false;
  bool EngineStartedByManager = false;
  // Shows an error of the engine's play (tests answer in place of the user).
  std::function<void(const std::string&)> ShowError;

  QRadioButton* rbLine = nullptr;
  QRadioButton* rbPhone = nullptr;
  QRadioButton* rbHeadPhone = nullptr;
  QRadioButton* rbCard = nullptr;
  QSlider* tbLevelP = nullptr;
  QComboBox* QualityCBox = nullptr;
  QToolButton* sbStartPlay = nullptr;
  QHBoxLayout* playButtons_ = nullptr;
  QToolButton* sbPause = nullptr;
  QToolButton* sbStopPlay = nullptr;
  QSlider* PlaySlider = nullptr;
  QLabel* lbPlayTime = nullptr;
  QLabel* lbDate = nullptr;
  QWidget* pbSpectr = nullptr;
  QTabBar* tcLines = nullptr;
  // [View] AutoPlay: a voice document shown is played at once.
  QCheckBox* AutoPlayCBx = nullptr;

 private:
  void DeviceClick(int32_t device);
  void SetPlayingState(bool playing);
  void UpdateDeviceControls();
  void CheckDeviceButton();
  void FillFormats();
  void AttachLineRecord();
  LineRecord* CurrentLineRecord() const;
  void PaintSpectrum();
  void PaintDiagram(QWidget* box);
  int64_t NowMs() const;

  int32_t chipCode_ = 0;
  int32_t chipFeatures_ = 119;
  bool useVoiceFunctions_ = true;
  std::string file_;
  std::string dateText_;
  bool loadingSettings_ = false;
  platform::SharedMemory lineMapping_;
  int32_t mappedLine_ = 0;
  QWidget* PaintBox = nullptr;
  QLabel* imgComputer = nullptr;
  QLabel* imgModem = nullptr;
  QLabel* lbLevelP = nullptr;
  QLabel* lbRQuality = nullptr;
  QLabel* Label8 = nullptr;
  QLabel* Label10 = nullptr;
  QLabel* lbDest = nullptr;
  QLabel* lbDateCap = nullptr;
};

}  // namespace kxmanager

// TPlayRecDlg: the dialog in which the user records a greeting or voice message and plays voice
// files, through the current line's voice modem (the engine does the work: the dialog sends it
// command texts and follows the line's status, which the main window hands in) or through the
// sound card (the wave play and record threads). It also renames, erases and opens voice files,
// gives the current one a role in the line's answering or sending, and hands it to the wizard.
#pragma once

#include <stdint.h>

#include <QDialog>
#include <QHash>
#include <QImage>

#include <string>

#include "movrafax/line_display.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTimer;
class QToolButton;
class QWidget;

namespace kx {
class TTrackBar2;
}

namespace movrafax {

// ExecuteDialog's results besides QDialog's Accepted (1) and Rejected, shown as 2.
inline constexpr int kPlayRecOk = 1;
inline constexpr int kPlayRecCancel = 2;
inline constexpr int kPlayRecSend = 6;

// How long a modem recording or play may wait for the engine to report its start.
inline constexpr double kVoiceStartTimeoutSeconds = 30;

class TPlayRecDlg : public QDialog, public TVoiceDialogLink {
 public:
  explicit TPlayRecDlg(QWidget* parent = nullptr);
  ~TPlayRecDlg() override;

  // Fills the dialog from the settings, shows it modally and stores what it changed: kPlayRecOk,
  // kPlayRecCancel or kPlayRecSend (the current voice file is then MainWorkBlock.VoiceFileName).
  int ExecuteDialog();
  // The steps of ExecuteDialog before and after the modal loop, for tests that show the dialog
  // themselves.
  void PrepareDialog();
  void FinishDialog(int result);

  // Another program changed the playback settings.
  void ReloadPlaybackSettings();
  // What the main window hands in from the current line.
  void ShowPreparing() override;
  void ModemPlayStarted() override;
  void ModemRecordStarted(const std::string& file) override;
  void ShowLineError(const std::string& text) override;
  // A Stop of modem work pressed for the user.
  void LineModeEnded() override;
  void SetPlayingState(bool on) override;
  bool Playing() const { return playing_; }
  // The line's idle status ends only what the engine plays: the sound card is not the line's.
  bool ModemPlaying() const override { return playing_ && !cardPlaying_; }
  bool Recording() const { return recording_; }
  bool StopEnabled() const;

  // Seconds of a steady clock; tests put their own clock here.
  double (*Clock)() = nullptr;
  // One tick of Timer1 (55 ms); public so that tests drive it.
  void Timer1Timer();
  // Sound-card recordings go to this file's folder under a temporary name first; the name the
  // file will have (also what MainWorkBlock.VoiceFileName holds after the recording).
  const std::string& PendingRecording() const { return cardRecordTarget_; }

  // Handlers named as the controls' events.
  void bbStartRecClick();
  void bbStartPlayClick();
  void bbStopPlayClick(bool byUser = true);
  void bbEraseClick();
  void bbOpenClick();
  void ApplyBtnClick();
  void OKBtnClick();
  void SendBtnClick();
  void cbUseAsClick(int index);
  void edFileNameChange();
  void tbLevelPChange();
  void cbQualityClick(int tag);
  void rbSourceClick(int tag);
  void rbDeviceClick(int tag);

  // The current voice file; SetCurrentFile also refreshes the buttons.
  void SetCurrentFile(const std::string& file);
  const std::string& CurrentFile() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void SetLanguageTexts();
  void SetRecordingState(bool on);
  void StopRecording();
  void FinishCardRecording();
  void ShowFileName();
  void EnableSources();
  void DisableSources();
  void SaveVoiceSettings();
  void TellManager();
  void DrawWaveform(const int16_t* samples, int count);
  void DrawLineSignal(const LineRecord* record);
  void PaintDiagram(QWidget* box, bool recording);
  std::string NewNameFromEdit() const;
  double Now() const;
  void ShowPlayTime(const std::string& text);

  // Recording side.
  QRadioButton *rbLineW = nullptr, *rbPhoneW = nullptr, *rbHeadPhoneW = nullptr, *rbCardW = nullptr;
  QSlider* tbLevelW = nullptr;
  QComboBox* cbWQuality = nullptr;
  QLabel* lbWQuality = nullptr;
  QWidget* rgRecFr = nullptr;
  QRadioButton *rbRecFr8000 = nullptr, *rbRecFr11025 = nullptr;
  QWidget* PaintBoxW = nullptr;
  QSpinBox* seMaxRecTime = nullptr;
  QProgressBar* Gauge2 = nullptr;
  QLabel *lbRecTime = nullptr, *lbFSize = nullptr;
  // Playback side.
  QRadioButton *rbLineP = nullptr, *rbPhoneP = nullptr, *rbHeadPhoneP = nullptr, *rbCardP = nullptr;
  QSlider* tbLevelP = nullptr;
  QComboBox* cbRQuality = nullptr;
  QWidget* PaintBoxP = nullptr;
  // File and progress.
  QWidget* Panel7 = nullptr;
  QLabel* pbSpectr = nullptr;
  QLineEdit* edFileName = nullptr;
  QToolButton *sbOpen = nullptr, *sbStartPlay = nullptr, *sbStopPlay = nullptr, *sbStartRec = nullptr,
              *sbErase = nullptr;
  kx::TTrackBar2* positionBar_ = nullptr;
  QLabel *lbPlayTime = nullptr, *lbDate = nullptr, *lbError = nullptr;
  QComboBox* cbUseAs = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *SendBtn = nullptr, *ApplyBtn = nullptr;
  QTimer* Timer1 = nullptr;
  // Captions set from the language file.
  QLabel *PanelRec = nullptr, *PanelPlay = nullptr, *lbLevelW = nullptr, *lbLevelP = nullptr,
         *lbSource = nullptr, *lbDest = nullptr, *lbPlayFName = nullptr, *lbRTime = nullptr, *lbPTime = nullptr,
         *lbDateCap = nullptr, *lbMaxRecTime = nullptr, *lbMaxRecTime1 = nullptr, *lbFileSize = nullptr,
         *lbUseAs = nullptr, *lbRQuality = nullptr, *lbRecFr = nullptr;

  bool recording_ = false;
  bool awaitingName_ = false;
  bool playing_ = false;
  bool playStartReset_ = false;
  bool dragging_ = false;
  bool cardRecording_ = false;
  bool cardPlaying_ = false;
  // A modem request the engine has not yet reported as started, and since when.
  bool modemRequestPending_ = false;
  double requestTime_ = 0;
  int32_t duration_ = 0;  // tenths of a second
  int32_t rememberedLimit_ = 30;
  double startTime_ = 0;
  std::string cardRecordTemp_, cardRecordTarget_;
  QImage waveform_;
  // The picture beside each source and device button.
  QHash<QRadioButton*, QLabel*> choicePictures_;
  bool filling_ = false;
};

}  // namespace movrafax

// The front panel's keys and the keyboard of the main window: how a key picture looks while it is
// pressed, and what each key does to the number field, the line and the engine.
#pragma once

#include <QObject>

#include <stdint.h>

#include <string>

class QKeyEvent;

namespace movrafax {

class TAnimatedImage;
class TKXForm1;
class TLineDisplay;
class TMainFace;

// Tags of the keys (their index in the skin's key sections).
enum TKeyTag : int {
  ktDigit0 = 0, ktLetterA = 10, ktStart = 14, ktStop = 15, ktFine = 16, ktAuto = 17, ktDial = 18, ktSep = 19,
  ktWait = 20, ktDel = 21, ktComma = 22, ktClear = 23, ktStar = 24, ktPound = 25, ktFlash = 26, ktTone = 27,
  ktSpeedDial1 = 28, ktConference = 36, ktMute = 37, ktSyncReplay = 38, ktRecord = 39, ktSpeakerDown = 40,
  ktSpeakerUp = 41, ktMicDown = 42, ktMicUp = 43, ktPlay = 44, ktPlayStop = 45, ktNext = 46, ktPrev = 47,
  ktLast = 48, ktFirst = 49, ktHandset2 = 50,
};

// The bit of AnswerMode that sends the line to synchronous replay.
inline constexpr uint16_t kSyncReplayBit = 0x400;

class TFrontKeys : public QObject {
 public:
  TFrontKeys(TKXForm1& form, TMainFace& face, TLineDisplay& display);

  // Hooks the mouse to the key pictures, lamps and labels the face has just made from the skin.
  void AttachControls();
  // The action of the key with `tag`, as its mouse-up runs it.
  void PressKey(int tag);
  // FormKeyDown: true when the key was taken.
  bool KeyDown(const QKeyEvent& event);

  void PressStart();
  void PressStop();
  void DialNumber();
  void SetSpeedDial(int n);
  // Entry n of the one-touch book in the phonebook's record dialog; the labels follow its OK.
  void EditSpeedDial(int n);
  void ToggleConference(bool on, bool send);
  void ToggleGreetingMute();
  void ToggleSyncReplay();
  void ToggleRecording(const std::string& caller);
  void ToggleAutoReceive();
  void Handset();
  // An answer-mode lamp (tags 2..5) or label (100..103).
  void AnswerModeClick(int tag);
  // Speaker (`microphone` false) or microphone level: a step of -1 or +1, or a segment's level.
  void StepVolume(bool microphone, int step);
  void SetVolumeLevel(bool microphone, int level);
  // Playback of the new voice messages: play, stop or pause, a move to message `index` (1-based),
  // and the tick that shows the time left and goes on to the next message.
  void Play();
  void StopPlayback();
  void MoveMessage(int index);
  void PlaybackTick();
  int PlayIndex() const { return playIndex_; }
  int VolumeLevel(bool microphone) const { return microphone ? micLevel_ : speakerLevel_; }
  // As the line's display shows it: the engine's line mode puts it down when a call ends.
  bool HandsetOffHook() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void NumberKey(int tag);
  void SendDtmf(const std::string& characters);
  bool InCall() const;
  bool WillSwitchOn(int tag) const;
  void ShowToggleKeys();
  void ShowVolume(bool microphone);
  void StoreVolume(bool microphone, int level);
  void PutHandset(bool offHook);
  void NotAvailable(const char* what);
  void SetKeyGlyph(const char* section, int glyph);
  void ShowCurrentMessage();
  void PlayFrom(int32_t positionMs);
  int Segments(bool microphone) const;

  TKXForm1& form_;
  TMainFace& face_;
  TLineDisplay& display_;
  int restoreGlyph_ = 0;
  bool greetingPlaying_ = false;
  bool syncReplayOffAtStop_ = false;
  int speakerLevel_ = 0, micLevel_ = 0;
  int playIndex_ = 1;
  bool playing_ = false, paused_ = false;
  int32_t pausedAt_ = 0;
};

}  // namespace movrafax

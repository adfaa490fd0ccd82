// "Папки и файлы — Служебные файлы" (shFol1): the files the answering machine plays and offers,
// one slot each: the fax offered to a remote poll, the greetings before a fax and before a voice
// message, the introductory and concluding greetings, the answering script for remote control,
// and the sound played into the line by the mute button. A slot has its tick box, its file shown
// in a read-only field, a browse button, and for greetings play, stop and, for a text or playlist
// greeting, edit buttons.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "movrafax/settings/pages/line_page.h"

class QLineEdit;
class QPushButton;
class QTimer;

namespace movrafax {

class TServiceFilesPage : public TLinePage {
 public:
  TServiceFilesPage(const TPageContext& context, QWidget* parent);

  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  void UpdateRules() override;
  void DefNames() override;

  // The slot numbers of the buttons' tags.
  enum : int { kPolling = 0, kIntroFax = 1, kIntroWav = 2, kGreeting = 3, kConcluding = 4, kScript = 8, kMute = 10 };
  const std::string& SlotFile(int slot) const;
  // Ticking a slot (cbPollingClick) and its browse button (btnScriptClick).
  void cbPollingClick(int slot);
  void btnScriptClick(int slot);
  // The script editor on the answering script (bbCallScriptEdClick).
  void bbCallScriptEdClick();
  // A greeting played as the line would: a text spoken with the default voice, a playlist's
  // files one after the other, a wave file on the sound card; stop ends whichever plays.
  void bbPlay1Click(int slot);
  void bbStop1Click(int slot);

 protected:
  std::span<const TControlText> Texts() const override;

 private:
  struct TSlot {
    int number = 0;
    const char* box = nullptr;
    const char* field = nullptr;
    int kind = 0;
    int play = 0;  // the number of its play, stop and edit buttons; 0 without
    QCheckBox* tick = nullptr;
    QLineEdit* edit = nullptr;
    QPushButton* browse = nullptr;
    QPushButton* playButton = nullptr;
    QPushButton* stopButton = nullptr;
    QPushButton* editButton = nullptr;
    std::string file, loadedFile;
    bool loadedOn = false;
  };
  std::atomic<int32_t> speechStop_{0};
  // Moves a playlist on while it plays.
  QTimer* playlistTimer_ = nullptr;
  TSlot& Slot(int number);
  const TSlot& Slot(int number) const;
  void ShowFile(TSlot& slot);
  void EditGreeting(const TSlot& slot);
  int32_t AnswerModeBits() const;
  int32_t VoiceSendBits() const;

  std::vector<TSlot> slots_;
  QCheckBox* cbBreakReplIn = nullptr;
  QSpinBox* seMuteRepl = nullptr;
  QPushButton* bbCallScriptEd = nullptr;
  bool loadedBreak_ = false;
  int32_t loadedMuteCount_ = 99;
  int32_t loadedAnswerMode_ = 0, loadedVoiceSend_ = 0;
};

}  // namespace movrafax

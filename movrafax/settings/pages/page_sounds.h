// "Интерфейс — Звуки" (shSnd0): the line's sound switch, which event sounds play and the wave file
// of each event.
#pragma once

#include <stdint.h>

#include <array>
#include <string>

#include "client/common/event_sounds.h"
#include "movrafax/settings/pages/settings_page.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace movrafax {

// The events in the order the page lists them.
inline constexpr std::array<int, kx::kEventSoundCount> kSoundEventOrder = {
    1, 2, 3, 4, 5, 6, 7, 8, 20, 22, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 23, 24, 25, 26};

// What the page stores: files by event number (index k-1).
struct TSounds {
  bool BeepAfterSend = true;
  int32_t SoundMask = 0x03FFFDFD;
  std::array<std::string, kx::kEventSoundCount> Files;
};

class TPageSounds : public TSettingsPage {
  Q_OBJECT

 public:
  explicit TPageSounds(QWidget* parent);
  void DefNames() override;
  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  TSounds ControlValues() const;

  // The file of the event chosen in the event box, shown in the file field.
  void cbSoundClick();
  // The file choice for the chosen event.
  void btnSoundClick();
  // Plays the file of the event at `row` of the list.
  void CheckListBox1DblClick(int row);

 private:
  void UpdateListEnabled();

  TSounds loaded_;
  // The keys as the file held them, so that a replaced missing file is stored.
  std::array<std::string, kx::kEventSoundCount> storedFiles_;
  std::array<std::string, kx::kEventSoundCount> files_;
  QCheckBox* cbAllowBeep = nullptr;
  QListWidget* CheckListBox1 = nullptr;
  QComboBox* cbSound = nullptr;
  QLineEdit* edSound = nullptr;
  QToolButton* btnSound = nullptr;
};

}  // namespace movrafax

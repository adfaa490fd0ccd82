// "Голос — Устройства" (shVoice3): through which device of the modem the line is used for outgoing
// calls, incoming calls, and recording from the line: the line alone, the line with the phone at
// the modem, the line with the modem's speaker, or the speakerphone. A choice is offered only when
// the chip's profile has the command for it.
#pragma once

#include <array>

#include "movrafax/settings/pages/line_page.h"

class QGroupBox;
class QLabel;
class QRadioButton;

namespace movrafax {

class TLineDevicesPage : public TLinePage {
 public:
  TLineDevicesPage(const TPageContext& context, QWidget* parent);

  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  // Another chip: its choices, each group back to the line alone.
  void UpdateRules() override;
  // A choice of a device beside the line, clicked by the user.
  void RadioButton2Click();

  // The tags of the choices, which are the stored values.
  static constexpr std::array<int32_t, 4> kTags = {0, 6, 7, 4};

 protected:
  std::span<const TControlText> Texts() const override;

 private:
  struct TGroup {
    const char* key;
    QGroupBox* box = nullptr;
    std::array<QRadioButton*, 4> choices{};
    int32_t loaded = 0;
  };
  // LoadLineDevices: every group's choices enabled by the chip's commands, the stored one chosen.
  void LoadLineDevices(bool stored);
  static int32_t Chosen(const TGroup& group, int32_t otherwise);

  std::array<TGroup, 3> groups_;
  // The note of a modem without the speakerphone mode.
  QLabel* lbSpeaker = nullptr;
  int32_t chip_ = -1;
  bool voiceDevicesHelpShown_ = false;
};

}  // namespace movrafax

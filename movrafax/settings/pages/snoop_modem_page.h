// "Регистрация звонков — Взаимодействие с модемом" (shSnoop3): how the program controls the modem
// while it watches the line, the hidden connection, and the timings that keep a recording going.
#pragma once

#include "movrafax/settings/pages/line_page.h"
#include "movrafax/settings/pages/snoop_mode.h"

class QRadioButton;

namespace movrafax {

class TSnoopModemPage : public TLinePage {
 public:
  TSnoopModemPage(const TPageContext& context, TSnoopMode& mode, QWidget* parent);

  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  void UpdateRules() override;

  void rbSNOOP_FullControlClick();
  // The rules that follow the hidden connection live on the signals page.
  std::function<void()> onHookChanged;
  bool HiddenConnection() const;

 protected:
  std::span<const TControlText> Texts() const override;

 private:
  TSnoopMode& mode_;
  int32_t loadedT_[3] = {0, 0, 0};
  QRadioButton* rbSNOOP_FullControl = nullptr;
  QRadioButton* rbSNOOP_TAPIControl = nullptr;
  QCheckBox* cbSNOOP_ResetRegister = nullptr;
  QCheckBox* cbSNOOP_ModemHook = nullptr;
  QCheckBox* cbSNOOP_OnHook = nullptr;
  QCheckBox* cbSNOOP_ONLYLOCALPHONE = nullptr;
  QSpinBox* seBlocking_[3] = {nullptr, nullptr, nullptr};
};

}  // namespace movrafax

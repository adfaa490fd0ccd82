// "Регистрация звонков — Общие" (shSnoop): which calls the engine registers and records on a line
// shared with a telephone, the Caller ID request, the warning played into the line, and the
// limits of a recording. It stores the SnoopMode word the registration pages build together.
#pragma once

#include "movrafax/settings/pages/line_page.h"
#include "movrafax/settings/pages/snoop_mode.h"

class QLineEdit;

namespace movrafax {

class TSnoopPage : public TLinePage {
 public:
  TSnoopPage(const TPageContext& context, TSnoopMode& mode, QWidget* parent);

  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  void UpdateRules() override;

  void cbSNOOP_OutOnClick();
  void cbSNOOP_InOnClick();
  void cbSNOOP_InAONOnClick();

 protected:
  std::span<const TControlText> Texts() const override;

 private:
  struct TValues {
    bool CutNumber = true;
    int32_t AonTime1 = 60, AonTime2 = 100, AonRetries = 4;
    std::string Warning;
    int32_t RecTime = 3600;  // seconds; the page shows minutes
    int32_t OutPause = 7;
  };
  TValues Current() const;

  TSnoopMode& mode_;
  TValues loaded_;
  QCheckBox* cbSNOOP_OutOn = nullptr;
  QCheckBox* cbSNOOP_OutRecord = nullptr;
  QCheckBox* cbSNOOP_InOn = nullptr;
  QCheckBox* cbSNOOP_InRecord = nullptr;
  QCheckBox* cbSNOOP_InAONOn = nullptr;
  QSpinBox* seSnoopAonTime1 = nullptr;
  QSpinBox* seSnoopAonTime2 = nullptr;
  QSpinBox* seSnoopAonRetries = nullptr;
  QCheckBox* cbSNOOP_CutNumber = nullptr;
  QCheckBox* cbSNOOP_Warning = nullptr;
  QLineEdit* edSnoopWarning = nullptr;
  QSpinBox* seSnoopRecTime = nullptr;
  QSpinBox* seSnoopOutPause = nullptr;
};

}  // namespace movrafax

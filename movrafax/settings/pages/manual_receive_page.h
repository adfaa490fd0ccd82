// "Ручной" of the reception branch (shRec0): what follows a fax taken by hand, and the Caller ID
// request when the modem goes off hook for it.
#pragma once

#include "movrafax/settings/pages/line_page.h"

namespace movrafax {

class TManualReceivePage : public TLinePage {
 public:
  TManualReceivePage(const TPageContext& context, QWidget* parent);

  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  void UpdateRules() override;

 protected:
  std::span<const TControlText> Texts() const override;

 private:
  bool loadedOpenManRecFile_ = true;
  bool loadedAonManual_ = true;
  QCheckBox* cbOpenManRecFile = nullptr;
  QCheckBox* cbAONManual = nullptr;
};

}  // namespace movrafax

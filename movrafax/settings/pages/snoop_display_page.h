// "Регистрация звонков — Отображение и озвучивание" (shSnoop4): the caller's window and the spoken
// number for the calls found while the line is watched, incoming and outgoing apart.
#pragma once

#include "movrafax/settings/pages/line_page.h"

namespace movrafax {

class TSnoopDisplayPage : public TLinePage {
 public:
  TSnoopDisplayPage(const TPageContext& context, QWidget* parent);

  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;

 protected:
  std::span<const TControlText> Texts() const override;

 private:
  int32_t Bits(QCheckBox* in, QCheckBox* out) const;

  int32_t loadedShow_ = 1, loadedSpeak_ = 1;
  QCheckBox* cbShowAONPanelIn = nullptr;
  QCheckBox* cbShowAONPanelOut = nullptr;
  QCheckBox* cbSpeakAONIn = nullptr;
  QCheckBox* cbSpeakAONOut = nullptr;
};

}  // namespace movrafax

// "Преобразование текста в речь — Дополнительные" (shTTS1): the phrases the voice speaks around
// numbers and message counts. Default puts the built-in phrases into the edits only.
#pragma once

#include <array>

#include "movrafax/settings/pages/line_page.h"

class QLineEdit;

namespace movrafax {

class TTTSPhrasesPage : public TLinePage {
 public:
  TTTSPhrasesPage(const TPageContext& context, QWidget* parent);

  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  void SetDefaultTTSPhrases();

 protected:
  std::span<const TControlText> Texts() const override;

 private:
  std::array<std::string, 6> loaded_;
  std::array<QLineEdit*, 8> edits_{};  // the six stored phrases, then the two fax counts
};

}  // namespace movrafax

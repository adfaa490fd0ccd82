// "Регистрация звонков — Набираемый номер" (shSnoop2): whether the number dialled on the parallel
// telephone is worked out with the dial rules, and the rules themselves, the engine's file
// Service/DialRules.ini. The file is read when the page is first shown and written only when its
// text was edited.
#pragma once

#include "movrafax/settings/pages/line_page.h"
#include "movrafax/settings/pages/snoop_mode.h"

class QPlainTextEdit;

namespace movrafax {

class TDialRulesPage : public TLinePage {
 public:
  TDialRulesPage(const TPageContext& context, TSnoopMode& mode, QWidget* parent);

  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override {}

  void shSnoop2Show();
  bool DialRulesChanged() const { return changed_; }

 protected:
  std::span<const TControlText> Texts() const override;
  void showEvent(QShowEvent* event) override;

 private:
  TSnoopMode& mode_;
  bool loadedRules_ = false;
  bool changed_ = false;
  QCheckBox* cbSNOOP_DialRules = nullptr;
  QPlainTextEdit* MemoSNOOP_DialRules = nullptr;
};

// Service/DialRules.ini of the data folder.
std::string DialRulesFileName();

}  // namespace movrafax

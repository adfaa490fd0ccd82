// "Переопределение" of the Caller ID branch (shAON4): the substitution rules of redefine.ini, one
// a caller number, listed with their comments and edited below the list. Unlike the other pages
// it writes the file at once on "Применить" and "Удалить"; a failed write is shown and the list
// keeps what the file holds.
#pragma once

#include <memory>

#include "movrafax/settings/pages/line_page.h"
#include "movrafax/settings/pages/subst_rules.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace movrafax {

class TSubstPage : public TLinePage {
 public:
  TSubstPage(const TPageContext& context, QWidget* parent);

  void LoadPage() override;
  bool SavePage(TSettingsBatch&) override { return true; }
  void PageSaved() override {}
  void DefNames() override;
  void UpdateRules() override;

  // Handlers named as the controls' events.
  void FillSubstList();
  void lvSubstClick();
  void bbAddClick();
  void bbApplyClick();
  void bbRemoveClick();
  void edSubstPhoneChange();

  const TSubstFile& Rules() const { return *file_; }

 protected:
  std::span<const TControlText> Texts() const override;

 private:
  void ResetSubstEditor();
  void UpdateSubstRemoveButton();
  void UpdateOptionFields();
  void ShowRows();
  // Writes the list; on a failure the error is shown and the list is the file's again.
  bool WriteRules(const char* handler);
  TSubstRule EditorRule() const;

  std::unique_ptr<TSubstFile> file_;
  QTreeWidget* lvSubst = nullptr;
  QPushButton* bbAdd = nullptr;
  QPushButton* bbRemove = nullptr;
  QPushButton* bbGetPNumber = nullptr;
  QPushButton* bbApply = nullptr;
  QLineEdit* edSubstPhone = nullptr;
  QLineEdit* edComment = nullptr;
  QCheckBox* cbSubstRepl = nullptr;
  QLineEdit* edReplNew = nullptr;
  QPushButton* btnReplNew = nullptr;
  QCheckBox* cbSubstFax = nullptr;
  QCheckBox* cbFaxOn = nullptr;
  QCheckBox* cbSubstRec = nullptr;
  QSpinBox* seSubstTime = nullptr;
  QCheckBox* cbSubstNCall = nullptr;
  QSpinBox* seSubstNCall = nullptr;
};

}  // namespace movrafax

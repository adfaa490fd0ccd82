// "Действия после приема" (shFwd0b): whether the engine runs the message rules after a reception,
// and the editor of the first rule of Service/incalls.kxt: mail the message (or a notice) to an
// address, put it into a folder, or run a program.
#pragma once

#include <stdint.h>

#include <string>

#include "movrafax/settings/pages/message_rule_file.h"
#include "movrafax/settings/pages/settings_page.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabBar;

namespace movrafax {

class TFrameExecAppl;

inline constexpr int32_t kEMailRulesOn = 0x02, kEMailImmediately = 0x04;

// Service/incalls.kxt of the data folder.
std::string RuleFileName();

class TPageMessageRules : public TSettingsPage {
  Q_OBJECT

 public:
  explicit TPageMessageRules(QWidget* parent);

  void DefNames() override;
  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;

  // The rule as the controls hold it.
  TShownRule ShownRule() const;
  // True when the rules are on, the action mails and an address lacks "@".
  bool CheckRuleEmail() const;
  const TMessageRuleFile& File() const { return file_; }

  void cbActionClick();
  void cbNoMessageClick();
  void bbEditTextClick();
  void edBodyTextExit();
  void btnCopyFolderClick();

 private:
  int SelectedKind() const;
  void ShowRule(const TShownRule& rule);
  void ShowBodyLines();
  void FillActions(bool withProgram);
  std::string ActionCaption(int kind) const;

  TMessageRuleFile file_;
  std::vector<std::string> savedLines_;
  int32_t loadedOption_ = 0;
  uint32_t RuleMsgTypes = kRuleFax | kRuleVoice;
  std::vector<std::string> RuleBodyLines;
  TShownRule loadedRule_;

  QCheckBox* cbEM_ExecTask = nullptr;
  QCheckBox* cbSendImmediately = nullptr;
  QTabBar* TabControl1 = nullptr;
  QComboBox* cbAction = nullptr;
  QGroupBox* gbMailContent = nullptr;
  QLineEdit* edNameFrom = nullptr;
  QLineEdit* edEMailFrom = nullptr;
  QLineEdit* edEMail_ICQ = nullptr;
  QLineEdit* edSubject = nullptr;
  QLineEdit* edBodyText = nullptr;
  QLabel* lbBodyText = nullptr;
  QPushButton* bbEditText = nullptr;
  QCheckBox* cbAttach = nullptr;
  QCheckBox* cbNoMessage = nullptr;
  QWidget* folderPanel_ = nullptr;
  QLineEdit* edCopyFolder = nullptr;
  QPushButton* btnCopyFolder = nullptr;
  QRadioButton* rbCopy = nullptr;
  QRadioButton* rbMove = nullptr;
  TFrameExecAppl* ExecFrame = nullptr;
};

}  // namespace movrafax

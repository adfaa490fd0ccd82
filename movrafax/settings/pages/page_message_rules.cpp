/*
 * Edits one message rule and the two option bits that govern the rules, carrying both between the
 * controls, the main ini and the rule file. LoadPage reads the option word and the rule, ShowRule
 * spreads the rule over the controls, and ShownRule gathers it back for SavePage and PageSaved.
 * The item data of the action combo box holds the rule kind and decides which of three panels is
 * visible. Two values live beside the controls: the message type mask and the full body text, of
 * which the line edit shows the first line. SavePage changes a copy of the rule file, so a failed
 * save leaves the loaded one as it was.
 */
#include "movrafax/settings/pages/page_message_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "client/common/lang_qt.h"
#include "client/common/lang_sections.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/window_helpers.h"
#include "movrafax/settings/pages/edit_text_form.h"
#include "movrafax/settings/pages/frame_exec_appl.h"
#include "movrafax/program_settings.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

// The first column repeats the object names set in the constructor, so a name changed there has to
// change here too.
const TControlText kTexts[] = {
    {"cbEM_ExecTask", "Включить", "cFExecTask", lsMovraFax},
    {"cbSendImmediately", "Доставлять немедленно после получения сообщения", "cFSendI", lsMovraFax},
    {"lbAction", "Действие", "cFAction", lsMovraFax},
    {"gbMailContent", "Содержание письма", "cFContent", lsMovraFax},
    {"lbNameFrom", "Имя отправителя:", "cFNameFrom", lsMovraFax},
    {"lbEMailFrom", "E-mail отправителя:", "cFEMailFrom", lsMovraFax},
    {"lbSubject", "Тема", "cFSubj", lsMovraFax},
    {"lbEMail_ICQ", "E-mail получателя:", "cFEMail", lsMovraFax},
    {"cbAttach", "Вложить сообщение в письмо", "cFAttMes", lsMovraFax},
    {"cbNoMessage", "Отправить уведомление, даже если сообщение не получено", "cFNoMes", lsMovraFax},
    {"lbUsers", "Папка", "capFolder", lsCommon},
    {"rbCopy", "копировать", "cpdCopyToOutlook", lsMovraFax},
    {"rbMove", "перемещать", "cpdMoveToOutlook", lsMovraFax},
    {"btnFilter", "Настроить фильтр", "cFSFilter", lsMovraFax},
    {"btnAddRule", "Добавить", "cpdAdd", lsMovraFax},
    {"btnCopyRule", "Копировать", "cFCopy", lsMovraFax},
    {"btnRemoveRule", "Удалить", "cDelete", lsCommon},
};

// fromStdString reads the bytes as UTF-8, which matches the toStdString calls that take the texts
// back.
QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Nothing is put between the folder and the name, so DataPath has to end with a separator.
std::string RuleFileName() { return kx::DataPath + "Service/incalls.kxt"; }

TPageMessageRules::TPageMessageRules(QWidget* parent) : TSettingsPage("shFwd0b", parent) {
  auto* outer = new QVBoxLayout(this);
  cbEM_ExecTask = Add<QCheckBox>(outer, "cbEM_ExecTask");
  cbSendImmediately = Add<QCheckBox>(outer, "cbSendImmediately");
  auto* tabs = new QHBoxLayout;
  TabControl1 = new QTabBar(this);
  TabControl1->setObjectName("TabControl1");
  // The tab starts without a caption. DefNames writes it to index 0, so the tab has to exist
  // before DefNames runs.
  TabControl1->addTab(QString());
  tabs->addWidget(TabControl1, 1);
  // One rule is edited; these buttons stay without behaviour.
  for (const char* name : {"btnFilter", "btnAddRule", "btnCopyRule", "btnRemoveRule"}) {
    auto* button = new QPushButton(this);
    button->setObjectName(name);
    button->setEnabled(false);
    tabs->addWidget(button);
  }
  outer->addLayout(tabs);
  cbAction = AddCombo(outer, "cbAction");
  // The label is looked up as lb_cbAction and renamed to match the lbAction row of kTexts.
  if (auto* label = findChild<QLabel*>("lb_cbAction")) label->setObjectName("lbAction");

  gbMailContent = new QGroupBox(this);
  gbMailContent->setObjectName("gbMailContent");
  auto* mail = new QFormLayout(gbMailContent);
  auto row = [this](QGroupBox* box, QFormLayout* form, const char* labelName, const char* editName) {
    auto* label = new QLabel(box);
    label->setObjectName(labelName);
    auto* edit = new QLineEdit(box);
    edit->setObjectName(editName);
    form->addRow(label, edit);
    return edit;
  };
  edNameFrom = row(gbMailContent, mail, "lbNameFrom", "edNameFrom");
  edEMailFrom = row(gbMailContent, mail, "lbEMailFrom", "edEMailFrom");
  edEMail_ICQ = row(gbMailContent, mail, "lbEMail_ICQ", "edEMail_ICQ");
  edSubject = row(gbMailContent, mail, "lbSubject", "edSubject");
  lbBodyText = new QLabel(gbMailContent);
  lbBodyText->setObjectName("lbBodyText");
  auto* body = new QHBoxLayout;
  edBodyText = new QLineEdit(gbMailContent);
  edBodyText->setObjectName("edBodyText");
  bbEditText = new QPushButton("...", gbMailContent);
  bbEditText->setObjectName("bbEditText");
  body->addWidget(edBodyText, 1);
  body->addWidget(bbEditText);
  mail->addRow(lbBodyText, body);
  cbAttach = new QCheckBox(gbMailContent);
  cbAttach->setObjectName("cbAttach");
  mail->addRow(cbAttach);
  cbNoMessage = new QCheckBox(gbMailContent);
  cbNoMessage->setObjectName("cbNoMessage");
  mail->addRow(cbNoMessage);
  outer->addWidget(gbMailContent);

  folderPanel_ = new QWidget(this);
  folderPanel_->setObjectName("PanelFolder");
  auto* folder = new QVBoxLayout(folderPanel_);
  folder->setContentsMargins(0, 0, 0, 0);
  auto* lbUsers = new QLabel(folderPanel_);
  lbUsers->setObjectName("lbUsers");
  folder->addWidget(lbUsers);
  auto* path = new QHBoxLayout;
  edCopyFolder = new QLineEdit(folderPanel_);
  edCopyFolder->setObjectName("edCopyFolder");
  btnCopyFolder = new QPushButton("...", folderPanel_);
  btnCopyFolder->setObjectName("btnCopyFolder");
  path->addWidget(edCopyFolder, 1);
  path->addWidget(btnCopyFolder);
  folder->addLayout(path);
  // Both radio buttons have folderPanel_ as parent, and Qt makes siblings exclusive, so ticking
  // one clears the other.
  rbCopy = new QRadioButton(folderPanel_);
  rbCopy->setObjectName("rbCopy");
  rbMove = new QRadioButton(folderPanel_);
  rbMove->setObjectName("rbMove");
  folder->addWidget(rbCopy);
  folder->addWidget(rbMove);
  outer->addWidget(folderPanel_);

  ExecFrame = new TFrameExecAppl(this);
  outer->addWidget(ExecFrame);
  outer->addStretch(1);

  // The signals are connected last because cbActionClick uses all three panels, ExecFrame among
  // them.
  connect(cbAction, &QComboBox::currentIndexChanged, this, &TPageMessageRules::cbActionClick);
  // setChecked does not emit clicked, so filling the box in ShowRule leaves RuleMsgTypes alone.
  // Only the user's own click changes the mask.
  connect(cbNoMessage, &QCheckBox::clicked, this, &TPageMessageRules::cbNoMessageClick);
  connect(bbEditText, &QPushButton::clicked, this, &TPageMessageRules::bbEditTextClick);
  connect(edBodyText, &QLineEdit::editingFinished, this, &TPageMessageRules::edBodyTextExit);
  connect(btnCopyFolder, &QPushButton::clicked, this, &TPageMessageRules::btnCopyFolderClick);
}

void TPageMessageRules::DefNames() {
  ApplyTexts(kTexts);
  ExecFrame->DefNames();
  TabControl1->setTabText(0, kx::LangText("Правило", "cFRules", lsMovraFax) + " 1");
  // More than two items mean that the program action is on offer, and a change of language must
  // not drop it. On the first call the list is empty, so mail and folder alone are added.
  FillActions(cbAction->count() > 2);
  ShowBodyLines();
}

// Captions exist for the three kinds that the combo box can hold; another kind, such as
// kRuleForward, gives an empty string.
std::string TPageMessageRules::ActionCaption(int kind) const {
  switch (kind) {
    case kRuleMail: return kx::GetLangConst("Переслать по e-mail", "cFAction0", lsMovraFax);
    case kRuleFolder: return kx::GetLangConst("Поместить в указанную папку", "cFAction3", lsMovraFax);
    case kRuleExec: return kx::GetLangConst("Запустить программу", "cFAction5", lsMovraFax);
    default: return {};
  }
}

// Rebuilds the list in the current language and keeps the selection. The kind is read before
// clear() drops the current item, and is found again by item data because the captions may have
// changed.
void TPageMessageRules::FillActions(bool withProgram) {
  const int kind = SelectedKind();
  // Without the blocker, clear() and the first addItem would run cbActionClick for selections that
  // exist only during the rebuild.
  QSignalBlocker block(cbAction);
  cbAction->clear();
  for (int k : {kRuleMail, kRuleFolder}) cbAction->addItem(Q(ActionCaption(k)), k);
  // A rule that runs a program shows it, not an empty page.
  if (withProgram) cbAction->addItem(Q(ActionCaption(kRuleExec)), kRuleExec);
  // addItem on an empty combo box selects item 0 by itself. For a kind that is not in the list
  // findData returns -1, and setting that index takes the selection away again.
  cbAction->setCurrentIndex(cbAction->findData(kind));
}

// The explicit -1 keeps "nothing selected" apart from a real kind, since toInt() of an empty item
// value would give 0.
int TPageMessageRules::SelectedKind() const {
  return cbAction->currentIndex() >= 0 ? cbAction->currentData().toInt() : -1;
}

void TPageMessageRules::LoadPage() {
  loadedOption_ = kx::ReadIniInteger("EMail", "EMailOption", 0);
  cbEM_ExecTask->setChecked(loadedOption_ & kEMailRulesOn);
  cbSendImmediately->setChecked(loadedOption_ & kEMailImmediately);
  std::string error;
  // When the file cannot be opened, the two option boxes are already filled but the rule controls
  // keep their former content, and the page is disabled.
  if (!file_.Open(RuleFileName(), kRuleMail, &error)) {
    ShowPageError("OpenRuleFile", error);
    setEnabled(false);
    return;
  }
  // Needed when an earlier load failed and left the page disabled.
  setEnabled(true);
  // The lines as they are on disk; SavePage compares against them to see whether the file has to
  // be written.
  savedLines_ = file_.lines();
  TShownRule rule;
  file_.LoadRule(rule);
  loadedRule_ = rule;
  // The list has to be complete before ShowRule looks up the kind in it, otherwise a program rule
  // would find no item.
  FillActions(rule.kind == kRuleExec);
  ShowRule(rule);
}

void TPageMessageRules::ShowRule(const TShownRule& rule) {
  // A kind without an item, such as kRuleForward, leaves the box unselected, and cbActionClick
  // then hides all three panels.
  cbAction->setCurrentIndex(cbAction->findData(rule.kind));
  RuleMsgTypes = rule.msgTypes;
  edNameFrom->setText(Q(rule.fromName));
  edEMailFrom->setText(Q(rule.fromAddress));
  edEMail_ICQ->setText(Q(rule.toAddress));
  edSubject->setText(Q(rule.subject));
  RuleBodyLines = rule.body;
  edBodyText->setText(RuleBodyLines.empty() ? QString() : Q(RuleBodyLines.front()));
  cbAttach->setChecked(rule.attach);
  // The same bit also fills the box in ExecFrame further down. Which of the two boxes counts on
  // saving depends on the kind.
  cbNoMessage->setChecked(rule.msgTypes & kRuleNoMessage);
  edCopyFolder->setText(Q(rule.folder));
  (rule.move ? rbMove : rbCopy)->setChecked(true);
  ExecFrame->edExecAppl->setText(Q(rule.program));
  ExecFrame->edExecPar->setText(Q(rule.parameters));
  ExecFrame->cbExecNoMessage->setChecked(rule.msgTypes & kRuleNoMessage);
  // Called directly because setCurrentIndex emits nothing when the index stays the same, for
  // example when a mail rule is loaded while mail is already selected.
  cbActionClick();
  ShowBodyLines();
}

// Starts from the loaded rule, so whatever the page has no control for passes through unchanged.
TShownRule TPageMessageRules::ShownRule() const {
  TShownRule rule = loadedRule_;
  rule.kind = SelectedKind();
  // A forward rule cannot be shown in the combo box, so its kind reads as -1. Unless the user
  // picks another action, the original kind is put back and the rule survives a save.
  if (rule.kind < 0 && loadedRule_.kind == kRuleForward) rule.kind = kRuleForward;
  rule.msgTypes = RuleMsgTypes;
  // For a program rule the box in ExecFrame decides the bit. For the other kinds RuleMsgTypes
  // already has it from cbNoMessageClick.
  if (rule.kind == kRuleExec) {
    rule.msgTypes = ExecFrame->cbExecNoMessage->isChecked() ? rule.msgTypes | kRuleNoMessage
                                                            : rule.msgTypes & ~kRuleNoMessage;
  }
  rule.fromName = edNameFrom->text().toStdString();
  rule.fromAddress = edEMailFrom->text().trimmed().toStdString();
  rule.toAddress = edEMail_ICQ->text().trimmed().toStdString();
  rule.subject = edSubject->text().toStdString();
  rule.body = RuleBodyLines;
  // The first line comes from the control itself, as the edit may not have reported its end yet.
  // With a body of "a", "b" and "x" in the edit the result is "x", "b"; an empty body becomes a
  // single line.
  const std::string first = edBodyText->text().toStdString();
  if (rule.body.empty()) rule.body.push_back(first);
  else rule.body.front() = first;
  rule.attach = cbAttach->isChecked();
  rule.move = rbMove->isChecked();
  rule.folder = edCopyFolder->text().trimmed().toStdString();
  rule.program = ExecFrame->edExecAppl->text().trimmed().toStdString();
  rule.parameters = ExecFrame->edExecPar->text().trimmed().toStdString();
  return rule;
}

// True means that the rule must not be saved. An empty address has no "@" either, so it counts as
// well; with the rules switched off or another action chosen nothing is checked.
bool TPageMessageRules::CheckRuleEmail() const {
  if (!cbEM_ExecTask->isChecked() || SelectedKind() != kRuleMail) return false;
  return edEMailFrom->text().indexOf('@') < 0 || edEMail_ICQ->text().indexOf('@') < 0;
}

// The address check comes first, so a refused rule puts nothing into the batch.
bool TPageMessageRules::SavePage(TSettingsBatch& batch) {
  if (CheckRuleEmail()) {
    kx::ShowWarningMsg(kx::GetLangConst("В созданном правиле не указан E-mail получателя или отправителя",
                                        "mesInvalidEmail", lsMovraFax));
    return false;
  }
  // Bit 0 is the engine's delivery state: it stays as the file has it.
  int32_t option = kx::ReadIniInteger("EMail", "EMailOption", loadedOption_) & ~(kEMailRulesOn | kEMailImmediately);
  // The word was read afresh and only bits 0x02 and 0x04 are replaced. A word of 0x03 with the
  // first box clear and the second ticked goes to 0x01 and then to 0x05.
  if (cbEM_ExecTask->isChecked()) option |= kEMailRulesOn;
  if (cbSendImmediately->isChecked()) option |= kEMailImmediately;
  batch.Int("EMail", "EMailOption", loadedOption_, option);
  // Without a loaded rule file the option word is all there is to save.
  if (!file_.loaded()) return true;
  std::string error;
  const int kind = SelectedKind();
  const std::string comment =
      kx::GetLangConst("Действия после приема", "cPageFwd0", lsMovraFax) + (kind >= 0 ? ": " + ActionCaption(kind) : "");
  // The edits go to a copy. file_ and savedLines_ take them over only after StoreRule and Save
  // have succeeded, so after a failure the next attempt starts from the same state.
  TMessageRuleFile edited = file_;
  if (!edited.StoreRule(ShownRule(), comment, &error)) {
    kx::ShowWarningMsg(kx::GetLangConst("Строка текста письма не может содержать символ \"[\"", "mesRuleBracket",
                                        lsMovraFax) +
                       ": " + error);
    return false;
  }
  // Unchanged lines skip the write, so saving other settings does not touch the rule file.
  if (edited.lines() != savedLines_ && !edited.Save(RuleFileName(), &error)) {
    ShowPageError("SaveRuleFile", error);
    return false;
  }
  file_ = edited;
  savedLines_ = file_.lines();
  return true;
}

void TPageMessageRules::PageSaved() {
  // Read back instead of rebuilt from the boxes, which also picks up the present bit 0. The batch
  // has to be written before this call for the new bits to be seen.
  loadedOption_ = kx::ReadIniInteger("EMail", "EMailOption", 0);
  // The model writes the word again on its own saves.
  Settings.EMailOptions = loadedOption_;
  // The saved rule becomes the base for the next ShownRule, with a forward kind carried over.
  loadedRule_ = ShownRule();
}

void TPageMessageRules::cbActionClick() {
  const int kind = SelectedKind();
  gbMailContent->setVisible(kind == kRuleMail);
  folderPanel_->setVisible(kind == kRuleFolder);
  ExecFrame->setVisible(kind == kRuleExec);
}

void TPageMessageRules::cbNoMessageClick() {
  // Only the one bit changes; the message types in the mask stay as the rule had them.
  RuleMsgTypes = cbNoMessage->isChecked() ? RuleMsgTypes | kRuleNoMessage : RuleMsgTypes & ~kRuleNoMessage;
}

void TPageMessageRules::bbEditTextClick() {
  // Takes over text still pending in the line edit, so the form opens with what the user sees and
  // with at least one line.
  edBodyTextExit();
  TEditTextForm form(this);
  form.SetLines(RuleBodyLines);
  // Cancelling drops the form's changes, but the first line taken over above stays.
  if (form.exec() != QDialog::Accepted) return;
  RuleBodyLines = form.Lines();
  edBodyText->setText(Q(RuleBodyLines.front()));
  ShowBodyLines();
}

// Replaces the first line only; the further lines, which the edit does not show, are kept.
void TPageMessageRules::edBodyTextExit() {
  const std::string text = edBodyText->text().toStdString();
  if (RuleBodyLines.empty()) RuleBodyLines.push_back(text);
  else if (RuleBodyLines.front() != text) RuleBodyLines.front() = text;
}

// With three lines the caption ends in "(строка 1 из 3)" and the tooltip lists them all. With
// fewer than two the tooltip is emptied, so that an earlier text does not linger.
void TPageMessageRules::ShowBodyLines() {
  QString caption = kx::LangText("Текст письма", "cFText", lsMovraFax);
  if (RuleBodyLines.size() >= 2) {
    caption += " (" + kx::LangText("строка 1 из %s", "cpdBodyStrings", lsMovraFax)
                          .replace("%s", QString::number(RuleBodyLines.size())) + ")";
    QStringList all;
    for (const std::string& line : RuleBodyLines) all << Q(line);
    edBodyText->setToolTip(all.join("\n"));
  } else {
    edBodyText->setToolTip(QString());
  }
  lbBodyText->setText(caption);
}

void TPageMessageRules::btnCopyFolderClick() {
  std::string folder;
  // The path changes only when BrowseForFolder returns true.
  if (kx::BrowseForFolder(this, edCopyFolder->text().toStdString(), folder)) edCopyFolder->setText(Q(folder));
}

}  // namespace movrafax

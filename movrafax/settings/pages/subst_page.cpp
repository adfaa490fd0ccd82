#include "movrafax/settings/pages/subst_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "client/common/lang_sections.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/program_launch.h"
#include "movrafax/line_settings.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

const TControlText kTexts[] = {
    {"bbAdd", "Добавить", "cpdSubstAdd", lsMovraFax},
    {"bbGetPNumber", "Выбрать", "csdGetPNumber", lsMovraFax},
    {"bbRemove", "Удалить", "cDelete", lsCommon},
    {"bbApply", "Применить", "cApply", lsCommon},
    {"lb_edSubstPhone", "Номер", "cpdSubstNumber", lsMovraFax},
    {"lb_edComment", "Примечание", "cpdSubstNote", lsMovraFax},
    {"cbSubstRepl", "Реплика", "cpdSubstRepl", lsMovraFax},
    {"cbSubstFax", "Факс", "cFax", lsCommon},
    {"cbFaxOn", "Разрешить прием факса", "cpdFaxOn", lsMovraFax},
    {"cbSubstRec", "Запись", "cpdWrite", lsMovraFax},
    {"lb_seSubstTime_unit", "с", "cSec", lsCommon},
    {"cbSubstNCall", "Гудки в линию", "cpdSubstNCall", lsMovraFax},
};

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TSubstPage::TSubstPage(const TPageContext& context, QWidget* parent)
    : TLinePage("shAON4", context, parent), file_(std::make_unique<TSubstFile>(SubstFileName())) {
  lvSubst = new QTreeWidget(this);
  lvSubst->setObjectName("lvSubst");
  lvSubst->setColumnCount(2);
  lvSubst->setRootIsDecorated(false);
  lvSubst->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvSubst->setSortingEnabled(false);
  pageLayout()->addWidget(lvSubst, 1);
  auto* buttons = new QHBoxLayout;
  for (auto [button, name] : {std::pair{&bbAdd, "bbAdd"}, std::pair{&bbRemove, "bbRemove"}, std::pair{&bbGetPNumber, "bbGetPNumber"},
                              std::pair{&bbApply, "bbApply"}}) {
    *button = new QPushButton(this);
    (*button)->setObjectName(name);
    buttons->addWidget(*button);
  }
  buttons->addStretch(1);
  pageLayout()->addLayout(buttons);
  auto field = [this](const char* name) {
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(this);
    label->setObjectName(QString("lb_") + name);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    label->setBuddy(edit);
    row->addWidget(label);
    row->addWidget(edit, 1);
    pageLayout()->addLayout(row);
    return edit;
  };
  edSubstPhone = field("edSubstPhone");
  edComment = field("edComment");
  cbSubstRepl = AddCheck("cbSubstRepl");
  edReplNew = new QLineEdit(this);
  edReplNew->setObjectName("edReplNew");
  auto* greetingRow = new QHBoxLayout;
  greetingRow->addWidget(edReplNew, 1);
  btnReplNew = new QPushButton("...", this);
  btnReplNew->setObjectName("btnReplNew");
  btnReplNew->setFixedWidth(btnReplNew->fontMetrics().horizontalAdvance("...") + 24);
  greetingRow->addWidget(btnReplNew);
  pageLayout()->addLayout(greetingRow);
  // A sound file chosen is the rule's greeting; cancelled, nothing changes.
  connect(btnReplNew, &QPushButton::clicked, this, [this] {
    std::string name = edReplNew->text().toStdString();
    if (!SelectFile || !SelectFile(5, name)) return;
    edReplNew->setText(Q(name));
    cbSubstRepl->setChecked(true);
  });
  cbSubstFax = AddCheck("cbSubstFax");
  cbFaxOn = AddCheck("cbFaxOn");
  cbSubstRec = AddCheck("cbSubstRec");
  seSubstTime = AddSpinRow("seSubstTime", 0, 9999, 5);
  cbSubstNCall = AddCheck("cbSubstNCall");
  seSubstNCall = AddSpinRow("seSubstNCall", 0, 999);
  connect(lvSubst, &QTreeWidget::itemSelectionChanged, this, [this] { lvSubstClick(); });
  connect(bbAdd, &QPushButton::clicked, this, [this] { bbAddClick(); });
  connect(bbApply, &QPushButton::clicked, this, [this] { bbApplyClick(); });
  connect(bbRemove, &QPushButton::clicked, this, [this] { bbRemoveClick(); });
  // The phonebook program, to look a number up.
  connect(bbGetPNumber, &QPushButton::clicked, this, [] { kx::ExecuteProgram(kx::ProgramPath + "phonedesk", {}, true, nullptr); });
  connect(edSubstPhone, &QLineEdit::textChanged, this, [this] { edSubstPhoneChange(); });
  connect(edComment, &QLineEdit::textChanged, this, [this] { edSubstPhoneChange(); });
  for (QCheckBox* box : {cbSubstRepl, cbSubstFax, cbSubstRec, cbSubstNCall})
    connect(box, &QCheckBox::toggled, this, [this] { UpdateOptionFields(); });
}

std::span<const TControlText> TSubstPage::Texts() const { return kTexts; }

void TSubstPage::DefNames() {
  TLinePage::DefNames();
  lvSubst->setHeaderLabels({PageText("Номер", "cpdSubstNumber", lsMovraFax), PageText("Примечание", "cpdSubstNote", lsMovraFax)});
}

void TSubstPage::LoadPage() {
  FillSubstList();
  ResetSubstEditor();
  edSubstPhoneChange();
  UpdateRules();
}

void TSubstPage::FillSubstList() {
  std::string error;
  if (!file_->Load(&error)) kx::ShowErrorMsg("Error in \"FillSubstList\": " + error);
  ShowRows();
}

void TSubstPage::ShowRows() {
  lvSubst->blockSignals(true);
  lvSubst->clear();
  for (const std::string& line : file_->lines) {
    auto* item = new QTreeWidgetItem(lvSubst);
    item->setText(0, Q(SubstLineNumber(line)));
    item->setText(1, Q(ParseSubstLine(line).comment));
  }
  lvSubst->blockSignals(false);
  UpdateSubstRemoveButton();
}

void TSubstPage::UpdateSubstRemoveButton() { bbRemove->setEnabled(!lvSubst->selectedItems().isEmpty()); }

void TSubstPage::ResetSubstEditor() {
  edReplNew->setText(Q(kx::ReadIniString(WT_VoiceSection(), "AnswRepl", "")));
  seSubstTime->setValue(RecTime);
  // The fewer of the rings of the request signal page.
  const std::string drv = WT_MovraDrvSection();
  seSubstNCall->setValue(std::min(kx::ReadIniInteger(drv, "AONCalls", 6), kx::ReadIniInteger(drv, "IntroductoryHooters", 0)));
  bbRemove->setEnabled(false);
}

void TSubstPage::lvSubstClick() {
  UpdateSubstRemoveButton();
  const QList<QTreeWidgetItem*> marked = lvSubst->selectedItems();
  if (marked.isEmpty()) return;
  const int row = lvSubst->indexOfTopLevelItem(marked.front());
  if (row < 0 || row >= static_cast<int>(file_->lines.size())) return;
  const TSubstRule rule = ParseSubstLine(file_->lines[row]);
  ResetSubstEditor();
  edSubstPhone->setText(Q(rule.number));
  cbSubstRepl->setChecked(rule.greeting.has_value());
  if (rule.greeting) edReplNew->setText(Q(*rule.greeting));
  cbSubstFax->setChecked(rule.fax.has_value());
  cbFaxOn->setChecked(rule.fax.value_or(false));
  cbSubstRec->setChecked(rule.record.has_value());
  if (rule.record) seSubstTime->setValue(std::atoi(rule.record->c_str()));
  cbSubstNCall->setChecked(rule.hooters.has_value());
  if (rule.hooters) seSubstNCall->setValue(*rule.hooters);
  edComment->setText(Q(rule.comment));
  UpdateOptionFields();
  bbRemove->setEnabled(true);
}

void TSubstPage::bbAddClick() {
  ResetSubstEditor();
  edSubstPhone->clear();
  edComment->clear();
  for (QCheckBox* box : {cbSubstRepl, cbSubstFax, cbSubstRec}) box->setChecked(false);
  lvSubst->clearSelection();
  if (edSubstPhone->isEnabled()) edSubstPhone->setFocus();
}

void TSubstPage::edSubstPhoneChange() { bbApply->setEnabled(!edSubstPhone->text().isEmpty()); }

TSubstRule TSubstPage::EditorRule() const {
  TSubstRule rule;
  rule.number = NormalizeSubstNumber(edSubstPhone->text().toStdString());
  if (cbSubstRepl->isChecked() && cbSubstRepl->isEnabled()) rule.greeting = edReplNew->text().toStdString();
  if (cbSubstFax->isChecked()) rule.fax = cbFaxOn->isChecked();
  if (cbSubstRec->isChecked() && cbSubstRec->isEnabled()) rule.record = std::to_string(seSubstTime->value());
  if (cbSubstNCall->isChecked() && cbSubstNCall->isEnabled()) rule.hooters = seSubstNCall->value();
  rule.comment = edComment->text().toStdString();
  return rule;
}

void TSubstPage::bbApplyClick() {
  const TSubstRule rule = EditorRule();
  const std::string problem = SubstRuleProblem(rule);
  if (problem == "comment") {
    kx::ShowErrorMsg(kx::GetLangConst("Примечание не может содержать знаки \"=\", \",\" и кавычки",
                                      "mesSubstComment", lsMovraFax));
    return;
  }
  if (problem == "greeting") {
    kx::ShowErrorMsg(kx::GetLangConst("Имя файла реплики не может содержать кавычки", "mesSubstGreeting", lsMovraFax));
    return;
  }
  if (!problem.empty()) return;
  const std::string line = BuildSubstLine(rule);
  const int found = file_->Find(rule.number);
  if (found < 0) {
    file_->lines.push_back(line);
  } else {
    if (kx::AskYesNo(kx::GetLangConst("Для этого номера уже назначено переопределение. Заменить?",
                                      "mesSubstPhoneExists", lsMovraFax)) != kx::mrYes)
      return;
    file_->lines[found] = line;
  }
  WriteRules("bbApplyClick");
}

void TSubstPage::bbRemoveClick() {
  const QList<QTreeWidgetItem*> marked = lvSubst->selectedItems();
  if (marked.isEmpty()) return;
  if (kx::AskYesNo(kx::GetLangConst("Удалить отмеченные записи?", "msgEraseString", lsLogBook)) != kx::mrYes) return;
  std::vector<int> rows;
  for (QTreeWidgetItem* item : marked) rows.push_back(lvSubst->indexOfTopLevelItem(item));
  std::sort(rows.rbegin(), rows.rend());
  for (int row : rows)
    if (row >= 0 && row < static_cast<int>(file_->lines.size())) file_->lines.erase(file_->lines.begin() + row);
  WriteRules("bbRemoveClick");
}

bool TSubstPage::WriteRules(const char* handler) {
  std::string error;
  const bool written = file_->Save(&error);
  if (!written) {
    kx::ShowErrorMsg(std::string("Error in \"") + handler + "\": " + error);
    std::string ignored;
    file_->Load(&ignored);
  }
  ShowRows();
  return written;
}

void TSubstPage::UpdateOptionFields() {
  edReplNew->setEnabled(cbSubstRepl->isEnabled() && cbSubstRepl->isChecked());
  btnReplNew->setEnabled(edReplNew->isEnabled());
  cbFaxOn->setEnabled(cbSubstFax->isChecked());
  seSubstTime->setEnabled(cbSubstRec->isEnabled() && cbSubstRec->isChecked());
  seSubstNCall->setEnabled(cbSubstNCall->isEnabled() && cbSubstNCall->isChecked());
}

void TSubstPage::UpdateRules() {
  // The greeting, the recording and the rings into the line need the voice functions.
  const bool voice = !context_.voiceOn || context_.voiceOn();
  for (QCheckBox* box : {cbSubstRepl, cbSubstRec, cbSubstNCall}) box->setEnabled(voice);
  UpdateOptionFields();
}

}  // namespace movrafax

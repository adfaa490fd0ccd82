#include "movrafax/settings/pages/dist_ring_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstring>
#include <filesystem>
#include <vector>

#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/program_launch.h"
#include "movrafax/line_settings.h"
#include "movrafax/settings/pages/line_page.h"
#include "movrafax/settings/settings_batch.h"
#include "movrafax/state_records.h"
#include "platform/ini/ini.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

constexpr int kAnswerVoice = 0x01, kAnswerGreeting = 0x04, kAnswerRecord = 0x10;

QLabel* Label(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  return label;
}

template <typename T>
T* Control(QWidget* parent, const char* name) {
  auto* control = new T(parent);
  control->setObjectName(name);
  return control;
}

// A file edit with its "..." button on one row.
QPushButton* FileRow(QWidget* parent, QVBoxLayout* l, QLineEdit* edit, const char* button) {
  auto* row = new QHBoxLayout;
  row->addWidget(edit, 1);
  auto* browse = Control<QPushButton>(parent, button);
  browse->setText("...");
  browse->setFixedWidth(browse->fontMetrics().horizontalAdvance("...") + 24);
  row->addWidget(browse);
  l->addLayout(row);
  return browse;
}

constexpr int kVoiceFileKind = 5, kScriptFileKind = 8;

}  // namespace

TDistRingParDlg::TDistRingParDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("DistRingParDlg");
  auto* l = new QVBoxLayout(this);
  auto* alias = new QHBoxLayout;
  alias->addWidget(Label(this, "lbAlias"));
  edAlias = Control<QLineEdit>(this, "edAlias");
  alias->addWidget(edAlias, 1);
  l->addLayout(alias);
  cbNewDistRingPar = Control<QCheckBox>(this, "cbNewDistRingPar");
  l->addWidget(cbNewDistRingPar);
  auto spinRow = [&](const char* before, const char* name, const char* after, int min, int max, int step) {
    auto* row = new QHBoxLayout;
    row->addWidget(Label(this, before));
    auto* spin = Control<QSpinBox>(this, name);
    spin->setRange(min, max);
    spin->setSingleStep(step);
    spin->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    row->addWidget(spin);
    row->addWidget(Label(this, after));
    row->addStretch(1);
    l->addLayout(row);
    return spin;
  };
  edRings = spinRow("lbNRings", "edRings", "lbNRings1", 1, 100, 1);
  edRingsAlt = spinRow("lbNRingsAlt", "edRingsAlt", "lbNRings1Alt", 1, 100, 1);
  cbDRRepl = Control<QCheckBox>(this, "cbDRRepl");
  l->addWidget(cbDRRepl);
  edDRRepl = Control<QLineEdit>(this, "edDRRepl");
  btnDRRepl = FileRow(this, l, edDRRepl, "btnDRRepl");
  cbDRFax = Control<QCheckBox>(this, "cbDRFax");
  l->addWidget(cbDRFax);
  cbDRRecord = Control<QCheckBox>(this, "cbDRRecord");
  l->addWidget(cbDRRecord);
  seDRRecTime = spinRow("lbDRRecTime", "seDRRecTime", "lbDRRecTime1", 0, 9999, 5);
  cbDRScript = Control<QCheckBox>(this, "cbDRScript");
  l->addWidget(cbDRScript);
  edDRScript = Control<QLineEdit>(this, "edDRScript");
  // The script is chosen with its button, never typed.
  edDRScript->setReadOnly(true);
  btnDRScript = FileRow(this, l, edDRScript, "btnDRScript");
  btnDRCallScriptEd = Control<QPushButton>(this, "btnDRCallScriptEd");
  static_cast<QHBoxLayout*>(l->itemAt(l->count() - 1)->layout())->addWidget(btnDRCallScriptEd);
  cbDRDirectToScript = Control<QCheckBox>(this, "cbDRDirectToScript");
  l->addWidget(cbDRDirectToScript);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = Control<QPushButton>(this, "OKBtn");
  ok->setDefault(true);
  auto* cancel = Control<QPushButton>(this, "CancelBtn");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  l->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] {
    if (Save()) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(cbNewDistRingPar, &QCheckBox::toggled, this, [this] { cbNewDistRingParClick(); });
  connect(cbDRRepl, &QCheckBox::toggled, this, [this] { cbDRReplClick(); });
  connect(cbDRRecord, &QCheckBox::toggled, this, [this] { cbDRRecordClick(); });
  connect(cbDRScript, &QCheckBox::toggled, this, [this] { cbDRScriptClick(); });
  connect(edDRScript, &QLineEdit::textChanged, this, [this] { edDRScriptChange(); });
  connect(btnDRRepl, &QPushButton::clicked, this, &TDistRingParDlg::btnDRReplClick);
  connect(btnDRScript, &QPushButton::clicked, this, &TDistRingParDlg::btnDRScriptClick);
  connect(btnDRCallScriptEd, &QPushButton::clicked, this, &TDistRingParDlg::btnDRCallScriptEdClick);
  connect(edAlias, &QLineEdit::textChanged, this, [this] { aliasChanged_ = aliasChanged_ || loaded_; });
  FormCreate();
}

void TDistRingParDlg::FormCreate() {
  setWindowTitle(PageText("Дополнительные параметры", "cDRDlg", lsMovraFax));
  const struct {
    const char* name;
    const char* text;
    const char* key;
    int section;
  } texts[] = {
      {"lbAlias", "Название", "cpdRTAlias", lsMovraFax},
      {"cbNewDistRingPar", "Переопределить параметры для данного типа звонка", "cpdNewDRPar", lsMovraFax},
      {"lbNRings", "Отвечать на", "cpdAnswerOn", lsMovraFax},
      {"lbNRings1", "звонок", "cpdNRings1", lsMovraFax},
      {"lbNRingsAlt", "Отвечать на", "cpdAnswerOn", lsMovraFax},
      {"lbNRings1Alt", "звонок в остальное время", "cpdNRingAtl", lsMovraFax},
      {"cbDRRepl", "Вступительная реплика автоответчика", "cpdRepl1", lsMovraFax},
      {"cbDRFax", "Факс", "cFax", lsCommon},
      {"cbDRRecord", "Запись", "cpdRecord", lsMovraFax},
      {"lbDRRecTime", "Записывать не более", "cpdMaxRecTime", lsMovraFax},
      {"lbDRRecTime1", "с", "cSec", lsCommon},
      {"cbDRScript", "Файл сценария дистанционного управления автоответчиком", "cpdScriptFile", lsMovraFax},
      {"cbDRDirectToScript",
       "Переходить в режим дистанционного управления автоответчиком сразу после ответа на звонок",
       "cpdDirectToScript", lsMovraFax},
      {"btnDRCallScriptEd", "Редактировать", "cEdit1", lsCommon},
      {"OKBtn", "OK", "cOK", lsCommon},
      {"CancelBtn", "Отмена", "cCancel", lsCommon},
  };
  for (const auto& t : texts) {
    QObject* control = findChild<QObject*>(t.name);
    const QString text = PageText(t.text, t.key, t.section);
    if (auto* label = qobject_cast<QLabel*>(control)) label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(text);
  }
}

void TDistRingParDlg::Prepare(int ringIndex, bool voiceDisabled, bool overrideAllowed) {
  ringIndex_ = std::clamp(ringIndex, 0, 3);
  voiceDisabled_ = voiceDisabled;
  loaded_ = false;
  aliasChanged_ = false;
  const std::string L = Letter();
  const std::string voice = WT_VoiceSection();
  const std::string receive = WT_ReceiveSection();
  cbNewDistRingPar->setEnabled(overrideAllowed);
  cbNewDistRingPar->setChecked(overrideAllowed && kx::ReadIniBool(voice, "UseDistRingPar" + L, false));
  const std::string lineGreeting = kx::ReadIniString(voice, "AnswRepl", "");
  edDRRepl->setText(QString::fromStdString(kx::ReadIniString(voice, "AnswReplTemp" + L, lineGreeting)));
  const int32_t mode = kx::ReadIniInteger(voice, "AnswerModeTemp" + L, CurrentLineBlock.AnswerMode);
  cbDRRepl->setChecked((mode & kAnswerGreeting) && !voiceDisabled);
  cbDRRecord->setChecked((mode & kAnswerRecord) && !voiceDisabled);
  edDRScript->setText(QString::fromStdString(
      kx::ReadIniString(receive, "ScriptIDTemp" + L, kx::ReadIniString(receive, "ScriptID", ""))));
  cbDRScript->setChecked(kx::ReadIniBool(receive, "ScriptOnTemp" + L, kx::ReadIniBool(receive, "ScriptOn", false)));
  seDRRecTime->setValue(kx::ReadIniInteger(receive, "RecTimeTemp" + L, RecTime));
  cbDRDirectToScript->setChecked(
      kx::ReadIniBool(receive, "DirectToScriptTemp" + L, kx::ReadIniBool(receive, "DirectToScript", false)) && !voiceDisabled);
  int32_t rings = 2, altRings = 99;
  WT_ParseRings(kx::ReadIniString(receive, "RingsTemp" + L, std::to_string(CurrentLineBlock.Rings)), rings, altRings, ringGraph_);
  // A line through the telephony layer answers from the second ring at the earliest.
  edRings->setMinimum(CurrentLineBlock.ComPort == 0 ? 2 : 1);
  edRings->setValue(rings);
  edRingsAlt->setValue(altRings);
  edAlias->setText(QString::fromStdString(kx::ReadIniString(receive, "RTypeAlias" + std::to_string(ringIndex_ + 1), "")));
  cbDRFax->hide();
  loaded_ = true;
  cbNewDistRingParClick();
}

bool TDistRingParDlg::Execute(int ringIndex, bool voiceDisabled, bool overrideAllowed) {
  Prepare(ringIndex, voiceDisabled, overrideAllowed);
  return exec() == QDialog::Accepted;
}

void TDistRingParDlg::cbNewDistRingParClick() {
  const bool on = cbNewDistRingPar->isChecked();
  const bool voice = on && !voiceDisabled_;
  cbDRFax->setEnabled(on);
  for (QCheckBox* box : {cbDRRepl, cbDRRecord, cbDRScript}) box->setEnabled(voice);
  for (const char* name : {"lbNRings", "lbNRings1", "edRings"}) findChild<QWidget*>(name)->setEnabled(on);
  // Without a ring graph the second count has nothing to apply to.
  for (const char* name : {"lbNRingsAlt", "edRingsAlt", "lbNRings1Alt"}) findChild<QWidget*>(name)->setEnabled(on && ringGraph_ > 0);
  cbDRReplClick();
  cbDRRecordClick();
  cbDRScriptClick();
}

void TDistRingParDlg::cbDRReplClick() {
  edDRRepl->setEnabled(cbDRRepl->isEnabled() && cbDRRepl->isChecked());
  btnDRRepl->setEnabled(edDRRepl->isEnabled());
}

void TDistRingParDlg::btnDRReplClick() {
  std::string name = edDRRepl->text().toStdString();
  if (TLinePage::SelectFile && TLinePage::SelectFile(kVoiceFileKind, name)) edDRRepl->setText(QString::fromStdString(name));
}

void TDistRingParDlg::btnDRScriptClick() {
  std::string name = edDRScript->text().toStdString();
  if (TLinePage::SelectFile && TLinePage::SelectFile(kScriptFileKind, name)) edDRScript->setText(QString::fromStdString(name));
}

void TDistRingParDlg::btnDRCallScriptEdClick() {
  const std::string script = edDRScript->text().toStdString();
  std::error_code error;
  std::vector<std::string> arguments;
  if (!script.empty() && std::filesystem::is_regular_file(script, error)) arguments = {script};
  std::string failure;
  if (kx::ExecuteProgram(kx::ProgramPath + "scripted", arguments, true, &failure) != 0) kx::ShowErrorMsg(failure);
}

void TDistRingParDlg::cbDRRecordClick() {
  const bool on = cbDRRecord->isEnabled() && cbDRRecord->isChecked();
  for (const char* name : {"lbDRRecTime", "seDRRecTime", "lbDRRecTime1"}) findChild<QWidget*>(name)->setEnabled(on);
}

void TDistRingParDlg::cbDRScriptClick() {
  edDRScript->setEnabled(cbDRScript->isEnabled() && cbDRScript->isChecked());
  btnDRScript->setEnabled(edDRScript->isEnabled());
  edDRScriptChange();
}

void TDistRingParDlg::edDRScriptChange() {
  std::error_code error;
  cbDRDirectToScript->setEnabled(edDRScript->isEnabled() && !voiceDisabled_ &&
                                 std::filesystem::is_regular_file(edDRScript->text().toStdString(), error));
}

bool TDistRingParDlg::Save() {
  const std::string L = Letter();
  const std::string voice = WT_VoiceSection();
  const std::string receive = WT_ReceiveSection();
  const bool on = cbNewDistRingPar->isChecked();
  TSettingsBatch batch;
  batch.Always(voice, "UseDistRingPar" + L, on ? "1" : "0");
  if (edDRRepl->isEnabled()) batch.Always(voice, "AnswReplTemp" + L, edDRRepl->text().toStdString());
  const int32_t mode = (voiceDisabled_ ? 0 : kAnswerVoice) + (cbDRRepl->isChecked() ? kAnswerGreeting : 0) +
                       (cbDRRecord->isChecked() ? kAnswerRecord : 0);
  batch.Always(voice, "AnswerModeTemp" + L, std::to_string(mode));
  if (edDRScript->isEnabled()) batch.Always(receive, "ScriptIDTemp" + L, edDRScript->text().toStdString());
  batch.Always(receive, "ScriptOnTemp" + L, cbDRScript->isChecked() ? "1" : "0");
  batch.Always(receive, "RecTimeTemp" + L, std::to_string(seDRRecTime->value()));
  batch.Always(receive, "DirectToScriptTemp" + L, cbDRDirectToScript->isChecked() ? "1" : "0");
  batch.Always(receive, "RingsTemp" + L, WT_MakeRings(edRings->value(), edRingsAlt->value(), ringGraph_));
  if (aliasChanged_) batch.Always(receive, "RTypeAlias" + std::to_string(ringIndex_ + 1), edAlias->text().toStdString());
  // The engine's keys of the type: from the Temp keys with the override on, gone with it off.
  int error = 0;
  const bool written = batch.Commit(SettingsFileName(), &error) &&
                       platform::IniFile(SettingsFileName()).Update([&](platform::IniEditor& e) {
                         const std::pair<const std::string*, const char*> keys[] = {
                             {&voice, "AnswRepl"}, {&voice, "AnswerMode"},   {&receive, "ScriptID"},
                             {&receive, "ScriptOn"}, {&receive, "RecTime"}, {&receive, "DirectToScript"},
                             {&receive, "Rings"}};
                         for (const auto& [section, key] : keys) {
                           const std::string engineKey = std::string(key) + L;
                           if (on) {
                             const std::string value = e.ReadString(*section, std::string(key) + "Temp" + L, "");
                             if (e.ReadString(*section, engineKey, "\x01") != value) e.WriteString(*section, engineKey, value);
                           } else {
                             e.DeleteKey(*section, engineKey);
                           }
                         }
                       }, &error);
  if (!written) kx::ShowErrorMsg(std::string("Error in \"TDistRingParDlg\": ") + std::strerror(error));
  return written;
}

}  // namespace movrafax

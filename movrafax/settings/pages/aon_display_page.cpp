/*
 * Edits how a caller's number is shown, spoken and split into digit groups. LoadPage reads the
 * settings into loaded_ and fills the controls, Current gathers the controls into the same
 * structure, and SavePage puts the result into the batch. UpdateRules enables controls by the
 * context's callbacks and the two main check boxes; it can also clear those boxes, which changes
 * what Current returns. Digit groups typed by the user may call resetGroups, and SetGroups fills
 * both fields from outside.
 */
#include "movrafax/settings/pages/aon_display_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include "client/common/lang_sections.h"
#include "client/common/main_ini.h"
#include "movrafax/line_settings.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

// The first column repeats the object names given in the constructor, with lb_ before a label's
// name, so a rename has to be made in both places.
const TControlText kTexts[] = {
    {"cbShowAONPanel", "Показывать данные звонящего в окне", "cpdShowAONPanel", lsMovraFax},
    {"lb_seShowAonInt", "Закрывать окно через", "cpdShowAONInt", lsMovraFax},
    {"lb_seShowAonInt_unit", "с", "cSec", lsCommon},
    {"cbRaisedCID", "Современный стиль", "cpdRaised", lsMovraFax},
    {"cbSpeakAON", "Озвучивать номер", "cpdSpeakNum", lsMovraFax},
    {"lb_seSpeakAON_unit", "раз", "cpdTimes", lsMovraFax},
    {"cbSpeakOnlyAllowed", "Не озвучивать номера, запрещенные списками", "cpdSpeakOnlyAllowed", lsMovraFax},
    {"cbSpeakOnlyNoWav", "Не озвучивать номера, для которых задан звуковой файл", "cpdSpeakOnlyNoWav", lsMovraFax},
    {"lb_edDGroup1", "Группы цифр местного номера", "cpdDGroup1", lsMovraFax},
    {"lb_edDGroup2", "Группы цифр междугородного номера", "cpdDGroup2", lsMovraFax},
};

// The digit groups: the lengths of the groups, one digit each, 1 to 7.
constexpr const char* kGroupDigits = "[1-7]{0,14}";

}  // namespace

TAonDisplayPage::TAonDisplayPage(const TPageContext& context, QWidget* parent) : TLinePage("shAON5", context, parent) {
  cbShowAONPanel = AddCheck("cbShowAONPanel");
  seShowAonInt = AddSpinRow("seShowAonInt", 0, 100, 5);
  cbRaisedCID = AddCheck("cbRaisedCID");
  cbSpeakAON = AddCheck("cbSpeakAON");
  seSpeakAON = AddSpinRow("seSpeakAON", 1, 10);
  cbSpeakOnlyAllowed = AddCheck("cbSpeakOnlyAllowed");
  cbSpeakOnlyNoWav = AddCheck("cbSpeakOnlyNoWav");
  // The loop takes the addresses of the members, so the new edits land in edDGroup1 and edDGroup2
  // themselves.
  for (auto [edit, name] : {std::pair{&edDGroup1, "edDGroup1"}, std::pair{&edDGroup2, "edDGroup2"}}) {
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(this);
    label->setObjectName(QString("lb_") + name);
    *edit = new QLineEdit(this);
    (*edit)->setObjectName(name);
    (*edit)->setMaxLength(14);
    // Typed and pasted text alike.
    (*edit)->setValidator(new QRegularExpressionValidator(QRegularExpression(kGroupDigits), *edit));
    (*edit)->setMaximumWidth(120);
    row->addWidget(label);
    row->addWidget(*edit);
    row->addStretch(1);
    pageLayout()->addLayout(row);
  }
  pageLayout()->addStretch(1);
  // textEdited comes from the user's editing and not from setText, so LoadPage and SetGroups do
  // not set off edDGroup1Change.
  for (QLineEdit* edit : {edDGroup1, edDGroup2})
    connect(edit, &QLineEdit::textEdited, this, [this, edit] { edDGroup1Change(edit); });
  connect(cbSpeakAON, &QCheckBox::toggled, this, [this] { UpdateRules(); });
  connect(cbShowAONPanel, &QCheckBox::toggled, this, [this] { UpdateRules(); });
}

std::span<const TControlText> TAonDisplayPage::Texts() const { return kTexts; }

void TAonDisplayPage::LoadPage() {
  const std::string voice = WT_VoiceSection();
  const std::string drv = WT_MovraDrvSection();
  // loaded_ keeps the values as read, even where a control shows something else, so that the save
  // can tell the difference.
  TValues& v = loaded_;
  v.ShowPanel = kx::ReadIniBool(voice, "ShowAonPanel", true);
  v.SpeakAon = kx::ReadIniInteger(voice, "SpeakAon", 1);
  v.SpeakTimes = kx::ReadIniInteger(voice, "SpeakAonTimes", 1);
  v.OnlyAllowed = kx::ReadIniBool(voice, "SpeakOnlyAllowed", false);
  v.OnlyNoWav = kx::ReadIniBool(voice, "SpeakOnlyNoWav", true);
  v.Group1 = kx::ReadIniString(drv, "AONDGroup", "");
  v.Group2 = kx::ReadIniString(drv, "AONDGroup2", "");
  v.ShowInterval = kx::ReadIniInteger("History", "ShowAonInt", 60);
  v.ShowStyle = kx::ReadIniInteger("History", "AonDlgShowStyle", 1);
  // If the rules forbid the panel, the toggled signal already clears this box again during
  // loading; loaded_ still says true, and the save then puts false against it.
  cbShowAONPanel->setChecked(v.ShowPanel);
  cbSpeakAON->setChecked(v.SpeakAon > 0);
  // SpeakAon is switch and count in one, and SpeakTimes remembers the count while speaking is off.
  // With SpeakAon 0 and SpeakTimes 4 the box is clear and the spin shows 4; checking the box makes
  // Current return 4 for both.
  seSpeakAON->setValue(v.SpeakAon > 0 ? v.SpeakAon : v.SpeakTimes);
  cbSpeakOnlyAllowed->setChecked(v.OnlyAllowed);
  cbSpeakOnlyNoWav->setChecked(v.OnlyNoWav);
  edDGroup1->setText(QString::fromStdString(v.Group1));
  // An empty long-distance grouping shows the default, and Current returns that default too, so a
  // save puts it against the empty loaded text. The local grouping may stay empty.
  edDGroup2->setText(QString::fromStdString(v.Group2.empty() ? kDefaultLongDistanceGroups : v.Group2));
  seShowAonInt->setValue(v.ShowInterval);
  // Only 1 counts as checked; another value, such as 2, comes back from Current as 0.
  cbRaisedCID->setChecked(v.ShowStyle == 1);
  UpdateRules();
}

TAonDisplayPage::TValues TAonDisplayPage::Current() const {
  TValues v;
  v.ShowPanel = cbShowAONPanel->isChecked();
  v.SpeakAon = cbSpeakAON->isChecked() ? seSpeakAON->value() : 0;
  v.SpeakTimes = seSpeakAON->value();
  v.OnlyAllowed = cbSpeakOnlyAllowed->isChecked();
  v.OnlyNoWav = cbSpeakOnlyNoWav->isChecked();
  v.Group1 = edDGroup1->text().toStdString();
  v.Group2 = edDGroup2->text().isEmpty() ? kDefaultLongDistanceGroups : edDGroup2->text().toStdString();
  v.ShowInterval = seShowAonInt->value();
  v.ShowStyle = cbRaisedCID->isChecked() ? 1 : 0;
  return v;
}

bool TAonDisplayPage::SavePage(TSettingsBatch& batch) {
  const std::string voice = WT_VoiceSection();
  const std::string drv = WT_MovraDrvSection();
  const TValues v = Current();
  batch.Bool(voice, "ShowAonPanel", loaded_.ShowPanel, v.ShowPanel);
  batch.Int(voice, "SpeakAon", loaded_.SpeakAon, v.SpeakAon);
  // The repeat count goes in without a loaded value to compare with, unlike the other keys.
  batch.Always(voice, "SpeakAonTimes", std::to_string(v.SpeakTimes));
  batch.Bool(voice, "SpeakOnlyAllowed", loaded_.OnlyAllowed, v.OnlyAllowed);
  batch.Bool(voice, "SpeakOnlyNoWav", loaded_.OnlyNoWav, v.OnlyNoWav);
  batch.Text(drv, "AONDGroup", loaded_.Group1, v.Group1);
  batch.Text(drv, "AONDGroup2", loaded_.Group2, v.Group2);
  batch.Int("History", "ShowAonInt", loaded_.ShowInterval, v.ShowInterval);
  batch.Int("History", "AonDlgShowStyle", loaded_.ShowStyle, v.ShowStyle);
  return true;
}

// The saved values become the base for the next save.
void TAonDisplayPage::PageSaved() { loaded_ = Current(); }

std::string TAonDisplayPage::LocalGroups() const { return edDGroup1->text().toStdString(); }

// setText bypasses the validator, so the caller must pass groupings of digits 1 to 7; text beyond
// 14 characters is cut.
void TAonDisplayPage::SetGroups(const std::string& local, const std::string& longDistance) {
  edDGroup1->setText(QString::fromStdString(local));
  edDGroup2->setText(QString::fromStdString(longDistance));
}

void TAonDisplayPage::edDGroup1Change(QLineEdit* edit) {
  // A group is at most three digits long: a grouping starting otherwise is no grouping.
  const QString text = edit->text();
  // Only the first character is tested: "322" stays, while "43" calls resetGroups if it is set. An
  // empty field is accepted.
  if (!text.isEmpty() && (text[0] < QChar('0') || text[0] > QChar('3')) && resetGroups) resetGroups();
}

void TAonDisplayPage::UpdateRules() {
  const bool voice = Holds(context_.voiceOn);
  const bool noVoiceModem = Holds(context_.noVoiceModem);
  const bool callerId = Holds(context_.callerIdKind);
  // The caller's window: with the voice functions, without a voice modem, or with the European kind.
  const bool panel = voice || noVoiceModem || callerId;
  cbShowAONPanel->setEnabled(panel);
  // Clearing a box here re-enters UpdateRules through toggled. The nested call finds the box
  // already clear, so it does not repeat.
  if (!panel) cbShowAONPanel->setChecked(false);
  cbSpeakAON->setEnabled(panel);
  if (!panel) cbSpeakAON->setChecked(false);
  // Read after the boxes may have been cleared above. With the caller ID kind alone the panel can
  // be switched on, but its closing time and style stay disabled.
  const bool interval = (voice || noVoiceModem) && cbShowAONPanel->isChecked();
  // The labels are looked up by object name, and a name without a match would put a null pointer
  // into this list.
  for (QWidget* w : std::initializer_list<QWidget*>{seShowAonInt, findChild<QLabel*>("lb_seShowAonInt"),
                                                    findChild<QLabel*>("lb_seShowAonInt_unit"), cbRaisedCID})
    w->setEnabled(interval);
  const bool speak = cbSpeakAON->isEnabled() && cbSpeakAON->isChecked();
  seSpeakAON->setEnabled(speak);
  cbSpeakOnlyNoWav->setEnabled(speak);
  // Without a filterMode callback the lists count as in use; a mode of 0 disables this box but
  // leaves its check mark, which Current still returns.
  cbSpeakOnlyAllowed->setEnabled(speak && (!filterMode || filterMode() != 0));
}

}  // namespace movrafax

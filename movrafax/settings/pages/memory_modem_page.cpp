/*
 * Edits the settings of a modem that answers and stores messages in its own memory. LoadPage
 * spreads one option word over the check boxes and OptionWord gathers it again, while the ring
 * count, code and greeting files are kept beside it. UpdateUSRControls enforces which controls may
 * be used, and runs after each change that matters. The values go out either through the dialog's
 * batch or at once through the send button, and both ways share WriteUSRParam and PageSaved.
 */
#include "movrafax/settings/pages/memory_modem_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cctype>
#include <cstring>
#include <filesystem>

#include "client/common/lang_sections.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "movrafax/library_binding.h"
#include "movrafax/line_settings.h"
#include "movrafax/modem_list.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

// These bits have no box that sets them, so OptionWord carries them over from the loaded word. Bit
// 28 also decides whether Toll Saver can be chosen.
constexpr uint32_t kKeptBits = (1u << 28) | (1u << 31);
constexpr uint32_t kTollSaverSupported = 1u << 28;
// Set in each word OptionWord builds, whatever was loaded.
constexpr uint32_t kAlwaysSet = 0x100;

const TControlText kTexts[] = {
    {"cbUSRMesAuto", "Автономный режим", "cpdUSRMesAuto", lsMovraFax},
    {"lb_seUSRMaxRing", "Отвечать на", "cpdAnswerOn", lsMovraFax},
    {"lb_seUSRMaxRing_unit", "звонок", "cpdNRings1", lsMovraFax},
    {"cbUSR_A_VOICE", "Принимать голосовые сообщения", "cpdUSRVoice", lsMovraFax},
    {"cbUSR_A_FAX", "Принимать факсы", "cpdUSRFax", lsMovraFax},
    {"cbUSR_A_OUTGOING", "Воспроизводить приветствие", "cpdUSRIntr2", lsMovraFax},
    {"cbUSR_A_FULLMESS", "Сообщение о заполнении памяти", "cpdUSRFullMess", lsMovraFax},
    {"cbUSR_A_MONITOR", "Воспроизводить сообщения через динамик модема во время записи", "cpdUSRMon", lsMovraFax},
    {"cbUSR_A_REMOTE", "Разрешить удаленный доступ", "cpdUSRRC", lsMovraFax},
    {"lbUSRPassword", "Код доступа", "cpdUSRPas", lsMovraFax},
    {"cbUSRTollSaver", "Режим Toll Saver", "cpdTollSaver", lsMovraFax},
    {"gbUSRPar", "Загрузка сообщений", "cpdUSRPar", lsMovraFax},
    {"cbUSR_A_AUTOSET", "Загружать сообщения при запуске", "cpdUSRAutoSet", lsMovraFax},
    {"cbUSR_A_QuickLoad", "Разрешить быструю загрузку", "cpdUSRQLoad", lsMovraFax},
    {"cbUSR_A_SPEAKLOAD", "Воспроизводить голосовые сообщения при загрузке", "cpdUSRSLoad", lsMovraFax},
    {"btnUSRSend", "Передать параметры в модем", "cpdUSRSetPar", lsMovraFax},
    {"btnUSRClearMem", "Очистить память модема", "cpdUSRClMem", lsMovraFax},
};

// An empty name, a folder or a file system error all count as no file, and nothing is thrown.
bool FileExists(const std::string& name) {
  std::error_code error;
  return !name.empty() && std::filesystem::is_regular_file(name, error);
}

}  // namespace

// Keeps digits, A to D, * and #, turning small letters into capitals. For example "1a#x" becomes
// "1A#" with removed set, while "1a" becomes "1A" without it, because a change of case is not
// reported.
std::string CleanUsrPassword(std::string_view text, bool* removed) {
  std::string out;
  *removed = false;
  for (char c : text) {
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (std::isdigit(static_cast<unsigned char>(u)) || (u >= 'A' && u <= 'D') || u == '*' || u == '#') out += u;
    else *removed = true;
  }
  return out;
}

TMemoryModemPage::TMemoryModemPage(const TPageContext& context, QWidget* parent) : TLinePage("shMdm4", context, parent) {
  cbUSRMesAuto = AddCheck("cbUSRMesAuto");
  seUSRMaxRing = AddSpinRow("seUSRMaxRing", 3, 6, 3);
  cbUSR_A_VOICE = AddCheck("cbUSR_A_VOICE");
  cbUSR_A_FAX = AddCheck("cbUSR_A_FAX");
  cbUSR_A_OUTGOING = AddCheck("cbUSR_A_OUTGOING");
  edUSR_A_OUTGOING = new QLineEdit(this);
  edUSR_A_OUTGOING->setObjectName("edUSR_A_OUTGOING");
  pageLayout()->addWidget(edUSR_A_OUTGOING);
  cbUSR_A_FULLMESS = AddCheck("cbUSR_A_FULLMESS");
  edUSR_A_FULLMESS = new QLineEdit(this);
  edUSR_A_FULLMESS->setObjectName("edUSR_A_FULLMESS");
  pageLayout()->addWidget(edUSR_A_FULLMESS);
  // The greetings the modem's memory takes: sound files.
  // The modem's memory holds greetings of 15 s at most: a longer one chosen is named at once.
  connect(AddBrowse(edUSR_A_OUTGOING, 5, "btnScript5"), &QPushButton::clicked, this,
          [this] { CheckUSRGreetingLength(edUSR_A_OUTGOING->text().toStdString()); });
  connect(AddBrowse(edUSR_A_FULLMESS, 5, "btnScript6"), &QPushButton::clicked, this,
          [this] { CheckUSRGreetingLength(edUSR_A_FULLMESS->text().toStdString()); });
  cbUSR_A_MONITOR = AddCheck("cbUSR_A_MONITOR");
  cbUSR_A_REMOTE = AddCheck("cbUSR_A_REMOTE");
  auto* code = new QHBoxLayout;
  auto* codeLabel = new QLabel(this);
  codeLabel->setObjectName("lbUSRPassword");
  edUSRPassword = new QLineEdit(this);
  edUSRPassword->setObjectName("edUSRPassword");
  // UpdateUSRControls accepts only a code of exactly this length for remote access, so the two
  // numbers must change together.
  edUSRPassword->setMaxLength(4);
  // A code is a secret: not shown while typed.
  edUSRPassword->setEchoMode(QLineEdit::Password);
  edUSRPassword->setMaximumWidth(80);
  codeLabel->setBuddy(edUSRPassword);
  code->addWidget(codeLabel);
  code->addWidget(edUSRPassword);
  code->addStretch(1);
  pageLayout()->addLayout(code);
  cbUSRTollSaver = AddCheck("cbUSRTollSaver");
  auto* group = new QGroupBox(this);
  group->setObjectName("gbUSRPar");
  // Kept so that the whole group can be enabled or disabled at once, together with the three boxes
  // inside it.
  gbUSRPar = group;
  auto* groupLayout = new QVBoxLayout(group);
  cbUSR_A_AUTOSET = AddCheck("cbUSR_A_AUTOSET", groupLayout);
  cbUSR_A_QuickLoad = AddCheck("cbUSR_A_QuickLoad", groupLayout);
  cbUSR_A_SPEAKLOAD = AddCheck("cbUSR_A_SPEAKLOAD", groupLayout);
  pageLayout()->addWidget(group);
  auto* buttons = new QHBoxLayout;
  // The tag becomes the number in the line command: 1 sends the settings, 4 clears the modem's
  // memory.
  for (auto [name, tag] : {std::pair{"btnUSRSend", 1}, std::pair{"btnUSRClearMem", 4}}) {
    auto* button = new QPushButton(this);
    button->setObjectName(name);
    buttons->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, tag] { btnUSRClearMemClick(tag); });
  }
  buttons->addStretch(1);
  pageLayout()->addLayout(buttons);
  pageLayout()->addStretch(1);
  for (QCheckBox* box : {cbUSRMesAuto, cbUSR_A_REMOTE, cbUSR_A_OUTGOING, cbUSR_A_FULLMESS})
    connect(box, &QCheckBox::toggled, this, [this] { UpdateUSRControls(); });
  // textChanged also comes from setText, so the handler runs while the page loads and while it
  // corrects the code itself. The flags loading_ and cleaning_ tell those cases apart.
  connect(edUSRPassword, &QLineEdit::textChanged, this, [this] { edUSRPasswordChange(); });
}

std::span<const TControlText> TMemoryModemPage::Texts() const { return kTexts; }

void TMemoryModemPage::LoadPage() {
  // Keeps a stored code with wrong characters from raising a message just because the page is
  // opened. The code is still cleaned.
  loading_ = true;
  const std::string features = WT_ModemFeaturesSection();
  const TPerLineGuiRecord* gui = PerLineGui(CurrentLine);
  const std::string optionText = kx::ReadIniString(features, "USROption", std::to_string(gui ? gui->USROption : 0));
  try {
    // Reading a 64-bit number and then cutting it to 32 bits accepts both spellings of a word with
    // bit 31 set: -2147483648 and 2147483648 give the same value. Text that is no number falls
    // back to the line's record, or to 0 without one.
    loadedOption_ = static_cast<uint32_t>(std::stoll(optionText));
  } catch (...) {
    loadedOption_ = gui ? gui->USROption : 0;
  }
  loadedMaxRing_ = kx::ReadIniInteger(features, "USRMaxRing", 3);
  loadedPassword_ = kx::ReadIniString(features, "USRPassword", kDefaultUsrPassword);
  // Without a greeting of its own, the page offers the answer file of the voice settings.
  loadedOutgoing_ = kx::ReadIniString(features, "USROutgoing", kx::ReadIniString(WT_VoiceSection(), "AnswRepl", ""));
  loadedFullMessage_ = kx::ReadIniString(features, "USRFullMessage", "");
  const uint32_t w = loadedOption_;
  edUSR_A_OUTGOING->setText(QString::fromStdString(loadedOutgoing_));
  edUSR_A_FULLMESS->setText(QString::fromStdString(loadedFullMessage_));
  cbUSR_A_FAX->setChecked(w & 0x8);
  // A greeting whose file is gone is shown as off, and since OptionWord reads the boxes, the next
  // save clears its bit too.
  cbUSR_A_OUTGOING->setChecked((w & 0x10) && FileExists(loadedOutgoing_));
  cbUSR_A_FULLMESS->setChecked((w & 0x20) && FileExists(loadedFullMessage_));
  cbUSRMesAuto->setChecked(w & 0x1);
  cbUSR_A_VOICE->setChecked(w & 0x4);
  cbUSR_A_MONITOR->setChecked(w & 0x80);
  cbUSRTollSaver->setChecked((w & 0x1000) && (w & kTollSaverSupported));
  cbUSRTollSaver->setEnabled(w & kTollSaverSupported);
  cbUSR_A_AUTOSET->setChecked(w & 0x200);
  cbUSR_A_QuickLoad->setChecked(w & 0x400);
  cbUSR_A_SPEAKLOAD->setChecked(w & 0x800);
  seUSRMaxRing->setValue(loadedMaxRing_);
  // The code goes in before the remote access box is set. Each change of the code, and the toggles
  // above, run UpdateUSRControls, which would untick that box while the field still held an
  // earlier or default code.
  edUSRPassword->setText(QString::fromStdString(loadedPassword_));
  // Remote access with the code every such modem comes with is no protection: not until another
  // code is set.
  cbUSR_A_REMOTE->setChecked((w & 0x40) && loadedPassword_ != kDefaultUsrPassword);
  loading_ = false;
  // The signals come only for values that changed, so the rules are applied once more for a page
  // whose boxes stayed as they were. This also unticks remote access for a stored code shorter
  // than four characters.
  UpdateUSRControls();
}

// Builds the word from the boxes, not from the loaded bits. Loaded 0x10000003 with only the
// autonomous and fax boxes ticked gives 0x10000109: bit 28 is kept, 0x100 added, and 0x2, which
// has no box, is dropped. Disabled boxes count as well, so their ticks survive while autonomous
// mode is off.
uint32_t TMemoryModemPage::OptionWord() const {
  uint32_t w = (loadedOption_ & kKeptBits) | kAlwaysSet;
  const std::pair<const QCheckBox*, uint32_t> bits[] = {
      {cbUSRMesAuto, 0x1},      {cbUSR_A_VOICE, 0x4},      {cbUSR_A_FAX, 0x8},         {cbUSR_A_OUTGOING, 0x10},
      {cbUSR_A_FULLMESS, 0x20}, {cbUSR_A_REMOTE, 0x40},    {cbUSR_A_MONITOR, 0x80},    {cbUSR_A_AUTOSET, 0x200},
      {cbUSR_A_QuickLoad, 0x400}, {cbUSR_A_SPEAKLOAD, 0x800}};
  for (const auto& [box, bit] : bits)
    if (box->isChecked()) w |= bit;
  if (cbUSRTollSaver->isChecked() && (loadedOption_ & kTollSaverSupported)) w |= 0x1000;
  return w;
}

void TMemoryModemPage::CheckUSRGreetingLength(const std::string& file) {
  // Lengths are compared in tenths of a second, so 150 is 15 s and exactly that much passes. The
  // check only warns: the chosen file stays in the field.
  constexpr int kLongestTenths = 150;
  // Without the library's function the length cannot be known, and nothing is said.
  if (file.empty() || !Core.VoiceFileTime) return;
  if (Core.VoiceFileTime(file.c_str()) > kLongestTenths)
    kx::ShowWarningMsg(kx::GetLangConst("Длительность выбранной реплики превышает 15 с. Это недопустимо для данного модема.",
                                        "mesLongRep", lsMovraFax));
}

// Passes each value with the one loaded before it. A new setting must be added here, in LoadPage
// and in PageSaved, or the old values go out of step.
void TMemoryModemPage::WriteUSRParam(TSettingsBatch& batch) const {
  const std::string features = WT_ModemFeaturesSection();
  batch.Text(features, "USROption", std::to_string(loadedOption_), std::to_string(OptionWord()));
  // Only 3 and 5 are ever written: 3 stays 3, while 4, 5 and 6 become 5.
  batch.Int(features, "USRMaxRing", loadedMaxRing_, seUSRMaxRing->value() == 3 ? 3 : 5);
  batch.Text(features, "USRPassword", loadedPassword_, edUSRPassword->text().toStdString());
  batch.Text(features, "USROutgoing", loadedOutgoing_, edUSR_A_OUTGOING->text().toStdString());
  batch.Text(features, "USRFullMessage", loadedFullMessage_, edUSR_A_FULLMESS->text().toStdString());
}

bool TMemoryModemPage::SavePage(TSettingsBatch& batch) {
  // For a line whose modem has no such memory the page adds nothing to the batch and still reports
  // success.
  if (WT_LineHasUSRMemory()) WriteUSRParam(batch);
  return true;
}

void TMemoryModemPage::PageSaved() {
  if (!WT_LineHasUSRMemory()) return;
  loadedOption_ = OptionWord();
  // Repeats the rounding of WriteUSRParam, because this must be the number written and not the one
  // shown: a 4 in the field was stored as 5.
  loadedMaxRing_ = seUSRMaxRing->value() == 3 ? 3 : 5;
  loadedPassword_ = edUSRPassword->text().toStdString();
  loadedOutgoing_ = edUSR_A_OUTGOING->text().toStdString();
  loadedFullMessage_ = edUSR_A_FULLMESS->text().toStdString();
  // The line's record follows the saved word, as LoadPage falls back on it when the ini has no
  // usable option.
  if (TPerLineGuiRecord* gui = PerLineGui(CurrentLine)) gui->USROption = loadedOption_;
}

void TMemoryModemPage::UpdateUSRControls() {
  const bool autonomous = cbUSRMesAuto->isChecked();
  // The ring count's caption is found by its object name, so renaming it means changing this line
  // too.
  for (QWidget* w : std::initializer_list<QWidget*>{findChild<QLabel*>("lb_seUSRMaxRing"), seUSRMaxRing, cbUSR_A_VOICE,
                                                    cbUSR_A_FAX, cbUSR_A_OUTGOING, cbUSR_A_FULLMESS, cbUSR_A_MONITOR,
                                                    gbUSRPar})
    w->setEnabled(autonomous);
  const bool ownCode = edUSRPassword->text().size() == 4 && edUSRPassword->text() != kDefaultUsrPassword;
  cbUSR_A_REMOTE->setEnabled(autonomous && ownCode);
  // Unticking raises toggled and runs this method again. The second pass finds the box already
  // clear, so it stops there.
  if (!ownCode) cbUSR_A_REMOTE->setChecked(false);
  // The code can be changed whenever the modem answers on its own, so that remote access can
  // then be allowed.
  findChild<QLabel*>("lbUSRPassword")->setEnabled(autonomous);
  edUSRPassword->setEnabled(autonomous);
  // A greeting's file can be edited only while its own box is ticked as well.
  edUSR_A_OUTGOING->setEnabled(autonomous && cbUSR_A_OUTGOING->isChecked());
  edUSR_A_FULLMESS->setEnabled(autonomous && cbUSR_A_FULLMESS->isChecked());
}

void TMemoryModemPage::edUSRPasswordChange() {
  // The setText below raises textChanged again. Without this return the inner call would repeat
  // the work before the outer one finished.
  if (cleaning_) return;
  bool removed = false;
  const std::string clean = CleanUsrPassword(edUSRPassword->text().toStdString(), &removed);
  // Setting the text only when it differs leaves the cursor alone during ordinary typing. A small
  // letter is replaced by its capital without a message.
  if (clean != edUSRPassword->text().toStdString()) {
    cleaning_ = true;
    edUSRPassword->setText(QString::fromStdString(clean));
    cleaning_ = false;
  }
  if (removed && !loading_)
    kx::ShowErrorMsg(kx::GetLangConst("Пароль может состоять только из цифр или символов A, B, C, D, *, #.", "mesWrongPas",
                                      lsMovraFax));
  // Runs after the cleaning, since the length and the comparison with the default code must use
  // the corrected text.
  UpdateUSRControls();
}

void TMemoryModemPage::btnUSRClearMemClick(int tag) {
  if (tag == 1) {
    // This batch is separate from the dialog's, so the whole page is stored at once, before the
    // command goes out.
    TSettingsBatch batch;
    WriteUSRParam(batch);
    int error = 0;
    if (!batch.Commit(SettingsFileName(), &error)) {
      // The modem would take the old values: nothing is sent.
      kx::ShowErrorMsg(std::string("Error in \"WriteUSRParam\": ") + std::strerror(error));
      return;
    }
    // Makes the stored values the loaded ones, so a later save of the dialog compares with what is
    // now in the file.
    PageSaved();
  } else if (kx::AskYesNo(kx::GetLangConst(
                 "Сейчас память модема будет очищена и все принятые сообщения стерты. Продолжить?", "mesClearMem",
                 lsMovraFax)) != kx::mrYes) {
    // Any answer but yes leaves the modem's memory as it is.
    return;
  }
  // Reached with tag 1 only after a successful write and with tag 4 only after a yes. The command
  // is " /u:1" or " /u:4", for the current line.
  SendLineCommand(" /u:" + std::to_string(tag), CurrentLine);
}

}  // namespace movrafax

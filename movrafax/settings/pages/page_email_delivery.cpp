/*
 * Edits the mail server settings of the [EMail] section and stores them through a settings batch.
 * LoadEmailDelivery fills a TEmailDelivery from the file with the passwords decoded, LoadPage puts
 * it into the controls, and ControlValues reads them back for SaveEmailDelivery, which compares
 * the two sets. The loaded_ copy is the base of that comparison and also supplies what the
 * controls cannot show exactly. The handlers keep authentication, SSL and port in step; those tied
 * to clicked or textEdited do not answer changes made by code, so code that sets a box must call
 * the handler too.
 */
#include "movrafax/settings/pages/page_email_delivery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "client/common/lang_qt.h"
#include "client/common/lang_sections.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "kxcore32/system/ras_entry.h"
#include "movrafax/library_binding.h"

namespace movrafax {

namespace {

using enum kx::LanguageSection;

// 31 Cyrillic letters take 62 bytes in UTF-8, which fits the 63 that EncodePassword copies.
constexpr int kPasswordChars = 31;
// Both sizes count the terminating zero: at most 63 bytes of a plain password and 199 of a stored
// one are copied.
constexpr size_t kPlainBytes = 64, kStoredBytes = 200;

const TControlText kTexts[] = {
    {"lbFwdInfo2", "Эти данные необходимо ввести, если исполнительный модуль установлен как служба", "cpdFwdInfo2",
     lsMovraFax},
    {"rbViaNet", "Прямое подключение по локальной сети", "cFUseNet", lsMovraFax},
    {"rbViaModem", "Подключение через соединение удаленного доступа", "cFUseModem", lsMovraFax},
    {"lbLogin", "Имя пользователя (логин):", "cFLogin", lsMovraFax},
    {"lbAutLogin", "Имя пользователя (логин):", "cFLogin", lsMovraFax},
    {"lbPassword", "Пароль:", "cFPass", lsMovraFax},
    {"lbAutPassword", "Пароль:", "cFPass", lsMovraFax},
    {"lbSMTP", "SMTP-сервер:", "cFSMTP", lsMovraFax},
    {"lbPort", "Порт:", "cFPort", lsMovraFax},
    {"cbAut", "SMTP серверу требуется проверка подлинности", "cFAut", lsMovraFax},
    {"cbSSL", "использовать шифрацию (SSL)", "cFSSL", lsMovraFax},
    {"cbPlainAuth", "разрешить вход по соединению без шифрации", "cFPlainAuth", lsMovraFax},
    {"lbPlainAuthWarn",
     "Только для сервера своей сети: если сервер не предлагает шифрации, имя пользователя и пароль может прочесть "
     "любой на пути к нему.",
     "cFPlainAuthWarn", lsMovraFax},
    {"lb_seEMailRepInterval", "Периодичность доставки, мин.", "cFRepMin", lsMovraFax},
    {"lb_seEMailMaxAtt", "Попыток:", "cFAtt", lsMovraFax},
};

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Only the first host is trimmed, and case is ignored. An empty first host matches nothing, not
// even an empty preset.
bool SameHost(const std::string& a, const std::string& b) {
  return !a.empty() && Q(a).trimmed().compare(Q(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

// An empty password needs no library: it is stored as empty text and counts as success. An empty
// result for a password that is not empty counts as failure.
bool EncodePassword(const std::string& plain, std::string& stored) {
  if (plain.empty()) {
    stored.clear();
    return true;
  }
  if (!Core.EnumRasEntries) return false;
  char input[kPlainBytes] = {};
  // One byte less than the buffer is copied into zeroed memory, so the library gets a terminated
  // string even from a longer password.
  std::copy_n(plain.data(), std::min(plain.size(), kPlainBytes - 1), input);
  char output[kStoredBytes] = {};
  Core.EnumRasEntries(RAS_SCRAMBLE, nullptr, output, input);
  stored = output;
  return !stored.empty();
}

// Gives an empty string when the library is absent too. SaveEmailDelivery then sees an unchanged
// empty password and leaves the file's stored form alone.
std::string DecodePassword(const std::string& stored) {
  if (stored.empty() || !Core.EnumRasEntries) return {};
  char input[kStoredBytes] = {};
  std::copy_n(stored.data(), std::min(stored.size(), kStoredBytes - 1), input);
  char output[kPlainBytes + 8] = {};
  // The stored form is the third argument in both directions and the plain text the fourth, so
  // input and output change places against EncodePassword.
  Core.EnumRasEntries(RAS_UNSCRAMBLE, nullptr, input, output);
  return output;
}

std::string PresetSmtpHost() { return kx::ReadIniString("EMail", "SMTPPresetHost", "smtp.gmail.com"); }

std::string PortForSsl(bool ssl, const std::string& host) {
  if (!ssl) return "25";
  // An empty host is not the preset one, so with SSL it gives 465.
  return SameHost(host, PresetSmtpHost()) ? "587" : "465";
}

TEmailDelivery LoadEmailDelivery() {
  TEmailDelivery v;
  // No dial-up connection exists here: the page always works over the network.
  v.InetPresent = true;
  v.RASEntryName = kx::ReadIniString("EMail", "RASEntryName", "");
  v.SMTPHostName = kx::ReadIniString("EMail", "SMTPHostName", "");
  v.SMTPPort = kx::ReadIniString("EMail", "SMTPPort", "25");
  v.EMailRepInterval = kx::ReadIniInteger("EMail", "EMailRepInterval", 180);
  v.EMailMaxAtt = kx::ReadIniInteger("EMail", "EMailMaxAtt", 10);
  v.RASUserName = kx::ReadIniString("EMail", "RASUserName", "");
  v.SMTPLogin = kx::ReadIniString("EMail", "SMTPLogin", "");
  v.RASPassword = DecodePassword(kx::ReadIniString("EMail", "RASPassword", ""));
  v.SMTPPassword = DecodePassword(kx::ReadIniString("EMail", "SMTPPassword", ""));
  v.SMTPOption = kx::ReadIniBool("EMail", "SMTPOption", false);
  v.SMTPSSL = kx::ReadIniBool("EMail", "SMTPSSL", false);
  v.SMTPPlainAuth = kx::ReadIniBool("EMail", "SMTPPlainAuth", false);
  return v;
}

// The passwords are encoded before anything goes into the batch, because a failure there must
// leave the batch as it was.
bool SaveEmailDelivery(const TEmailDelivery& loaded, const TEmailDelivery& current, TSettingsBatch& batch,
                       std::string* error) {
  const std::pair<const char*, const std::string TEmailDelivery::*> passwords[] = {
      {"RASPassword", &TEmailDelivery::RASPassword}, {"SMTPPassword", &TEmailDelivery::SMTPPassword}};
  std::vector<std::pair<const char*, std::string>> stored;
  for (const auto& [key, field] : passwords) {
    // The default differs from an empty value, so getting it back means the key is missing. A
    // missing key is written even when the password did not change, an empty password as empty
    // text.
    const bool absent = kx::ReadIniString("EMail", key, "\x01") == "\x01";
    if (current.*field == loaded.*field && !absent) continue;
    std::string text;
    if (!EncodePassword(current.*field, text)) {
      if (error) *error = std::string("the password of ") + key + " cannot be encoded: the core library is not loaded";
      return false;
    }
    stored.emplace_back(key, text);
  }
  // The file's value is read again here, since the loaded one is true whatever the file says; a
  // stored false is thus seen as a change.
  batch.Bool("EMail", "InetPresent", kx::ReadIniBool("EMail", "InetPresent", false), current.InetPresent);
  batch.Text("EMail", "RASEntryName", loaded.RASEntryName, current.RASEntryName);
  batch.Text("EMail", "SMTPHostName", loaded.SMTPHostName, current.SMTPHostName);
  batch.Text("EMail", "SMTPPort", loaded.SMTPPort, current.SMTPPort);
  batch.Int("EMail", "EMailRepInterval", loaded.EMailRepInterval, current.EMailRepInterval);
  batch.Int("EMail", "EMailMaxAtt", loaded.EMailMaxAtt, current.EMailMaxAtt);
  batch.Text("EMail", "RASUserName", loaded.RASUserName, current.RASUserName);
  batch.Text("EMail", "SMTPLogin", loaded.SMTPLogin, current.SMTPLogin);
  batch.Bool("EMail", "SMTPOption", loaded.SMTPOption, current.SMTPOption);
  batch.Bool("EMail", "SMTPSSL", loaded.SMTPSSL, current.SMTPSSL);
  batch.Bool("EMail", "SMTPPlainAuth", loaded.SMTPPlainAuth, current.SMTPPlainAuth);
  // The comparison was already made above on the plain text, so these are written without another.
  for (const auto& [key, text] : stored) batch.Always("EMail", key, text);
  batch.Always("EMail", "SMTPLogName", kx::DataPath + "Logs/kx_smtp.log");
  return true;
}

// ---- The page ----

TPageEmailDelivery::TPageEmailDelivery(QWidget* parent) : TSettingsPage("shFwd0a", parent) {
  auto* outer = new QVBoxLayout(this);
  auto* connection = new QGroupBox(this);
  connection->setObjectName("gbConnection");
  auto* c = new QVBoxLayout(connection);
  rbViaNet = new QRadioButton(connection);
  rbViaNet->setObjectName("rbViaNet");
  rbViaModem = new QRadioButton(connection);
  rbViaModem->setObjectName("rbViaModem");
  c->addWidget(rbViaNet);
  c->addWidget(rbViaModem);
  auto* dial = new QFormLayout;
  cbRasEntries = new QComboBox(connection);
  cbRasEntries->setObjectName("cbRasEntries");
  edLogin = new QLineEdit(connection);
  edLogin->setObjectName("edLogin");
  edPassword = new QLineEdit(connection);
  edPassword->setObjectName("edPassword");
  // The labels get object names because rbViaNetClick and cbAutClick find them by name instead of
  // keeping pointers.
  auto label = [](QWidget* owner, const char* name) {
    auto* l = new QLabel(owner);
    l->setObjectName(name);
    return l;
  };
  dial->addRow(cbRasEntries);
  dial->addRow(label(connection, "lbLogin"), edLogin);
  dial->addRow(label(connection, "lbPassword"), edPassword);
  c->addLayout(dial);
  lbFwdInfo2 = label(connection, "lbFwdInfo2");
  lbFwdInfo2->setWordWrap(true);
  c->addWidget(lbFwdInfo2);
  outer->addWidget(connection);

  auto* server = new QGroupBox(this);
  server->setObjectName("gbServer");
  auto* s = new QFormLayout(server);
  edSMTP = new QLineEdit(server);
  edSMTP->setObjectName("edSMTP");
  edPort = new QLineEdit(server);
  edPort->setObjectName("edPort");
  // The validator limits typing only; an emptied port becomes 25 in ControlValues.
  edPort->setValidator(new QIntValidator(1, 65535, edPort));
  s->addRow(label(server, "lbSMTP"), edSMTP);
  s->addRow(label(server, "lbPort"), edPort);
  cbAut = new QCheckBox(server);
  cbAut->setObjectName("cbAut");
  cbSSL = new QCheckBox(server);
  cbSSL->setObjectName("cbSSL");
  s->addRow(cbAut);
  s->addRow(cbSSL);
  cbPlainAuth = new QCheckBox(server);
  cbPlainAuth->setObjectName("cbPlainAuth");
  s->addRow(cbPlainAuth);
  lbPlainAuthWarn = label(server, "lbPlainAuthWarn");
  lbPlainAuthWarn->setWordWrap(true);
  s->addRow(lbPlainAuthWarn);
  edAutLogin = new QLineEdit(server);
  edAutLogin->setObjectName("edAutLogin");
  edAutPassword = new QLineEdit(server);
  edAutPassword->setObjectName("edAutPassword");
  s->addRow(label(server, "lbAutLogin"), edAutLogin);
  s->addRow(label(server, "lbAutPassword"), edAutPassword);
  outer->addWidget(server);
  for (QLineEdit* edit : {edPassword, edAutPassword}) {
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(kPasswordChars);
  }
  seEMailRepInterval = AddSpin(outer, "seEMailRepInterval", 0, 999);
  seEMailMaxAtt = AddSpin(outer, "seEMailMaxAtt", 0, 999);
  outer->addStretch(1);

  connect(rbViaNet, &QRadioButton::toggled, this, &TPageEmailDelivery::rbViaNetClick);
  // setText does not send textEdited, so loading a stored preset host does not overwrite the
  // stored port and boxes.
  connect(edSMTP, &QLineEdit::textEdited, this, &TPageEmailDelivery::edSMTPChange);
  // setChecked sends toggled but not clicked. The question and the port changes hang on clicked,
  // the mere enabling of the plain login on toggled.
  connect(cbAut, &QCheckBox::clicked, this, &TPageEmailDelivery::cbAutClick);
  connect(cbSSL, &QCheckBox::clicked, this, &TPageEmailDelivery::cbSSLClick);
  connect(cbSSL, &QCheckBox::toggled, this, &TPageEmailDelivery::EnablePlainAuth);
  connect(cbAut, &QCheckBox::toggled, this, &TPageEmailDelivery::EnablePlainAuth);
}

void TPageEmailDelivery::DefNames() { ApplyTexts(kTexts); }

void TPageEmailDelivery::LoadPage() {
  // While this is set, cbSSLClick does not ask about a login without encryption.
  loading_ = true;
  loaded_ = LoadEmailDelivery();
  const TEmailDelivery& v = loaded_;
  // With no entry in the list, ControlValues keeps the loaded connection name.
  cbRasEntries->clear();
  rbViaNet->setChecked(v.InetPresent);
  rbViaModem->setChecked(!v.InetPresent);
  edSMTP->setText(Q(v.SMTPHostName));
  edPort->setText(Q(v.SMTPPort));
  // A stored 200 seconds shows as 3 minutes; ControlValues gives back 200 while the 3 stays, and
  // 240 once it becomes 4.
  seEMailRepInterval->setValue(v.EMailRepInterval / 60);
  seEMailMaxAtt->setValue(v.EMailMaxAtt);
  edLogin->setText(Q(v.RASUserName));
  edAutLogin->setText(Q(v.SMTPLogin));
  edPassword->setText(Q(v.RASPassword));
  edAutPassword->setText(Q(v.SMTPPassword));
  cbAut->setChecked(v.SMTPOption);
  cbSSL->setChecked(v.SMTPSSL);
  cbPlainAuth->setChecked(v.SMTPPlainAuth);
  // Called by hand, because toggled is silent when the loaded state equals the one already shown.
  rbViaNetClick();
  // cbAutClick is not used here: it would tick SSL and change the port where the file has a login
  // with SSL off.
  cbSSL->setEnabled(cbAut->isChecked());
  for (QWidget* w : std::initializer_list<QWidget*>{edAutLogin, edAutPassword}) w->setEnabled(cbAut->isChecked());
  EnablePlainAuth();
  loading_ = false;
}

TEmailDelivery TPageEmailDelivery::ControlValues() const {
  TEmailDelivery v = loaded_;
  v.InetPresent = rbViaNet->isChecked();
  v.RASEntryName = cbRasEntries->currentIndex() >= 0 ? cbRasEntries->currentText().toStdString() : loaded_.RASEntryName;
  v.SMTPHostName = edSMTP->text().trimmed().toStdString();
  v.SMTPPort = edPort->text().trimmed().isEmpty() ? std::string("25") : edPort->text().trimmed().toStdString();
  // Whole minutes: a stored period that is not one keeps its seconds while the minutes stay.
  v.EMailRepInterval = seEMailRepInterval->value() == loaded_.EMailRepInterval / 60 ? loaded_.EMailRepInterval
                                                                                      : seEMailRepInterval->value() * 60;
  v.EMailMaxAtt = seEMailMaxAtt->value();
  v.RASUserName = edLogin->text().toStdString();
  v.SMTPLogin = edAutLogin->text().toStdString();
  v.RASPassword = edPassword->text().toStdString();
  v.SMTPPassword = edAutPassword->text().toStdString();
  v.SMTPOption = cbAut->isChecked();
  v.SMTPSSL = cbSSL->isChecked();
  v.SMTPPlainAuth = cbPlainAuth->isChecked();
  return v;
}

bool TPageEmailDelivery::SavePage(TSettingsBatch& batch) {
  // The save goes on whatever this warning says; only a password that cannot be encoded makes it
  // fail.
  CheckSMTPLogin();
  std::string error;
  if (SaveEmailDelivery(loaded_, ControlValues(), batch, &error)) return true;
  ShowPageError("WritePasswords", error);
  return false;
}

void TPageEmailDelivery::PageSaved() {
  // The saved values become the base the next SavePage compares with.
  loaded_ = ControlValues();
  // The file keeps passwords: it is its owner's only.
  if (!loaded_.SMTPPassword.empty() || !loaded_.RASPassword.empty()) {
    std::error_code ec;
    // Given ec, a refused change of permissions throws nothing and the saved settings stand.
    std::filesystem::permissions(SettingsFileName(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
  }
}

// The dial-up fields and their labels follow the modem button. Their values stay in the controls
// and are read by ControlValues even while disabled.
void TPageEmailDelivery::rbViaNetClick() {
  const bool dialUp = rbViaModem->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{cbRasEntries, edLogin, edPassword, lbFwdInfo2}) w->setEnabled(dialUp);
  for (const char* name : {"lbLogin", "lbPassword"})
    if (auto* l = findChild<QLabel*>(name)) l->setEnabled(dialUp);
}

void TPageEmailDelivery::edSMTPChange() {
  // This runs on each edit of the text, but only the complete preset name changes the other
  // controls.
  if (!SameHost(edSMTP->text().toStdString(), PresetSmtpHost())) return;
  edPort->setText("587");
  cbAut->setChecked(true);
  cbSSL->setChecked(true);
  // setChecked sent no clicked, so the login fields are enabled from here. SSL is already ticked,
  // so cbAutClick leaves port 587 alone.
  cbAutClick();
}

// Turning authentication off disables the SSL box and the login fields but leaves their contents
// and the port, so turning it on again brings them back.
void TPageEmailDelivery::cbAutClick() {
  const bool on = cbAut->isChecked();
  cbSSL->setEnabled(on);
  for (QWidget* w : std::initializer_list<QWidget*>{edAutLogin, edAutPassword}) w->setEnabled(on);
  for (const char* name : {"lbAutLogin", "lbAutPassword"})
    if (auto* l = findChild<QLabel*>(name)) l->setEnabled(on);
  // A login goes to the server only over an encrypted connection.
  if (on && !cbSSL->isChecked()) {
    // The tick comes first: cbSSLClick then has no question to ask and just sets the port, 465 for
    // a host other than the preset one.
    cbSSL->setChecked(true);
    cbSSLClick();
  }
}

void TPageEmailDelivery::cbSSLClick() {
  // The question is asked only when SSL is being switched off while a login is in use.
  if (!cbSSL->isChecked() && cbAut->isChecked() && !loading_) {
    const int answer = kx::AskYesNo(kx::GetLangConst(
        "Без шифрации имя пользователя и пароль будут переданы серверу открытым текстом. Продолжить?", "cFNoSSLAsk",
        kx::lsMovraFax));
    if (answer != kx::mrYes) {
      // On refusal the port has not been touched yet. Ticking the box sends toggled again, and
      // EnablePlainAuth closes the plain login choice that the user's click had opened.
      cbSSL->setChecked(true);
      return;
    }
  }
  // Replaces a port typed by hand as well: 2525 becomes 465 or 587 when SSL is ticked and 25 when
  // it is cleared.
  edPort->setText(Q(PortForSsl(cbSSL->isChecked(), edSMTP->text().toStdString())));
}

// Disabling keeps the tick, and ControlValues returns it also while the box is disabled.
void TPageEmailDelivery::EnablePlainAuth() {
  const bool choice = cbAut->isChecked() && !cbSSL->isChecked();
  cbPlainAuth->setEnabled(choice);
  lbPlainAuthWarn->setEnabled(choice);
}

void TPageEmailDelivery::CheckSMTPLogin() {
  // A page not on screen gives no warning, since the user could not see the fields it is about.
  if (!isVisible() || !cbAut->isChecked()) return;
  if (edAutLogin->text().isEmpty() || edAutPassword->text().isEmpty())
    kx::ShowWarningMsg(kx::GetLangConst("Не задан логин и/или пароль", "mesSMTPNoAut", kx::lsMovraFax));
}

}  // namespace movrafax

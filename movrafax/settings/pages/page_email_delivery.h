// "Почтовый сервер" (shFwd0a): how the engine reaches the SMTP server that delivers the letters of
// the message rules. There are no dial-up connections here, so the page works through the local
// network, the permanent connection the engine uses; the dial-up values are kept for the file's
// sake. Passwords are stored only in the core library's stored form, never empty because that
// form could not be made, and never shown outside their masked edits.
#pragma once

#include <stdint.h>

#include <string>

#include "movrafax/settings/pages/settings_page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace movrafax {

struct TEmailDelivery {
  bool InetPresent = true;
  std::string RASEntryName;
  std::string SMTPHostName;
  std::string SMTPPort = "25";
  int32_t EMailRepInterval = 180;  // seconds; the page shows minutes
  int32_t EMailMaxAtt = 10;
  std::string RASUserName;
  std::string SMTPLogin;
  std::string RASPassword;  // decoded, held only while the dialog is open
  std::string SMTPPassword;
  bool SMTPOption = false;
  bool SMTPSSL = false;
  bool SMTPPlainAuth = false;  // a login may go over a connection the server does not encrypt

  bool operator==(const TEmailDelivery&) const = default;
};

// The stored form of a password and back (the core library's scrambler); false when the library
// is not there, so that the caller keeps what the file holds.
bool EncodePassword(const std::string& plain, std::string& stored);
std::string DecodePassword(const std::string& stored);

TEmailDelivery LoadEmailDelivery();
// False with the reason when a password could not be encoded; the batch then holds nothing of it.
bool SaveEmailDelivery(const TEmailDelivery& loaded, const TEmailDelivery& current, TSettingsBatch& batch,
                       std::string* error);
// The port the SSL box gives: 587 for the preset host (STARTTLS), 465 (implicit TLS) for another,
// 25 without SSL.
std::string PortForSsl(bool ssl, const std::string& host);
// The public mail service whose server takes port 587 with authentication; a setting.
std::string PresetSmtpHost();

class TPageEmailDelivery : public TSettingsPage {
  Q_OBJECT

 public:
  explicit TPageEmailDelivery(QWidget* parent);

  void DefNames() override;
  void LoadPage() override;
  bool SavePage(TSettingsBatch& batch) override;
  void PageSaved() override;
  TEmailDelivery ControlValues() const;

  void rbViaNetClick();
  void edSMTPChange();
  void cbAutClick();
  void cbSSLClick();
  // The plain login is a choice only for a login without SSL required.
  void EnablePlainAuth();
  // The warning when authentication is on without login or password; never blocks.
  void CheckSMTPLogin();

 private:
  TEmailDelivery loaded_;
  bool loading_ = false;
  QRadioButton* rbViaNet = nullptr;
  QRadioButton* rbViaModem = nullptr;
  QComboBox* cbRasEntries = nullptr;
  QLineEdit* edLogin = nullptr;
  QLineEdit* edPassword = nullptr;
  QLabel* lbFwdInfo2 = nullptr;
  QLineEdit* edSMTP = nullptr;
  QLineEdit* edPort = nullptr;
  QCheckBox* cbAut = nullptr;
  QCheckBox* cbSSL = nullptr;
  QCheckBox* cbPlainAuth = nullptr;
  QLabel* lbPlainAuthWarn = nullptr;
  QLineEdit* edAutLogin = nullptr;
  QLineEdit* edAutPassword = nullptr;
  class QSpinBox* seEMailRepInterval = nullptr;
  class QSpinBox* seEMailMaxAtt = nullptr;
};

}  // namespace movrafax

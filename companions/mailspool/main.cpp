// mailspool: windowless; one pass over the spooled mail-client messages.
#include "client/common/ini_file.h"
#include "client/common/paths.h"
#include "companions/mailspool/mail_spool_run.h"

int main() {
  kx::UseSuiteDataAccess();
  const std::string data = kx::SuiteDataFolder();
  const std::string profile = kx::TIniFile(data + "movrafax.ini").ReadString("EMail", "EMailProfileName", "");
  return mailspool::RunMailSpool(data, profile);
}

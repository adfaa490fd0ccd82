#include "kxdrv32/core/rules/mail_client_spool.h"

#include <algorithm>
#include <cstring>

#include "shared_records/mail_spool.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/rules/spool_files.h"
#include "kxdrv32/core/run_loop.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/language_tables.h"
#include "platform/codepage/codepage.h"
#include "platform/process/process.h"

namespace {

constexpr size_t kMostFiles = 20;

template <size_t N>
void Put(char (&field)[N], const std::string& utf8) {
  const std::string text = platform::Utf8ToCp1251(utf8);
  const size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
}

}  // namespace

std::string SpoolToMailClient(LineContext* ctx, const std::string& sender, const std::string& phone,
                              const std::string& faxId, const std::vector<std::string>& paths) {
  TMailSpoolHeader header{};
  header.count = static_cast<int32_t>(std::min(paths.size(), kMostFiles));
  {
    std::lock_guard lock(ctx->settingsLock);
    header.options = ctx->settings.toOutLookOption;
  }
  Put(header.sender, sender.empty() ? EngineText(MSG_Unknown) : sender);
  Put(header.phone, phone);
  Put(header.faxId, faxId);
  header.check = MailSpoolChecksum(header);
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  for (size_t i = 0; i < static_cast<size_t>(header.count); ++i) {
    std::string slot(kMailSpoolPathSize, '\0');
    const std::string path = platform::Utf8ToCp1251(paths[i]);
    std::memcpy(slot.data(), path.data(), std::min(path.size(), kMailSpoolPathSize - 1));
    bytes += slot;
  }
  const std::string job = WriteSpoolFile(bytes, "mso");
  if (job.empty()) {
    LogText(ctx, "!! Spool to Outlook: the job could not be written");
  } else {
    LogText(ctx, "Spool to Outlook " + job);
  }
  // Started even without a new job: it takes the jobs that wait.
  if (platform::FindRunningProgram("mailspool", false) == 0) StartEngineProgram("mailspool");
  return job;
}

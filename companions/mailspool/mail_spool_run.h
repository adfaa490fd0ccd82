// mailspool: stores the messages the engine spooled for the mail client (Spool/*.mso of the data
// folder) as new unread messages of the mail profile's Maildir, and removes each job once its
// message is safely stored.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "shared_records/mail_spool.h"

namespace mailspool {

// Results written back into a job that stays.
inline constexpr int kStoreFailed = 2;          // the Maildir could not take the message
inline constexpr int kAttachmentNotFound = 11;  // the job is removed: its message file is gone
inline constexpr int kDamagedJob = 1000;        // short, wrong check word or no paths

// The subject: "MovraFax", then the sender, ", Phone: ..." and ", FaxID: ..." as far as they say
// something (texts in UTF-8).
std::string SpoolSubject(const TMailSpoolHeader& header);

// Writes one message into the Maildir's new/ (tmp/ first, then renamed). `allowedRoot`: only
// regular files below it, no symbolic links, are attached. 0 or a result above.
int SaveSpoolMessage(const std::string& maildir, const TMailSpoolHeader& header,
                     const std::vector<std::string>& paths, std::time_t received, const std::string& allowedRoot);

// One pass over the data folder's spool; the program's exit code (0 another copy runs, else 1).
int RunMailSpool(const std::string& dataFolder, const std::string& profile);

}  // namespace mailspool

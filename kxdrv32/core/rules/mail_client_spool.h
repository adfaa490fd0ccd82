// Hands a session's received messages to the user's mail client: one Spool/<hex>.mso job, then
// mailspool is started when it does not run.
#pragma once

#include <string>
#include <vector>

struct LineContext;

// Texts in UTF-8; `paths` the received files (at most 20 are taken). The job's path, or empty when
// it could not be written (logged).
std::string SpoolToMailClient(LineContext* ctx, const std::string& sender, const std::string& phone,
                              const std::string& faxId, const std::vector<std::string>& paths);

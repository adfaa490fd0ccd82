// Whose fax printer job it is: the backend converts a job only as the local user who printed it.
#pragma once

#include <string>

#include "platform/session/run_as_user.h"

namespace kxprtstp {

// Empty when the job of `user`, sent from `originHost`, may be converted (with the user's account
// in `account`); else why it is refused. Refused: a user the system does not know, root (whose
// fax would land in root's folders with root's rights), and jobs that came from another machine
// (they would open a window in the session of a local user who never printed them).
std::string CheckJobUser(const std::string& user, const std::string& originHost, platform::UserAccount* account);

// True for the names and addresses of this machine.
bool IsLocalHost(const std::string& host);

}  // namespace kxprtstp

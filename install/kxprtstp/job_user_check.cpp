/*
 * Decides whether a print job may be converted, testing its origin first and then its user, and
 * answers with a refusal text or an empty string.
 */
#include "install/kxprtstp/job_user_check.h"

#include <unistd.h>

namespace kxprtstp {

bool IsLocalHost(const std::string& host) {
    if (host == "localhost" || host == "::1" || host == "[::1]" || host.starts_with("127.")) return true;
    // One zero byte stays beyond the length passed, so a cut-off name is still terminated.
    char name[256] = {};
    return !host.empty() && gethostname(name, sizeof name - 1) == 0 && host == name;
}

std::string CheckJobUser(const std::string& user, const std::string& originHost, platform::UserAccount* account) {
    if (!IsLocalHost(originHost)) return "jobs from other machines (" + originHost + ") are not faxed";
    if (!platform::FindUserAccount(user, account)) return "no such user on this machine: " + user;
    if (account->uid == 0) return "jobs of root are not faxed; print as the user who sends the fax";
    return {};
}

}  // namespace kxprtstp

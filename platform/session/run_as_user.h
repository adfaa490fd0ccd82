// Starting a program for the user of a login session, as the engine does from its service for the
// user at the console: the program runs with that user's identity and environment, in a process
// group of its own, and is not a child the caller must collect.
#pragma once

#include "platform/session/sessions.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

struct UserAccount {
    uid_t uid = 0;
    gid_t gid = 0;
    std::string name;
    std::string home;
    std::string shell;
    std::vector<gid_t> groups;
};

// The account of a user name; false when the system knows no such user.
bool FindUserAccount(const std::string& name, UserAccount* account);

// This process takes the account's groups, group and user for good: from root; as that user
// already nothing changes; any other caller gets EPERM. 0 or the errno of the failed step.
int BecomeUser(const UserAccount& account);

// The environment a program of the session's user gets (see StartForSessionUser).
std::vector<std::string> SessionUserEnvironment(const LoginSession& session, const UserAccount& account);

// Starts argv[0] (a path, or a name looked up in the user's PATH) with argv for the session's
// user. Running as root, the new process drops to the user (its groups, group and user) before it
// runs anything of the program; running as that user already, it starts as it is; any other
// caller gets EPERM. The program's environment is the user's own (HOME, USER, LOGNAME, SHELL,
// PATH, the session's runtime folder, bus and display), not the caller's; its current folder the
// caller's. Standard input is empty; standard output goes to `outputFd` (the read end is given
// to the caller, who closes it) when given, else nowhere, like standard error.
// 0 with the new process's id in `pid`, or the errno of the failed step.
int StartForSessionUser(const LoginSession& session, const std::vector<std::string>& argv, pid_t* pid,
                        int* outputFd = nullptr);

}  // namespace platform

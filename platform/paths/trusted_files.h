// Files that make the suite start programs or load code (message rules, answering scripts,
// event plug-ins) are obeyed only when nobody but this process's user could have written them:
// a member of the service's group may write into the service's data folder, but never gets the
// service to run what such a file asks for. Root's files count as the user's own (root may
// change anything anyway), so the scripts and plug-ins installed with the suite are obeyed.
#pragma once

#include <string>

namespace platform {

// Empty when the opened file is fit to be obeyed: a regular file of this process's user or of
// root that neither its group nor others may write. Otherwise why not, for the log.
std::string WhyNotTrusted(int fd);

// Opens the file for reading and checks it (a link of another user is refused too): the open
// descriptor, or -1 with `why` set (the system's error or WhyNotTrusted's reason).
int OpenTrustedFile(const std::string& path, std::string* why);

// The whole of a trusted file. False with `why` set.
bool ReadTrustedFile(const std::string& path, std::string& bytes, std::string* why);

// Opens `path` for reading only when it lies inside `folder` once every link in either is
// resolved: the descriptor, or -1 (a link that leads out, a missing file, not a regular file).
int OpenFileInside(const std::string& folder, const std::string& path);

}  // namespace platform

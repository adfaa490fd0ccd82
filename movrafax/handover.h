// A second start of the main program hands its arguments to the running one: one file per
// start in the data folder's Spool/, the arguments item by item (NUL-separated, so no quoting is
// lost), written under a temporary name with owner-only access and then renamed, and a message to
// the first instance's window. The running instance takes every such file, once.
#pragma once

#include <string>
#include <vector>

namespace movrafax {

// The registered message that tells the running instance a hand-over file waits.
unsigned HandoverMessage();

// Relative paths are made absolute against the current folder first, since the running instance
// has a folder of its own. False when the file could not be written.
bool WriteHandover(const std::vector<std::string>& arguments, std::string* file = nullptr);
// The argument lists of every waiting hand-over file, oldest first; each file is removed. A file
// that is not the user's own, or that others may write, is removed unread.
std::vector<std::vector<std::string>> TakeHandovers();
// A regular file (not a link) of this user that nobody else may write: only such files carry the
// user's own switch texts.
bool IsUsersPrivateFile(const std::string& file);
// The items that name an existing regular file: the documents. Switches from outside are not taken
// yet: they could dial, rewrite settings or run other files.
std::vector<std::string> HandoverDocuments(const std::vector<std::string>& arguments);

}  // namespace movrafax

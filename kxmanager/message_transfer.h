// Copying, moving and renaming message files without ever destroying another file, and the log
// book following a message that moved: the records naming its old path are rewritten to the new
// one under the log book lock. Plain functions; the window asks the user through `askReplace`.
#pragma once

#include <functional>
#include <string>

namespace kxmanager {

struct TFileOpResult {
  bool ok = false;
  bool cancelled = false;  // the user kept the other file
  std::string error;       // why it failed, for the user
};

// Asked when the target exists: true lets the other file go to the trash first.
using TAskReplace = std::function<bool(const std::string& target)>;

// Puts `source` at `target`: a move renames without replacing (across file systems it copies,
// syncs and only then removes the source); a copy creates the target exclusively. When the
// target exists and `askReplace` agrees, the other file goes to the trash first.
TFileOpResult PlaceMessageFile(const std::string& source, const std::string& target, bool move,
                               const TAskReplace& askReplace);
// Copies or moves `source` into `folder` (made with its parents) under its own name.
TFileOpResult ShellCopyFile(const std::string& source, const std::string& folder, const TAskReplace& askReplace);
TFileOpResult ShellMoveFile(const std::string& source, const std::string& folder, const TAskReplace& askReplace);

// A name typed in the list: refused when empty or holding "/" or ".."; the old name's extension
// is appended when the new one has another. Empty when refused.
std::string CheckedNewName(const std::string& typed, const std::string& oldName);

struct TLogRewriteResult {
  bool ok = true;      // false: the lock timed out or the file could not be written (error says)
  int changed = 0;     // records rewritten
  std::string error;
};
// Rewrites the records of the log book of `dataPath` whose file is `oldPath` (ignoring case) to
// `newPath`; the header stays. Nothing when the paths are equal or there is no log book.
TLogRewriteResult RewriteLogBookPath(const std::string& dataPath, const std::string& newPath,
                                     const std::string& oldPath, bool globalLock, int waitMs);

}  // namespace kxmanager

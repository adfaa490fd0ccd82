// Keeping the log book: the archives beside it in the Service folder (listed, chosen, renamed),
// the periodic purge into archives, and the export of a list as delimited text.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace logbook {

// An archive: "<name>.mlg" of the Service folder other than the log book and the rewrite's own
// temporary files. Sorted newest first by the earlier of its creation and change times.
struct TArchiveEntry {
  std::string name;  // without ".mlg"
  int64_t sortKey = 0;
};
std::vector<TArchiveEntry> ListArchives(const std::string& serviceFolder);
// The file of an archive name in the Service folder.
std::string ArchivePath(const std::string& serviceFolder, const std::string& name);
// A name typed for an archive is a plain file name: not empty, no "/", no control character, not
// beginning with "." (so neither ".." nor a hidden file).
bool ValidArchiveName(const std::string& name);
// Renames the archive, never over an existing file; false when the name is refused or the rename
// failed.
bool RenameArchive(const std::string& serviceFolder, const std::string& oldName, const std::string& newName);

// The purge's decision at the window's creation: with [Report] Archive on, the first start only
// records the next date (today + cycle); a start on or after the stored date purges and moves
// the date on.
struct TPurgeStep {
  bool writeNextDate = false;
  double nextDate = 0;
  bool purge = false;
};
TPurgeStep PurgeStep(bool archive, bool hasNextDate, double nextDate, double today, int cycleDays);

// One line of delimited text: each text quoted with `quote` (doubled inside) when it is not 0,
// joined by `separator`; CR LF at the end.
std::string DelimitedLine(const std::vector<std::string>& texts, char separator, char quote);
// Writes the lines (UTF-8 texts, stored as the system's code page) into a temporary file beside
// `path`, renamed over it at the end: a failure leaves the file that was there. False with `error`.
bool WriteDelimitedFile(const std::string& path, const std::vector<std::vector<std::string>>& rows, char separator,
                        char quote, std::string* error);

}  // namespace logbook

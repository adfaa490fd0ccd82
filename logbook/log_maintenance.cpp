/*
 * Lists and renames the archives of the Service folder, decides when the periodic purge is due and
 * writes rows as delimited text. The functions keep no state between calls: folder, dates and rows
 * all arrive as arguments. An archive is handled by its bare name, from which ArchivePath makes
 * the path. The purge decision is arithmetic alone, so storing the date and moving records stay
 * with the caller. An export is built whole in memory before the file is touched.
 */
#include "logbook/log_maintenance.h"

#include <algorithm>
#include <filesystem>

#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "client/common/text_utils.h"
#include "platform/codepage/codepage.h"

namespace logbook {

namespace fs = std::filesystem;

namespace {

constexpr const char* kArchiveExtension = ".mlg";

}  // namespace

std::vector<TArchiveEntry> ListArchives(const std::string& serviceFolder) {
  std::vector<TArchiveEntry> archives;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(serviceFolder, error)) {
    if (!entry.is_regular_file(error)) continue;
    const std::string file = entry.path().filename().string();
    const std::string lower = kx::LowerAscii(file);
    if (!lower.ends_with(kArchiveExtension) || lower == "logbook.mlg" || lower.find("@@temp@@") != std::string::npos ||
        lower.find("@@trash@@") != std::string::npos || lower.find(".$tmp$") != std::string::npos)
      continue;
    TArchiveEntry archive;
    // The four bytes cut are the length of ".mlg", which the test above has found at the end.
    archive.name = file.substr(0, file.size() - 4);
    const fs::file_time_type time = entry.last_write_time(error);
    archive.sortKey = error ? 0 : static_cast<int64_t>(time.time_since_epoch().count());
    archives.push_back(archive);
  }
  std::sort(archives.begin(), archives.end(), [](const TArchiveEntry& a, const TArchiveEntry& b) {
    // Equal times fall back to the name, so the order does not depend on how the folder was read.
    return a.sortKey != b.sortKey ? a.sortKey > b.sortKey : a.name < b.name;
  });
  return archives;
}

std::string ArchivePath(const std::string& serviceFolder, const std::string& name) {
  return kx::IncludeTrailingBackslash(serviceFolder) + name + kArchiveExtension;
}

bool ValidArchiveName(const std::string& name) {
  if (name.empty() || name.front() == '.' || name.find('/') != std::string::npos) return false;
  return std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

bool RenameArchive(const std::string& serviceFolder, const std::string& oldName, const std::string& newName) {
  if (!ValidArchiveName(newName) || !ValidArchiveName(oldName)) return false;
  return kx::RenameNoReplace(ArchivePath(serviceFolder, oldName), ArchivePath(serviceFolder, newName));
}

// With a cycle of 30 and today 100, no stored date gives 130 to write and no purge; a stored 100
// purges and writes 130; a stored 101 does neither.
TPurgeStep PurgeStep(bool archive, bool hasNextDate, double nextDate, double today, int cycleDays) {
  TPurgeStep step;
  if (!archive) return step;
  step.nextDate = today + cycleDays;
  step.purge = hasNextDate && today >= nextDate;
  step.writeNextDate = !hasNextDate || step.purge;
  return step;
}

std::string DelimitedLine(const std::vector<std::string>& texts, char separator, char quote) {
  std::string line;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) line += separator;
    if (!quote) {
      line += texts[i];
      continue;
    }
    line += quote;
    for (char c : texts[i]) {
      // With the quote ", the text a"b becomes "a""b".
      if (c == quote) line += quote;
      line += c;
    }
    line += quote;
  }
  return line + "\r\n";
}

bool WriteDelimitedFile(const std::string& path, const std::vector<std::vector<std::string>>& rows, char separator,
                        char quote, std::string* error) {
  std::string bytes;
  for (const std::vector<std::string>& row : rows) bytes += platform::Utf8ToCp1251(DelimitedLine(row, separator, quote));
  return kx::ReplaceFileAtomically(path, bytes, error);
}

}  // namespace logbook

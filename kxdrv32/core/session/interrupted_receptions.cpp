/*
 * Finds received fax files that no log-book record names, left when the engine ended during a
 * reception, and writes a record for each. The log book is read first, for the names it holds and
 * the earliest file time to consider; then the receive folders are searched, and what remains is
 * sorted and recorded. Paths from both sides go through the same normalizing, because they are
 * compared as plain text. Nothing here tells a reception still running from one cut off, so this
 * has to run while no line is receiving.
 */
#include "kxdrv32/core/session/interrupted_receptions.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "client/common/log_book_file.h"
#include "client/common/short_string.h"
#include "kxcore32/documents/packed_fax_info.h"
#include "kxcore32/kxcore32.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/core/settings/file_helpers.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/data_folders.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
  std::string path;
  int line;
};

struct Candidate {
  std::string path;
  std::time_t time;
  int line;
};

// Works on the text alone, so it also serves names of files that are gone: "/fax/./in/a.tif"
// becomes "/fax/in/a.tif". Links are not resolved.
std::string Normal(const std::string& path) { return fs::path(path).lexically_normal().string(); }

// The kinds a reception writes while it runs (a received PDF is made only once it has ended).
bool ReceivedFaxKind(const fs::path& file) {
  std::string extension = file.extension().string();
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes of non-ASCII names can have.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".tif" || extension == ".kxf" || extension == ".qfx";
}

// The returned time means nothing when ec is set, so callers test ec before using it.
std::time_t FileTime(const fs::directory_entry& entry, std::error_code& ec) {
  const auto written = entry.last_write_time(ec);
  return std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(written)));
}

// A file a reception of this engine wrote: a regular file of the engine's own user with no other
// name. A link, or a file of another user of the group, would make a record of what the engine
// never received.
bool OwnReceivedFile(const fs::path& file) {
  struct stat st {};
  // lstat looks at a link itself instead of following it, so a symbolic link fails the
  // regular-file test; a link count above 1 shows a second hard link.
  return lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1;
}

std::time_t StartOf(const TLogRecord& record) {
  std::tm t{};
  t.tm_year = record.Start.Year - 1900;
  t.tm_mon = record.Start.Month - 1;
  t.tm_mday = record.Start.Day;
  t.tm_hour = record.Start.Hour;
  t.tm_min = record.Start.Minute;
  t.tm_sec = record.Start.Second;
  // Records hold local time without a summer-time mark; -1 lets mktime work it out for that date.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// The receive folders of the lines, each once, with the first line that receives into it.
std::vector<Folder> ReceiveFolders() {
  std::vector<Folder> folders;
  for (int line = 0; line <= gEngine.lineSlots; ++line) {
    LineContext* ctx = ContextOfLine(line);
    // Slot 0 counts only in an engine with a single line.
    if (!ctx || (IsMultiLine() && line == 0)) continue;
    std::string folder = ReadSetting(ctx, [](const LineSettings& s) { return s.recPath; });
    // A receive path that names one file is no folder of messages.
    if (folder.empty() || folder.back() == '*') continue;
    folder = Normal(folder);
    // A folder shared by two lines must be listed once, or each of its files would be found twice
    // and get two records.
    if (std::none_of(folders.begin(), folders.end(), [&](const Folder& f) { return f.path == folder; }))
      folders.push_back({folder, ctx->lineNumber ? ctx->lineNumber : 1});
  }
  return folders;
}

// What the log book says: the files its records name, and the time from which a file without a
// record is one that a cut-off reception left (none: any time).
struct LogBookFacts {
  std::set<std::string> named;
  std::optional<std::time_t> since;
};

bool ReadLogBookFacts(LineContext* ctx, LogBookFacts& facts) {
  const std::string path = DataFilePath(platform::kServiceFolderName, kLogBookFileName);
  std::error_code ec;
  // A missing log book is a valid answer with no names and no time limit; only a failure to look
  // for it counts as unreadable.
  if (!fs::exists(path, ec)) return !ec;
  kx::TLogBookImage image;
  const bool locked = LogBookLockStep(ctx) == 0;
  const bool read = kx::ReadLogBook(path, image);
  // Released before the result is tested, so a failed read does not leave the lock held, and only
  // if this call took it.
  if (locked) ReleaseLogBookLock(ctx);
  if (!read) return false;
  for (const TLogRecord& record : image.records) {
    // Records store names in code page 1251 while the folder search yields UTF-8; without the
    // conversion Cyrillic names would never match.
    const std::string file = platform::Cp1251ToUtf8(kx::FieldText(record.FileName));
    if (!file.empty()) facts.named.insert(Normal(file));
  }
  const std::vector<int64_t> order = kx::RingOrder(image.header, static_cast<int64_t>(image.records.size()));
  if (!order.empty()) {
    // The ring's numbers start at 1, the vector's at 0: an order ending in 5 reads records[4].
    facts.since = StartOf(image.records[static_cast<size_t>(order.back() - 1)]);
  } else {
    // With no record to go by, the log book's own write time is the limit; if that fails too,
    // files of any time qualify.
    fs::directory_entry entry(path, ec);
    std::time_t written = FileTime(entry, ec);
    if (!ec) facts.since = written;
  }
  return true;
}

TLogRecord InterruptedRecord(const Candidate& c, int pages) {
  TLogRecord record{};
  std::tm local{};
  localtime_r(&c.time, &local);
  // The file's last write stands in for the start of the reception, which is not known here. tm
  // counts years from 1900 and months from 0, the reverse of StartOf().
  record.Start = TLogDateTime{static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
                              static_cast<uint16_t>(local.tm_mday),        static_cast<uint16_t>(local.tm_hour),
                              static_cast<uint16_t>(local.tm_min),         static_cast<uint16_t>(local.tm_sec)};
  record.Result = static_cast<uint16_t>(kResultReceptionCut);
  record.Pages = record.Pages2 = static_cast<uint16_t>(pages);
  record.Line = static_cast<uint16_t>(c.line);
  record.Flags = kLogFlagNew;
  kx::SetFieldText(record.FileName, platform::Utf8ToCp1251(c.path));
  return record;
}

}  // namespace

// Returns the number of records handed on for writing; 0 also when the log book cannot be read,
// since every file already recorded would then look new.
int RecordInterruptedReceptions(LineContext* ctx) {
  LogBookFacts facts;
  if (!ReadLogBookFacts(ctx, facts)) {
    LogText(ctx, "!! The log book cannot be read: received files without a record are not looked for");
    return 0;
  }
  std::vector<Candidate> found;
  for (const Folder& folder : ReceiveFolders()) {
    std::error_code ec;
    // With ec given, a folder that cannot be opened yields an empty walk and the other folders are
    // still searched. Subfolders are not entered.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path, ec)) {
      std::error_code fileError;
      if (!ReceivedFaxKind(entry.path())) continue;
      const std::string path = Normal(entry.path().string());
      if (facts.named.count(path)) continue;
      const std::time_t written = FileTime(entry, fileError);
      // A file written in the same second as the limit still qualifies.
      if (fileError || (facts.since && written < *facts.since)) continue;
      if (!OwnReceivedFile(entry.path())) {
        LogFileMessage(ctx, path, " has no record, but is no file this engine received: left alone");
        continue;
      }
      found.push_back({path, written, folder.line});
    }
  }
  // Oldest first, so the records enter the log book in order of time; the path settles equal
  // times.
  std::sort(found.begin(), found.end(),
            [](const Candidate& a, const Candidate& b) { return a.time != b.time ? a.time < b.time : a.path < b.path; });
  int written = 0;
  for (const Candidate& c : found) {
    // Measured in code page 1251, as stored: a Cyrillic letter takes one byte there and two in
    // UTF-8. A shortened name would not match its file on the next run, which would record it
    // again.
    if (platform::Utf8ToCp1251(c.path).size() >= sizeof(TLogRecord::FileName)) {
      LogFileMessage(ctx, c.path, " has no record, and its name is too long for one");
      continue;
    }
    const int32_t info = GetFaxInfo(c.path.c_str());
    const int pages = PACKED_FAX_IS_ERROR(info) ? 0 : static_cast<int>(PACKED_FAX_PAGES(info));
    if (pages < 1) {
      LogFileMessage(ctx, c.path, " has no record and holds no readable page");
      continue;
    }
    LogFileMessage(ctx, c.path, " was received when the engine ended: its record is written now");
    TLogRecord record = InterruptedRecord(c, pages);
    CallWriteReport(ctx, &record);
    ++written;
  }
  return written;
}

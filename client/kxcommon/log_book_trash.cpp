/*
 * Splits the log book by start date: old records go to a new archive book and the rest are written
 * back. A snapshot read under the lock picks the serials to archive, message files move with the
 * lock released, and a second hold rereads the book and writes the archive before the shortened
 * log book. Serials tie the two holds together, because a record's slot may change between them.
 * Completed file moves are listed so that a later failure can reverse them.
 */
#include "client/kxcommon/log_book_trash.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "client/common/log_book_file.h"
#include "client/common/log_lock.h"
#include "client/common/log_texts.h"
#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "client/common/short_string.h"
#include "client/common/text_utils.h"
#include "platform/codepage/codepage.h"

namespace kx {

namespace {

// One completed move. The flag tells the undo whether the original still exists, so that the
// target is deleted instead of renamed back.
struct TMovedFile {
  std::string from;
  std::string to;
  bool copied = false;
};

// Works on a copy of the start time, so the record keeps the value it was stored with. The time of
// day is dropped, which makes the age test count whole days.
TDateTime RecordDate(const TLogRecord& record) {
  TLogDateTime start = record.Start;
  NormalizeLogDateTime(start);
  return EncodeDate(start.Year, start.Month, start.Day);
}

bool IsCopiedDemoFile(const std::string& name) { return SameText(name, "demo.kxf") || SameText(name, "demo.tif"); }

// Moves (or for the demonstration files copies) the message file of an archived record into the
// archive folder and points the record at it.
bool MoveMessageFile(TLogRecord& record, const std::string& receiveFolder, const std::string& archiveFolder,
                     std::vector<TMovedFile>& moved) {
  if (record.Flags & kLogFlagOutgoing) return false;
  std::string file = platform::Cp1251ToUtf8(FieldText(record.FileName));
  if (file.empty() || !FileExists(file) || !SameText(ExtractFilePath(file), receiveFolder)) return false;
  // Created only when the first file needs it, so a run that moves nothing leaves no empty folder.
  if (!IsDirectory(archiveFolder) && mkdir(archiveFolder.c_str(), 0777) != 0) return false;
  std::string name = ExtractFileName(file);
  std::string target = IncludeTrailingBackslash(archiveFolder) + name;
  std::string stored = platform::Utf8ToCp1251(target);
  // Tested before the file is touched: the path needs one byte for its terminator, and a shortened
  // path would point the record at nothing.
  if (stored.size() >= sizeof record.FileName) return false;
  std::error_code failed;
  if (IsCopiedDemoFile(name)) {
    // With no copy options an existing target is an error, so a file already archived is not
    // overwritten.
    if (!std::filesystem::copy_file(file, target, std::filesystem::copy_options::none, failed)) return false;
    moved.push_back({file, target, true});
  } else {
    struct stat st {};
    // rename would silently replace an existing target, so anything already there, even a dangling
    // link, stops the move.
    if (lstat(target.c_str(), &st) == 0 || rename(file.c_str(), target.c_str()) != 0) return false;
    moved.push_back({file, target, false});
  }
  SetFieldText(record.FileName, stored);
  return true;
}

// Goes through the list from the newest move to the oldest.
void UndoMoves(const std::vector<TMovedFile>& moved) {
  for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
    if (it->copied) unlink(it->to.c_str());
    else rename(it->to.c_str(), it->from.c_str());
  }
}

std::string UniqueArchiveName(const std::string& base) {
  std::string name = base + ".mlg";
  return MakeUniqueFileName(name);
}

}  // namespace

int32_t TrashLogBookIn(const TTrashPlace& place, const TTrashSettings& settings, std::string* error) {
  auto fail = [&](std::string text) {
    if (error) *error = std::move(text);
    return 0;
  };
  std::string logBook = LogBookPath(place.dataPath);
  if (!FileExists(logBook)) return 0;
  // Dates count in days: with today 45000 and 30 days to keep, the cutoff is 44970. A record of
  // day 44970 stays and one of 44969 goes.
  TDateTime cutoff = std::floor(place.today) - settings.keepDays;
  std::string receiveFolder = IncludeTrailingBackslash(settings.recPath);
  std::string prefix = settings.arcName.empty() ? std::string() : settings.arcName + " ";
  std::string archiveFolder = receiveFolder + prefix + ShortDateForFileName(place.today);

  // Which records go: decided on a copy read under the lock.
  TLogBookImage snapshot;
  {
    std::string lockError;
    auto lock = LockLogBook(place.lockGlobal, kLogLockWaitMs, &lockError);
    if (!lock) return fail("log book lock: " + lockError);
    std::string readError;
    if (!ReadLogBook(logBook, snapshot, &readError)) return fail(readError);
  }
  std::map<int32_t, TLogRecord> archived;  // by serial
  // Keeps the ring order for the archive, which the map, sorted by serial, would lose.
  std::vector<int32_t> archivedOrder;
  for (int64_t slot : RingOrder(snapshot.header, static_cast<int64_t>(snapshot.records.size()))) {
    const TLogRecord& record = snapshot.records[static_cast<size_t>(slot - 1)];
    if (RecordDate(record) >= cutoff) continue;
    if (archived.emplace(record.Serial, record).second) archivedOrder.push_back(record.Serial);
  }
  if (archived.empty()) return 0;

  // The files move without the lock.
  std::vector<TMovedFile> moved;
  std::map<int32_t, std::string> newFileNames;
  if (settings.arcRecFiles && !settings.recPath.empty()) {
    for (int32_t serial : archivedOrder) {
      TLogRecord& record = archived[serial];
      // A file that cannot be moved does not hold its record back: the record is archived with its
      // old path.
      if (MoveMessageFile(record, receiveFolder, archiveFolder, moved))
        newFileNames[serial] = FieldText(record.FileName);
    }
  }

  std::string lockError;
  auto lock = LockLogBook(place.lockGlobal, kLogLockWaitMs, &lockError);
  if (!lock) {
    UndoMoves(moved);
    return fail("log book lock: " + lockError);
  }
  TLogBookImage current;
  std::string readError;
  if (!ReadLogBook(logBook, current, &readError)) {
    UndoMoves(moved);
    return fail(readError);
  }
  std::map<int32_t, const TLogRecord*> currentBySerial;
  for (const TLogRecord& record : current.records) currentBySerial.emplace(record.Serial, &record);

  TLogBookHeader header = current.header;
  // Both books are written from their first slot in ring order, so the old ring position no longer
  // applies.
  header.NextSlot = 1;
  std::vector<TLogRecord> kept;
  for (int64_t slot : RingOrder(current.header, static_cast<int64_t>(current.records.size()))) {
    const TLogRecord& record = current.records[static_cast<size_t>(slot - 1)];
    if (!archived.count(record.Serial)) kept.push_back(record);
  }
  std::vector<TLogRecord> archive;
  TDateTime earliest = 0, latest = 0;
  for (int32_t serial : archivedOrder) {
    auto now = currentBySerial.find(serial);
    // The record as it is now wins over the snapshot. The snapshot serves when the ring has
    // overwritten the record meanwhile.
    TLogRecord record = now != currentBySerial.end() ? *now->second : archived[serial];
    auto renamed = newFileNames.find(serial);
    if (renamed != newFileNames.end()) SetFieldText(record.FileName, renamed->second);
    TDateTime date = RecordDate(record);
    // The first record sets both ends of the range, so the zero starting values never reach the
    // file name.
    if (archive.empty() || date < earliest) earliest = date;
    if (archive.empty() || date > latest) latest = date;
    archive.push_back(record);
  }

  // Beside the log book, which a data folder may keep in a Service folder of another spelling.
  std::string archiveName = UniqueArchiveName(ExtractFilePath(logBook) + prefix +
                                              ShortDateForFileName(earliest) + "-" + ShortDateForFileName(latest));
  std::string writeError;
  // The archive comes first: a stop between the two writes leaves the records in both books rather
  // than in neither.
  if (archiveName.empty() || !ReplaceFileAtomically(archiveName, LogBookBytes(header, archive), &writeError)) {
    UndoMoves(moved);
    return fail("archive log book: " + writeError);
  }
  if (!ReplaceFileAtomically(logBook, LogBookBytes(header, kept), &writeError)) {
    // The log book still holds these records, so the archive is removed to avoid keeping them
    // twice.
    unlink(archiveName.c_str());
    UndoMoves(moved);
    return fail("log book: " + writeError);
  }
  return -1;
}

}  // namespace kx

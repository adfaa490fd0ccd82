/*
 * Changes the new mark of a single log book record and announces it before and after the write, or
 * passes the change to the network callbacks on a client. RunMarkChange drives the steps:
 * FindMarkChange picks the record and decides the mark, and WriteMarkChange finds it again by
 * serial and rewrites it. TNewAttrThread feeds requests to RunMarkChange from a queue, with one
 * mutex guarding the queue and its two flags.
 */
#include "client/kxcommon/new_message_marks.h"

#include "client/common/file_kinds.h"
#include "client/common/log_book_file.h"
#include "client/common/log_lock.h"
#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "client/common/short_string.h"
#include "client/common/user_message.h"
#include "platform/codepage/codepage.h"

namespace kx {

namespace {

bool IsLogBookName(const std::string& name) { return HasExtension(name, ".mlg"); }

// Outside a network role every record qualifies. Inside one, a matching serial is not enough: the
// user must match too.
bool Owned(const TLogRecord& record, const TMarkPlace& place) {
  return !place.networkRole || record.UserId == place.userId;
}

void ApplyMark(TLogRecord& record, bool mark) {
  record.Flags = static_cast<uint16_t>(mark ? (record.Flags | kLogFlagNew) : (record.Flags & ~kLogFlagNew));
}

}  // namespace

// The configured archive wins even over a log book named in the request. Finding and writing both
// use this path, so they work on the same book.
std::string MarkLogBookPath(const TMarkRequest& request, const TMarkPlace& place) {
  if (!place.curArchive.empty()) return place.curArchive;
  if (IsLogBookName(request.fileName)) return request.fileName;
  return LogBookPath(place.dataPath);
}

std::optional<TMarkChange> FindMarkChange(const TMarkRequest& request, const TMarkPlace& place, std::string* error) {
  std::string path = MarkLogBookPath(request, place);
  if (!FileExists(path)) return std::nullopt;
  auto lock = LockLogBook(place.lockGlobal);
  if (!lock) return std::nullopt;
  TLogBookImage image;
  if (!ReadLogBook(path, image, error)) return std::nullopt;
  // A log book name only selects the book, so the record is then sought by serial.
  bool byFile = !request.fileName.empty() && !IsLogBookName(request.fileName);
  std::string wanted = platform::Utf8ToCp1251(request.fileName);
  for (size_t i = 0; i < image.records.size(); ++i) {
    const TLogRecord& record = image.records[i];
    if (!Owned(record, place)) continue;
    // By file, records already without the mark are passed over, so repeating the request reaches
    // the next new record of that file or none.
    bool sought = byFile ? (record.Flags & kLogFlagNew) && platform::Cp1251EqualNoCase(FieldText(record.FileName), wanted)
                         : record.Serial == request.serial;
    if (!sought) continue;
    TMarkChange change;
    // Record 0 of the file is the header, so the first element of the image is record 1.
    change.index = static_cast<int64_t>(i) + 1;
    change.record = record;
    if (request.kind == TMarkRequest::Kind::Set) change.newMark = request.newValue != 0;
    else change.newMark = byFile ? false : !(record.Flags & kLogFlagNew);
    ApplyMark(change.record, change.newMark);
    return change;
  }
  return std::nullopt;
}

bool WriteMarkChange(const TMarkChange& change, const std::string& logBook, const TMarkPlace& place,
                     std::string* error) {
  if (!FileExists(logBook)) return false;
  auto lock = LockLogBook(place.lockGlobal);
  if (!lock) return false;
  TRecordFile file(kLogRecordSize);
  if (!file.Open(logBook, TRecordFile::Mode::ReadWrite)) {
    if (error) *error = file.Error();
    return false;
  }
  int64_t count = file.Count();
  TLogRecord record;
  int64_t position = -1;
  // Tries the remembered position first. The count is checked because the book may have become
  // shorter since it was read.
  if (change.index < count && file.Read(change.index, &record) && record.Serial == change.record.Serial &&
      Owned(record, place)) {
    position = change.index;
  } else {
    for (int64_t i = 1; i < count && position < 0; ++i)
      if (file.Read(i, &record) && record.Serial == change.record.Serial && Owned(record, place)) position = i;
  }
  if (position < 0) return false;
  ApplyMark(record, change.newMark);
  if (!file.Write(position, &record)) {
    if (error) *error = file.Error();
    return false;
  }
  return true;
}

void RunMarkChange(const TMarkRequest& request, const TMarkPlace& place, const char* caption) {
  std::string error;
  std::optional<TMarkChange> change = FindMarkChange(request, place, &error);
  if (!error.empty()) ShowUserError(caption, std::string(caption) + ".Execute (2): " + error);
  if (!change) return;

  // A copy, because the network callbacks take a pointer through which they may change the record.
  TLogRecord record = change->record;
  if (place.isClient) {
    if (request.kind == TMarkRequest::Kind::Set) {
      if (place.setNewAttr) place.setNewAttr(&record, record.Serial, request.newValue);
    } else if (place.changeNewAttr) {
      place.changeNewAttr(&record, record.Serial);
    }
    // A client stops here even when no callback is bound, so it neither broadcasts nor writes the
    // log book itself.
    return;
  }
  if (place.isServer && place.addNewAttrParToMapFile) place.addNewAttrParToMapFile(place.userId, record.Serial);
  // Bit 0 is the new mark and bit 1 says the file is a wave file: marking a wave message gives 3,
  // unmarking it gives 2, and marking another document gives 1.
  uint64_t wParam = (change->newMark ? 1u : 0u) |
                    (IsWaveFile(platform::Cp1251ToUtf8(FieldText(record.FileName))) ? 2u : 0u);
  if (place.broadcast) place.broadcast(place.beginMessage, wParam, record.Serial);
  error.clear();
  bool written = WriteMarkChange(*change, MarkLogBookPath(request, place), place, &error);
  if (!error.empty()) ShowUserError(caption, std::string(caption) + ".Execute (3): " + error);
  // Sent only after a successful write, with the same parameters as the begin message.
  if (written && place.broadcast) place.broadcast(place.endMessage, wParam, record.Serial);
}

// The thread is the last member declared, so the mutex, queue and flags exist before Execute
// starts. The caption is kept as a pointer and must outlive the worker.
TNewAttrThread::TNewAttrThread(const char* caption, std::function<TMarkPlace()> place)
    : caption_(caption), place_(std::move(place)), thread_([this] { Execute(); }) {}

TNewAttrThread::~TNewAttrThread() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Set under the mutex, so the worker cannot miss it between testing its condition and going to
    // sleep.
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void TNewAttrThread::Enqueue(TMarkRequest request) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    queue_.push_back(std::move(request));
  }
  wake_.notify_all();
}

void TNewAttrThread::WaitIdle() {
  std::unique_lock<std::mutex> guard(mutex_);
  // An empty queue is not enough: the last request has left it while its change is still running.
  idle_.wait(guard, [this] { return queue_.empty() && !busy_; });
}

void TNewAttrThread::Execute() {
  std::unique_lock<std::mutex> guard(mutex_);
  for (;;) {
    wake_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, with everything done
    TMarkRequest request = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    // Released during the change, so callers can queue more requests while files and messages are
    // handled.
    guard.unlock();
    // The place is asked for again with each request, so a queued change uses the state at the
    // time it runs.
    RunMarkChange(request, place_(), caption_);
    guard.lock();
    busy_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
}

}  // namespace kx

// The new-message mark (Flags bit 0 of a log book record) changed for the desktop programs, one
// record at a time, in a background worker per kind of change, with the two registered messages
// sent to every window before and after the record is rewritten.
//
// The record is found and its new mark decided under one hold of the log book lock and written
// under a second one, after the begin message. In between the record may have moved (trash) or
// been replaced (a full ring): the write goes to the record that still has the serial read, and
// only its mark bit changes, so a newer record or another program's change is never overwritten.
#pragma once

#include <stdint.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "shared_records/logbook_record.h"

namespace kx {

struct TMarkRequest {
  enum class Kind {
    Clear,  // by file name: clears the mark of the first new record of that file; by serial: inverts it
    Set,    // sets the mark when newValue is non-zero, clears it otherwise
  };
  Kind kind = Kind::Clear;
  std::string fileName;  // a message file, a log book (.mlg), or empty
  int32_t serial = 0;
  int32_t newValue = 0;
};

// What a change needs of the library's state.
struct TMarkPlace {
  std::string dataPath;           // ending in "/"
  std::string curArchive;         // [Report] CurArchive: another log book to work on
  bool networkRole = false;       // client or server: only records of `userId` are touched
  bool isClient = false;          // a client hands the change to the network library instead
  bool isServer = false;
  int32_t userId = 0;
  bool lockGlobal = false;
  // Message numbers of KXChangeNewAttrMesBegin and KXChangeNewAttrMesEnd.
  uint32_t beginMessage = 0;
  uint32_t endMessage = 0;
  // Sends to every top-level window, at most 1000 ms each.
  std::function<void(uint32_t message, uint64_t wParam, int64_t lParam)> broadcast;
  // Network library calls, empty when not bound.
  std::function<void(TLogRecord* record, int32_t serial)> changeNewAttr;                   // kxnetcl
  std::function<void(TLogRecord* record, int32_t serial, int32_t newValue)> setNewAttr;    // kxnetcl
  std::function<void(int32_t userId, int32_t serial)> addNewAttrParToMapFile;              // kxserv
};

// The log book a request works on.
std::string MarkLogBookPath(const TMarkRequest& request, const TMarkPlace& place);

struct TMarkChange {
  int64_t index = 0;  // record number where it was read
  TLogRecord record {};  // with the new mark
  bool newMark = false;
};

// Finds the record and decides its new mark (under the lock); nothing when the log book, the lock
// or the record is missing. Throws nothing; `error` is set on a read failure.
std::optional<TMarkChange> FindMarkChange(const TMarkRequest& request, const TMarkPlace& place,
                                          std::string* error = nullptr);
// Writes the mark into the record that still has the serial (under the lock). False when the lock,
// the file or the record is gone.
bool WriteMarkChange(const TMarkChange& change, const std::string& logBook, const TMarkPlace& place,
                     std::string* error = nullptr);
// The whole change: find, tell the network library or broadcast, write, broadcast. Errors are
// shown to the user under `caption` ("TClearNewAttrExThread" or "TSetNewAttrThread").
void RunMarkChange(const TMarkRequest& request, const TMarkPlace& place, const char* caption);

// One background worker per kind: changes run one after the other in the order asked, without
// making the caller wait. The destructor finishes the changes already asked for.
class TNewAttrThread {
 public:
  TNewAttrThread(const char* caption, std::function<TMarkPlace()> place);
  ~TNewAttrThread();
  void Enqueue(TMarkRequest request);
  // Waits until every change asked so far is done.
  void WaitIdle();

 private:
  void Execute();

  const char* caption_;
  std::function<TMarkPlace()> place_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<TMarkRequest> queue_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace kx

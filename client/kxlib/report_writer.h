// The session-record writer behind WriteReport: the record goes into the log book under the log
// book lock, and then the after-session actions run: the new-voice-message notice, the automatic
// printing of received faxes, the report card of a sent fax, the network server's notice and the
// event plug-ins.
//
// A record is never lost for want of the lock or of room: when the lock is not had within 10 s,
// or the log book cannot take the record (a full disk), the record is queued (log_queue.h; kept in
// memory where the queue folder cannot take it either) and a worker of this process retries until
// it is written; its after-session actions run then. Whoever holds the lock next appends what waits, oldest first,
// before its own record. A library that has needed the worker stays loaded until the process
// ends, so that no unload waits for a worker that is loading a library itself.
#pragma once

#include <stdint.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shared_records/logbook_record.h"
#include "platform/binder/binder.h"

namespace kx {

class TIniFile;
class TEventPlugins;

struct TReportPlace {
  std::string programPath;  // ending in "/"
  std::string dataPath;     // ending in "/"
  const TIniFile* settings = nullptr;
  uint16_t winVersion = 3;
  uint32_t newMessageNotice = 0;  // the registered KXFillNewMessageListMes, 0 when none
  TEventPlugins* plugins = nullptr;
};

// [Report]: unlimited with Archive true, else Records (default 10000).
int32_t LogBookLimit(const TIniFile& settings);

// The description of a fax document through kxcore32, cut to the record's 63 characters;
// empty when there is none.
std::string LookUpDocumentDescription(const std::string& fileName);

// The after-session actions of a logged record, in order; the first that fails throws and the
// rest are skipped. An empty Description of a .tif is filled in `record` for the plug-ins.
void RunAfterSessionActions(const TReportPlace& place, TLogRecord& record);

class TReportWriter {
 public:
  // Starts the retry worker at once when records of an earlier run still wait.
  explicit TReportWriter(TReportPlace place);
  // Gives what waits one last chance (up to 10 s for the lock); what is still queued then stays on
  // disk for the next run.
  ~TReportWriter();
  TReportWriter(const TReportWriter&) = delete;
  TReportWriter& operator=(const TReportWriter&) = delete;

  // The serial given to the record (also stored into it), or a negative result
  // (log_book_writer.h); kReportNoLock and kReportKept mean queued.
  int32_t WriteReport(TLogRecord& record);

 private:
  bool ServiceMode() const;
  std::string QueueFolder() const;
  void Enqueue(const TLogRecord& record);
  // Under the lock: writes what waits on disk and in memory, then `own` when given. The records
  // written from the queue go to `drained`.
  int32_t AppendUnderLock(TLogRecord* own, std::vector<TLogRecord>& drained);
  // One attempt at the queue; true when nothing is left.
  bool RetryOnce(int waitMs);
  void StartWorkerLocked();
  void Worker();
  void RunActionsQuietly(std::vector<TLogRecord>& records);

  TReportPlace place_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<TLogRecord> unstored_;  // queued records the queue folder could not take
  bool pending_ = false;              // this process has records waiting
  bool stop_ = false;
  std::thread worker_;
  // The libraries the actions load, held by the worker from its start and let go after it has
  // been joined: the worker's own unload of them could meet the exit handlers that end the writer.
  std::vector<platform::SharedLibrary> workerLibraries_;
};

}  // namespace kx

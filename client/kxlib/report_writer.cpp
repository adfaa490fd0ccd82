#include "client/kxlib/report_writer.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>

#include "client/common/file_kinds.h"
#include "client/common/ini_file.h"
#include "client/common/log_book_file.h"
#include "client/common/log_lock.h"
#include "client/common/message_files.h"
#include "client/common/paths.h"
#include "client/common/short_string.h"
#include "client/kxlib/event_plugins.h"
#include "client/kxlib/log_book_writer.h"
#include "client/kxlib/log_queue.h"
#include "platform/binder/binder.h"
#include "platform/codepage/codepage.h"
#include "platform/msg/msg.h"
#include "platform/paths/data_folders.h"

namespace kx {

namespace {

// Signatures of the exports bound from the other libraries.
using OpenPrintRecFaxFn = int32_t(TLogRecord record);
using PrintCardFn = int32_t(TLogRecord record);
using AddUserIDToMapFileFn = void(int32_t userId, bool flag);
using AddErrorCodeToMapFileFn = void(uint16_t result, uint16_t line);

constexpr int kRetryWaitMs = 1000;
constexpr int kNoticeTimeoutMs = 1000;

std::string RecordFileName(const TLogRecord& record) { return platform::Cp1251ToUtf8(FieldText(record.FileName)); }

bool HasDescription(const TLogRecord& record) { return record.Description[0] != '\0'; }

void FillDescription(TLogRecord& record) {
  std::string description = LookUpDocumentDescription(RecordFileName(record));
  if (!description.empty()) SetFieldText(record.Description, platform::Utf8ToCp1251(description));
}

std::string LibraryPath(const TReportPlace& place, const char* name) {
  return place.programPath + platform::SharedLibraryFileName(name);
}

void OpenPrintReceivedFax(const TReportPlace& place, const TLogRecord& record) {
  platform::SharedLibrary kxcommon;
  if (!kxcommon.Load(LibraryPath(place, "kxcommon"))) return;
  if (auto* openPrintRecFax = kxcommon.Bind<OpenPrintRecFaxFn>("OpenPrintRecFax")) openPrintRecFax(record);
}

// Traced in Logs/print1.log, emptied on every card; a missing Logs folder is made.
void PrintReportCard(const TReportPlace& place, const TLogRecord& record) {
  std::string logs = platform::SubfolderPath(place.dataPath, platform::kLogsFolderName);
  std::error_code ec;
  std::filesystem::create_directories(logs, ec);
  std::ofstream trace(logs + "print1.log", std::ios::binary | std::ios::trunc);
  auto line = [&](const std::string& text) {
    if (trace) trace << text << "\r\n";
  };
  line("Begin");
  platform::SharedLibrary kxcommon;
  if (!kxcommon.Load(LibraryPath(place, "kxcommon"))) {
    line("LibHandle = 0");
  } else if (auto* printCard = kxcommon.Bind<PrintCardFn>("PrintCard")) {
    printCard(record);
    line("PrintCard Called");
  } else {
    line("kxcommon.dll not assigned");
  }
  line("End");
}

void ReportToServer(const TReportPlace& place, const TLogRecord& record) {
  platform::SharedLibrary kxserv;
  if (!kxserv.Load(LibraryPath(place, "kxserv"))) return;
  if (auto* addUserId = kxserv.Bind<AddUserIDToMapFileFn>("AddUserIDToMapFile")) {
    bool sentHere = (record.Flags & kLogFlagSentFromHere) != 0 && (record.Flags2 & kLogFlag2ServerNotice) == 0;
    addUserId(record.UserId, !sentHere);
  }
  if (record.UserId == 0 && record.Result != 0) {
    if (auto* addErrorCode = kxserv.Bind<AddErrorCodeToMapFileFn>("AddErrorCodeToMapFile"))
      addErrorCode(record.Result, record.Line);
  }
}

// The worker runs the after-session actions, which load kxcommon, kxserv and the plug-ins. An
// unload of this library holds the loader's lock while it ends the writer, which waits for the
// worker: a worker loading a library then would wait for the unload for ever. Once a worker has
// been needed the library stays until the process ends, and the writer ends at exit instead.
// Taken outside mutex_, which the ending writer takes under the loader's lock.
void KeepLibraryForWorker() {
  platform::KeepLibraryLoaded(reinterpret_cast<const void*>(&RunAfterSessionActions));
}

}  // namespace

int32_t LogBookLimit(const TIniFile& settings) {
  if (settings.ReadBool("Report", "Archive", false)) return kLogBookUnlimited;
  return settings.ReadInteger("Report", "Records", 10000);
}

std::string LookUpDocumentDescription(const std::string& fileName) {
  std::string description = GetFileDescription(fileName);
  // 63 characters of the record's code page, cut at a character.
  std::string bytes = platform::Utf8ToCp1251(description);
  if (bytes.size() > 63) bytes.resize(63);
  return platform::Cp1251ToUtf8(bytes);
}

void RunAfterSessionActions(const TReportPlace& place, TLogRecord& record) {
  const bool outgoing = (record.Flags & kLogFlagOutgoing) != 0;
  const std::string file = RecordFileName(record);
  const bool voice = IsWaveFile(file);
  if (!outgoing && voice && FileExists(file) && place.newMessageNotice != 0)
    platform::BroadcastMessage(place.newMessageNotice, 0, 0, kNoticeTimeoutMs);
  if (!outgoing && !voice && record.UserId == 0) OpenPrintReceivedFax(place, record);
  if (outgoing && (record.Result == 0 || record.Result == 20) && place.settings &&
      place.settings->ReadBool("Print", "PrintCard", false))
    PrintReportCard(place, record);
  if (place.settings && place.settings->SectionExists("Server") && place.settings->ReadBool("Server", "Server", false))
    ReportToServer(place, record);
  if (!HasDescription(record) && IsTifFile(file)) FillDescription(record);
  if (place.plugins) place.plugins->Run({place.programPath, place.dataPath, place.settings}, PluginSessionRecord(record, 0));
}

TReportWriter::TReportWriter(TReportPlace place) : place_(std::move(place)) {
  if (LogQueueHasRecords(QueueFolder())) {
    KeepLibraryForWorker();
    std::lock_guard<std::mutex> hold(mutex_);
    pending_ = true;
    StartWorkerLocked();
  }
}

TReportWriter::~TReportWriter() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
  workerLibraries_.clear();
  bool waiting;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    waiting = pending_;
  }
  if (waiting) RetryOnce(kLogLockWaitMs);
  // What the queue folder could not take before gets one more try to outlast this run.
  for (const TLogRecord& record : unstored_) QueueLogRecord(QueueFolder(), record);
}

bool TReportWriter::ServiceMode() const { return IsServiceMode(place_.winVersion, place_.settings); }

std::string TReportWriter::QueueFolder() const { return LogQueueFolder(place_.dataPath); }

int32_t TReportWriter::WriteReport(TLogRecord& record) {
  // The document is read before the lock is taken, so that no one waits on a slow file.
  if ((record.Flags & kLogFlagOutgoing) && !HasDescription(record)) {
    std::string file = RecordFileName(record);
    if (HasExtension(file, ".tif") || HasExtension(file, ".pdf")) FillDescription(record);
  }
  std::vector<TLogRecord> drained;
  int32_t result;
  {
    std::optional<TLogBookLock> lock = LockLogBook(ServiceMode());
    if (!lock) {
      Enqueue(record);
      return kReportNoLock;
    }
    try {
      result = AppendUnderLock(&record, drained);
    } catch (const std::exception&) {
      result = kReportWriteFailed;
    }
  }
  RunActionsQuietly(drained);
  if (result < 0) {
    // A record the log book cannot take now (a full disk, a damaged folder) is not lost: it waits
    // with those that waited for the lock, and its actions run once it is written.
    Enqueue(record);
    return kReportKept;
  }
  try {
    RunAfterSessionActions(place_, record);
  } catch (const std::exception&) {
    return kReportActionsFailed;
  }
  return result;
}

int32_t TReportWriter::AppendUnderLock(TLogRecord* own, std::vector<TLogRecord>& drained) {
  TLogBookAppender appender;
  int32_t result = appender.Open(LogBookPath(place_.dataPath), place_.settings ? LogBookLimit(*place_.settings) : 10000);
  if (result != 0) return result;
  DrainLogQueue(QueueFolder(), appender, [&](const TLogRecord& record) { drained.push_back(record); });
  std::vector<TLogRecord> unstored;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    unstored.swap(unstored_);
  }
  size_t done = 0;
  for (; done < unstored.size(); ++done) {
    if (appender.Append(unstored[done]) < 0) break;
    drained.push_back(unstored[done]);
  }
  if (done < unstored.size()) {
    std::lock_guard<std::mutex> hold(mutex_);
    unstored_.insert(unstored_.begin(), unstored.begin() + static_cast<std::ptrdiff_t>(done), unstored.end());
  }
  return own ? appender.Append(*own) : 0;
}

void TReportWriter::Enqueue(const TLogRecord& record) {
  bool stored = QueueLogRecord(QueueFolder(), record);
  KeepLibraryForWorker();
  std::lock_guard<std::mutex> hold(mutex_);
  if (!stored) unstored_.push_back(record);
  pending_ = true;
  StartWorkerLocked();
  changed_.notify_all();
}

void TReportWriter::StartWorkerLocked() {
  if (!worker_.joinable() && !stop_) worker_ = std::thread([this] { Worker(); });
}

bool TReportWriter::RetryOnce(int waitMs) {
  std::vector<TLogRecord> drained;
  bool left;
  {
    std::optional<TLogBookLock> lock = LockLogBook(ServiceMode(), waitMs);
    if (!lock) return false;
    try {
      AppendUnderLock(nullptr, drained);
    } catch (const std::exception&) {
    }
    std::lock_guard<std::mutex> hold(mutex_);
    left = !unstored_.empty() || LogQueueHasRecords(QueueFolder());
    pending_ = left;
  }
  RunActionsQuietly(drained);
  changed_.notify_all();
  return !left;
}

void TReportWriter::Worker() {
  for (const char* name : {"kxcommon", "kxserv"}) {
    platform::SharedLibrary library;
    if (library.Load(LibraryPath(place_, name))) workerLibraries_.push_back(std::move(library));
  }
  std::unique_lock<std::mutex> hold(mutex_);
  while (!stop_) {
    if (!pending_) {
      changed_.wait(hold, [this] { return stop_ || pending_; });
      continue;
    }
    hold.unlock();
    bool done = RetryOnce(kRetryWaitMs);
    hold.lock();
    // A queue that cannot be written for another reason than the lock is not retried in a spin.
    if (!done && !stop_) changed_.wait_for(hold, std::chrono::milliseconds(kRetryWaitMs), [this] { return stop_; });
  }
}

void TReportWriter::RunActionsQuietly(std::vector<TLogRecord>& records) {
  for (TLogRecord& record : records) {
    try {
      RunAfterSessionActions(place_, record);
    } catch (const std::exception&) {
      // The record is written; a failed action of a queued record has no caller to tell.
    }
  }
}

}  // namespace kx

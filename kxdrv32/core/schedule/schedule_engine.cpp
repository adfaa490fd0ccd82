#include "kxdrv32/core/schedule/schedule_engine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "shared_records/logbook_record.h"
#include "kxcore32/kxcore32.h"
#include "kxdrv32/core/command_text.h"
#include "kxdrv32/core/engine_hooks.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/line_thread.h"
#include "kxdrv32/core/line_window.h"
#include "kxdrv32/core/schedule/schedule_rules.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/core/settings/file_helpers.h"
#include "kxdrv32/core/settings/message_names.h"
#include "platform/codepage/codepage.h"
#include "platform/msg/msg.h"

namespace {

constexpr int kStepsPerLook = 6;
constexpr int kStepsPerRefresh = 90;
constexpr uint32_t kRecheckSeconds = 180;
constexpr uint32_t kTableReloadSeconds = 181;
constexpr uint32_t kTableErrorEvery = 30;
constexpr int64_t kScanBlock = 512;
constexpr int32_t kCodeJobFile = 42, kCodeReadError = 43, kCodeTablesUnopened = 50, kCodeTablesUnread = 51;
constexpr uint32_t kScheduleWindowMessage = 0x400 + 1;  // WM_USER + 1
constexpr uint32_t kForwardedOk = 0x8000000;
constexpr int64_t kJobBytes = sizeof(ScheduleJob), kDetailBytes = sizeof(ScheduleJobDetail);

struct ScheduleEngine {
  // The in-process half of the schedule's lock: the files' lock belongs to the open file, which
  // the engine's main thread and its line threads share.
  std::mutex lock;
  // Guards the tables and the clock for the rings texts, which read them from any thread; taken
  // inside `lock`, and nothing else is taken while it is held.
  std::mutex tablesLock;
  int32_t jobFile = -1, detailFile = -1, tableFile = -1;
  timespec jobWritten{}, tablesWritten{};
  off_t jobSize = -1;
  sched::TimeTables tables;
  bool tablesLoaded = false;
  timespec tablesLoadedWritten{};
  uint32_t tablesLoadedAt = 0, tableErrorAt = 0;
  sched::ScheduleNow clock;
  uint32_t nextCheck = 0;
  uint32_t earliestFree = UINT32_MAX;
  uint32_t waitingLines = 0;
  bool busy = false;
};
ScheduleEngine gSchedState;

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

timespec WriteTime(int fd, off_t* size = nullptr) {
  struct stat st{};
  if (fd < 0 || fstat(fd, &st) != 0) return {};
  if (size) *size = st.st_size;
  return st.st_mtim;
}

LineContext* MainOrFirst() {
  LineContext* ctx = ContextOfLine(IsMultiLine() ? 0 : 1);
  return ctx ? ctx : ContextOfLine(1);
}

void Log(LineContext* ctx, const char* format, int64_t value) {
  if (!ctx) return;
  char text[128];
  std::snprintf(text, sizeof text, format, static_cast<int>(value));
  LogText(ctx, text);
}

void RefreshClock() {
  const sched::ScheduleNow now = sched::ScheduleNowOf(EngineLocalTime(), CurrentFullTime());
  std::lock_guard tables(gSchedState.tablesLock);
  gSchedState.clock = now;
}

void CloseFilesLocked() {
  if (gSchedState.jobFile >= 0 || gSchedState.detailFile >= 0 || gSchedState.tableFile >= 0)
    CloseShedFiles(gSchedState.jobFile, gSchedState.detailFile, gSchedState.tableFile);
  gSchedState.jobFile = gSchedState.detailFile = gSchedState.tableFile = -1;
}

// 0, or the code (without sign) that OpenShedFiles gave.
int32_t OpenFilesLocked() {
  if (gSchedState.jobFile >= 0 && gSchedState.detailFile >= 0 && gSchedState.tableFile >= 0) return 0;
  CloseFilesLocked();
  int32_t job = -1, detail = -1, table = -1;
  const int32_t opened = OpenShedFiles(&job, &detail, &table);
  if (opened < 0) return -opened;
  gSchedState.jobFile = job;
  gSchedState.detailFile = detail;
  gSchedState.tableFile = table;
  return 0;
}

// Holds the schedule's lock (this process's threads and the other programs) while it lives.
class LockedSchedule {
 public:
  explicit LockedSchedule(bool writing) : guard_(gSchedState.lock) {
    open_ = OpenFilesLocked();
    if (open_ == 0) locked_ = LockShedFiles(gSchedState.jobFile, writing ? 1 : 0) == 1;
  }
  ~LockedSchedule() {
    if (locked_) UnlockShedFiles(gSchedState.jobFile);
  }
  LockedSchedule(const LockedSchedule&) = delete;
  LockedSchedule& operator=(const LockedSchedule&) = delete;
  // 0 when the files are open and locked, else the code for the main program.
  int32_t Error() const { return open_ ? open_ : locked_ ? 0 : kCodeJobFile; }

 private:
  std::unique_lock<std::mutex> guard_;
  int32_t open_ = 0;
  bool locked_ = false;
};

bool ReadRecord(int fd, int64_t slot, void* record, int64_t bytes) {
  return pread(fd, record, static_cast<size_t>(bytes), slot * bytes) == bytes;
}
bool WriteRecord(int fd, int64_t slot, const void* record, int64_t bytes) {
  return pwrite(fd, record, static_cast<size_t>(bytes), slot * bytes) == bytes;
}

// The engine's own writes do not count as changes by others.
void RememberJobFile() { gSchedState.jobWritten = WriteTime(gSchedState.jobFile, &gSchedState.jobSize); }

void ReportTableError(int32_t code) {
  const uint32_t now = CurrentFullTime();
  if (gSchedState.tableErrorAt != 0 && now - gSchedState.tableErrorAt < kTableErrorEvery) return;
  gSchedState.tableErrorAt = now;
  NotifyGuiEvent(MainOrFirst(), code, 0);
}

// Loads movstrat.kxs into memory; false when it cannot be read (no tables).
bool LoadTimeTablesLocked() {
  if (OpenFilesLocked() != 0) {
    gSchedState.tablesLoaded = false;
    ReportTableError(kCodeTablesUnopened);
    return false;
  }
  off_t size = -1;
  const timespec written = WriteTime(gSchedState.tableFile, &size);
  const uint32_t now = CurrentFullTime();
  if (gSchedState.tablesLoaded && SameTime(written, gSchedState.tablesLoadedWritten) &&
      now - gSchedState.tablesLoadedAt < kTableReloadSeconds)
    return true;
  const size_t capacity = sched::TimeTableCapacity(size);
  std::vector<sched::TimeTableRecord> records(capacity, sched::TimeTableRecord{});
  const size_t wanted = std::min<size_t>(capacity * sizeof(sched::TimeTableRecord), size > 0 ? size_t(size) : 0);
  if (wanted > 0 && pread(gSchedState.tableFile, records.data(), wanted, 0) < 0) {
    gSchedState.tablesLoaded = false;
    ReportTableError(kCodeTablesUnread);
    return false;
  }
  {
    std::lock_guard tables(gSchedState.tablesLock);
    gSchedState.tables.records = std::move(records);
  }
  gSchedState.tablesLoaded = true;
  gSchedState.tablesLoadedWritten = written;
  gSchedState.tablesWritten = written;
  gSchedState.tablesLoadedAt = now;
  return true;
}

bool ServedLine(int line) { return (static_cast<uint32_t>(gEngine.lineMask.load()) >> (line - 1)) & 1u; }

bool VoiceCapable(LineContext* ctx) {
  const auto [chip, voiceSend] =
      ReadSetting(ctx, [](const LineSettings& s) { return std::pair{s.modemChip, s.voiceSend}; });
  return chip != 0 && ctx->voiceFlag && (voiceSend & 1);
}

// The line runs the job in `slot` and has not written it back yet.
bool RunningHere(int64_t slot) {
  for (int line = 1; line <= gEngine.lineSlots; ++line) {
    LineContext* ctx = ContextOfLine(line);
    if (ctx && ctx->scheduleJob.slot == slot) return true;
  }
  return false;
}

// Reads the job file and weighs every active job. Called with the files locked for writing.
int64_t ScanLocked(ScheduleJob* job, ScheduleJobDetail* detail, sched::ScanState& state) {
  if (!LoadTimeTablesLocked()) {
    CloseFilesLocked();
    return sched::kFilesUnavailable;
  }
  RefreshClock();
  const sched::ScheduleNow now = gSchedState.clock;
  sched::ScanLines lines;
  lines.runningHere = &RunningHere;
  std::vector<ScheduleJob> block(kScanBlock);
  std::vector<ScheduleJob> chosen(1);
  for (int64_t first = 0;; first += kScanBlock) {
    if (!FindFreeScheduleLine(UINT32_MAX, false, &lines.freeLines, &lines.freeVoiceLines)) {
      state.bestTime = now.now;
      return sched::kNoFreeLine;
    }
    const ssize_t got = pread(gSchedState.jobFile, block.data(), block.size() * kJobBytes, first * kJobBytes);
    if (got < 0) {
      NotifyGuiEvent(MainOrFirst(), kCodeReadError, 0);
      CloseFilesLocked();
      return sched::kFilesUnavailable;
    }
    const int64_t records = got / kJobBytes;
    for (int64_t i = 0; i < records; ++i) {
      const int64_t slot = first + i;
      const int64_t best = state.bestSlot;
      switch (sched::ScanRecord(block[size_t(i)], slot, now, gSchedState.tables, lines, state)) {
        case sched::RecordChange::kReleased:
          WriteRecord(gSchedState.jobFile, slot, &block[size_t(i)], kJobBytes);
          Log(MainOrFirst(), "Schedule deblocked if not is used %d", slot);
          NotifyScheduleWindow(0, false, slot);
          break;
        case sched::RecordChange::kExpired:
          WriteRecord(gSchedState.jobFile, slot, &block[size_t(i)], kJobBytes);
          break;
        case sched::RecordChange::kUnchanged: break;
      }
      if (state.bestSlot != best) chosen[0] = block[size_t(i)];
    }
    if (records < kScanBlock) break;
  }
  gSchedState.waitingLines |= state.waitingLines;
  // What the scan saw (and its own releases) is no change to look at again.
  RememberJobFile();
  gSchedState.tablesWritten = WriteTime(gSchedState.tableFile);
  if (!sched::ScanChoseJob(state, now.now)) return sched::kNoJobDue;
  *job = chosen[0];
  if (!ReadRecord(gSchedState.detailFile, state.bestSlot, detail, kDetailBytes)) *detail = ScheduleJobDetail{};
  return state.bestSlot;
}

// Takes the job for the line: the working copies, and the record marked as taken in the file.
// Called with the files locked for writing.
bool TakeJobLocked(LineContext* ctx, int64_t slot, const ScheduleJob& job, const ScheduleJobDetail& detail) {
  ScheduleLineState& line = ctx->scheduleJob;
  line.job = job;
  line.detail = detail;
  if (line.detail.attempts == 0 && line.detail.timesDone == 0) line.detail.nextPage = line.detail.firstPage;
  line.job.takenByLine = static_cast<uint8_t>(ctx->lineNumber);
  line.job.flags |= SCHEDULE_TAKEN;
  line.job.startTime = sched::ScheduleTimeOf(EngineLocalTime());
  line.rotatePages = detail.lastResult == 20 && ReadSetting(ctx, [](const LineSettings& s) { return s.rtnRotatePage; });
  // Only the fields the engine owns go into the file: an edit made since the scan stays.
  ScheduleJob onFile{};
  if (!ReadRecord(gSchedState.jobFile, slot, &onFile, kJobBytes) || !sched::IsActiveJob(onFile.flags) ||
      (onFile.flags & SCHEDULE_TAKEN)) {
    return false;
  }
  onFile.takenByLine = line.job.takenByLine;
  onFile.flags |= SCHEDULE_TAKEN;
  onFile.startTime = line.job.startTime;
  if (!WriteRecord(gSchedState.jobFile, slot, &onFile, kJobBytes)) {
    LogText(ctx, "Do not open Schedule Files");
    NotifyGuiEvent(ctx, kCodeJobFile, ctx->lineNumber);
    return false;
  }
  ScheduleJobDetail detailOnFile{};
  if (line.detail.nextPage != detail.nextPage && ReadRecord(gSchedState.detailFile, slot, &detailOnFile, kDetailBytes)) {
    detailOnFile.nextPage = line.detail.nextPage;
    WriteRecord(gSchedState.detailFile, slot, &detailOnFile, kDetailBytes);
  }
  RememberJobFile();
  line.idleLooks = 0;
  line.slot = slot;
  Log(ctx, "Schedule blocked %d", slot);
  return true;
}

std::string FieldText(const char* field, size_t size) {
  return platform::Cp1251ToUtf8(std::string_view(field, strnlen(field, size)));
}

// Gives back a job the line took but does not run: the file's record loses its taken mark
// (unless another program changed the job meanwhile) and the line its slot.
void ReleaseJob(LineContext* ctx) {
  ScheduleLineState& line = ctx->scheduleJob;
  const int64_t slot = line.slot;
  if (slot < 0) return;
  LockedSchedule files(true);
  ScheduleJob onFile{};
  if (files.Error() == 0 && ReadRecord(gSchedState.jobFile, slot, &onFile, kJobBytes) &&
      std::memcmp(&onFile.queueTime, &line.job.queueTime, sizeof onFile.queueTime) == 0 &&
      (onFile.flags & SCHEDULE_TAKEN)) {
    onFile.flags &= ~uint32_t{SCHEDULE_TAKEN};
    WriteRecord(gSchedState.jobFile, slot, &onFile, kJobBytes);
    RememberJobFile();
  }
  Log(ctx, "Schedule deblocked %d", slot);
  line.slot = -1;
}

// A line that holds a slot without a job running or queued lost its send (a thread that broke
// off); after the release time it lets go, so the scan can give the job out again. Idle at two
// looks in a row: a send command the line's last thread posted has been delivered by then.
void ForgetLostJobs(uint32_t now) {
  for (int n = 1; n <= gEngine.lineSlots; ++n) {
    LineContext* ctx = ContextOfLine(n);
    if (!ctx || ctx->scheduleJob.slot == -1) continue;
    ScheduleLineState& line = ctx->scheduleJob;
    if (ctx->threadMode != 0 || ctx->nextCommand != 0 || ctx->commandCode != 0) {
      line.idleLooks = 0;
      continue;
    }
    if (++line.idleLooks < 2 || now <= sched::FullTimeOf(line.job.startTime) + sched::kReleaseSeconds) continue;
    LogText(ctx, "Schedule job lost by its line");
    line.slot = -1;
  }
}

// The send command of the job: WM_COMMAND 52 with the line's job block.
void StartSend(LineContext* ctx) {
  const ScheduleLineState& line = ctx->scheduleJob;
  EngineJobBlock& block = ctx->job;
  block = EngineJobBlock{};
  block.kind = kKindScheduled;
  // Every member of the service's group writes the schedule, as the line record.
  block.fromSharedFile = gEngine.serviceMode != 0;
  block.file = FieldText(line.detail.document, sizeof line.detail.document);
  block.number = FieldText(line.detail.dialNumber, sizeof line.detail.dialNumber);
  block.firstPage = std::max<uint16_t>(line.detail.nextPage, 1);
  block.lastPage = line.detail.lastPage == 0 ? 255 : line.detail.lastPage;
  {
    std::lock_guard guard(gSchedState.lock);
    gSchedState.waitingLines &= ~(1u << (ctx->lineNumber - 1));
  }
  const int64_t slot = line.slot;
  if (!StartOrQueueSend(ctx, kCmdSend) && ctx->nextCommand != kJobSend) {
    // The line would not take the send (it is being stopped): the job waits for another turn.
    ReleaseJob(ctx);
    return;
  }
  NotifyScheduleWindow(ctx->lineNumber, true, slot);
}

void RefreshRingCounts(LineContext* ctx) {
  if (ctx->waitingFlag != 1 || ctx->ringCount != 0 || ctx->requestWord != kRequestNone) return;
  RecountRings(ctx);
  ctx->expectedRings = RingsForRingType(ctx);
  const int rings = RingsToAnswer(ctx, -1);
  if (rings != ctx->ringsToAnswer) {
    ctx->ringsToAnswer = rings;
    LogRingCount(ctx);
  }
}

void EveryRefresh() {
  {
    std::lock_guard guard(gSchedState.lock);
    LoadTimeTablesLocked();
    RefreshClock();
  }
  for (int line = 1; line <= gEngine.lineSlots; ++line) {
    LineContext* ctx = ContextOfLine(line);
    if (!ctx || !ServedLine(line)) continue;
    RefreshRingCounts(ctx);
    if (!ctx->scheduleOn) ReadScheduleOn(ctx);
  }
}

bool AnyLineClosing() {
  for (int line = 1; line <= gEngine.lineSlots; ++line) {
    LineContext* ctx = ContextOfLine(line);
    if (ctx && ServedLine(line) && ctx->requestWord == kRequestLineClosing) return true;
  }
  return false;
}

int ScheduleStep() {
  if (gEngine.stepCounter % kStepsPerRefresh == 0) EveryRefresh();
  LineContext* chosenLine = nullptr;
  {
    LockedSchedule files(true);
    if (const int32_t error = files.Error()) {
      NotifyGuiEvent(MainOrFirst(), error, 0);
      return 0;
    }
    const uint32_t now = CurrentFullTime();
    ForgetLostJobs(now);
    uint32_t freeLines = 0, freeVoice = 0;
    gSchedState.earliestFree = UINT32_MAX;
    if (!FindFreeScheduleLine(UINT32_MAX, false, &freeLines, &freeVoice)) {
      if (gSchedState.earliestFree != UINT32_MAX) gSchedState.nextCheck = std::min(gSchedState.nextCheck, gSchedState.earliestFree);
      return 0;
    }
    if (now < gSchedState.nextCheck) {
      off_t size = -1;
      const timespec jobWritten = WriteTime(gSchedState.jobFile, &size);
      const timespec tablesWritten = WriteTime(gSchedState.tableFile);
      if (SameTime(jobWritten, gSchedState.jobWritten) && size == gSchedState.jobSize &&
          SameTime(tablesWritten, gSchedState.tablesWritten))
        return 0;
      gSchedState.jobWritten = jobWritten;
      gSchedState.jobSize = size;
    }
    ScheduleJob job{};
    ScheduleJobDetail detail{};
    sched::ScanState state;
    const int64_t slot = ScanLocked(&job, &detail, state);
    if (slot < 0) {
      uint32_t next = now + kRecheckSeconds;
      if (slot == sched::kNoJobDue && state.bestTime < next) next = std::max(state.bestTime, now + 1);
      gSchedState.nextCheck = next;
      for (int line = 1; line <= gEngine.lineSlots; ++line)
        if (LineContext* ctx = ContextOfLine(line)) ctx->scheduleNextJobTime = state.bestTime == UINT32_MAX ? next : state.bestTime;
      return 2;
    }
    const int number = FindFreeScheduleLine(static_cast<uint32_t>(job.lineMask), sched::IsVoiceJob(job), nullptr, nullptr);
    if (number == 0) {
      gSchedState.nextCheck = std::min(now + kRecheckSeconds, gSchedState.earliestFree);
      return 2;
    }
    LineContext* ctx = ContextOfLine(number);
    if (!TakeJobLocked(ctx, slot, job, detail)) {
      gSchedState.nextCheck = now;
      return 2;
    }
    gSchedState.nextCheck = now;
    ctx->scheduleNextJobTime = now;
    chosenLine = ctx;
  }
  // The send starts outside the lock: the line thread writes its attempt back under it.
  StartSend(chosenLine);
  return 1;
}

}  // namespace

int ScheduleTick() {
  if (AnyLineClosing()) return 0;
  if (gEngine.stepCounter % kStepsPerLook != 0) return 0;
  if (gSchedState.busy) return 0;
  gSchedState.busy = true;
  const int result = ScheduleStep();
  gSchedState.busy = false;
  return result;
}

void LoadTimeTables() {
  std::lock_guard guard(gSchedState.lock);
  LoadTimeTablesLocked();
  RefreshClock();
}

int FindFreeScheduleLine(uint32_t lineMask, bool voiceJob, uint32_t* freeLines, uint32_t* freeVoiceLines) {
  const uint32_t now = CurrentFullTime();
  lineMask &= static_cast<uint32_t>(gEngine.lineMask.load());
  uint32_t free = 0, voice = 0;
  int first = 0;
  for (int line = 1; line <= gEngine.lineSlots; ++line) {
    if (!((lineMask >> (line - 1)) & 1u)) continue;
    LineContext* ctx = ContextOfLine(line);
    if (!ctx || !ctx->scheduleOn || ctx->requestWord == kRequestLineClosing) continue;
    // A line that was given a job and has not started or written it back is not free, even
    // while its wait for calls has not ended yet.
    if (ctx->scheduleJob.slot != -1) continue;
    if (ctx->threadMode != 0 && ctx->waitingFlag == 0) continue;
    const int32_t pause = ReadSetting(ctx, [](const LineSettings& s) { return s.pause; });
    const uint32_t freeAt = ctx->scheduleJob.lastEnd + static_cast<uint32_t>(std::max(pause, 0));
    if (ctx->scheduleJob.lastEnd != 0 && now < freeAt) {
      gSchedState.earliestFree = std::min(gSchedState.earliestFree, freeAt);
      continue;
    }
    const uint32_t bit = 1u << (line - 1);
    free |= bit;
    const bool voiceLine = VoiceCapable(ctx);
    if (voiceLine) voice |= bit;
    if (!first && (!voiceJob || voiceLine)) first = line;
  }
  if (freeLines) *freeLines = free;
  if (freeVoiceLines) *freeVoiceLines = voice;
  return first;
}

void StartScheduledJob(LineContext* ctx, int64_t slot, const ScheduleJob& job, const ScheduleJobDetail& detail) {
  {
    LockedSchedule files(true);
    if (const int32_t error = files.Error()) {
      LogText(ctx, "Do not open Schedule Files");
      NotifyGuiEvent(ctx, error, ctx->lineNumber);
      return;
    }
    if (!TakeJobLocked(ctx, slot, job, detail)) return;
  }
  StartSend(ctx);
}

void FinishScheduledJob(LineContext* ctx) {
  ScheduleLineState& line = ctx->scheduleJob;
  const int64_t slot = line.slot;
  if (slot < 0) return;
  const std::string dialled = ctx->session.dialNumber;
  sched::AttemptOutcome outcome;
  outcome.result = ctx->sessionLog.lastResult;
  outcome.modemErrors = ctx->modemErrorCount;
  outcome.pagesSent = ctx->session.pagesSent;
  outcome.skipAddErrors = ReadSetting(ctx, [](const LineSettings& s) { return s.schedAddSkipError != 0; });
  outcome.dialled = dialled;
  outcome.localNow = sched::ScheduleTimeOf(EngineLocalTime());
  const sched::AttemptMarks marks = sched::ApplyAttempt(line.job, line.detail, outcome);
  // What the session learnt of the remote side and the message file goes with the job.
  const std::string remoteId(ctx->faxSession.RemoteId, strnlen(ctx->faxSession.RemoteId, sizeof ctx->faxSession.RemoteId));
  const std::string message = platform::Utf8ToCp1251(ctx->session.receivedFile);
  if (!remoteId.empty()) std::snprintf(line.detail.remoteId, sizeof line.detail.remoteId, "%s", remoteId.c_str());
  if (!message.empty() || (line.job.flags & SCHEDULE_RECORD_MESSAGE))
    std::snprintf(line.detail.messageFile, sizeof line.detail.messageFile, "%s", message.c_str());
  {
    LockedSchedule files(true);
    if (const int32_t error = files.Error()) {
      LogText(ctx, "Do not open Schedule Files");
      NotifyGuiEvent(ctx, error, ctx->lineNumber);
    } else {
      ScheduleJob onFile{};
      ScheduleJobDetail detailOnFile{};
      if (ReadRecord(gSchedState.jobFile, slot, &onFile, kJobBytes) &&
          ReadRecord(gSchedState.detailFile, slot, &detailOnFile, kDetailBytes) &&
          sched::MergeFinishedAttempt(line.job, line.detail, &onFile, &detailOnFile)) {
        WriteRecord(gSchedState.detailFile, slot, &detailOnFile, kDetailBytes);
        WriteRecord(gSchedState.jobFile, slot, &onFile, kJobBytes);
        if (marks.deleteDocument && !(onFile.flags & SCHEDULE_FAILED))
          unlink(platform::Cp1251ToUtf8(std::string_view(detailOnFile.document, strnlen(detailOnFile.document, sizeof detailOnFile.document))).c_str());
      }
      Log(ctx, "Schedule deblocked %d", slot);
      RememberJobFile();
    }
    const uint32_t now = CurrentFullTime();
    line.lastEnd = now;
    line.slot = -1;
    if (IsMultiLine()) {
      for (int n = 1; n <= gEngine.lineSlots; ++n)
        if (LineContext* other = ContextOfLine(n); other && !other->scheduleOn) gSchedState.waitingLines &= ~(1u << (n - 1));
    } else {
      gSchedState.waitingLines = 0;
    }
    const int32_t pause = ReadSetting(ctx, [](const LineSettings& s) { return s.pause; });
    gSchedState.nextCheck = std::min(gSchedState.nextCheck, now + static_cast<uint32_t>(std::max(pause, 0)));
  }
  if (marks.markForwardedOk) MarkForwardedRecord(ctx, static_cast<int32_t>(line.detail.logSerial), kForwardedOk);
  if (marks.markForwardingError) MarkForwardedRecord(ctx, static_cast<int32_t>(line.detail.logSerial), 0);
  NotifyScheduleWindow(ctx->lineNumber, false, slot);
}

void NotifyScheduleWindow(int line, bool started, int64_t slot) {
  std::string title;
  {
    std::lock_guard guard(gEngine.settingsLock);
    title = gEngine.settings.title;
  }
  const platform::WindowId window = platform::FindWindow("Tfm2", title);
  if (!window) return;
  platform::PostMessage(window, kScheduleWindowMessage, static_cast<uint64_t>(line) * 65536u + (started ? 1 : 0), slot);
}

void MarkForwardedRecord(LineContext* ctx, int32_t serial, uint32_t bits) {
  if (LogBookLockStep(ctx) != 0) return;
  const std::string path = DataFilePath("Service/", kLogBookFileName);
  if (FILE* file = std::fopen(path.c_str(), "r+b")) {
    TLogRecord record{};
    for (long at = sizeof record; std::fseek(file, at, SEEK_SET) == 0 && std::fread(&record, sizeof record, 1, file) == 1;
         at += sizeof record) {
      if (record.Serial != serial) continue;
      if (bits) {
        record.Flags2 |= bits;
      } else {
        char note[40];
        const int n = std::snprintf(note, sizeof note, " (Forwarding error %d)", ctx->sessionLog.lastResult);
        if (record.CommentLength + n < 62) {
          std::memcpy(record.Comment + record.CommentLength, note, static_cast<size_t>(n));
          record.CommentLength = static_cast<uint8_t>(record.CommentLength + n);
        }
      }
      std::fseek(file, at, SEEK_SET);
      std::fwrite(&record, sizeof record, 1, file);
      break;
    }
    std::fclose(file);
  }
  ReleaseLogBookLock(ctx);
}

void InstallScheduleCalls() {
  gSchedule.loadTimeTables = &LoadTimeTables;
  gSchedule.tick = [] { ScheduleTick(); };
  gSchedule.holdBack = [](int seconds) {
    std::lock_guard guard(gSchedState.lock);
    gSchedState.nextCheck = CurrentFullTime() + static_cast<uint32_t>(seconds);
  };
  gSchedule.resetCheckTime = [] {
    std::lock_guard guard(gSchedState.lock);
    gSchedState.nextCheck = 0;
  };
  gLineJobs.finishScheduledJob = [](LineContext* ctx, int32_t) { FinishScheduledJob(ctx); };
  gIsTimeTableOpen = [](int table) {
    std::lock_guard guard(gSchedState.tablesLock);
    return sched::IsTimeTableOpen(gSchedState.tables, table, gSchedState.clock);
  };
}

void ResetSchedule() {
  std::lock_guard guard(gSchedState.lock);
  CloseFilesLocked();
  {
    std::lock_guard tables(gSchedState.tablesLock);
    gSchedState.tables = {};
  }
  gSchedState.tablesLoaded = false;
  gSchedState.tablesLoadedAt = gSchedState.tableErrorAt = 0;
  gSchedState.nextCheck = 0;
  gSchedState.earliestFree = UINT32_MAX;
  gSchedState.waitingLines = 0;
  gSchedState.busy = false;
  gSchedState.jobWritten = gSchedState.tablesWritten = {};
  gSchedState.jobSize = -1;
}

uint32_t ScheduleNextCheckTime() {
  std::lock_guard guard(gSchedState.lock);
  return gSchedState.nextCheck;
}

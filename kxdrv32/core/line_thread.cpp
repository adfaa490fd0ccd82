#include "kxdrv32/core/line_thread.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "kxcore32/kxcore32.h"
#include "kxdrv32/core/command_text.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/rules/email_tasks.h"
#include "kxdrv32/core/run_loop.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/session/thread_exceptions.h"
#include "kxdrv32/core/session_preparation.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/core/settings/file_helpers.h"
#include "kxdrv32/core/settings/language_tables.h"
#include "kxdrv32/core/settings/message_names.h"
#include "kxdrv32/core/settings/settings_writers.h"
#include "kxdrv32/voice/mix_playlists.h"
#include "platform/codepage/codepage.h"
#include "platform/msg/msg.h"
#include "platform/paths/data_folders.h"
#include "platform/process/thread.h"

LineJobCalls gLineJobs;

namespace {

using platform::WM_COMMAND;

// Thread modes.
enum : int32_t {
  kModeWaiting = 1,
  kModeSending = 2,
  kModeRecording = 5,
  kModeDetecting = 11,
  kModePortLent = 20,
};

// Result details of the jobs that end early.
constexpr int32_t kDetailStopped = 8;
constexpr int32_t kDetailNoDocument = 1, kDetailNoVoiceFile = 61;
constexpr int32_t kDetailRecordBroken = 67;
constexpr int32_t kDetailNoVoice = 71;        // the modem (here: the engine) has no voice functions
constexpr int32_t kDetailNoMemoryModem = 170;
constexpr int32_t kDetailTapiAbsent = 101;
constexpr int32_t kDetailModemNotSupported = 5;

constexpr int kModemErrorLimit = 3;
constexpr int kVoiceClass = 80;
constexpr int kShortNumber = 20;
constexpr int kAllPages = 255;
constexpr int32_t kIdleRestartAfterFailure = 540, kIdleRestart = 90;
constexpr int32_t kPostHangupMin = 36;
constexpr std::string_view kManualSend = "Ручная передача";
constexpr std::string_view kManualReceive = "Ручной прием";


// What a thread posts when it ends.
struct FinalMessage {
  uint32_t window = 0;
  uint32_t message = 0;
  uint64_t wParam = 0;
  int64_t lParam = 0;
};

// One job of the thread: the job block copied at its start and what the job decided.
struct ThreadJob {
  int startCode = 0;
  EngineJobBlock job;
  int32_t result = 0;
  uint32_t retryTime = 0;  // a scheduled send is tried again at this full time; 0 none
  FinalMessage final;
  bool sameThreadJob = false;  // a job queued behind a wait runs in this thread
};

void NotAvailable(LineContext* ctx, const char* what) {
  LogText(ctx, std::string("!! ") + what + " is not available in this engine");
}

int32_t FaxClassSetting(LineContext* ctx) {
  return ReadSetting(ctx, [](const LineSettings& s) { return s.faxClass; });
}

bool AutoReceive(LineContext* ctx) {
  return ReadSetting(ctx, [](const LineSettings& s) { return s.autoReceive != 0; });
}

// Initialises the modem in `faxClass`: the class code or a negative result.
int InitializeForJob(LineContext* ctx, int faxClass, int chip) {
  if (!gLineJobs.modemInitialize) {
    // A failure that keeps its detail: the modem type is not supported by this engine.
    NotAvailable(ctx, "Modem initialisation");
    ctx->resultDetail = kDetailModemNotSupported;
    return kPortOpenFailed;
  }
  return gLineJobs.modemInitialize(ctx, faxClass, chip);
}

// A job the engine cannot do: result 1 with the detail that names the missing function.
int Unavailable(LineContext* ctx, const char* what, int32_t detail) {
  NotAvailable(ctx, what);
  ctx->resultDetail = detail;
  return 1;
}

bool ModemFailure(int result) { return result < 0; }

bool CallerNumberEmpty(LineContext* ctx) {
  std::lock_guard lock(ctx->textsLock);
  return ctx->callerId.number.empty();
}

void CountModemError(LineContext* ctx) { ++ctx->modemErrorCount; }

void AskRestartOnErrors(LineContext* ctx) {
  int32_t limit;
  {
    std::lock_guard lock(gEngine.settingsLock);
    limit = gEngine.settings.noInintRestart;
  }
  if (limit != 0 && ctx->modemErrorCount >= limit) RequestWindowsRestart(ctx);
}

void ClearRecordForJob(LineContext* ctx) {
  LineRecord* record = ctx->statusRecord;
  if (!record) return;
  record->flags &= ~kRecordFlagRotatePreview;
  record->phoneNumber[0] = 0;
  record->dtmfToDial[0] = 0;
  std::memset(record->scriptSection, 0, sizeof record->scriptSection);
  std::strcpy(record->scriptSection, "START");
  record->scriptCommand[0] = 0;
  record->scriptOpIndex = 0;
  record->dtmfReceived[0] = 0;
  record->voiceProgress = 0;
  record->lastAtCommand[0] = 0;
  record->reserved1858 = 0;
}

void ShowLineIdle(LineContext* ctx) {
  if (LineRecord* record = ctx->statusRecord) {
    record->lineState = kLineStateNone;
    record->statusCode = 0;
  }
}

void ClearNextSessionTexts(LineContext* ctx) {
  if (LineRecord* record = ctx->statusRecord) {
    record->company[0] = record->company[1] = 0;
    record->addressee[0] = record->addressee[1] = 0;
  }
}

// The start of every job: settings, port, session fields and the line record.
void BeginJob(LineContext* ctx, ThreadJob& t) {
  LoadLanguage();
  ReloadLineContext(ctx);
  {
    const EngineJobBlock& job = t.job;
    char text[512];
    std::snprintf(text, sizeof text, "Job %d (file \"%s\", number \"%s\", pages %u-%u)", t.startCode, job.file.c_str(),
                  job.number.c_str(), job.firstPage, job.lastPage);
    LogText(ctx, text);
  }
  if (t.startCode == kCmdModemDetect) ctx->voiceFlag = 1;

  int32_t comPort;
  std::string portName;
  {
    std::lock_guard lock(ctx->settingsLock);
    comPort = ctx->settings.comPort;
    portName = ctx->settings.modemName;
  }
  if (comPort != ctx->comPortInUse || portName != ctx->applied.portName || t.startCode == kCmdModemDetect) {
    ClosePortAndLine(ctx, kCloseAll);
    ctx->applied.faxClass = 0;
    ctx->chipCodeApplied = 0;
  }
  ctx->comPortInUse = comPort;
  ctx->applied.portName = portName;
  ctx->modem.setup.lineBreakMark = 0;

  SessionLogState& s = ctx->sessionLog;
  s = SessionLogState{};
  s.startTime = EngineLocalTime();
  s.startTickMs = EngineTickMs();
  ctx->jobStartTick = platform::EngineTickCount();
  FlushLog(ctx, kFlushSessionStarted);

  int32_t chip, fullInit;
  {
    std::lock_guard lock(ctx->settingsLock);
    chip = ctx->settings.modemChip;
    fullInit = ctx->settings.fullInit;
  }
  int32_t window = ctx->postHangupWindow;
  if (window >= 1 && window <= 35) window = kPostHangupMin;
  const bool fullResetChip = chip == 0 || chip == 33 || chip == 35 || chip == 36 || chip == 52;
  if (fullResetChip || !(ctx->voiceFlag && !fullInit)) window = 0;
  ctx->postHangupWindow = window;

  ctx->scheduleOnAtJobStart = ctx->scheduleOn;
  ResetSessionState(ctx);
  ClearRecordForJob(ctx);

  int32_t faxClass = FaxClassSetting(ctx);
  if (faxClass != ctx->applied.faxClass) ctx->applied.faxClass = faxClass;
  if (chip != ctx->chipCodeApplied || ctx->chipCodeApplied == 0) ctx->chipCodeApplied = chip;
  const int32_t answerMode = ReadSetting(ctx, [](const LineSettings& st) { return st.answerMode[0]; });
  ctx->handsetInUse = (answerMode >> 11) & 3;

  if (t.startCode == kCmdModemDetect) {
    LogText(ctx, "$ Modem Detecting $");
    char text[160];
    std::snprintf(text, sizeof text, "CPU: %s  (~%dMHz)", gEngine.processorName.c_str(), gEngine.processorMhz);
    LogText(ctx, text);
  }
}

// A failed detection tells the settings dialog why with a negative code in the line record. The
// dialog waits while the code is 0 or 255, so the code is never 0: a failure that left no detail
// (a telephony line refused without a reason, a modem that answers garbage) is named by its result.
void WriteDetectionFailure(LineContext* ctx, int result) {
  int32_t detail = ctx->resultDetail;
  if (result == kModemAborted)
    detail = kDetailStopped;
  else if (detail == 0)
    detail = result == kPortOpenFailed ? kDetailPortNotOpened : 20 - result;
  if (LineRecord* record = ctx->statusRecord) {
    record->detectionResult = -detail;
    record->modemIdCode = static_cast<int16_t>(-detail);
  }
}

// The port could not be opened: the session ends without a job.
void PortFailed(LineContext* ctx, ThreadJob& t, int result) {
  ClosePortAndLine(ctx, kCloseAll);
  if (result == kModemAborted) ctx->resultDetail = kDetailStopped;
  if (t.startCode == kCmdSend && (t.job.kind & kKindScheduled)) {
    int32_t pause = std::clamp(ReadSetting(ctx, [](const LineSettings& s) { return s.pause; }), 20, 90);
    t.retryTime = CurrentFullTime() + static_cast<uint32_t>(pause);
  }
  switch (t.startCode) {
    case kCmdSend:
    case kCmdDial:
      CountModemError(ctx);
      // The failure is recorded however often it repeats: a send the user asked for is never
      // left without its record.
      EndSession(ctx, result, t.startCode == kCmdSend ? kSessionOutgoing : kSessionDialling, 0);
      break;
    case kCmdWaitForCalls:
      CountModemError(ctx);
      // Up to the third failure in a row each one is recorded; after it the line stays quiet
      // while it retries.
      EndSession(ctx, result, ctx->modemErrorCount > kModemErrorLimit ? kSessionNoRecord : kSessionIncoming, 0);
      break;
    case kCmdReceiveNow: EndSession(ctx, result, kSessionIncoming, 0); break;
    case kCmdPolling: EndSession(ctx, result, kSessionReverse | kSessionOutgoing, 0); break;
    case kCmdRecord:
    case kCmdGoOnline: EndSession(ctx, result, kSessionIncomingSeen, 0); break;
    case kCmdModemDetect: WriteDetectionFailure(ctx, result); break;
    case kCmdMemoryModem:
      if (ctx->usrSubCommand & 8) {
        ctx->requestWord = kRequestLineClosing;
        ctx->usrCloseJobDone = 1;
      }
      EndSession(ctx, result, kSessionNoRecord, 0);
      break;
    default: EndSession(ctx, result, kSessionNoRecord, 0); break;
  }
  AskRestartOnErrors(ctx);
}

bool StartsWith(std::string_view text, char c) { return !text.empty() && text.front() == c; }

std::string LowerExtension(std::string_view file) {
  size_t dot = file.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(file.substr(dot));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// The name of a copy the line sends from: a file of the service's own in Service/ (sticky: no
// member replaces it), `tag` telling a playlist's items apart, with the extension given.
std::string PrivateCopyPath(const LineContext* ctx, const std::string& tag, const std::string& extension) {
  return DataFolderPath(platform::kServiceFolderName) + ".sending" + std::to_string(ctx->lineNumber) + tag + extension;
}

// Writes `path` anew with the bytes of the descriptor (from its current offset) or of `bytes`.
bool WritePrivateCopy(const std::string& path, int from, std::string_view bytes) {
  ::unlink(path.c_str());
  const int to = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (to < 0) return false;
  bool copied = bytes.empty() || ::write(to, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  char buffer[65536];
  for (ssize_t n; copied && from >= 0 && (n = ::read(from, buffer, sizeof buffer)) != 0;)
    copied = n > 0 && ::write(to, buffer, static_cast<size_t>(n)) == n;
  if (::close(to) != 0 || !copied) {
    ::unlink(path.c_str());
    return false;
  }
  return true;
}

// Removes the copies the line sent from (a playlist's items too).
void RemovePrivateCopies(const LineContext* ctx) {
  const std::string prefix = ".sending" + std::to_string(ctx->lineNumber);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(DataFolderPath(platform::kServiceFolderName), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
        (name[prefix.size()] == '.' || name[prefix.size()] == '-'))
      ::unlink(entry.path().c_str());
  }
}

std::string PrivateDocument(const LineContext* ctx, int fd, const std::string& extension) {
  const std::string copy = PrivateCopyPath(ctx, "", extension);
  return WritePrivateCopy(copy, fd, {}) ? copy : std::string();
}

std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[65536];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(n));
  return bytes;
}

// A playlist of a member's: its text read from the checked descriptor, each file it plays opened
// by the same rule and copied, and a list of the copies written beside them. Its path, or empty
// with `refused` set to the file no rule lets the service play (empty when a copy failed).
std::string PrivatePlaylist(LineContext* ctx, int fd, const std::string& file,
                            const std::vector<std::string>& folders, std::string* refused) {
  std::vector<voice::MixItem> items;
  const size_t slash = file.rfind('/');
  voice::ParseMixPlaylist(ReadAll(fd), slash == std::string::npos ? std::string() : file.substr(0, slash + 1), items);
  int serial = 0;
  for (voice::MixItem& item : items) {
    if (item.kind != voice::MixItem::kFile) continue;
    const int played = OpenFileInFolders(folders, item.text);
    if (played < 0) {
      *refused = item.text;
      return {};
    }
    const std::string copy = PrivateCopyPath(ctx, "-" + std::to_string(++serial), LowerExtension(item.text));
    const bool copied = WritePrivateCopy(copy, played, {});
    ::close(played);
    if (!copied) return {};
    item.text = copy;
  }
  const std::string list = PrivateCopyPath(ctx, "", ".mix");
  return WritePrivateCopy(list, -1, voice::MixPlaylistText(items)) ? list : std::string();
}

// A document that a member of the service's group named: sent only when it lies in a shared
// folder where the member could have put it, and, for a playlist, so does every file it plays;
// else refused with a log line. What is sent is a copy of the file checked (for a playlist, a list
// of copies of the files it plays), so that nothing the member puts at a name later is sent
// instead; `sent` is the copy, or the name itself for what names no file and for a script, which
// the script compiler opens by its own rule (a member's script is never run).
bool TakeSharedDocument(LineContext* ctx, const std::string& file, std::string* sent) {
  *sent = file;
  // A tone or a signal sequence names no file.
  if (file.empty() || StartsWith(file, '-') || StartsWith(file, '~')) return true;
  const std::vector<std::string> folders = SharedOutgoingFolders();
  std::string refused;
  const int fd = OpenFileInFolders(folders, file);
  if (fd < 0) {
    refused = file;
  } else if (const std::string ext = LowerExtension(file); ext != ".kxa") {
    // (A script's copy would be the service's own file, which the compiler trusts.)
    if (const std::string copy = ext == ".mix" ? PrivatePlaylist(ctx, fd, file, folders, &refused)
                                               : PrivateDocument(ctx, fd, ext);
        !copy.empty()) {
      *sent = copy;
    } else if (refused.empty()) {
      LogText(ctx, "!! Document refused, " + file + " cannot be copied for the send");
      ::close(fd);
      RemovePrivateCopies(ctx);
      return false;
    }
  }
  if (fd >= 0) ::close(fd);
  if (refused.empty()) return true;
  RemovePrivateCopies(ctx);
  LogText(ctx, "!! Document refused, " + refused + " lies in no shared folder of the service's documents");
  return false;
}

// A text field of a schedule record (Windows-1251, NUL-terminated within the field).
std::string DetailText(const char* field, size_t size) {
  return platform::Cp1251ToUtf8(std::string_view(field, strnlen(field, size)));
}

void JobSend(LineContext* ctx, ThreadJob& t) {
  ctx->threadMode = kModeSending;
  EngineJobBlock& job = t.job;
  const std::string ext = LowerExtension(job.file);
  if (ext == ".txt" || ext == ".mix") job.kind |= kKindTextOrPlaylist;
  {
    std::lock_guard lock(ctx->textsLock);
    ctx->callerId = CallerIdInfo{};
    ctx->currentFile = job.file;
  }
  SessionLogState& s = ctx->sessionLog;
  const int firstPage = std::max<int>(1, job.firstPage);
  // A last page of 255 (the command's default) or before the first sends to the document's end.
  const int lastPage = job.lastPage >= firstPage && job.lastPage < kAllPages ? job.lastPage : 0;
  s.firstPage = firstPage;
  ctx->session.dialLocation = job.location;
  s.locationId = job.location;

  std::string number;
  if (job.kind & kKindScheduled) {
    LogText(ctx, "$ Schedule Send $");
    // The schedule gave the line its job's records: the attempts made choose the number of the
    // list, and the detail's texts go into the session and its record.
    const ScheduleLineState& scheduled = ctx->scheduleJob;
    const ScheduleJobDetail& detail = scheduled.detail;
    // The attempts made choose the number of the list; the number shown for the call (and
    // recorded) is the shown form of that same entry, when the job has one.
    const std::vector<std::string> numbers = ScheduleNumbers(job.number);
    const size_t entry = numbers.empty() ? 0 : detail.attempts % numbers.size();
    if (!numbers.empty()) number = numbers[entry];
    char shown[257] = {};
    if (detail.numbers[0]) DecodePhone(shown, 256, detail.numbers);
    const std::vector<std::string> shownNumbers = ScheduleNumbers(shown);
    ctx->session.remoteNumberText = entry < shownNumbers.size() ? shownNumbers[entry] : std::string();
    ctx->session.description = DetailText(detail.description, sizeof detail.description);
    ctx->session.senderText = DetailText(detail.sender, sizeof detail.sender);
    ctx->session.company = DetailText(detail.company, sizeof detail.company);
    ctx->session.addressee = DetailText(detail.addressee, sizeof detail.addressee);
    SetCoverTexts(ctx);
    ctx->session.translateNumber = (detail.options & 4) ? 0 : 1;
    s.scheduleSlot = static_cast<int32_t>(scheduled.slot.load());
    s.scheduleFlags = 1;  // the record carries the job's value
    s.scheduleValue = static_cast<int32_t>(detail.sendValue);
    if (ctx->session.remoteNumberText.empty() && number.size() < kShortNumber) ctx->session.remoteNumberText = number;
  } else {
    number = job.number;
    ctx->session.remoteNumberText = job.remoteNumberText;
    LogText(ctx, number.empty() ? "$ Manual Send $" : "$ Auto Send $");
    if (ctx->session.remoteNumberText.empty() && number.size() < kShortNumber) ctx->session.remoteNumberText = number;
    ctx->session.description.clear();
    if (job.flags & static_cast<int32_t>(0x80000000u)) ctx->session.senderText = job.senderText;
    TakeSessionTexts(ctx);
    s.userNumber = job.userNumber;
  }
  ctx->session.dialNumber = number;

  // A member's document is sent from a copy of its own (TakeSharedDocument).
  std::string sendFile = job.file;
  const bool voiceSend = MessageFileKind(job.file) == 1 || StartsWith(job.file, '~') || (job.kind & (kKindVoice | kKindTextOrPlaylist));
  const int faxClass = voiceSend && number.empty() ? kVoiceClass : ctx->applied.faxClass;
  int result = InitializeForJob(ctx, faxClass, ctx->chipCodeApplied);
  bool initFailed = ModemFailure(result);
  if (initFailed) {
    CountModemError(ctx);
  } else {
    ctx->modemErrorCount = 0;
    result = 0;
    const bool refused = job.fromSharedFile && !TakeSharedDocument(ctx, job.file, &sendFile);
    // A voice job addressed to a phonebook plays the message of the subscriber it calls.
    const bool noMessage = !refused && voiceSend && !number.empty() &&
                           !ResolveVoiceMessage(ctx, sendFile, number, job.flags);
    if (noMessage) LogText(ctx, "!! " + job.file + " gives no voice message for " + number);
    if (!refused && !noMessage &&
        (FileExists(sendFile) || StartsWith(sendFile, '-') || StartsWith(sendFile, '~') || (job.kind & kKindVoice))) {
      if (!number.empty()) {
        if (voiceSend) {
          if (ctx->demoJob && gLineJobs.runDemoSend) {
            result = gLineJobs.runDemoSend(ctx, number);
          } else if (gLineJobs.sendVoiceMessage) {
            result = gLineJobs.sendVoiceMessage(ctx, ctx->session.voiceMessage, number, job.kind);
          } else {
            result = Unavailable(ctx, "Sending a voice message", kDetailNoVoice);
          }
        } else {
          s.sentDocument = job.file;
          result = gLineJobs.sendFax ? gLineJobs.sendFax(ctx, firstPage, lastPage, 0, number, sendFile)
                                     : Unavailable(ctx, "Sending a fax", kDetailFaxNotAvailable);
        }
      } else {
        ctx->session.dialNumber = kManualSend;
        if (voiceSend) {
          result = gLineJobs.playIntoLine ? gLineJobs.playIntoLine(ctx, sendFile)
                                          : Unavailable(ctx, "Playing into the line", kDetailNoVoice);
        } else {
          s.sentDocument = job.file;
          result = gLineJobs.sendFax ? gLineJobs.sendFax(ctx, firstPage, lastPage, 0, {}, sendFile)
                                     : Unavailable(ctx, "Sending a fax", kDetailFaxNotAvailable);
        }
      }
    } else {
      result = 1;
      ctx->resultDetail = voiceSend ? kDetailNoVoiceFile : kDetailNoDocument;
      s.errorFile = job.file;
      std::lock_guard lock(ctx->textsLock);
      s.errorText = job.file;
    }
  }
  t.result = result;
  // The copies are gone before the session's record, which names the document the member named.
  if (sendFile != job.file) {
    RemovePrivateCopies(ctx);
    if (s.sentDocument == sendFile) s.sentDocument = job.file;
  }

  if (initFailed) {
    // A modem that cannot be initialised ends the send with its record, the third failure in a
    // row too.
    EndSession(ctx, result, kSessionOutgoing, 0);
    AskRestartOnErrors(ctx);
  } else if (voiceSend && !number.empty()) {
    EndSession(ctx, result, kSessionOutgoing, 0);
  } else if (voiceSend) {
    EndSession(ctx, result, result == 0 || result == kModemAborted ? kSessionNoRecord : kSessionOutgoing, 0);
  } else {
    // Every end of a fax send is recorded, a broken-off one (the user's stop) too.
    EndSession(ctx, result, kSessionOutgoing, 0);
  }
}

// Clears the line's request unless it is the line's close: a close the line window took while
// the thread was starting or ending a job must still end the line. False when the close stands.
bool ClearRequestUnlessClosing(LineContext* ctx) {
  int32_t request = ctx->requestWord.load();
  while (request != kRequestLineClosing)
    if (ctx->requestWord.compare_exchange_strong(request, kRequestNone)) return true;
  return false;
}

// A job queued behind a wait that the same thread runs.
int SameThreadStartCode(int32_t jobCode) {
  switch (jobCode) {
    case kJobPortLending: return kCmdLendPort;
    case kJobListen: return kCmdListen;
    case kJobGoOnline: return kCmdGoOnline;
    case kJobReceive: return kCmdReceiveNow;
    case kJobMemoryModem: return kCmdMemoryModem;
    case kJobRecord: return kCmdRecord;
    default: return 0;
  }
}

// The wait was asked to stop (the engine closes, answering was switched off): whatever step it
// was in then failed for that, not for the modem.
bool WaitStopped(LineContext* ctx, int result) {
  const int32_t request = ctx->requestWord;
  return result == kModemAborted || request == kRequestLineClosing || request == kRequestStopJob;
}

void JobWait(LineContext* ctx, ThreadJob& t) {
  if (ctx->demoJob && !ctx->answerRequest) return;
  ctx->threadMode = kModeWaiting;
  LogText(ctx, "$ Waiting $");
  FlushLog(ctx, kFlushRingOnly);
  if (ctx->nextCommand && ctx->requestWord == kRequestStopJob) return;
  ClearRequestUnlessClosing(ctx);
  ctx->noAbort = 0;
  ctx->session.company.clear();
  ctx->session.addressee.clear();
  ClearNextSessionTexts(ctx);

  const int32_t tollSaver = ctx->session.tollSaver;
  if (tollSaver != 0 && ctx->ringsToAnswer > 1) {
    const int fresh = CountTollSaverMessages(ctx);
    if (fresh > 0) {
      ctx->ringsToAnswer = TollSaverRings(ctx->ringsToAnswer, tollSaver, fresh);
      if (LineRecord* record = ctx->statusRecord) record->callValues[kCallValueRingsToAnswer] = ctx->ringsToAnswer;
    }
  }

  // The wait takes the answer request: the call it answers must not see it again.
  const bool answerWanted = ctx->answerRequest.exchange(0) != 0 || AutoReceive(ctx);
  int result = 0;
  if (ctx->comPortInUse != 0) {
    // No call has come in this wait until the wait for rings says one did: a stop while the modem
    // is made ready for it (the engine closing as the line turns to its next wait) ends a wait
    // that served no call.
    ctx->sessionLog.waitWithoutCall = 1;
    result = InitializeForJob(ctx, ctx->applied.faxClass, ctx->chipCodeApplied);
    if (ModemFailure(result)) {
      if (!WaitStopped(ctx, result)) CountModemError(ctx);
    } else if (answerWanted) {
      ctx->modemErrorCount = 0;
      result = gLineJobs.receiveFax ? gLineJobs.receiveFax(ctx, 2)
                                    : Unavailable(ctx, "Receiving a fax", kDetailFaxNotAvailable);
    } else {
      ctx->modemErrorCount = 0;
      result = kResultNoCall;
    }
  } else if (!gLineJobs.waitForTapiCall) {
    CountModemError(ctx);
    result = Unavailable(ctx, "Waiting on a telephony line", kDetailTapiAbsent);
  } else {
    result = gLineJobs.waitForTapiCall(ctx);
    // Stopped before a call came: nothing to record.
    if (result == kModemAborted) ctx->sessionLog.waitWithoutCall = 1;
    if (result == 0) {
      result = OpenModemPort(ctx, 0);
      if (result == 0 && gLineJobs.prepareWaiting) result = gLineJobs.prepareWaiting(ctx, ctx->applied.faxClass);
      if (result != 0) {
        CountModemError(ctx);
      } else {
        ctx->modemErrorCount = 0;
        result = !answerWanted ? kResultNoCall
                 : gLineJobs.receiveFax ? gLineJobs.receiveFax(ctx, 2)
                                        : Unavailable(ctx, "Receiving a fax", kDetailFaxNotAvailable);
      }
    } else if (result != kResultNoCall && result != kModemAborted) {
      CountModemError(ctx);
    }
  }

  if (result == kResultNoCall && ctx->nextCommand) {
    if (int code = SameThreadStartCode(ctx->nextCommand); code && ClearRequestUnlessClosing(ctx)) {
      ReloadLineContext(ctx);
      t.startCode = code;
      t.job = ctx->job;  // the command's own parameters, set before it was queued
      ctx->commandCode = ctx->nextCommand.load();
      ctx->nextCommand = 0;
      t.sameThreadJob = true;
    }
  }

  // A wait the engine's stop or the end of answering broke off before any call came is no session
  // of the line: it gets no record, no notice and no result line (as result 3 without a caller).
  if (result != 0 && result != kResultNoCall && WaitStopped(ctx, result) && ctx->sessionLog.waitWithoutCall &&
      CallerNumberEmpty(ctx))
    result = kResultNoCall;
  if (result < 0) {
    if (result == kModemAborted) {
      ctx->resultDetail = kDetailStopped;
      result = 1;
    } else if (result == kPortOpenFailed) {
      result = 1;
    } else {
      ctx->resultDetail = 20 - result;
      ctx->sessionLog.pendingErrorText = StatusText(ctx);
      ctx->sessionLog.errorText = ctx->sessionLog.pendingErrorText;
    }
  }
  t.result = result;
  const bool failures = ctx->modemErrorCount >= kModemErrorLimit;
  int kind = WaitSessionKind(result, ctx->resultDetail, ctx->missedCall != 0, ctx->answered != 0);
  // Past the third failure in a row the retries are not recorded again.
  if (failures && ctx->modemErrorCount > kModemErrorLimit) kind = kSessionNoRecord;
  if (kind >= 0) EndSession(ctx, result, kind, 0);
  AskRestartOnErrors(ctx);
  if (!ctx->nextCommand && !t.sameThreadJob) ShowLineIdle(ctx);
  ctx->answerRequest = 0;
}

void JobReceiveNow(LineContext* ctx, ThreadJob& t) {
  ctx->threadMode = kModeWaiting;
  LogText(ctx, "$ Manual Receive $");
  SetStatusText(ctx, kManualReceive);
  int result = InitializeForJob(ctx, ctx->applied.faxClass, ctx->chipCodeApplied);
  if (!ModemFailure(result)) {
    result = gLineJobs.receiveFax ? gLineJobs.receiveFax(ctx, 0)
                                  : Unavailable(ctx, "Receiving a fax", kDetailFaxNotAvailable);
  }
  {
    std::lock_guard lock(ctx->textsLock);
    if (ctx->callerId.number.empty()) ctx->callerId.number = kManualReceive;
  }
  t.result = result;
  EndSession(ctx, result, result > 1 ? kSessionReverse : kSessionIncoming, 0);
}

void TakeDialTexts(LineContext* ctx, const EngineJobBlock& job) {
  ctx->session.dialLocation = job.location;
  ctx->sessionLog.locationId = job.location;
  ctx->session.remoteNumberText = job.remoteNumberText;
  if (ctx->session.remoteNumberText.empty() && job.number.size() < kShortNumber)
    ctx->session.remoteNumberText = job.number;
  ctx->sessionLog.userNumber = job.userNumber;
  ctx->session.dialNumber = job.number;
}

void JobDial(LineContext* ctx, ThreadJob& t) {
  if (ctx->demoJob) return;
  ctx->threadMode = kModeSending;
  LogText(ctx, "$ Dialling $");
  TakeDialTexts(ctx, t.job);
  TakeSessionTexts(ctx);
  if (gLineJobs.runDialMode) {
    t.result = gLineJobs.runDialMode(ctx, t.job.number);
  } else {
    t.result = Unavailable(ctx, "Dialling for a voice connection", kDetailNoVoice);
    EndSession(ctx, t.result, kSessionDialling, 0);
  }
}

void JobPolling(LineContext* ctx, ThreadJob& t) {
  ctx->threadMode = kModeSending;
  LogText(ctx, "$ Polling Ask $");
  TakeDialTexts(ctx, t.job);
  int result = InitializeForJob(ctx, ctx->applied.faxClass, ctx->chipCodeApplied);
  if (!ModemFailure(result)) {
    if (ctx->demoJob && gLineJobs.runDemoReceive) {
      result = gLineJobs.runDemoReceive(ctx);
    } else {
      result = gLineJobs.sendFax ? gLineJobs.sendFax(ctx, 1, 0, 1, t.job.number, {})
                                 : Unavailable(ctx, "Polling", kDetailFaxNotAvailable);
    }
  }
  t.result = result;
  if (result <= 2) EndSession(ctx, result, kSessionReverse | kSessionOutgoing, 0);
}

// A voice job of the line's modem: initialised in voice class, then the voice code's own step.
int VoiceJob(LineContext* ctx, int (*step)(LineContext*), const char* what) {
  int result = InitializeForJob(ctx, kVoiceClass, ctx->chipCodeApplied);
  if (ModemFailure(result)) return result;
  if (!step) return Unavailable(ctx, what, kDetailNoVoice);
  ctx->threadMode = 8;
  return step(ctx);
}

void JobRecord(LineContext* ctx, ThreadJob& t) {
  ctx->threadMode = kModeRecording;
  LogText(ctx, "$ Recording $");
  int result = InitializeForJob(ctx, kVoiceClass, ctx->chipCodeApplied);
  if (!ModemFailure(result)) {
    if (gLineJobs.recordVoice) {
      ctx->threadMode = 8;
      result = gLineJobs.recordVoice(ctx, t.job.voiceValue);
    } else {
      result = Unavailable(ctx, "Recording from the line", kDetailNoVoice);
    }
  }
  if (result == 16 || result == -16) {
    result = 1;
    ctx->resultDetail = kDetailRecordBroken;
  } else if (result == -8) {
    result = 1;
    ctx->resultDetail = kDetailStopped;
  }
  if (ctx->nextCommand && gLineJobs.modemHangUp) gLineJobs.modemHangUp(ctx);
  ctx->nextCommand = 0;
  t.result = result;
  EndSession(ctx, result, kSessionIncomingSeen, 0);
}

void JobDetect(LineContext* ctx, ThreadJob& t) {
  if (ctx->demoJob) return;
  ctx->threadMode = kModeDetecting;
  ctx->modemErrorCount = 0;
  ClearNextSessionTexts(ctx);
  int result = InitializeForJob(ctx, -1, -1);
  if (ModemFailure(result)) WriteDetectionFailure(ctx, result);
  t.result = result;
}

void JobGoOnline(LineContext* ctx, ThreadJob& t) {
  if (ctx->demoJob) return;
  ctx->threadMode = kModeRecording;
  LogText(ctx, "$ Go Online $");
  if (gLineJobs.runGoOnlineMode) {
    t.result = gLineJobs.runGoOnlineMode(ctx);
  } else {
    t.result = Unavailable(ctx, "The handset connection", kDetailNoVoice);
    EndSession(ctx, t.result, kSessionIncomingSeen, 0);
  }
}

void JobListen(LineContext* ctx, ThreadJob& t) {
  ctx->threadMode = kModeRecording;
  LogText(ctx, "$ Listen Line $");
  int result = VoiceJob(ctx, gLineJobs.runListenLineMode, "Listening to the line");
  if (result == -8) {
    result = 1;
    ctx->resultDetail = kDetailStopped;
  }
  t.result = result;
  EndSession(ctx, result, kSessionNoRecord, 0);
}

void JobModemSetup(LineContext* ctx, ThreadJob& t) {
  if (ctx->demoJob) return;
  ctx->threadMode = kModeDetecting;
  t.result = gLineJobs.modemSetupClass0 ? gLineJobs.modemSetupClass0(ctx)
                                        : Unavailable(ctx, "The memory modem's set-up", kDetailNoMemoryModem);
  EndSession(ctx, t.result, kSessionNoRecord, 0);
}

void JobMemoryModem(LineContext* ctx, ThreadJob& t) {
  ctx->threadMode = kModeWaiting;
  LogText(ctx, "$ Memory Modem Setting $");
  if (LineRecord* record = ctx->statusRecord) {
    record->lineState = kLineStateModemInit;
    record->statusCode = 256;
    record->speed = 19200;
  }
  const int sub = ctx->usrSubCommand;
  int result;
  if (gLineJobs.memoryModemJob) {
    result = gLineJobs.memoryModemJob(ctx, sub);
  } else {
    result = Unavailable(ctx, "The memory modem", kDetailNoMemoryModem);
    // The engine's stop waits for the close job: it goes on without it.
    if (sub & 8) {
      ctx->requestWord = kRequestLineClosing;
      ctx->usrCloseJobDone = 1;
    }
  }
  t.result = result;
  EndSession(ctx, result, result != 0 ? kSessionIncoming : kSessionNoRecord, 0);
}

void JobLendPort(LineContext* ctx, ThreadJob& t) {
  ctx->threadMode = kModePortLent;
  LogText(ctx, "$ FossilMode $");
  if (LineRecord* record = ctx->statusRecord) {
    record->lineState = kLineStatePortLent;
    record->statusCode = 0;
  }
  t.result = gLineJobs.runFossilMode ? gLineJobs.runFossilMode(ctx)
                                     : Unavailable(ctx, "Lending the port", kDetailFaxNotAvailable);
  EndSession(ctx, t.result, kSessionNoRecord, 0);
  // The program may have left the modem in any state, or the port to another device: the next job
  // opens the port afresh (dropping DTR hangs up a call the program left), even when it was already
  // asked for while this one ended.
  ClosePortAndLine(ctx, kCloseAll);
}

void RunJob(LineContext* ctx, ThreadJob& t) {
  switch (t.startCode) {
    case kCmdSend: JobSend(ctx, t); break;
    case kCmdWaitForCalls: JobWait(ctx, t); break;
    case kCmdReceiveNow: JobReceiveNow(ctx, t); break;
    case kCmdDial: JobDial(ctx, t); break;
    case kCmdPolling: JobPolling(ctx, t); break;
    case kCmdRecord: JobRecord(ctx, t); break;
    case kCmdModemDetect: JobDetect(ctx, t); break;
    case kCmdGoOnline: JobGoOnline(ctx, t); break;
    case kCmdListen: JobListen(ctx, t); break;
    case kCmdModemSetup: JobModemSetup(ctx, t); break;
    case kCmdMemoryModem: JobMemoryModem(ctx, t); break;
    case kCmdLendPort: JobLendPort(ctx, t); break;
    default: break;
  }
}

// Failures of the modem or its port: the line closes everything and waits longer before it tries
// again. A port that failed in the job (its device unplugged) is one of them: opened again at once
// it would fail again at once.
bool FailureDetail(int32_t detail) {
  return (detail >= 30 && detail <= 33) || detail == 5 || detail == 6 || detail == 35 || detail == kDetailPortFailed ||
         (detail >= 101 && detail <= 103) || detail == 114 || detail == 115 || detail == 119;
}

void PrepareCommandMessage(LineContext* ctx, ThreadJob& t) {
  JobMessage message;
  if (JobCommandMessage(ctx, &message)) t.final = FinalMessage{ctx->lineWindow, message.message, message.wParam, message.lParam};
}

void FlushLogs(LineContext* ctx) {
  FlushLog(ctx, kFlushSessionEnd);
  if (IsMultiLine() && gEngine.contexts[0] && gEngine.contexts[0] != ctx) FlushLog(gEngine.contexts[0], kFlushRingOnly);
}

void CloseAfterSession(LineContext* ctx) {
  ClosePortAndLine(ctx, PortNeedsFullClose(ctx) ? kCloseAll : kCloseCallAndPort);
}

void EndJob(LineContext* ctx, ThreadJob& t) {
  SaveWindowPlacement(ctx);
  LogText(ctx, "Close Events");
  ctx->answered = 0;
  ctx->waitingFlag = 0;
  ctx->softStop = 0;  // a stop asked for this job, taken or not

  if (ctx->requestWord == kRequestLineClosing) {
    ClosePortAndLine(ctx, kCloseAll);
    CheckMemoryLimit(ctx);
    FlushLogs(ctx);
    ctx->commandCode = 0;
    ctx->nextCommand = 0;
    t.final = FinalMessage{gEngine.trayWindow, platform::WM_CLOSE, 0, 0};
  } else {
    if (ctx->nextCommand) ctx->commandCode = ctx->nextCommand.load();
    ctx->nextCommand = 0;
    ClearRequestUnlessClosing(ctx);  // a close that came meanwhile is taken below
    ctx->noAbort = 0;
    if (ctx->commandCode) {
      PrepareCommandMessage(ctx, t);
    } else {
      // Nothing follows: the line is idle, whatever phase the job's last step showed. A record left
      // in a session's state makes the main program refuse the next send.
      ShowLineIdle(ctx);
      ReloadLineContext(ctx);
      if (AutoReceive(ctx)) {
        if (!ctx->demoJob) {
          const int32_t detail = ctx->resultDetail;
          const bool breakReset = gLineJobs.modemBreakReset && gLineJobs.modemBreakReset(ctx);
          if (FailureDetail(detail) || breakReset) {
            ClosePortAndLine(ctx, kCloseAll);
            ctx->idleRestartCountdown = FailureDetail(detail) ? kIdleRestartAfterFailure : kIdleRestart;
          } else {
            if (ctx->comPortInUse != 0) SleepTicks(ctx, detail == 0 || detail == kDetailStopped ? 9 : 18);
            CloseAfterSession(ctx);
            ctx->idleRestartCountdown = kIdleRestart;
            // Answering may have been switched off during the pause: then no wait follows.
            if (AutoReceive(ctx))
              t.final = FinalMessage{ctx->lineWindow, WM_COMMAND, static_cast<uint64_t>(kCmdWaitForCalls), 0};
          }
        }
      } else {
        ClosePortAndLine(ctx, kCloseAll);
      }
      CheckMemoryLimit(ctx);
      FlushLogs(ctx);
      if (gLineJobs.startEmailDelivery) gLineJobs.startEmailDelivery(ctx);
    }
  }

  const int32_t request = ctx->requestWord;
  if (request == kRequestStopJob && (ctx->commandCode || ctx->nextCommand)) {
    if (ctx->nextCommand) ctx->commandCode = ctx->nextCommand.load();
    ctx->nextCommand = 0;
    ctx->requestWord = kRequestNone;
    ctx->noAbort = 0;
    PrepareCommandMessage(ctx, t);
  } else if (request == kRequestLineClosing) {
    ctx->requestWord = kRequestNone;
    ctx->commandCode = 0;
    t.final = FinalMessage{gEngine.trayWindow, platform::WM_CLOSE, 0, 0};
  } else {
    ctx->commandCode = 0;
    ctx->noAbort = 0;
    if (!ClearRequestUnlessClosing(ctx)) {
      ctx->requestWord = kRequestNone;
      t.final = FinalMessage{gEngine.trayWindow, platform::WM_CLOSE, 0, 0};
    }
  }

  ctx->threadMode = kModeWaiting;
  if (t.startCode == kCmdSend && (t.job.kind & kKindScheduled)) {
    if (gLineJobs.finishScheduledJob) gLineJobs.finishScheduledJob(ctx, t.result);
    FlushLog(ctx, kFlushRingOnly);
    if (t.retryTime) ctx->scheduleNextJobTime = t.retryTime;
  }
}

void LineThread(LineContext* ctx, ThreadJob t) {
  static std::atomic<int32_t> threadIds{0};
  ctx->lineThreadId = ++threadIds;
  t.final.window = 0;
  try {
    BeginJob(ctx, t);
    bool portNeeded = !(t.startCode == kCmdWaitForCalls && ctx->comPortInUse == 0);
    int open = portNeeded ? OpenModemPort(ctx, ctx->comPortInUse) : 0;
    if (open != 0) {
      PortFailed(ctx, t, open);
    } else {
      RunJob(ctx, t);
      while (t.sameThreadJob) {
        t.sameThreadJob = false;
        RunJob(ctx, t);
      }
    }
    EndJob(ctx, t);
  } catch (const std::exception& e) {
    ThreadExceptionHandler(e.what(), ThreadWord(kThreadSession, ctx->lineNumber));
    ClosePortAndLine(ctx, kCloseAll);
    t.final = FinalMessage{};
    if (!ClearRequestUnlessClosing(ctx)) {
      // A close taken while the job ran still ends the engine.
      ctx->requestWord = kRequestNone;
      t.final = FinalMessage{gEngine.trayWindow, platform::WM_CLOSE, 0, 0};
    } else if (AutoReceive(ctx)) {
      // The line's own thread starts again; the other lines' calls go on.
      t.final = FinalMessage{ctx->lineWindow, WM_COMMAND, static_cast<uint64_t>(kCmdWaitForCalls), 0};
    }
  }
  const FinalMessage final = t.final;
  ctx->lineThreadId = 0;
  ctx->threadMode = 0;
  if (final.window) platform::PostMessage(final.window, final.message, final.wParam, final.lParam);
}

}  // namespace

std::string ScheduleNumber(std::string_view list, int attempts) {
  const std::vector<std::string> numbers = ScheduleNumbers(list);
  if (numbers.empty()) return {};
  return numbers[static_cast<size_t>(std::max(attempts, 0)) % numbers.size()];
}

std::vector<std::string> ScheduleNumbers(std::string_view list) {
  std::string compact;
  for (char c : list)
    if (c != ' ') compact += c;
  std::vector<std::string> numbers;
  size_t start = 0;
  while (start <= compact.size() && numbers.size() < 7) {
    size_t end = compact.find(';', start);
    std::string entry = compact.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!entry.empty()) numbers.push_back(entry.substr(0, 128));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return numbers;
}

int WaitSessionKind(int32_t result, int32_t detail, bool missedCall, bool answered) {
  switch (result) {
    case 3: case 12: case 13: case 14: case 16: return kSessionIncoming;
    case 18: return kSessionOutgoing;
    default: break;
  }
  if (result > 1) return kSessionReverse;
  if (missedCall) return kSessionIncoming;
  if (detail >= 30 && detail <= 33) return -1;
  // An answered call was recorded by the reception itself.
  if (answered) return -1;
  return kSessionIncoming;
}

int StartLineThread(LineContext* ctx, int startCode) {
  if (ctx->requestWord == kRequestLineClosing) {
    ctx->threadMode = 0;
    platform::SendMessage(gEngine.trayWindow, platform::WM_CLOSE, 0, 0);
    return 0;
  }
  if (ctx->threadMode > 0) {
    ctx->commandCode = 0;
    return 0;
  }
  ctx->threadMode = kThreadModeStarting;
  ctx->nextCommand = 0;
  ctx->startCommand = startCode & 0xFFFF;
  ThreadJob job;
  job.startCode = startCode & 0xFFFF;
  // A wait serves no document and no number: the last send's stay out of its log and record.
  if (job.startCode != kCmdWaitForCalls) job.job = ctx->job;
  // The job is taken: the command that asked for it is not pending any more.
  ctx->commandCode = 0;
  const int error = platform::StartThreadWithStack(kLineThreadStackBytes, [ctx, job] { LineThread(ctx, job); });
  if (error != 0) {
    char text[96];
    std::snprintf(text, sizeof text, "!! The line thread cannot be started (error %d)", error);
    LogText(ctx, text);
    FlushLog(ctx, kFlushRingOnly);
    ctx->commandCode = 0;
    ctx->threadMode = 0;
  }
  return 0;
}

/*
 * Turns the state a line gathered during a call into a log book record and carries out what
 * follows from it. EndSession leads: MapSessionResult settles the code, the helpers fill the
 * record, and a pending end queues it while a final end writes it. The next final end flushes the
 * queue first, so the records of one call stay in order. The steps share the line's session and
 * sessionLog, which are partly reset at the end for the next document or call. CountLogMessages
 * and FindLogRecord read the same log book back, trying for its lock first.
 */
#include "kxdrv32/core/session/session_end.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "client/kxlib/log_book_writer.h"
#include "kxcore32/kxcore32.h"
#include "kxdrv32/core/engine_libraries.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/run_loop.h"
#include "kxdrv32/core/rules/email_tasks.h"
#include "kxdrv32/core/rules/mail_client_spool.h"
#include "kxdrv32/core/rules/rule_run.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/core/settings/file_helpers.h"
#include "kxdrv32/core/settings/language_tables.h"
#include "kxdrv32/core/settings/settings_file.h"
#include "kxdrv32/core/settings/settings_writers.h"
#include "kxdrv32/core/modem/modem_commands.h"
#include "platform/codepage/codepage.h"
#include "platform/msg/msg.h"
#include "platform/paths/data_folders.h"

namespace {

// One session end at a time for the whole engine: the log book writer, the spool and the rules
// run for one session after another.
std::mutex gSessionEndLock;

// The code whose text tells the user that the log book cannot be written.
constexpr int32_t kResultLogBookFailed = 55;
constexpr uint16_t kFlagReceivedInOutgoing = 0x0004;
constexpr uint16_t kFlagSentInIncoming = 0x0002;
constexpr uint16_t kFlagDemoLine = 0x0008;
constexpr uint16_t kFlagInitialS = 0x1000;
constexpr uint32_t kFlag2ScriptRan = 1u << 25;
constexpr uint32_t kFlag2RecordMark = 1u << 26;
// The same bit as kFlagInitialS. In the initial flags it makes FillPageCounts store the plain
// counter even for a fax file; EndSession takes it out of the record again when nothing was sent.
constexpr uint32_t kInitialFlagsNoFaxCounts = 0x1000;
constexpr int kRemoteShortNumber = 20;  // a dialled number shorter than this is shown as it is
constexpr int32_t kResultStopped = 8, kResultMissedCall = 38;

// Cuts after the conversion to a one-byte code page, so the cut cannot split a character. The
// capacity must be at least 1, as one byte is kept for the closing zero.
void CopyField(char* field, size_t capacity, std::string_view utf8) {
  std::string text = platform::Utf8ToCp1251(utf8);
  size_t n = std::min(text.size(), capacity - 1);
  std::memcpy(field, text.data(), n);
  field[n] = 0;
}

// The comment is stored with its length in a separate byte and without a closing zero, so it may
// fill the whole field; readers must go by CommentLength.
void SetComment(TLogRecord* record, std::string_view utf8) {
  std::string text = platform::Utf8ToCp1251(utf8);
  size_t n = std::min(text.size(), sizeof record->Comment);
  record->CommentLength = static_cast<uint8_t>(n);
  std::memcpy(record->Comment, text.data(), n);
}

// Takes three forms of rate: a negative value is the speed negated (-9600 gives 9600), 0 to 13 are
// steps of 2400 (5 gives 14400, 13 gives 33600), and anything larger is already the speed.
uint16_t SpeedOfRate(int32_t rate) {
  if (rate < 0) return static_cast<uint16_t>(-rate);
  if (rate <= 13) return static_cast<uint16_t>(2400 * (rate + 1));
  return static_cast<uint16_t>(rate);
}

// Returns a copy made under the lock, so the caller can use the text without holding textsLock.
std::string CallerNumber(LineContext* ctx) {
  std::lock_guard lock(ctx->textsLock);
  return ctx->callerId.number;
}

std::string CallerName(LineContext* ctx) {
  std::lock_guard lock(ctx->textsLock);
  return ctx->callerId.name;
}

bool LowerEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (platform::Cp1251Lower(a[i]) != platform::Cp1251Lower(b[i])) return false;
  return true;
}

// The page fields of the record, and whether the file field stays.
void FillPageCounts(LineContext* ctx, TLogRecord* record, bool outgoing, bool reverse, uint16_t initialFlags,
                    bool sent, bool received, std::string* file) {
  SessionState& w = ctx->session;
  const SessionLogState& s = ctx->sessionLog;
  // With any nonzero result one page is taken off the sent count. This reads record->Result, so
  // EndSession must set it before the call.
  const int lessOne = record->Result != 0 ? 1 : 0;
  if (MessageFileKind(*file) == 0 && !(initialFlags & kInitialFlagsNoFaxCounts)) {
    int32_t pages = 0;
    int32_t documentPages = w.pagesReceived;
    // An outgoing call that brought a document in, either as a reverse session or because only a
    // received file exists, counts received pages. With no page the file name is dropped, and the
    // record then names no file.
    if (outgoing && (reverse || (!sent && received))) {
      pages = w.pagesReceived;
      if (pages == 0) file->clear();
      if (reverse) record->Flags |= kFlagReceivedInOutgoing;
    } else if (outgoing) {
      // The count starts at the first page of this session: pagesSent 5 with firstPage 3 gives 3
      // pages, or 2 when the result is not 0. A negative outcome is raised to 0 before it is
      // stored.
      pages = w.pagesSent - s.firstPage + 1 - lessOne;
      documentPages = std::max(pages, 0);
    } else if (reverse) {
      // Here Pages2 gets the sent pages while documentPages, and so Pages, keeps the received
      // ones.
      pages = w.pagesSent - lessOne;
      record->Flags |= kFlagSentInIncoming;
    } else if (sent && !received) {
      pages = w.pagesSent - lessOne;
    } else {
      pages = w.pagesReceived;
      if (pages == 0) file->clear();
    }
    record->Pages2 = static_cast<uint16_t>(std::max(pages, 0));
    // The pages of the session's document: those sent on an outgoing call, else those received.
    record->Pages = static_cast<uint16_t>(std::max(documentPages, 0));
  } else {
    // For other files one 32-bit counter is split over both fields: 70000 is stored as Pages 4464
    // and Pages2 1. The reference means that a negative counter is also set to 0 in the session
    // itself.
    int32_t& counter = sent ? w.pagesSent : w.pagesReceived;
    if (counter < 0) counter = 0;
    record->Pages = static_cast<uint16_t>(static_cast<uint32_t>(counter) & 0xFFFF);
    record->Pages2 = static_cast<uint16_t>(static_cast<uint32_t>(counter) >> 16);
  }
  if (file->empty()) record->Pages = 0;
}

void FillLines(const SessionLogState& s, TLogRecord* record) {
  // With ECM the frame total shares its field with the kLogProtocolEcm flag, which tells a reader
  // that the number is not scan lines. Without ECM, Protocol2 keeps the zero of the fresh record.
  if (s.ecmUsed) {
    record->Protocol = static_cast<uint32_t>(s.ecmFrameTotal) | kLogProtocolEcm;
    record->Protocol2 = static_cast<uint32_t>(s.ecmSecondCounter);
  } else {
    record->Protocol = static_cast<uint32_t>(s.scanLineTotal);
  }
}

bool OpenReceivedSetting(LineContext* ctx, bool automatic) {
  return ReadSetting(ctx, [automatic](const LineSettings& st) {
    return (automatic ? st.openAutoRecFile : st.openManRecFile) != 0;
  });
}

// Shows a received fax in the message manager: the running manager is told to open it, else it
// is started with the file.
void OpenInMessageManager(LineContext* ctx, const std::string& file, TLogRecord* record) {
  // The message posted below carries no file name, so the name has to be in the settings before
  // the manager is told.
  ProfileWrite(SettingsFilePath(), "View", "OpenFile", file);
  ProfileWrite(SettingsFilePath(), "History", "LastViewFileName", file);
  // The caller writes the record after this, so clearing the flag here is enough for the message
  // to enter the log book as no longer new.
  record->Flags &= static_cast<uint16_t>(~kLogFlagNew);
  if (NoticesViaLineRecord()) {
    if (LineRecord* lineRecord = ctx->statusRecord) lineRecord->controllerFlags |= 1;
    return;
  }
  WindowId manager = platform::FindWindow("TManagerMainForm");
  if (!manager) manager = platform::FindWindow("TKXV_Form5");
  if (manager) {
    platform::SetForegroundWindow(manager);
    platform::PostMessage(manager, WM_OPEN_VIEW_FILE, 1, 0);
    return;
  }
  StartEngineProgram("kxmanager", file);
}

void LogAfterActions(LineContext* ctx) {
  int32_t option, interval;
  std::string host;
  {
    // The settings are copied out so that the lock is not held while the rules run and delivery
    // starts.
    std::lock_guard lock(gEngine.settingsLock);
    option = gEngine.settings.eMailOption;
    interval = gEngine.settings.eMailRepInterval;
    host = gEngine.settings.smtpHostName;
  }
  std::string text = (option & 2) ? "@@ Actions after reception On" : "@@ Actions after reception Off";
  if (option & 1) {
    char delivery[300];
    std::snprintf(delivery, sizeof delivery, ", EmailDelivery On, SMTPHost:%s, period: %dmin", host.c_str(),
                  interval);
    text += delivery;
  } else {
    text += ", EmailDelivery Off";
  }
  LogText(ctx, text);
  // The value 2 lets the rules run, and 4 starts the delivery only together with it. The value 1
  // affects just the log line.
  if (option & 2) {
    RunMessageRules(ctx);
    if (option & 4) StartEmailDelivery(ctx);
  }
}

// The line hands received messages to the mail client: ToOutLook, and for a reception by hand
// only without NoManualRecToOutLook.
bool ToMailClient(LineContext* ctx, bool automatic) {
  return ReadSetting(ctx, [automatic](const LineSettings& st) {
    return st.toOutLook != 0 && (automatic || st.noManualRecToOutLook == 0);
  });
}

// Used after a pending end, once the queue holds its own copy of the record, so that the next
// document of the call does not inherit these texts. The company and addressee stay until the
// final end.
void ClearPendingTexts(LineContext* ctx) {
  SessionLogState& s = ctx->sessionLog;
  s.extraRecordFlags = 0;
  ctx->session.description.clear();
  s.comment.clear();
  ctx->faxSession.RemoteId[0] = 0;
  s.sentDocument.clear();
  ctx->session.receivedFile.clear();
}

void QueueLogRecord(LineContext* ctx, const TLogRecord& record, int32_t mark) {
  try {
    // The email task travels with its record, because the record's serial is known only when the
    // queue is flushed. The reset keeps the next record from carrying the same task.
    ctx->sessionLog.pending.push_back(PendingLogRecord{mark, record, std::move(ctx->sessionLog.emailTask)});
    ctx->sessionLog.emailTask.reset();
  } catch (const std::bad_alloc&) {
    // A record that cannot be kept is said so in the log, not dropped in silence.
    LogText(ctx, "!! No memory for a pending log record: the record is written now");
    CallWriteReport(ctx, const_cast<TLogRecord*>(&record));
  }
}

}  // namespace

// The last dot decides, so "a.tif.wav" is 1. A dot in a folder name with none in the file name
// leaves a tail such as ".x/file", which matches nothing and gives -1.
int MessageFileKind(std::string_view fileName) {
  size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return -1;
  std::string_view e = fileName.substr(dot);
  for (std::string_view k : {".tif", ".kxc", ".kxf", ".qfx", ".pdf"})
    if (LowerEquals(e, k)) return 0;
  for (std::string_view k : {".wav", ".mix", ".kxa"})
    if (LowerEquals(e, k)) return 1;
  return -1;
}

int32_t CallWriteReport(LineContext* ctx, TLogRecord* record) {
  char text[48];
  std::snprintf(text, sizeof text, "JOption=%04X", record->Flags);
  LogText(ctx, text);
  // Without the library's function the write counts as failed, and callers need no check of their
  // own.
  int32_t result = gLibraries.writeReport ? gLibraries.writeReport(record) : kx::kReportWriteFailed;
  std::snprintf(text, sizeof text, "JRez=%i", result);
  LogText(ctx, text);
  if (result == kx::kReportKept) {
    LogText(ctx, "!! The log book cannot take the record now: it is kept and written when it can be");
    // Remembered until the final end, which sends the extra notice and resets it; a pending record
    // that was kept is therefore reported too.
    ctx->sessionLog.recordKept = true;
  }
  return result;
}

void FlushLogRecordQueue(LineContext* ctx) {
  SessionLogState& s = ctx->sessionLog;
  bool first = true;
  for (PendingLogRecord& node : s.pending) {
    if (!first) node.record.Flags |= kLogFlagQueued;
    const int32_t serial = CallWriteReport(ctx, &node.record);
    if (node.email) {
      // The letter goes out with the serial of its record, so its outcome finds the record.
      node.email->logSerial = serial > 0 ? serial : 0;
      WriteEmailTaskFile(ctx, {*node.email});
    }
    first = false;
  }
  s.pending.clear();
}

// Starts from the line's resultDetail and stores the mapped code back there. A stop by the user
// outranks a negative result, and a negative result outranks the detail already set. A verdict of
// the caller list comes last, and replaces only success, a stop or a missed call, so a real error
// keeps its code.
int32_t MapSessionResult(LineContext* ctx, int32_t result, bool stoppedByUser) {
  SessionLogState& s = ctx->sessionLog;
  int32_t code = ctx->resultDetail;
  // Coming here without a call is no error in itself. With a verdict the code is first set to
  // stopped, which the verdict step below then turns into 77 or 78.
  if (result == kResultNoCall) {
    result = 0;
    if (s.callerListVerdict) code = kResultStopped;
  }
  if (stoppedByUser) {
    code = kResultStopped;
  } else if (result < 0) {
    if (result == kModemAborted) {
      code = kResultStopped;
    } else if (result != kPortOpenFailed) {
      // An error of -n becomes 20 + n. For kPortOpenFailed this is skipped, so the code stays what
      // resultDetail held.
      code = 20 - result;
      s.errorText = s.pendingErrorText.substr(0, 256);
    }
  }
  if (code == 24) code = 23;
  // After success or a stop an old error text would mislead, so it goes, unless it holds the mark
  // "^*".
  if ((code == 0 || code == kResultStopped) && s.errorText.find("^*") == std::string::npos) s.errorText.clear();
  if (code != 0 && code != kResultStopped && !s.errorFile.empty()) {
    // A file the session could not open (a greeting, a script, a document) is named with the
    // result, in the log and in the record's comment when the session left none.
    if (s.errorText.empty()) s.errorText = s.errorFile.substr(0, 256);
    if (s.comment.empty()) {
      const std::string name = std::filesystem::path(s.errorFile).filename().string();
      // The full path is used when it is shorter than the comment field; a longer one would lose
      // its end, the file name, so only that name is taken.
      s.comment = s.errorFile.size() < sizeof(TLogRecord::Comment) ? s.errorFile : name;
    }
  }
  if (code == 0 || code == kResultStopped || code == kResultMissedCall) {
    if (s.callerListVerdict == 'b') code = 77;
    if (s.callerListVerdict == 'w') code = 78;
  }
  ctx->resultDetail = code;
  return code;
}

bool IsGuiWindowAlive(LineContext* ctx) {
  LineRecord* record = ctx ? ctx->statusRecord : nullptr;
  if (!record || !record->mainWindow) return false;
  std::string title;
  {
    std::lock_guard lock(gEngine.settingsLock);
    title = gEngine.settings.title;
  }
  // A window id alone proves little, as the system can give it to another window later, so the
  // caption must still begin with the title. Without the caption hook the window counts as gone.
  if (!gWindowCalls.captionStartsWith || !gWindowCalls.captionStartsWith(record->mainWindow, title)) {
    record->mainWindow = 0;
    return false;
  }
  return true;
}

void NotifyGuiEvent(LineContext* ctx, int32_t code, int lineNumber) {
  // Uses statusRecord unchecked, so IsGuiWindowAlive must have returned true for the line first.
  auto postTo = [code](LineContext* line, int64_t lParam) {
    if (gWindowCalls.post) gWindowCalls.post(line->statusRecord->mainWindow, WM_ENGINE_EVENT, code, lParam);
  };
  auto notice = [ctx, code]() {
    if (LineRecord* record = ctx->statusRecord) {
      record->lastEventCode = code;
      record->pendingNotice = kNoticeEvent;
    }
  };
  if (NoticesViaLineRecord()) {
    notice();
    return;
  }
  if (lineNumber > 0) {
    LineContext* line = ContextOfLine(lineNumber);
    if (line && IsGuiWindowAlive(line)) postTo(line, lineNumber);
    return;
  }
  for (int i = 1; i <= gEngine.lineSlots; ++i) {
    if (!((static_cast<uint32_t>(gEngine.lineMask.load()) >> (i - 1)) & 1u)) continue;
    LineContext* line = ContextOfLine(i);
    if (line && IsGuiWindowAlive(line)) {
      postTo(line, 0);
      return;
    }
  }
}

int CountLogMessages(LineContext* ctx, int what) {
  const std::string path = DataFilePath(platform::kServiceFolderName, kLogBookFileName);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    // Kept so that a later MapSessionResult with an error code can name the log book in its texts.
    ctx->sessionLog.errorFile = path;
    return -55;
  }
  // Read under the log book lock, so a record being rewritten is never read half old.
  const bool locked = LogBookLockStep(ctx) == 0;
  int counts[4] = {0, 0, 0, 0};
  TLogRecord record;
  bool header = true;
  while (std::fread(&record, sizeof record, 1, file) == 1) {
    // The first record of the file is the header, of the same size as the others, and must not be
    // counted.
    if (header) {
      header = false;
      continue;
    }
    if (!(record.Flags & kLogFlagAutoAnswer) || (record.Flags & (0x20 | 0x80 | 0x100)) ||
        (record.Flags2 & kFlag2ScriptRan))
      continue;
    std::string name = platform::Cp1251ToUtf8(std::string_view(record.FileName, strnlen(record.FileName, sizeof record.FileName)));
    // A message whose file has been deleted or moved no longer counts, though its record remains.
    if (name.empty() || !FileExists(name)) continue;
    size_t dot = name.rfind('.');
    // Only .wav counts as voice here; files with any other extension go to the fax counts.
    const bool voice = dot != std::string::npos && LowerEquals(std::string_view(name).substr(dot), ".wav");
    const bool isNew = record.Flags & kLogFlagNew;
    if (voice) {
      ++counts[2];
      if (isNew) ++counts[0];
    } else {
      ++counts[3];
      if (isNew) ++counts[1];
    }
  }
  std::fclose(file);
  if (locked) ReleaseLogBookLock(ctx);
  return what >= 0 && what < 4 ? counts[what] : 0;
}

// Offset 0 belongs to the header, which the search skips, so 0 is free to mean "not found".
int64_t FindLogRecord(LineContext* ctx, int32_t serial, TLogRecord* out) {
  const std::string path = DataFilePath(platform::kServiceFolderName, kLogBookFileName);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return 0;
  const bool locked = LogBookLockStep(ctx) == 0;
  int64_t found = 0;
  TLogRecord record;
  // Record 0 is the header.
  for (int64_t at = sizeof record; std::fseek(file, static_cast<long>(at), SEEK_SET) == 0 &&
                                   std::fread(&record, sizeof record, 1, file) == 1;
       at += sizeof record) {
    if (record.Serial != serial) continue;
    if (out) *out = record;
    found = at;
    break;
  }
  std::fclose(file);
  if (locked) ReleaseLogBookLock(ctx);
  return found;
}

int RunPostSessionCommand(LineContext* ctx) {
  std::string command;
  {
    std::lock_guard lock(ctx->settingsLock);
    // The setting itself is changed to capitals, so "at&f" passes the "AT" test below. The copy
    // lets the lock go before the modem is spoken to.
    for (char& c : ctx->settings.postSessionCmd) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    command = ctx->settings.postSessionCmd;
  }
  if (!command.starts_with("AT")) return 0;
  LogText(ctx, "PostSessionCmd");
  return ModemCommandOk(ctx, command.c_str());
}

// Final and pending ends share one path up to the writing of the record. A final end writes, runs
// the after-session actions and notifies; a pending end with a record only queues it, clears the
// texts and returns early.
int EndSession(LineContext* ctx, int32_t result, int32_t kind, int32_t mode) {
  // Given up before the wait for gSessionEndLock, so that the line does not hold the log book
  // while another session finishes.
  ReleaseLogBookLock(ctx);
  const bool final = (mode & 0xFFFF) == 0;
  std::unique_lock sessionLock(gSessionEndLock, std::defer_lock);
  if (final) sessionLock.lock();
  SessionLogState& s = ctx->sessionLog;
  SessionState& w = ctx->session;
  // A mode of 0x10000001 gives the flags 0x1000 and, with its low half nonzero, a pending end.
  uint16_t initialFlags = static_cast<uint16_t>(static_cast<uint32_t>(mode) >> 16);

  // Earlier documents of the call are written first, and the final record is then flagged as a
  // continuation of them.
  if (final && !s.pending.empty()) {
    initialFlags |= kLogFlagQueued;
    FlushLogRecordQueue(ctx);
  }
  if (s.locationId == -1) s.locationId = 0;

  bool recordBuilt = false;
  bool skipToEnd = false;
  int32_t code = ctx->resultDetail;
  // No record, notice or result line in this case, but the resets at the end still run.
  if (result == kResultNoCall && CallerNumber(ctx).empty()) skipToEnd = true;

  if (!skipToEnd) {
    // Read once, so that both comparisons see the same value even if the request changes
    // meanwhile.
    const int32_t request = ctx->requestWord;
    code = MapSessionResult(ctx, result, request == kRequestStopJob || request == kRequestLineClosing);

    TLogRecord record{};
    record.Flags = initialFlags;
    if (s.recordMark) {
      record.Flags |= kLogFlagMarkRC;
      if (s.sessionFlagByte & 8) record.Flags2 |= kFlag2RecordMark;
    }
    record.Line = static_cast<uint16_t>(ctx->lineNumber);

    // The high bit is split off first: 0x800A is kind 10 with reverse set, handled as an incoming
    // session whose message is not marked new.
    const int32_t baseKind = kind & 0x7FFF;
    const bool reverse = (kind & kSessionReverse) != 0;
    const bool markNew = baseKind != kSessionIncomingSeen;
    const int32_t sessionKind = baseKind == kSessionIncomingSeen ? kSessionIncoming : baseKind;

    // Kinds from 11 up, such as kSessionNoRecord, skip the record but still reach the notice and
    // the result line.
    if (sessionKind < 11) {
      recordBuilt = true;
      // Common fields.
      record.Start = TLogDateTime{static_cast<uint16_t>(s.startTime.year), static_cast<uint16_t>(s.startTime.month),
                                  static_cast<uint16_t>(s.startTime.day), static_cast<uint16_t>(s.startTime.hour),
                                  static_cast<uint16_t>(s.startTime.minute), static_cast<uint16_t>(s.startTime.second)};
      record.UserId = s.userNumber;
      // Time is counted in ticks of 55 ms, 18 to the second: 60000 ms are 1090 ticks, which give
      // 60 seconds and so 1 min 0 s.
      const uint32_t seconds = (EngineTickMs() / 55 - s.startTickMs / 55) / 18;
      record.DurationMin = static_cast<uint16_t>(seconds / 60);
      record.DurationSec = static_cast<uint16_t>(seconds % 60);
      record.Result = static_cast<uint16_t>(code);
      std::string received = w.receivedFile;
      if (!received.empty()) {
        // A name without a file on disk is treated as nothing received, which also keeps the new
        // mark and the mail client out of it.
        if (FileExists(received)) {
          s.lastReceivedFile = received;
        } else {
          received.clear();
        }
      }
      const bool sent = !s.sentDocument.empty();
      const bool gotFile = !received.empty();
      // No rate was agreed when the call never reached a fax machine's training.
      record.Speed = (sent || gotFile) && s.rateCode != 0 ? SpeedOfRate(s.rateCode) : 0;
      CopyField(record.Description, sizeof record.Description, w.description);
      record.Resolution = static_cast<uint16_t>(s.resolutionCode);
      record.Flags |= s.extraRecordFlags;
      if (gotFile && markNew) record.Flags |= kLogFlagNew;
      if (!sent) record.Flags &= static_cast<uint16_t>(~kFlagInitialS);
      if (ctx->demoJob) record.Flags |= kFlagDemoLine;
      if (sent) record.Flags |= kLogFlagSentFromHere;
      if (s.scriptFlag) record.Flags2 |= kFlag2ScriptRan;
      CopyField(record.Destination, sizeof record.Destination, w.company);

      if (sessionKind != kSessionIncoming) {
        CopyField(record.RemoteId, sizeof record.RemoteId, ctx->faxSession.RemoteId);
        CopyField(record.Sender, sizeof record.Sender, w.senderText);
        std::string shown = w.remoteNumberText;
        // A dialled number of 20 characters or more is left out of PackedPhone, though Phone below
        // still takes it.
        if (shown.empty() && w.dialNumber.size() < kRemoteShortNumber) shown = w.dialNumber;
        if (!shown.empty()) {
          std::string packed = platform::Utf8ToCp1251(shown);
          CodePhone(record.PackedPhone, sizeof record.PackedPhone, packed.c_str());
        }
        CopyField(record.Phone, sizeof record.Phone, w.dialNumber);
        record.JobRef1 = s.callingCard;
        record.JobRef2 = s.locationId;
        // A call that ended while dialling has no document, so file name, page counts and lines
        // stay zero.
        if (sessionKind == kSessionDialling) {
          SetComment(&record, EngineText(MSG_DIALING));
          record.Speed = 0;
        } else {
          if (s.scheduleSlot != -1 && (s.scheduleFlags & 1)) {
            record.CallerValue = s.scheduleValue;
            record.Flags2 |= kLogFlag2CallerValue;
          }
          std::string file = sent ? s.sentDocument : received;
          // Must come before FileName is copied, because it may empty `file` when no page arrived.
          FillPageCounts(ctx, &record, true, reverse, initialFlags, sent, gotFile, &file);
          CopyField(record.FileName, sizeof record.FileName, file);
          FillLines(s, &record);
          SetComment(&record, s.comment);
        }
        CopyField(record.Addressee, sizeof record.Addressee, w.addressee);
        record.Flags |= kLogFlagOutgoing;
        if (final) {
          CallWriteReport(ctx, &record);
        } else {
          QueueLogRecord(ctx, record, 0);
        }
      } else {
        // An incoming call prefers the received file, an outgoing one the sent document.
        std::string file = gotFile ? received : s.sentDocument;
        std::string callerName = CallerName(ctx);
        std::string addressee = w.addressee;
        if (!callerName.empty()) addressee = w.addressee + " (" + callerName + ")";
        CopyField(record.Addressee, sizeof record.Addressee, addressee);
        record.RingType = static_cast<int16_t>(ctx->callRingType.load());
        FillPageCounts(ctx, &record, false, reverse, initialFlags, sent, gotFile, &file);
        CopyField(record.FileName, sizeof record.FileName, file);
        // The file is tested again because FillPageCounts may have emptied it. This has to precede
        // the write, as opening the file changes the record's flags.
        if (MessageFileKind(file) == 0 && !(initialFlags & kInitialFlagsNoFaxCounts) && !reverse && gotFile &&
            w.pagesReceived > 0 && !file.empty() && !s.noAfterActions && OpenReceivedSetting(ctx, s.autoAnswered))
          OpenInMessageManager(ctx, file, &record);
        if (s.autoAnswered) {
          record.Flags |= kLogFlagAutoAnswer;
          if (code == kResultMissedCall) {
            char rings[32];
            std::snprintf(rings, sizeof rings, "%d rings", ctx->ringCount.load());
            // Replaces any comment set so far, for example with "4 rings", and so must stand
            // before SetComment.
            s.comment = rings;
          }
        }
        CopyField(record.Phone, sizeof record.Phone, CallerNumber(ctx));
        CopyField(record.RemoteId, sizeof record.RemoteId, ctx->faxSession.RemoteId);
        SetComment(&record, s.comment);
        FillLines(s, &record);
        if (final) {
          const int32_t written = CallWriteReport(ctx, &record);
          // Only a positive result, the serial of a written record, starts the actions; the
          // hand-over to the mail client below does not depend on it.
          if (!s.noAfterActions && written > 0) LogAfterActions(ctx);
          if (gotFile && ToMailClient(ctx, s.autoAnswered != 0))
            SpoolToMailClient(ctx, addressee, CallerNumber(ctx), ctx->faxSession.RemoteId, {received});
        } else {
          QueueLogRecord(ctx, record, 1);
        }
      }
    }
    if (!final && recordBuilt) {
      s.pageViewLines = 0;
      ClearPendingTexts(ctx);
      return 1;
    }
    if (final) {
      w.company.clear();
      w.addressee.clear();
      if (LineRecord* lineRecord = ctx->statusRecord) {
        NotifyGuiEvent(ctx, code, ctx->lineNumber);
        // After the session's own result, so that the main program shows this one.
        if (s.recordKept) NotifyGuiEvent(ctx, kResultLogBookFailed, ctx->lineNumber);
        lineRecord->lastEventCode = code;
        lineRecord->faxSessionFlag = 0;
        lineRecord->company[0] = 0;
        lineRecord->addressee[0] = 0;
        char text[400];
        // A capital E in the line means that a record was built for this end, a small e that there
        // was none.
        std::snprintf(text, sizeof text, "- %crr %d (%s) -", recordBuilt ? 'E' : 'e', code, s.errorText.c_str());
        LogText(ctx, text);
      }
    }
  }

  s.pageViewLines = 0;
  if (final) {
    // A skipped end arrives here too, and then stores the line's resultDetail without any mapping.
    s.lastResult = code;
    s.recordKept = false;
    s.rateCode = 0;
    s.autoAnswered = 0;
    if (LineRecord* lineRecord = ctx->statusRecord) lineRecord->missedCall = 0;
  } else {
    ClearPendingTexts(ctx);
  }
  return 1;
}

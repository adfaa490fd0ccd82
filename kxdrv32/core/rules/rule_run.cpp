/*
 * Runs the user's rules over the log book records of the session that just ended on one line.
 * RunMessageRules reads the rule file, keeps the rules whose schedule is open, then holds the log
 * book lock while each kept rule goes over the session twice. Pass 0 starts commands, prints,
 * copies, collects e-mail tasks and schedules forwarding jobs. Pass 1 removes moved messages and
 * sets marks in the records. A Run object carries the results from pass 0 to pass 1 and to the
 * end, where changed records are written back and the e-mail tasks go to their file.
 */
#include "kxdrv32/core/rules/rule_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "client/common/log_book_file.h"
#include "client/common/record_file.h"
#include "kxcore32/kxcore32.h"
#include "kxdrv32/core/engine_libraries.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/rules/email_tasks.h"
#include "kxdrv32/core/rules/message_rules.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/core/settings/file_helpers.h"
#include "kxdrv32/voice/script_speech.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/data_folders.h"
#include "platform/paths/trusted_files.h"
#include "platform/process/process.h"

namespace {

constexpr uint16_t kFlagSent = 0x20, kFlagMarked = 0x100;
constexpr uint32_t kFlag2Forwarded = 1u << 17, kFlag2Attached = 1u << 18, kFlag2Notice = 1u << 20,
                   kFlag2CopyForUser = 1u << 24, kFlag2RecordMark = 1u << 26;

// strnlen stops at the array's end, so a field filled to its last byte without a terminator is
// read whole and not past its end.
template <size_t N>
std::string Field(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

template <size_t N>
void Put(char (&field)[N], std::string_view text) {
  const size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = 0;
}

std::string Utf8(std::string_view cp1251) { return platform::Cp1251ToUtf8(cp1251); }

// State shared by both passes of one call. The indexes in `changed` and `forwarded` point into
// book.records, so no record may be inserted or removed while a Run is in use.
struct Run {
  LineContext* ctx;
  RuleTextContext text;
  std::vector<EmailTaskRecord> tasks;
  std::vector<size_t> changed;      // record indexes rewritten in pass 1
  std::vector<std::string> copied;  // message files copied into a target folder
  std::vector<size_t> forwarded;    // records whose forwarding job is in the schedule
  kx::TLogBookImage book;
};

// A record queued by CopyRuleMessage keeps the auto-answer flag of its original, so the copy bit
// has to be tested as well.
bool ByAutoAnswer(const TLogRecord& r) { return (r.Flags & kLogFlagAutoAnswer) && !(r.Flags2 & kFlag2CopyForUser); }

// Each argument is converted to UTF-8 after its expansion. The joined text in `shown` is for the
// log; the process gets the separate arguments.
void ExecRuleCommand(Run& run, const RuleActions& a, const TLogRecord& record) {
  if (!ByAutoAnswer(record)) return;
  std::vector<std::string> argv = RuleCommandArguments(a.targetPath, record, run.text);
  if (argv.empty()) return;
  std::string shown;
  for (std::string& arg : argv) {
    arg = Utf8(arg);
    shown += (shown.empty() ? "" : " ") + arg;
  }
  LogText(run.ctx, "@ Exec:  " + shown);
  if (int error = platform::StartDetached(argv)) {
    LogText(run.ctx, "@ CeateProcess Error " + std::to_string(platform::WindowsErrorCode(error)) + " " + shown);
  }
}

void PrintRuleMessage(Run& run, const MessageRule& rule, const TLogRecord& record) {
  if ((record.Flags2 & kFlag2CopyForUser) || !gLibraries.printFaxPageEx) return;
  const std::string file = Utf8(Field(record.FileName));
  const std::string printer = Utf8(rule.printer);
  std::lock_guard lock(EnginePrintLock());
  LogText(run.ctx, "@ Printing \"" + file + "\" to \"" + printer + "\"");
  // The hand-off answers nonzero when the print program has the job; nothing else prints it.
  if (gLibraries.printFaxPageEx(file.c_str(), 0, printer.c_str(), rule.printerTray) == 0)
    LogText(run.ctx, "!! Printing: the print job of " + file + " could not be written");
}

// Does two independent things: a target path copies the file, a target user queues a log record
// for that user. If the file copy fails, the queued record still names the original file; if it
// succeeds, it names the new one.
void CopyRuleMessage(Run& run, const MessageRule& rule, const RuleActions& a, const TLogRecord& record) {
  if (record.Flags2 & kFlag2CopyForUser) return;
  TLogRecord copy = record;
  const std::string file = Utf8(Field(record.FileName));
  if (!a.targetPath.empty()) {
    std::string folder = Utf8(a.targetPath);
    for (char& c : folder)
      if (c == '\\') c = '/';
    if (!folder.ends_with('/')) folder += '/';
    const std::string target = folder + std::filesystem::path(file).filename().string();
    std::error_code ec;
    std::filesystem::copy_file(file, target, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
      LogText(run.ctx, "@ Copy error " + std::to_string(ec.value()) + "(" + ec.message() + "), \"" + target + "\"");
    } else {
      LogText(run.ctx, "@ Copy " + file + " to " + target);
      run.copied.push_back(file);
      Put(copy.FileName, platform::Utf8ToCp1251(target));
    }
  }
  if (a.targetUser != 0 && a.targetUser != record.UserId) {
    copy.Flags |= kLogFlagNew;
    // The copy bit makes the exec, print, copy, mail and forwarding steps pass this record over,
    // so a copy does not set off further copies.
    copy.Flags2 |= kFlag2CopyForUser;
    copy.UserId = a.targetUser;
    std::string comment = rule.comment;
    if (comment.empty()) comment = "Copy from user " + std::to_string(record.UserId) + " to " + std::to_string(a.targetUser);
    // The comment is stored by its length, without a terminator; bytes after CommentLength may
    // still be those of the copied record.
    comment.resize(std::min<size_t>(comment.size(), 62));
    copy.CommentLength = static_cast<uint8_t>(comment.size());
    std::memcpy(copy.Comment, comment.data(), comment.size());
    run.ctx->sessionLog.pending.push_back(PendingLogRecord{1, copy, nullptr});
  }
}

// Pass 0 builds the task and pass 1 only sets the mark, so the decision about the attachment
// stands before the split and serves both. Sessions not answered automatically, copies for other
// users and records with kFlag2RecordMark are left out.
void MailRuleMessage(Run& run, const MessageRule& rule, const RuleActions& a, TLogRecord& record, size_t index,
                     int pass, bool hasFile) {
  if ((record.Flags2 & (kFlag2CopyForUser | kFlag2RecordMark)) || !(record.Flags & kLogFlagAutoAnswer)) return;
  const std::string file = Utf8(Field(record.FileName));
  bool attach = hasFile && (a.bits & kActSendMailSource) && !(record.Flags & kFlagSent);
  if (attach) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(file, ec);
    // A limit of 0 or less means no limit. With a limit of 100000, a file of 100000 bytes is
    // attached and one of 100001 is not; the task is still made, without the file.
    const int32_t limit = MessageFileKind(file) == 1 ? rule.maxWavFileSize : rule.maxFaxFileSize;
    if (ec) {
      attach = false;
    } else if (limit > 0 && size > static_cast<uintmax_t>(limit)) {
      attach = false;
      if (pass == 0) LogText(run.ctx, "@ File too long - is not sent: " + file);
    }
  }
  if (pass == 1) {
    record.Flags2 |= attach ? kFlag2Attached : kFlag2Notice;
    run.changed.push_back(index);
    return;
  }
  EmailTaskRecord task{};
  Put(task.subject, ExpandRuleText(a.subject, record, run.text, sizeof task.subject));
  Put(task.text, ExpandRuleText(a.text, record, run.text, sizeof task.text));
  if (attach) Put(task.attachments, Field(record.FileName));
  // A sender without a percent sign is used as the rule has it. One with a placeholder goes
  // through the address expansion, not the text expansion used for the name. The recipient is not
  // expanded.
  Put(task.fromAddress, a.fromAddress.find('%') != std::string::npos
                            ? ExpandMailAddress(a.fromAddress, record, run.text, sizeof task.fromAddress)
                            : a.fromAddress);
  Put(task.fromName, a.fromName.find('%') != std::string::npos
                         ? ExpandRuleText(a.fromName, record, run.text, sizeof task.fromName)
                         : a.fromName);
  Put(task.toAddress, a.toAddress);
  task.logSerial = record.Serial;
  run.tasks.push_back(task);
  LogText(run.ctx, "@ Add task for record #" + std::to_string(record.Serial) + " ");
  LogEmailTask(run.ctx, task);
}

// A spoken introduction ("text" in double quotes) filled in as the voice engine speaks its
// texts, with the message's caller and the time now; it stays quoted, to be spoken.
std::string SpokenIntroduction(Run& run, const TLogRecord& record, const std::string& intro, size_t size) {
  // The caller has checked that the text has at least two characters and a quote at both ends;
  // with a single character the length passed to substr would wrap round.
  voice::SpeechFields f = voice::CallSpeechFields(run.ctx);
  f.number = Field(record.Phone);
  if (const std::string addressee = Utf8(Field(record.Addressee)); !addressee.empty()) f.company = addressee;
  const std::string inner = Utf8(std::string_view(intro).substr(1, intro.size() - 2));
  std::string text = platform::Utf8ToCp1251(voice::ExpandSpeechTemplate(run.ctx, inner, 1024, f));
  // Three bytes are kept back for the two quotes and the terminating zero. The cut comes after the
  // conversion to Windows-1251, where a character is one byte, so none is split.
  text.resize(std::min(text.size(), size - 3));
  return "\"" + text + "\"";
}

// A message forwarded through the send schedule, with the retry limits of the engine's Send
// settings; the record is marked as forwarded in pass 1.
void ForwardRuleMessage(Run& run, const RuleActions& a, TLogRecord& record, size_t index, int pass, bool hasFile) {
  if ((record.Flags2 & (kFlag2CopyForUser | kFlag2RecordMark)) || !(record.Flags & kLogFlagAutoAnswer)) return;
  if (pass == 1) {
    // Marked only when its job went in: a record never claims a forwarding that will not happen.
    if (std::find(run.forwarded.begin(), run.forwarded.end(), index) == run.forwarded.end()) return;
    record.Flags2 |= kFlag2Forwarded;
    run.changed.push_back(index);
    return;
  }
  ScheduleJob job{};
  ScheduleJobDetail detail{};
  job.flags = SCHEDULE_FORWARDING | (a.strategy == 0 ? SCHEDULE_IMMEDIATE : SCHEDULE_TIMED);
  if (a.strategy != 0) job.timeTable = static_cast<int16_t>(a.strategy);
  // The low four bits are kept: a rule's priority of 19 is 0x13 and becomes 3.
  job.priority = job.initialPriority = static_cast<int8_t>(a.priority & 0xF);
  // A mask of 0, as in a rule that sets no lines, becomes -1, which has every bit set.
  job.lineMask = a.lineMask == 0 ? -1 : a.lineMask;
  Put(detail.description, "Forwarding: " + run.ctx->session.senderText.substr(0, kJobTextMax));
  Put(detail.document, hasFile ? Field(record.FileName) : DataFilePath(platform::kServiceFolderName, "none.wav"));
  Put(detail.dialNumber, std::string_view(a.targetPhone).substr(0, 63));
  detail.options = 1;  // forwards a received message
  detail.sendValue = (a.bits & kActPlayInfo) ? 3 : 1;
  detail.logSerial = record.Serial;
  if (!a.intro.empty()) {
    const bool spoken = a.intro.size() >= 2 && a.intro.front() == '"' && a.intro.back() == '"';
    // An introduction in quotes is text to speak, anything else is a file name. If that file does
    // not exist, the job goes in without an introduction instead of failing.
    if (spoken || FileExists(Utf8(a.intro))) {
      Put(detail.addressee, spoken ? SpokenIntroduction(run, record, a.intro, sizeof detail.addressee) : a.intro);
      job.flags |= SCHEDULE_INTRODUCTION;
    }
  }
  detail.firstPage = 1;
  detail.repetitions = 1;
  {
    std::lock_guard lock(gEngine.settingsLock);
    const EngineSettings& e = gEngine.settings;
    // Brings a setting into the range of the 16-bit fields instead of letting it wrap: -5 becomes
    // 0 and 70000 becomes 65535.
    const auto count = [](int32_t v) { return static_cast<uint16_t>(std::clamp(v, 0, 0xFFFF)); };
    detail.mostAttempts = count(e.repeat);
    detail.secondsBetweenAttempts = count(e.interval);
    // In the order of the schedule's failure counters: 15/29, 16, 18, 20, any other, 66/67, 76.
    const int32_t limits[SCHEDULE_FAILURE_CLASSES] = {e.nEr15, e.nEr16, e.nEr18, e.nEr20, e.nErXX, e.nEr66, e.nEr76};
    for (int c = 0; c < SCHEDULE_FAILURE_CLASSES; ++c) detail.failureLimits[c] = count(limits[c]);
  }
  if (int32_t r = PutInSheduleEx(&job, &detail, 1, -1); r < 0) {
    LogText(run.ctx, "!! The forwarding job could not be put in the schedule: " + std::to_string(r));
    return;
  }
  run.forwarded.push_back(index);
  LogText(run.ctx, "@ Add schedule task, for record #" + std::to_string(record.Serial) + " ");
}

// Exec and print belong to pass 0 alone, while mail and forwarding are called in both passes and
// split the work themselves. A record without a file skips print, copy and move.
void RunRuleActions(Run& run, const MessageRule& rule, TLogRecord& record, size_t index, int which, int pass,
                    bool hasFile) {
  const RuleActions& a = rule.actions[which];
  if ((a.bits & kActExec) && pass == 0) ExecRuleCommand(run, a, record);
  if ((a.bits & kActPrint) && pass == 0 && hasFile) PrintRuleMessage(run, rule, record);
  if ((a.bits & (kActCopy | kActMove)) && hasFile) {
    if (pass == 0) {
      CopyRuleMessage(run, rule, a, record);
    } else if (a.bits & kActMove) {
      // The message leaves its place only once its copy stands in the target folder.
      const std::string file = Utf8(Field(record.FileName));
      if (std::find(run.copied.begin(), run.copied.end(), file) != run.copied.end()) {
        LogText(run.ctx, "@ Delele since moving " + file);
        std::error_code ec;
        std::filesystem::remove(file, ec);
      } else {
        LogText(run.ctx, "!! Not moved, the message stays: " + file);
      }
    }
  }
  if (a.bits & (kActSendMailSource | kActSendMailNotice)) MailRuleMessage(run, rule, a, record, index, pass, hasFile);
  if (a.bits & kActSendSource) ForwardRuleMessage(run, a, record, index, pass, hasFile);
}

// The records of the last session, newest first: indexes into the image.
std::vector<size_t> SessionRecords(const kx::TLogBookImage& book, int line) {
  std::vector<size_t> out;
  const size_t count = book.records.size();
  if (count == 0) return out;
  int64_t slot = book.header.NextSlot - 1;  // the newest lies before the next slot
  // Slots count from 1 and the book is a ring. With 5 records and NextSlot 3 the walk goes through
  // slots 2, 1, 5, 4, 3; with NextSlot 1 it begins at slot 5. It stops at the first record with
  // another start time or line, so a newest record of another line gives an empty list.
  if (slot < 1 || slot > static_cast<int64_t>(count)) slot = static_cast<int64_t>(count);
  const TLogRecord& newest = book.records[slot - 1];
  for (size_t n = 0; n < count; ++n) {
    const TLogRecord& r = book.records[slot - 1];
    if (std::memcmp(&r.Start, &newest.Start, sizeof r.Start) != 0 || r.Line != line) break;
    out.push_back(static_cast<size_t>(slot - 1));
    if (--slot < 1) slot = static_cast<int64_t>(count);
  }
  return out;
}

void ApplyRule(Run& run, const MessageRule& rule, const std::vector<size_t>& session, int pass) {
  std::string previous;
  bool anyFile = false;
  for (size_t index : session) {
    TLogRecord& r = run.book.records[index];
    const std::string file = Field(r.FileName);
    // Neighbouring records with the same file name count as one message. `previous` is set before
    // a record can be skipped, and only neighbours are compared: for a.tif, A.TIF, b.wav the
    // second is passed over.
    const bool same = platform::Cp1251EqualNoCase(file, previous);
    previous = file;
    if (file.empty() || same || (r.Flags & (kFlagSent | kFlagMarked)) || !FileExists(Utf8(file))) continue;
    anyFile = true;
    const bool voice = MessageFileKind(file) == 1;
    bool met = RuleUserMatches(rule, r.UserId) && RuleLineMatches(rule, r.Line) &&
               RuleTypeAndStationMatch(rule, voice, std::string_view(r.RemoteId, strnlen(r.RemoteId, sizeof r.RemoteId))) &&
               RuleCallerMatches(rule, Field(r.Phone)) && RuleRingTypeMatches(rule, r.RingType);
    if (met && !rule.ocrAlternatives.empty() && !voice) {
      // No OCR program exists here: a rule that asks for recognised words is not met.
      if (pass == 0) LogText(run.ctx, "@OCR Create process error: 2");
      // The rule is not dropped for this fax: its second action set runs instead.
      met = false;
    }
    RunRuleActions(run, rule, r, index, met ? 0 : 1, pass, true);
  }
  // For a session in which no record had a usable file, the newest record stands in. Type and
  // station are not tested, as there is no message to judge them by.
  if (!anyFile && (rule.msgType & kRuleTypeNone) && !session.empty()) {
    TLogRecord& r = run.book.records[session.front()];
    const bool met = RuleUserMatches(rule, r.UserId) && RuleLineMatches(rule, r.Line) &&
                     RuleCallerMatches(rule, Field(r.Phone)) && RuleRingTypeMatches(rule, r.RingType);
    RunRuleActions(run, rule, r, session.front(), met ? 0 : 1, pass, false);
  }
}

}  // namespace

int RunMessageRules(LineContext* ctx) {
  const std::string path = DataFilePath(platform::kServiceFolderName, "incalls.kxt");
  std::string text, why;
  // The rules start programs and mail messages away: a file another user could have written is
  // never obeyed.
  if (!platform::ReadTrustedFile(path, text, &why)) {
    if (FileExists(path))
      LogText(ctx, "!! Message rules refused, " + path + " may not be obeyed: " + why);
    else
      LogText(ctx, "@ Open error KxTask: " + path);
    return 1;
  }
  LogText(ctx, "@ KxTask: " + path);
  RuleFile file = ParseRuleText(text);
  for (int line : file.errorLines)
    LogText(ctx, "@ Error in file '" + std::filesystem::path(path).filename().string() + "' in line " + std::to_string(line));
  std::vector<MessageRule> rules;
  for (MessageRule& rule : file.rules) {
    // A rule with a schedule is also dropped when the time table function is not loaded, so a
    // missing library does not make it run at any hour.
    if (rule.timeTable >= 0 && !(gIsTimeTableOpen && gIsTimeTableOpen(rule.timeTable))) {
      LogText(ctx, "@ " + Utf8(rule.name) + " Check of the schedule " + std::to_string(rule.timeTable) + " is unsuccessful");
      continue;
    }
    if (rule.source == kRuleSourceLastSession) rules.push_back(std::move(rule));
  }

  Run run{ctx, {}, {}, {}, {}, {}, {}};
  run.text.line = ctx->lineNumber;
  {
    std::lock_guard lock(gEngine.settingsLock);
    run.text.dayFirst = gEngine.settings.headerDateOrder != 'A';
  }
  int result = 0;
  if (!rules.empty()) {
    const std::string bookPath = DataFilePath(platform::kServiceFolderName, kLogBookFileName);
    // Every rewrite of the log book holds its lock, from the read to the last record written.
    const bool locked = LogBookLockStep(ctx) == 0;
    // Without the lock or the book no rule runs, so no e-mail task exists and the result 1 cannot
    // be replaced by -141 below.
    if (!locked || !kx::ReadLogBook(bookPath, run.book)) {
      NotifyGuiEvent(ctx, 55, ctx->lineNumber);
      ctx->resultDetail = 55;
      result = 1;
    } else {
      const std::vector<size_t> session = SessionRecords(run.book, ctx->lineNumber);
      // The pass loop is the outer one, so every rule has copied, printed and mailed before the
      // first move deletes a file. With the loops exchanged, a move in the first rule would take
      // the message away from the second.
      for (int pass = 0; pass < 2; ++pass)
        for (const MessageRule& rule : rules) ApplyRule(run, rule, session, pass);
      if (!run.changed.empty()) {
        int fd = ::open(bookPath.c_str(), O_RDWR | O_CLOEXEC);
        for (size_t index : run.changed) {
          // The header takes the place of one record at the start of the file, so index 0 lies at
          // sizeof(TLogRecord) and index 4 at five times that. An index listed twice just writes
          // the same final contents again.
          const off_t at = static_cast<off_t>((index + 1) * sizeof(TLogRecord));
          if (fd < 0 || ::pwrite(fd, &run.book.records[index], sizeof(TLogRecord), at) != sizeof(TLogRecord)) {
            LogText(ctx, "!! The log book record of a rule could not be rewritten");
            break;
          }
        }
        if (fd >= 0) ::close(fd);
      }
    }
    if (locked) ReleaseLogBookLock(ctx);
    // The records queued for other users are not in run.book; they go through this queue, after
    // the lock has been given back.
    FlushLogRecordQueue(ctx);
  }
  if (run.tasks.empty()) {
    LogText(ctx, "@ Email tasks is not generated");
  } else if (WriteEmailTaskFile(ctx, run.tasks).empty()) {
    result = -141;
  }
  return result;
}


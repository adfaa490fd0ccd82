/*
 * Writes e-mail tasks as files of raw records in the spool folder and delivers them over SMTP with
 * libcurl. StartEmailDelivery claims a busy flag and runs SendEmailTasks on a thread of its own.
 * That reads each task file, hands the letters it keeps to the send function, records final
 * outcomes in the log book, and rewrites the file with the letters to be tried again, or deletes
 * it when none are left. Settings are copied under the engine's lock before any work on the
 * network. EndEmailDelivery raises an ending flag that breaks off the letter under way, then joins
 * the thread.
 */
#include "kxdrv32/core/rules/email_tasks.h"
#include "kxdrv32/core/rules/spool_files.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <thread>

#include "client/common/mime_text.h"
#include "kxcore32/kxcore32.h"
#include "kxcore32/system/ras_entry.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/core/settings/file_helpers.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/data_folders.h"
#include "platform/paths/trusted_files.h"
#include "platform/process/process.h"

namespace {

// The GUI event raised when a task file could not be written to the spool folder.
constexpr int32_t kEventTaskFile = 141;
// The header's constant has to stay equal to what SendOne returns when the required encryption
// fails: 1000 + 64 = 1064. A mismatch would make the final-error test miss it.
static_assert(kMailNotEncrypted == 1000 + CURLE_USE_SSL_FAILED);
// Set in a log record's Flags2 once its letter has been accepted by the server.
constexpr uint32_t kFlag2Delivered = 1u << 27;
// What SendOne returns when StopWhenEnding breaks a transfer off: 1000 + 42 = 1042. SendEmailTasks
// does not count such a letter as an attempt.
constexpr int32_t kMailStopped = 1000 + CURLE_ABORTED_BY_CALLBACK;

// The engine is ending: no delivery starts, and a letter under way is broken off.
std::atomic<bool> gDeliveryEnding{false};

// libcurl calls this during a transfer, and a nonzero return aborts it with
// CURLE_ABORTED_BY_CALLBACK.
int StopWhenEnding(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return gDeliveryEnding ? 1 : 0; }

// A record's text field as UTF-8. The length is bounded by the array, so a field filled to its
// last byte without a terminating zero is still read within its bounds.
template <size_t N>
std::string Text(const char (&field)[N]) {
  return platform::Cp1251ToUtf8(std::string_view(field, strnlen(field, N)));
}

// One mailbox: a local part, "@" and a domain, nothing that could end a header line or add an
// address.
bool IsSingleAddress(std::string_view a) {
  if (a.empty() || a.size() > 254) return false;
  size_t at = a.find('@');
  // Needs exactly one "@" with at least one character on each side; "@b", "a@" and "a@b@c" are all
  // refused.
  if (at == 0 || at == std::string_view::npos || at + 1 == a.size() || a.find('@', at + 1) != std::string_view::npos)
    return false;
  // Control characters, blanks and bytes outside ASCII are refused, as are the characters with a
  // meaning in an address list. A line break in the field therefore cannot start another header or
  // SMTP command.
  for (unsigned char c : a)
    if (c <= ' ' || c >= 0x7F || std::strchr("<>(),;:\\\"[]", c)) return false;
  return true;
}

// Splits the semicolon-separated list. Empty items are dropped, so "a.tif;;b.tif;" gives two
// files, and an empty field gives none.
std::vector<std::string> Attachments(const EmailTaskRecord& task) {
  std::vector<std::string> files;
  const std::string list = Text(task.attachments);
  size_t from = 0;
  while (from < list.size()) {
    size_t semi = list.find(';', from);
    std::string item = list.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
    from = semi == std::string::npos ? list.size() : semi + 1;
    if (!item.empty()) files.push_back(item);
  }
  return files;
}

// An attachment read from the descriptor that was checked, so that nothing put in the file's
// place afterwards is sent.
size_t ReadAttachment(char* buffer, size_t size, size_t count, void* file) {
  for (;;) {
    const ssize_t n = ::read(*static_cast<int*>(file), buffer, size * count);
    // A read interrupted by a signal is repeated; any other error aborts the transfer. A return of
    // 0 at the end of the file tells libcurl that the part is complete.
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(n);
  }
}

// Lets libcurl rewind the attachment when it has to send the data again.
int SeekAttachment(void* file, curl_off_t offset, int origin) {
  return ::lseek(*static_cast<int*>(file), static_cast<off_t>(offset), origin) < 0 ? CURL_SEEKFUNC_FAIL
                                                                                   : CURL_SEEKFUNC_OK;
}

// Closes the attachments on every way out of SendOne. It has to outlive curl_easy_perform, since
// the read callback uses the descriptors during the transfer.
struct OpenFiles {
  std::vector<int> fds;
  ~OpenFiles() {
    for (int fd : fds) ::close(fd);
  }
};

// The SMTP exchanges as both sides said them, for finding why a letter did not go. A login is
// never written: not the AUTH command, not what the engine answers the server's challenges with.
class SmtpLog {
 public:
  // Logging is optional: with no path, or a file that cannot be opened, file_ stays null and the
  // letters go without a log. A new file is readable by its owner only, and a symbolic link is not
  // followed.
  SmtpLog(const std::string& path, const std::string& password) : password_(password) {
    if (path.empty()) return;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0 && !(file_ = ::fdopen(fd, "a"))) ::close(fd);
  }
  ~SmtpLog() {
    if (file_) std::fclose(file_);
  }
  SmtpLog(const SmtpLog&) = delete;
  SmtpLog& operator=(const SmtpLog&) = delete;
  bool Open() const { return file_ != nullptr; }

  // Uses file_ unchecked, so it may be called only while Open() is true. The text is no terminated
  // string, hence the explicit length. Each line is flushed so that the log is complete up to a
  // crash.
  void Line(const char* mark, std::string_view text) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::fprintf(file_, "%s %s %.*s\r\n", stamp, mark, static_cast<int>(text.size()), text.data());
    std::fflush(file_);
  }
  void Take(curl_infotype type, std::string_view data) {
    // Message bodies and raw TLS data are skipped; only the commands, the replies and libcurl's
    // own remarks are logged.
    if (type != CURLINFO_TEXT && type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) return;
    // One call may carry several lines. Each is logged by itself without its CR LF, and blank ones
    // are dropped.
    for (size_t from = 0; from < data.size();) {
      size_t end = data.find('\n', from);
      if (end == std::string_view::npos) end = data.size();
      std::string_view line = data.substr(from, end - from);
      from = end + 1;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.empty()) continue;
      if (type == CURLINFO_TEXT) {
        // The mailer's own words on the connection; one that holds the password is left out.
        if (password_.empty() || line.find(password_) == std::string_view::npos) Line("*", line);
      } else if (type == CURLINFO_HEADER_OUT) {
        if (line.size() >= 4 && platform::Cp1251EqualNoCase(line.substr(0, 4), "AUTH")) {
          // From here the client's lines are masked until the server replies with something other
          // than 334. In AUTH, 334, user name, 334, password, 235, both answers are masked and the
          // 235 ends the login.
          login_ = true;
          Line(">", "AUTH (the login is not logged)");
        } else {
          Line(">", login_ ? std::string_view("(the login is not logged)") : line);
        }
      } else {
        const bool challenge = line.starts_with("334");
        if (login_ && !challenge) login_ = false;
        // The text of a 334 challenge belongs to the login exchange, so just its code is logged.
        Line("<", challenge ? std::string_view("334") : line);
      }
    }
  }

 private:
  std::FILE* file_ = nullptr;
  std::string password_;
  bool login_ = false;  // from an AUTH command to the server's last word on it
};

// libcurl's debug callback; the log arrives through CURLOPT_DEBUGDATA. It has to return 0.
int TakeCurlTrace(CURL*, curl_infotype type, char* data, size_t size, void* log) {
  static_cast<SmtpLog*>(log)->Take(type, std::string_view(data, size));
  return 0;
}

// Keeps one older log beside the current one. With logMaxKb at 100, a file of 102400 bytes stays
// and one of 102401 is renamed to ".OLD", replacing the former one. It runs before SmtpLog opens
// the file, because a log already open would go on writing to the renamed file.
void RotateSmtpLog(const MailerSettings& settings) {
  struct stat st {};
  if (settings.logFile.empty() || ::stat(settings.logFile.c_str(), &st) != 0 ||
      st.st_size <= static_cast<off_t>(settings.logMaxKb) * 1024)
    return;
  const std::string old = settings.logFile + ".OLD";
  std::remove(old.c_str());
  std::rename(settings.logFile.c_str(), old.c_str());
}

// Held as a function static in SendMailsSmtp, so libcurl is initialised exactly once, before the
// first handle is made there.
struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// Sends one letter. Returns 0 when it was accepted, the server's reply code from 400 up when it
// refused, or 1000 plus the CURLcode for other failures. IsFinalSmtpError and the retry logic
// depend on these ranges not overlapping.
int32_t SendOne(CURL* curl, const MailerSettings& settings, const EmailTaskRecord& task, SmtpLog& log) {
  const std::string from = Text(task.fromAddress), to = Text(task.toAddress);
  // An address that is not exactly one mailbox is refused as the server would refuse its syntax.
  if (!IsSingleAddress(from) || !IsSingleAddress(to)) return 501;
  // Clears the options of the letter before, but keeps live connections, so several letters to one
  // server can share a connection.
  curl_easy_reset(curl);
  // TLS from the first byte for ssl 2, or for any nonzero ssl on port 465. With ssl 1 and port 587
  // the connection starts plain and has to be upgraded by STARTTLS.
  const bool implicitTls = settings.ssl == 2 || (settings.ssl != 0 && settings.port == 465);
  const std::string url = std::string(implicitTls ? "smtps://" : "smtp://") + settings.host + ":" +
                          std::to_string(settings.port > 0 ? settings.port : 25);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  if (!implicitTls) {
    // STARTTLS whenever the server offers it; required when the settings say so, and whenever a
    // login would otherwise go out in the clear.
    const bool required = settings.ssl != 0 || (!settings.login.empty() && !settings.plainLogin);
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(required ? CURLUSESSL_ALL : CURLUSESSL_TRY));
  }
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, settings.verifyPeer ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, settings.verifyPeer ? 2L : 0L);
  if (!settings.login.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, settings.login.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, settings.password.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 600L);
  // Deliveries run on a thread of a larger process, so libcurl must not use signals for its
  // timeouts.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, StopWhenEnding);
  // libcurl calls the progress function only with this set to 0; without it the engine's end could
  // not interrupt a transfer.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  if (log.Open()) {
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, TakeCurlTrace);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &log);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
  }
  const std::string mailFrom = "<" + from + ">";
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.c_str());
  // libcurl does not copy this list, nor the header list below. Both have to live until the
  // transfer is over and are freed on each way out.
  curl_slist* rcpt = curl_slist_append(nullptr, ("<" + to + ">").c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);

  curl_slist* headers = nullptr;
  const std::string name = Text(task.fromName);
  // With an empty name the header is just the address in angle brackets.
  headers = curl_slist_append(headers, ("From: " + (name.empty() ? "" : kx::QuotedName(name) + " ") + mailFrom).c_str());
  headers = curl_slist_append(headers, ("To: <" + to + ">").c_str());
  headers = curl_slist_append(headers, ("Subject: " + kx::HeaderText(Text(task.subject))).c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

  curl_mime* mime = curl_mime_init(curl);
  curl_mimepart* body = curl_mime_addpart(mime);
  const std::string text = Text(task.text);
  curl_mime_data(body, text.c_str(), CURL_ZERO_TERMINATED);
  curl_mime_type(body, "text/plain; charset=UTF-8");
  // Keeps the UTF-8 text in short ASCII lines, which any mail server can carry.
  curl_mime_encoder(body, "quoted-printable");
  const std::vector<std::string> attachments = Attachments(task);
  OpenFiles files;
  files.fds.reserve(attachments.size());  // the parts keep pointers to their descriptors
  for (const std::string& file : attachments) {
    // Opened again here, although SendEmailTasks has already tried it: the file may have gone
    // since, and this is the descriptor the data is read from.
    const int fd = OpenMessageAttachment(settings.messageFolders, file);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
      // This descriptor is not yet in files, so it has to be closed by hand.
      if (fd >= 0) ::close(fd);
      curl_mime_free(mime);
      curl_slist_free_all(headers);
      curl_slist_free_all(rcpt);
      return 1000 + CURLE_READ_ERROR;
    }
    files.fds.push_back(fd);
    curl_mimepart* part = curl_mime_addpart(mime);
    curl_mime_data_cb(part, static_cast<curl_off_t>(st.st_size), ReadAttachment, SeekAttachment, nullptr,
                      &files.fds.back());
    // Only the last component of the path is sent, so the recipient does not see the local
    // folders.
    curl_mime_filename(part, std::filesystem::path(file).filename().string().c_str());
    curl_mime_type(part, "application/octet-stream");
    curl_mime_encoder(part, "base64");
  }
  curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);

  const CURLcode code = curl_easy_perform(curl);
  long reply = 0;
  // The last reply code of the server, or 0 if there was none. It has to be read before the handle
  // is reset for the next letter.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
  curl_mime_free(mime);
  curl_slist_free_all(headers);
  curl_slist_free_all(rcpt);
  if (code == CURLE_OK) return 0;
  // The server's reply when it gave one, else the mailer's own code above the SMTP range.
  return reply >= 400 ? static_cast<int32_t>(reply) : 1000 + static_cast<int32_t>(code);
}

// Serialises whole runs of SendEmailTasks, including direct calls that bypass the busy flag.
std::mutex gDeliveryLock;  // one delivery at a time
// Claimed by StartEmailDelivery and cleared as the last step of the delivery thread, or at once if
// no thread was started.
std::atomic<bool> gDeliveryBusy{false};
// Guards gDelivery, and orders a start against EndEmailDelivery's raising of the ending flag.
std::mutex gDeliveryThreadLock;
// The last delivery's thread, joined before the next starts and at the engine's end; an exit on
// another road lets it go as before rather than end the process over it.
struct DeliveryThread {
  std::thread thread;
  ~DeliveryThread() {
    if (thread.joinable()) thread.detach();
  }
} gDelivery;
// Starts at 0, so the first waiting task is due at once.
std::atomic<int64_t> gNextDeliveryMs{0};  // steady clock

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Puts the next delivery eMailRepInterval minutes from now: 15 gives 900000 ms. A negative
// interval counts as 0, and the widening to 64 bits comes before the multiplication so that a
// large value does not overflow.
void SetNextDelivery() {
  int32_t minutes;
  {
    std::lock_guard lock(gEngine.settingsLock);
    minutes = gEngine.settings.eMailRepInterval;
  }
  gNextDeliveryMs = NowMs() + static_cast<int64_t>(std::max(minutes, 0)) * 60000;
}

}  // namespace

bool IsFinalSmtpError(int32_t code) {
  // Codes that another attempt would not change. Others, such as 421, 552 or 1007 for a failed
  // connection, leave the letter in its file until the attempts run out.
  return (code >= 500 && code <= 504) || code == 530 || code == 550 || code == kMailNotEncrypted;
}

void LogEmailTask(LineContext* ctx, const EmailTaskRecord& task) {
  LogText(ctx, "@ Email From: \"" + Text(task.fromName) + "\" " + Text(task.fromAddress));
  LogText(ctx, "@       To: " + Text(task.toAddress));
  LogText(ctx, "@     Subj: " + Text(task.subject));
  if (task.attachments[0]) LogText(ctx, "@     File: " + Text(task.attachments));
}

// The records are written back to back without a header, which is the layout SendEmailTasks reads.
// Returns the path, or an empty string after logging the failure and notifying the GUI.
std::string WriteEmailTaskFile(LineContext* ctx, const std::vector<EmailTaskRecord>& tasks) {
  const std::string path = WriteSpoolFile(
      std::string_view(reinterpret_cast<const char*>(tasks.data()), tasks.size() * sizeof(EmailTaskRecord)), "kxj");
  if (path.empty()) {
    LogText(ctx, "@ Do not create: " + DataFolderPath(platform::kSpoolFolderName) + "*.kxj");
    NotifyGuiEvent(ctx, kEventTaskFile, 0);
    return {};
  }
  LogText(ctx, "@ Create EmailTasks file: " + path);
  return path;
}

MailerSettings ReadMailerSettings() {
  MailerSettings m;
  std::string stored;
  {
    std::lock_guard lock(gEngine.settingsLock);
    const EngineSettings& s = gEngine.settings;
    m.host = s.smtpHostName;
    m.login = s.smtpLogin;
    m.port = s.smtpPort > 0 ? s.smtpPort : 25;
    m.option = s.smtpOption;
    m.ssl = s.smtpSsl;
    m.plainLogin = s.smtpPlainAuth != 0;
    // Only copied here; it is unscrambled after the lock is released, to keep the lock short.
    stored = s.smtpPassword;
    m.logFile = s.smtpLogName;
    // A size of zero or less leaves the default of MailerSettings in force.
    if (s.smtpLogMaxSize > 0) m.logMaxKb = s.smtpLogMaxSize;
  }
  if (!stored.empty()) {
    char scrambled[RAS_SCRAMBLED_CHARS + 2] = {};
    char plain[256] = {};
    // Copies one byte less than the buffer, which was zeroed, so the string stays terminated even
    // when the stored one is too long.
    std::strncpy(scrambled, stored.c_str(), sizeof scrambled - 1);
    EnumRasEntries(RAS_UNSCRAMBLE, nullptr, scrambled, plain);
    m.password = plain;
    std::memset(plain, 0, sizeof plain);
  }
  m.messageFolders = MessageFolders();
  return m;
}

// The folders an attachment may come from: the common receive folder first, then each line's own.
// Lines that share a folder add it once, compared as plain text.
std::vector<std::string> MessageFolders() {
  std::vector<std::string> folders{DataFolderPath(platform::kInFolderName)};
  for (LineContext* ctx : gEngine.contexts) {
    if (!ctx) continue;
    std::string folder = ReadSetting(ctx, [](const LineSettings& s) { return s.recPath; });
    // A folder ending in "*" names the one file every reception is written to.
    if (!folder.empty() && folder.back() == '*') folder = std::filesystem::path(folder).parent_path().string();
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  }
  return folders;
}

// Opens an attachment only if its name is of a known message kind and it lies in one of the
// folders; otherwise -1. The caller owns the descriptor.
int OpenMessageAttachment(const std::vector<std::string>& folders, const std::string& file) {
  return MessageFileKind(file) < 0 ? -1 : OpenFileInFolders(folders, file);
}

int OpenFileInFolders(const std::vector<std::string>& folders, const std::string& file) {
  // The first folder that yields a descriptor wins.
  for (const std::string& folder : folders)
    if (int fd = platform::OpenFileInside(folder, file); fd >= 0) return fd;
  return -1;
}

std::vector<std::string> SharedOutgoingFolders() {
  std::vector<std::string> folders;
  for (std::string_view name : {platform::kOutFolderName, platform::kSpoolFolderName, platform::kTempFolderName,
                                platform::kSoundsFolderName})
    folders.push_back(DataFolderPath(name));
  for (std::string& folder : MessageFolders()) folders.push_back(std::move(folder));
  return folders;
}

// Fills in the result of every task. One handle serves them all, which is what lets libcurl reuse
// its connection.
void SendMailsSmtp(const MailerSettings& settings, std::vector<EmailTaskRecord*>& tasks) {
  static CurlGlobal global;
  CURL* curl = curl_easy_init();
  SmtpLog log(settings.logFile, settings.password);
  for (EmailTaskRecord* task : tasks) {
    if (log.Open()) log.Line("*", "A letter to " + Text(task->toAddress));
    // Without a handle each letter gets 1000 + 2 = 1002, which is not final, so it is tried again
    // later.
    task->result = curl ? SendOne(curl, settings, *task, log) : 1000 + CURLE_FAILED_INIT;
  }
  if (curl) curl_easy_cleanup(curl);
}

// Finds the letter's log book record by its serial number and marks the outcome in place: the
// delivered flag, or a note with the address and error code in the comment.
void WriteBackEmailResult(LineContext* ctx, const EmailTaskRecord& task) {
  const std::string path = DataFilePath(platform::kServiceFolderName, kLogBookFileName);
  const bool locked = LogBookLockStep(ctx) == 0;
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd >= 0) {
    TLogRecord record;
    // The scan starts at the second record's position and ends at the first short read.
    for (off_t at = sizeof record; ::pread(fd, &record, sizeof record, at) == sizeof record; at += sizeof record) {
      if (record.Serial != task.logSerial) continue;
      if (task.result == 0) {
        record.Flags2 |= kFlag2Delivered;
      } else {
        char note[320];
        std::snprintf(note, sizeof note, " (%s err%d)", std::string(task.toAddress, strnlen(task.toAddress, 256)).c_str(),
                      task.result);
        const size_t length = std::min<size_t>(record.CommentLength, 62);
        const size_t add = std::strlen(note);
        // The comment holds 62 bytes and the note is added whole or not at all. A 16-byte note
        // fits after 40 bytes (56), but is dropped after 50 (66).
        if (length + add <= 62) {
          std::memcpy(record.Comment + length, note, add);
          record.CommentLength = static_cast<uint8_t>(length + add);
        }
      }
      if (::pwrite(fd, &record, sizeof record, at) != sizeof record) LogText(ctx, "!! The log book record could not be rewritten");
      break;
    }
    ::close(fd);
  }
  // Released only if this call obtained it.
  if (locked) ReleaseLogBookLock(ctx);
}

// Goes once through the task files in the spool folder. Returns 0, also when there was nothing to
// do, or -11 when the memory for a file's records cannot be had.
int SendEmailTasks(LineContext* ctx, const SendMailsFn& send) {
  // The file lock below belongs to the process and does not keep two of its threads apart; this
  // mutex does.
  std::lock_guard delivery(gDeliveryLock);
  const MailerSettings settings = ReadMailerSettings();
  RotateSmtpLog(settings);
  const std::string folder = DataFolderPath(platform::kSpoolFolderName);
  std::vector<std::string> files;
  std::error_code ec;
  // The names are collected first, because the loop below deletes files from this folder. A folder
  // that cannot be read gives an empty list.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && platform::Cp1251EqualNoCase(std::string_view(name).substr(name.size() - 4), ".kxj") &&
        entry.is_regular_file(ec) && !entry.is_symlink(ec))
      files.push_back(entry.path().string());
  }
  if (files.empty()) return 0;
  // Directory order is arbitrary; sorting makes the order of delivery repeatable.
  std::sort(files.begin(), files.end());
  // mailspool works in the same folder: give it up to 5 s to finish.
  for (int i = 0; i < 10 && platform::FindRunningProgram("mailspool", true) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  int32_t maxAttempts;
  {
    std::lock_guard lock(gEngine.settingsLock);
    maxAttempts = gEngine.settings.eMailMaxAtt;
  }
  for (const std::string& file : files) {
    // Checked between files; a letter already being sent is stopped by StopWhenEnding instead.
    if (ctx->requestWord == kRequestLineClosing || gDeliveryEnding) {
      LogText(ctx, "@ EMail User's Stop");
      break;
    }
    LogText(ctx, "@ Send EmailTasks: " + file);
    // Opened for writing because both lockf and the rewriting at the end need it. The lock lasts
    // until this descriptor is closed.
    int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    // Only the engine writes task files: one of another user is not obeyed, and stays for a look.
    if (const std::string why = platform::WhyNotTrusted(fd); !why.empty()) {
      LogText(ctx, "!! E-mail task refused, " + file + " may not be obeyed: " + why);
      ::close(fd);
      continue;
    }
    // Another delivery or a writer holding the file leaves it for the next delivery.
    if (::lockf(fd, F_TLOCK, 0) != 0) {
      ::close(fd);
      continue;
    }
    std::vector<EmailTaskRecord> tasks;
    try {
      const off_t size = ::lseek(fd, 0, SEEK_END);
      // The division drops an incomplete record at the end: a file of two and a half records gives
      // two.
      tasks.resize(static_cast<size_t>(size) / sizeof(EmailTaskRecord));
    } catch (const std::bad_alloc&) {
      ::close(fd);
      return -11;
    }
    const size_t bytes = tasks.size() * sizeof(EmailTaskRecord);
    if (bytes > 0 && ::pread(fd, tasks.data(), bytes, 0) != static_cast<ssize_t>(bytes)) {
      ::close(fd);
      continue;
    }
    // Points into tasks, which must not be resized from here on.
    std::vector<EmailTaskRecord*> kept;
    for (EmailTaskRecord& task : tasks) {
      // The records come from a file, so the last byte of these fields is forced to zero before
      // they are used as strings.
      task.fromAddress[sizeof task.fromAddress - 1] = task.toAddress[sizeof task.toAddress - 1] = 0;
      task.attachments[sizeof task.attachments - 1] = 0;
      bool attached = true;
      for (const std::string& a : Attachments(task)) {
        // Opened only to see that it can be; SendOne opens it again for sending.
        const int file = OpenMessageAttachment(settings.messageFolders, a);
        if (file >= 0) {
          ::close(file);
        } else if (FileExists(a)) {
          LogText(ctx, "!! E-mail task refused: " + a + " is no message of this suite");
          attached = false;
        } else {
          attached = false;
        }
      }
      // A letter passed over here is never added to remaining, so it disappears when the file is
      // rewritten or deleted.
      if (!task.fromAddress[0] || !task.toAddress[0] || !attached) continue;
      task.inWork = 1;
      // Replaces the result stored by an earlier attempt, so that a letter the send function
      // leaves untouched does not show an old outcome.
      task.result = kEmailNoAnswer;
      LogEmailTask(ctx, task);
      kept.push_back(&task);
    }
    std::vector<EmailTaskRecord> remaining;
    if (kept.empty()) {
      LogText(ctx, "@ Email Task " + file + " is completed or all sent files are removed");
    } else {
      send(settings, kept);
      for (EmailTaskRecord* task : kept) {
        task->inWork = 0;
        const std::string to = Text(task->toAddress);
        if (task->result == 0) {
          WriteBackEmailResult(ctx, *task);
          LogText(ctx, "@ Email To: " + to + " OK");
          continue;
        }
        LogText(ctx, "@ Email To: " + to + " Error " + std::to_string(task->result));
        if (task->result == kMailNotEncrypted)
          LogText(ctx, std::string("@ The SMTP server offers no encryption: ") +
                           (settings.ssl != 0 ? "SMTPSSL asks for it"
                                              : "the login is not sent over a plain connection (SMTPPlainAuth=1 of "
                                                "[EMail] allows it)"));
        if (task->result == kMailStopped && gDeliveryEnding) {
          // Tested before the attempt limit, so a shutdown neither uses up an attempt nor ends the
          // letter.
          remaining.push_back(*task);  // broken off by the engine's end: not an attempt of its own
        } else if (task->attempts >= maxAttempts) {
          // With maxAttempts 3, three failures raise attempts from 0 to 3 and the fourth one ends
          // the letter here.
          WriteBackEmailResult(ctx, *task);
          LogText(ctx, "@ The number of attempts (" + std::to_string(maxAttempts) + ") is exhausted");
        } else if (IsFinalSmtpError(task->result)) {
          WriteBackEmailResult(ctx, *task);
          LogText(ctx, "@ Final error " + std::to_string(task->result));
        } else {
          ++task->attempts;
          remaining.push_back(*task);
        }
      }
    }
    if (remaining.empty()) {
      ::unlink(file.c_str());
    } else {
      // The remaining records are never more than were read, so they are written over the front of
      // the file and the rest is cut off afterwards, all under the file lock.
      const size_t keep = remaining.size() * sizeof(EmailTaskRecord);
      if (::pwrite(fd, remaining.data(), keep, 0) != static_cast<ssize_t>(keep) || ::ftruncate(fd, keep) != 0)
        LogText(ctx, "!! The e-mail task file could not be rewritten: " + file);
    }
    ::close(fd);
  }
  return 0;
}

// A quick look at names only. It may be true for a file that SendEmailTasks then passes over, such
// as one locked by another process.
bool EmailTasksPending() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(DataFolderPath(platform::kSpoolFolderName), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && platform::Cp1251EqualNoCase(std::string_view(name).substr(name.size() - 4), ".kxj"))
      return true;
  }
  return false;
}

// Returns 0 on the permanent-connection path, 1 when only dial-up is configured, 2 when a delivery
// is running or the engine is ending, 4 when delivery is switched off and 5 without a server name.
int StartEmailDelivery(LineContext* ctx) {
  int32_t option, permanent;
  bool host;
  {
    std::lock_guard lock(gEngine.settingsLock);
    option = gEngine.settings.eMailOption;
    permanent = gEngine.settings.inetPresent;
    host = !gEngine.settings.smtpHostName.empty();
  }
  if (!(option & 1)) return 4;
  if (!host) return 5;
  std::lock_guard threadLock(gDeliveryThreadLock);
  // The exchange tests and claims the flag in one step, so two callers cannot both start. Each
  // path below has to clear it again.
  if (gDeliveryEnding || gDeliveryBusy.exchange(true)) return 2;
  int result = 0;
  if (permanent) {
    LogText(ctx, "@ Internet Permanent connection");
    try {
      // The last delivery has done its work (it was not busy): its thread is ending.
      if (gDelivery.thread.joinable()) gDelivery.thread.join();
      // The thread keeps the plain ctx pointer, so the line context has to outlive it. The next
      // delivery is timed again after the work, so the interval runs from the end of a long
      // delivery.
      gDelivery.thread = std::thread([ctx] {
        SendEmailTasks(ctx);
        SetNextDelivery();
        FlushLog(ctx, kFlushSessionEnd);
        gDeliveryBusy = false;
      });
    } catch (const std::system_error&) {
      LogText(ctx, "!! The e-mail delivery thread could not be started");
      gDeliveryBusy = false;
    }
  } else {
    // Dialling a remote-access entry has no counterpart here; the tasks wait for a connection.
    LogText(ctx, "@ Internet Dial-up connection is not available in this engine");
    gDeliveryBusy = false;
    result = 1;
  }
  // Also set at the start, so that a delivery that could not run is not tried again at every call
  // of DeliverWaitingEmail.
  SetNextDelivery();
  return result;
}

bool EmailDeliveryRunning() { return gDeliveryBusy; }

void EndEmailDelivery() {
  std::thread delivery;
  {
    std::lock_guard threadLock(gDeliveryThreadLock);
    // Raised under the lock: a start in progress has either stored its thread already, which is
    // then joined, or sees the flag and returns 2. Nothing here lowers it again.
    gDeliveryEnding = true;
    delivery = std::move(gDelivery.thread);
  }
  // Joined outside the lock, so another caller of StartEmailDelivery is turned away without
  // waiting for the thread.
  if (delivery.joinable()) delivery.join();
}

void DeliverWaitingEmail(LineContext* ctx) {
  // The clock is tested first, so the spool folder is read only once the interval has passed.
  if (NowMs() < gNextDeliveryMs || !EmailTasksPending()) return;
  StartEmailDelivery(ctx);
}

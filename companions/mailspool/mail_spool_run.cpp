/*
 * Turns fax jobs from the Spool folder into mail messages in a Maildir. RunMailSpool collects the
 * .mso files, locks and checks them one after another, and hands the header and the listed file
 * paths to SaveSpoolMessage, which builds a MIME message and places it in new/. The result code
 * decides what becomes of the job file: it is deleted, or it stays with the error written into its
 * header. Header texts and paths are converted from code page 1251 to UTF-8 on the way.
 */
#include "companions/mailspool/mail_spool_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "client/common/mime_text.h"
#include "platform/codepage/codepage.h"
#include "platform/process/process.h"

namespace mailspool {
namespace {

namespace fs = std::filesystem;

std::string Text(const char* field, size_t size, size_t first) {
  // The field need not end in a zero byte: strnlen stops at the first zero or at the smaller of
  // the two limits.
  return std::string(field, strnlen(field, std::min(size, first)));
}

bool HasOtherThan(std::string_view text, std::string_view ignored) {
  // An empty text gives false, as nothing is found in it.
  return text.find_first_not_of(ignored) != std::string_view::npos;
}

std::string Utf8(std::string_view cp1251) { return platform::Cp1251ToUtf8(cp1251); }

struct Parts {
  std::string sender, phone, faxId;  // empty when they say nothing
};

// A field made up only of filler characters counts as empty, so a phone of "[x-x]" is dropped. For
// phone and faxId the test looks at the first 50 and 30 bytes, but the value kept is the full
// field; the sender is cut at 256 bytes for both.
Parts PartsOf(const TMailSpoolHeader& h) {
  Parts p;
  std::string sender = Text(h.sender, sizeof h.sender, 256);
  if (HasOtherThan(sender, " ")) p.sender = Utf8(sender);
  std::string phone = Text(h.phone, sizeof h.phone, 50);
  if (HasOtherThan(phone, "x[]-")) p.phone = Utf8(Text(h.phone, sizeof h.phone, sizeof h.phone));
  std::string faxId = Text(h.faxId, sizeof h.faxId, 30);
  if (HasOtherThan(faxId, " ")) p.faxId = Utf8(Text(h.faxId, sizeof h.faxId, sizeof h.faxId));
  return p;
}

// write() may take fewer bytes than offered, so the written part is cut off and the rest is tried
// again. A call interrupted by a signal is repeated; other errors end the loop with false.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool ReadFile(const std::string& path, std::string* bytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes->append(buffer, static_cast<size_t>(n));
  ::close(fd);
  // read() returns 0 at the end of the file and -1 on an error, so after a failure the caller gets
  // false even though bytes may hold a part of the file.
  return n == 0;
}

// A file the job may name: a regular file inside the data folder, reached without a link.
bool IsAllowed(const std::string& path, const std::string& root) {
  std::error_code ec;
  if (fs::is_symlink(path, ec) || !fs::is_regular_file(fs::symlink_status(path, ec))) return false;
  const std::string real = fs::weakly_canonical(path, ec).string();
  const std::string base = fs::weakly_canonical(root, ec).string();
  // The character after the common prefix must be a slash. With the base /data/kx, the path
  // /data/kx2/a has the same first 8 characters but a 2 in that place, and is refused. The size
  // comparison comes first so that this index exists.
  return !base.empty() && real.size() > base.size() && real.compare(0, base.size(), base) == 0 &&
         real[base.size()] == '/';
}

// The underscore is not in the Base64 alphabet, so this line cannot turn up inside an encoded
// attachment.
std::string Boundary() {
  char text[64];
  std::snprintf(text, sizeof text, "=_kx_%d_%lld", static_cast<int>(::getpid()),
                static_cast<long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return text;
}

// Builds a Maildir file name from seconds, microseconds, process id, a serial number and the host.
// The serial keeps two names apart that this process makes within the same microsecond. A slash in
// the host would split the path and a colon starts the flags in Maildir names, so both become
// underscores.
std::string UniqueName() {
  static int serial = 0;
  char host[128] = "localhost";
  ::gethostname(host, sizeof host - 1);
  for (char* p = host; *p; ++p)
    if (*p == '/' || *p == ':') *p = '_';
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  char name[256];
  std::snprintf(name, sizeof name, "%lld.M%lldP%dQ%d.%s", static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(now).count()),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count() % 1000000),
                static_cast<int>(::getpid()), ++serial, host);
  return name;
}

}  // namespace

// Parts that say nothing are left out together with their label, so a job with only a phone number
// gets just ", Phone: " and the number after the program's name.
std::string SpoolSubject(const TMailSpoolHeader& header) {
  const Parts p = PartsOf(header);
  std::string subject = "MovraFax";
  if (!p.sender.empty()) subject += ", " + p.sender;
  if (!p.phone.empty()) subject += ", Phone: " + p.phone;
  if (!p.faxId.empty()) subject += ", FaxID: " + p.faxId;
  return subject;
}

int SaveSpoolMessage(const std::string& maildir, const TMailSpoolHeader& header, const std::vector<std::string>& paths,
                     std::time_t received, const std::string& allowedRoot) {
  const Parts p = PartsOf(header);
  std::vector<std::pair<std::string, std::string>> files;  // name, bytes
  // All attachments are read into memory before anything is written, so a missing or refused file
  // ends the job with the Maildir untouched.
  for (const std::string& path : paths) {
    std::string bytes;
    if (!IsAllowed(path, allowedRoot) || !ReadFile(path, &bytes)) return kAttachmentNotFound;
    files.emplace_back(fs::path(path).filename().string(), std::move(bytes));
  }
  std::tm local{};
  localtime_r(&received, &local);
  char date[64], shown[64];
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S %z", &local);
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024/01.
  std::snprintf(shown, sizeof shown, "%d/%02d/%02d %02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min);
  std::string originator = "FAX:";
  if (!p.phone.empty()) originator += " Phone: " + p.phone;
  if (!p.faxId.empty()) originator += " FaxID: " + p.faxId;

  const std::string boundary = Boundary();
  std::string m;
  m += "From: " + (p.sender.empty() ? std::string() : kx::QuotedName(p.sender) + " ") + "<fax@localhost>\r\n";
  if (!p.phone.empty() || !p.faxId.empty()) m += "X-Fax-Originator: " + kx::HeaderText(originator) + "\r\n";
  m += "To: \"MovraFax User\" <fax-user@localhost>\r\n";
  m += "Subject: " + kx::HeaderText(SpoolSubject(header)) + "\r\n";
  m += std::string("Date: ") + date + "\r\n";
  m += std::string("X-Fax-Received: ") + shown + "\r\n";
  m += "MIME-Version: 1.0\r\n";
  m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  // The first part is an empty text body: the blank line ends its headers and the last line break
  // belongs to the next boundary.
  m += "--" + boundary + "\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\n\r\n";
  for (const auto& [name, bytes] : files) {
    const std::string quoted = kx::QuotedName(name);
    m += "--" + boundary + "\r\nContent-Type: application/octet-stream; name=" + quoted +
         "\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=" + quoted + "\r\n\r\n";
    m += kx::Base64(bytes, true) + "\r\n";
  }
  m += "--" + boundary + "--\r\n";

  std::error_code ec;
  // Errors are not looked at here; without a usable tmp folder the open() below fails and gives
  // kStoreFailed.
  for (const char* sub : {"tmp", "new", "cur"}) fs::create_directories(fs::path(maildir) / sub, ec);
  const std::string name = UniqueName();
  const std::string tmp = (fs::path(maildir) / "tmp" / name).string();
  const std::string done = (fs::path(maildir) / "new" / name).string();
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return kStoreFailed;
  // The data is flushed to disk before the link makes the message visible in new/, so a mail
  // reader does not find a half-written one there.
  bool ok = WriteAll(fd, m) && ::fsync(fd) == 0;
  // close() stands first in the condition so that it runs even after a failed write, and its own
  // failure counts too.
  ok = ::close(fd) == 0 && ok;
  // link() into new/ never replaces a message; the tmp name goes afterwards.
  if (ok) ok = ::link(tmp.c_str(), done.c_str()) == 0;
  ::unlink(tmp.c_str());
  if (!ok) return kStoreFailed;
  // Bit 0 of the options asks for the source files to be deleted. This point is reached only once
  // the message is in new/. While kxprint is running the deletion is held back, for at most 16
  // times 250 ms, or 4 seconds.
  if (header.options & 1) {
    for (int i = 0; i < 16 && platform::FindRunningProgram("kxprint", false) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    for (const std::string& path : paths) ::unlink(path.c_str());
  }
  return 0;
}

// Returns 0 when another mailspool is found running and 1 otherwise, so the value says nothing
// about how single jobs went. An empty profile selects Maildir in the user's home folder.
int RunMailSpool(const std::string& dataFolder, const std::string& profile) {
  if (platform::FindRunningProgram("mailspool", true) != 0) return 0;
  std::string maildir = profile;
  if (maildir.empty()) {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return 1;
    maildir = std::string(home) + "/Maildir";
  }
  std::vector<std::string> jobs;
  std::error_code ec;
  // With the error code given, a missing Spool folder yields an empty listing instead of an
  // exception.
  for (const auto& e : fs::directory_iterator(fs::path(dataFolder) / "Spool", ec)) {
    const std::string ext = e.path().extension().string();
    if (platform::Cp1251EqualNoCase(ext, ".mso") && e.is_regular_file(ec) && !e.is_symlink(ec))
      jobs.push_back(e.path().string());
  }
  // Directory order is unspecified; sorting makes the jobs run in the order of their names.
  std::sort(jobs.begin(), jobs.end());
  for (const std::string& job : jobs) {
    // Write access is needed for lockf() as well as for writing an error back into the header.
    int fd = ::open(job.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    // F_TLOCK fails at once instead of waiting, so a locked job is skipped in this run. Length 0
    // covers the file from the start, and the lock goes when the descriptor is closed.
    if (::lockf(fd, F_TLOCK, 0) != 0) {  // still being handled elsewhere
      ::close(fd);
      continue;
    }
    TMailSpoolHeader header{};
    const bool whole = ::pread(fd, &header, sizeof header, 0) == sizeof header;
    int result;
    std::vector<std::string> paths;
    if (!whole || header.check != MailSpoolChecksum(header) || header.count <= 0 || header.count > 1000) {
      result = kDamagedJob;
    } else {
      result = 0;
      for (int32_t i = 0; i < header.count; ++i) {
        char path[kMailSpoolPathSize] = {};
        // The paths follow the header as records of fixed size, the i-th at sizeof header + i *
        // kMailSpoolPathSize. A short read means that the file holds fewer paths than its count
        // says.
        if (::pread(fd, path, sizeof path, static_cast<off_t>(sizeof header + i * sizeof path)) != sizeof path) {
          result = kDamagedJob;
          break;
        }
        paths.push_back(Utf8(std::string(path, strnlen(path, sizeof path))));
      }
      if (result == 0) {
        struct stat st {};
        ::fstat(fd, &st);
        // The job file's modification time serves as the time the fax was received.
        result = SaveSpoolMessage(maildir, header, paths, st.st_mtime, dataFolder);
      }
    }
    // A missing attachment removes the job just as success does, with only a line on stderr. After
    // kStoreFailed the job stays and gets a matching check word, so a later run tries it again.
    if (result == 0 || result == kAttachmentNotFound) {
      if (result == kAttachmentNotFound) std::fprintf(stderr, "mailspool: %s: a message file is missing\n", job.c_str());
      ::unlink(job.c_str());
    } else if (whole) {
      // The job stays with its error; a damaged one keeps its wrong check word so it is never
      // taken for a good job.
      const bool damaged = result == kDamagedJob;
      header.result = result;
      // The checksum is taken after the result is set, so the two words written back, check at
      // offset 0 and result at offset 4, belong to the same header contents.
      if (!damaged) header.check = MailSpoolChecksum(header);
      if (::pwrite(fd, &header.result, sizeof header.result, 4) != sizeof header.result ||
          (!damaged && ::pwrite(fd, &header.check, sizeof header.check, 0) != sizeof header.check))
        std::fprintf(stderr, "mailspool: %s: the error could not be written back\n", job.c_str());
    } else {
      std::fprintf(stderr, "mailspool: %s: the job is too short and stays\n", job.c_str());
    }
    ::close(fd);
  }
  return 1;
}

}  // namespace mailspool

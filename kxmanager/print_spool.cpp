/*
 * Drains a folder of job files: RunPrintSpool lists them through JobFiles, takes each under a file
 * lock with TTakenJob, parses the text with ParseSpoolJob and hands the job to PrintJob, whose
 * outcome decides whether the file is deleted or left. PrintJob checks the document and the page
 * before it looks for a queue with SpoolPrinter, so an impossible job is dropped even when there
 * is no printer. No state passes from one run to the next except the files left in the folder.
 */
#include "kxmanager/print_spool.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QPrinter>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>

#include "client/common/cover_page_block.h"
#include "client/common/date_time.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/printers.h"
#include "kxmanager/manager_libraries.h"
#include "kxmanager/page_printing.h"
#include "platform/paths/data_folders.h"

namespace kxmanager {

namespace {

namespace fs = std::filesystem;

// The whole text must be one number that fits: "12" gives 12, while "", "12 ", "+5" and a value
// beyond int32_t all fail.
bool ParseNumber(const std::string& text, int32_t& value) {
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end;
}

class TSpoolLog {
 public:
  explicit TSpoolLog(const std::string& dataFolder)
      : out_(platform::SubfolderPath(dataFolder, platform::kLogsFolderName) + "kxprint.log",
             std::ios::binary | std::ios::app) {}
  // A log that could not be opened swallows its lines, so logging does not stop the printing. The
  // flush puts each line in the file before the next step starts.
  void Line(const std::string& text) {
    if (out_) out_ << kx::FormatDateTime("yyyy-mm-dd hh:nn:ss", kx::Now()) << "  " << text << "\r\n" << std::flush;
  }

 private:
  std::ofstream out_;
};

// A job file held open under its lock for as long as its job is handled.
class TTakenJob {
 public:
  // False when another run holds the job, or it went away before it could be taken.
  bool Take(const std::string& path) {
    // O_NOFOLLOW makes the open fail on a symbolic link, which closes the gap between the check in
    // JobFiles and this open.
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0) return false;
    struct stat st {};
    // The run that held the lock may have deleted the job before it let go.
    return flock(fd_, LOCK_EX | LOCK_NB) == 0 && fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 0;
  }
  std::string Text() const {
    std::string text;
    char buffer[4096];
    // Each read starts at the length gathered so far, so the descriptor's own position is not
    // used. End of file and a read error both end the loop with what was read until then.
    for (ssize_t n; (n = pread(fd_, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0;)
      text.append(buffer, static_cast<size_t>(n));
    return text;
  }
  ~TTakenJob() {
    if (fd_ >= 0) close(fd_);
  }

 private:
  int fd_ = -1;
};

// The job files of the folder, oldest first (their names are tick counts, which wrap).
std::vector<std::string> JobFiles(const std::string& spool) {
  std::vector<std::pair<fs::file_time_type, std::string>> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(spool, error)) {
    if (entry.path().extension() != ".kxp" || !entry.is_regular_file(error) || entry.is_symlink(error)) continue;
    // The time comes first in the pair, so sorting orders by time and falls back to the path when
    // two files have the same time.
    found.emplace_back(entry.last_write_time(error), entry.path().string());
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> jobs;
  for (auto& [time, path] : found) jobs.push_back(std::move(path));
  return jobs;
}

enum class TOutcome { kPrinted, kDropped, kWaiting };

TOutcome PrintJob(const TSpoolJob& job, TSpoolLog& log) {
  std::error_code error;
  if (!fs::is_regular_file(job.document, error)) {
    log.Line("the document " + job.document + " does not exist: the job is dropped");
    return TOutcome::kDropped;
  }
  // Bit 0x8000 of the answer marks a failure, and bits 16 to 23 hold the page count: 0x00030000
  // means 3 pages. The -1 used without a reader has the failure bit set and so counts as 0 pages.
  const int32_t info = Exports.GetFaxInfo ? Exports.GetFaxInfo(job.document.c_str()) : -1;
  const int32_t pages = (info & 0x8000) ? 0 : (info >> 16) & 0xFF;
  if (pages <= 0 || job.page > pages) {
    log.Line(pages <= 0 ? job.document + " is no fax document that can be read: the job is dropped"
                        : job.document + " has no page " + std::to_string(job.page) + ": the job is dropped");
    return TOutcome::kDropped;
  }
  std::vector<std::string> printers;
  kx::ListPrinters(printers);
  std::string defaultPrinter;
  kx::GetDefaultPrinterName(defaultPrinter);
  const std::string queue = SpoolPrinter(job, printers, kx::ReadIniString("Print", "PrintTo", ""), defaultPrinter);
  if (queue.empty()) {
    log.Line(job.document + ": no printer to print on; the job waits");
    return TOutcome::kWaiting;
  }
  QPrinter printer(QPrinter::HighResolution);
  printer.setPrinterName(QString::fromStdString(queue));
  TPrintJob print;
  print.File = job.document;
  print.FileName = kx::ExtractFileName(job.document);
  print.PageCount = pages;
  // Page 0 of a job becomes the range 1 to pages; page 3 becomes 3 to 3.
  print.First = job.page > 0 ? job.page : 1;
  print.Last = job.page > 0 ? job.page : pages;
  kx::TCoverFieldsFromBlock cover;
  UseSettingsForJob(print, cover);
  // Nobody is there to ask.
  print.AskFit = SettingsFit();
  const TPrintResult result = PrintDocument(printer, print);
  const std::string pagesText = job.page > 0 ? "page " + std::to_string(job.page) : "all pages";
  // A print that reports success but put out no sheet counts as not printed, so its job file is
  // kept.
  if (!result.ok || result.sheets == 0) {
    log.Line(job.document + " (" + pagesText + ") could not be printed on " + queue + "; the job waits");
    return TOutcome::kWaiting;
  }
  log.Line(job.document + " (" + pagesText + ") printed on " + queue + ", " + std::to_string(result.sheets) +
           " sheet(s)");
  return TOutcome::kPrinted;
}

}  // namespace

bool ParseSpoolJob(const std::string& text, TSpoolJob& job, std::string& error) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Only text ended by CR LF becomes a line. "a.kxf\r\n2\r\n" gives two lines and leaves start at
  // the end of the text; a last line without its ending leaves start short of it, which the next
  // check refuses.
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  job = {};
  if (start != text.size() || (lines.size() != 2 && lines.size() != 4)) {
    error = "not a print job of two or four lines";
    return false;
  }
  // Page 0 is valid and a negative one is not. The tray must parse whenever four lines are
  // present, although printing does not use it.
  if (lines[0].empty() || !ParseNumber(lines[1], job.page) || job.page < 0 ||
      (lines.size() == 4 && !ParseNumber(lines[3], job.tray))) {
    error = "not a print job: no document or no page number";
    return false;
  }
  job.document = lines[0];
  if (lines.size() == 4) job.printer = lines[2];
  return true;
}

std::string SpoolPrinter(const TSpoolJob& job, const std::vector<std::string>& printers, const std::string& printTo,
                         const std::string& defaultPrinter) {
  for (const std::string* name : {&job.printer, &printTo})
    if (auto chosen = kx::ChoosePrinterNamed(printers, *name)) return *chosen;
  // The default printer has to match a listed name exactly; the beginning of a name is not enough
  // here.
  return std::find(printers.begin(), printers.end(), defaultPrinter) != printers.end() ? defaultPrinter : std::string();
}

TSpoolRun RunPrintSpool(const std::string& dataFolder) {
  TSpoolRun run;
  TSpoolLog log(dataFolder);
  const std::string spool = platform::SubfolderPath(dataFolder, platform::kSpoolFolderName);
  // Paths already looked at in this run. Without them a waiting job, whose file stays in the
  // folder, would be picked up on each pass and the loop would not end. It ends after a pass that
  // finds no new path.
  std::set<std::string> tried;
  for (bool more = true; more;) {
    more = false;
    for (const std::string& path : JobFiles(spool)) {
      if (!tried.insert(path).second) continue;
      more = true;
      // Declared inside the loop so that its destructor closes the file, and with it gives up the
      // lock, at the end of each turn, after the deletion below.
      TTakenJob taken;
      // A job held by another run is not counted in any of the totals, and this run does not come
      // back to it.
      if (!taken.Take(path)) continue;
      TSpoolJob job;
      std::string error;
      TOutcome outcome = TOutcome::kDropped;
      if (!ParseSpoolJob(taken.Text(), job, error))
        log.Line(path + ": " + error + "; it is deleted");
      else
        outcome = PrintJob(job, log);
      if (outcome == TOutcome::kWaiting) {
        ++run.waiting;
        continue;
      }
      ++(outcome == TOutcome::kPrinted ? run.printed : run.dropped);
      // The file goes while its lock is still held. A run that had opened it earlier and gets the
      // lock afterwards finds a link count of 0 and leaves the job alone.
      std::remove(path.c_str());
    }
  }
  return run;
}

}  // namespace kxmanager

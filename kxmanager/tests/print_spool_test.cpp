// The print program on a private CUPS: the jobs the client library writes into the Spool folder,
// each printed by the real kxprint on its queue (read back with pdfinfo and pdftoppm) and then
// deleted; jobs that can never print are dropped with a word in the print log, and a job without
// a printer waits in the folder.
#include <gtest/gtest.h>

#include <QImage>


#include "client/common/ini_file.h"
#include "client/common/tests/private_cups.h"
#include "client/common/tests/tool_output.h"
#include "client/kxcommon/print_handoff.h"
#include "kxcore32/kxcore32.h"
#include "kxmanager/print_spool.h"
#include "kxmanager/tests/manager_fixture.h"

namespace kxmanager {
namespace {

using namespace testing;

// Follows a print job from its text to the printed sheet. The first test feeds tables of cases to
// the job parser and the printer choice; the others queue jobs through the client library's calls,
// run kxprint once as a child process and compare what is left: its exit code, the Spool folder,
// the log and the PDFs of the file queues. Queues and the PrintTo setting have to be in place
// before Run, because kxprint chooses the printer during that run.
TEST(SpoolJob, TheJobFilesLinesAndThePrinterItGoesTo) {
  // Two lines give document and page, four add printer and tray; three are refused. Every line
  // must be ended, so "/in/f.tif\r\n3" fails where the same text with a final \r\n passes. Page 0
  // is valid and means the whole document.
  struct {
    const char* text;
    bool ok;
    const char* document;
    int32_t page;
    const char* printer;
    int32_t tray;
  } jobs[] = {
      {"/in/f.tif\r\n0\r\n", true, "/in/f.tif", 0, "", 0},
      {"/in/f.tif\r\n3\r\n", true, "/in/f.tif", 3, "", 0},
      {"/in/f.tif\r\n0\r\nOffice\r\n2\r\n", true, "/in/f.tif", 0, "Office", 2},
      {"/in/f.tif\r\n0\r\n\r\n0\r\n", true, "/in/f.tif", 0, "", 0},
      {"", false, "", 0, "", 0},
      {"/in/f.tif\r\n", false, "", 0, "", 0},
      {"/in/f.tif\r\n3", false, "", 0, "", 0},
      {"/in/f.tif\r\nthree\r\n", false, "", 0, "", 0},
      {"/in/f.tif\r\n-1\r\n", false, "", 0, "", 0},
      {"\r\n1\r\n", false, "", 0, "", 0},
      {"/in/f.tif\r\n1\r\nOffice\r\n", false, "", 0, "", 0},
      {"/in/f.tif\r\n1\r\nOffice\r\nx\r\n", false, "", 0, "", 0},
  };
  for (const auto& c : jobs) {
    TSpoolJob job;
    std::string error;
    ASSERT_EQ(ParseSpoolJob(c.text, job, error), c.ok) << c.text;
    // The error text has to be empty exactly when the job parsed, so a refusal without a reason
    // fails here too.
    EXPECT_EQ(error.empty(), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(job.document, c.document);
    EXPECT_EQ(job.page, c.page);
    EXPECT_EQ(job.printer, c.printer);
    EXPECT_EQ(job.tray, c.tray);
  }
  // The order matters: Office-2 stands before Office, so "Office" shows that a full match wins
  // over an earlier partial one, while "Off" takes the first name it begins, Office-2.
  const std::vector<std::string> printers = {"Laser", "Office-2", "Office"};
  // The job's own printer is tried first, then PrintTo, then the default. A name that fits no
  // printer passes the choice on: "Gone" with PrintTo "Laser" gives Laser, and if nothing fits the
  // result is empty.
  struct {
    const char* jobPrinter;
    const char* printTo;
    const char* defaultPrinter;
    const char* chosen;
  } choices[] = {{"Office", "Laser", "Laser", "Office"},  {"Off", "", "", "Office-2"},
                 {"Gone", "Laser", "", "Laser"},          {"", "Office", "Laser", "Office"},
                 {"", "", "Laser", "Laser"},              {"", "Gone", "Gone too", ""},
                 {"", "", "", ""}};
  for (const auto& c : choices) {
    TSpoolJob job;
    job.printer = c.jobPrinter;
    EXPECT_EQ(SpoolPrinter(job, printers, c.printTo, c.defaultPrinter), c.chosen) << c.jobPrinter << "/" << c.printTo;
  }
}

// The mean row of the dark square on the first sheet of a printed PDF, at 20 dpi.
int SquareRow(const std::string& pdf, const std::string& folder) {
  // With -singlefile pdftoppm writes the first page to sheet.pgm, without a page number in the
  // name.
  kx::testing::ToolOutput("pdftoppm -r 20 -gray -singlefile '" + pdf + "' '" + folder + "sheet' 2>&1");
  const QImage sheet(QString::fromStdString(folder + "sheet.pgm"));
  long sum = 0, count = 0;
  for (int y = 0; y < sheet.height(); ++y)
    for (int x = 0; x < sheet.width(); ++x)
      if (qGray(sheet.pixel(x, y)) < 100) sum += y, ++count;
  fs::remove(folder + "sheet.pgm");
  // A sheet that could not be read has height 0, so it gives -1 just as a sheet without dark
  // pixels does.
  return count ? static_cast<int>(sum / count) : -1;
}

// The base PrivateSuite is built before the members, so its folders are known when settings_ takes
// its path.
class PrintProgram : public ::testing::Test, public PrivateSuite {
 protected:
  PrintProgram() : settings_(data_ + "movrafax.ini") {
    fs::create_directories(data_ + "Spool");
    fs::create_directories(data_ + "Logs");
    place_.programPath = program_;
    place_.dataPath = data_;
    place_.settings = &settings_;
    // The job is left for the run the test starts itself.
    place_.start = [](const std::string&) { return true; };
  }
  // Runs kxprint as the suite starts it: its path alone. Its exit code.
  int Run() {
    // A program that cannot be started gives -1, which none of the tests expects as an exit code.
    Child child({program_ + "kxprint"});
    return child.started() ? WaitForExit(child, std::chrono::seconds(120)) : -1;
  }
  std::vector<std::string> Jobs() const {
    std::vector<std::string> jobs;
    for (const auto& entry : fs::directory_iterator(data_ + "Spool")) jobs.push_back(entry.path().filename().string());
    return jobs;
  }
  std::string PrintLog() const {
    std::ifstream in(data_ + "Logs/kxprint.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  kx::TIniFile settings_;
  // Keeps a pointer to settings_, so the two must live equally long.
  kx::TPrintPlace place_;
};

TEST_F(PrintProgram, PrintsEachJobOnItsQueueAndDeletesItDroppingJobsThatCanNeverPrint) {
  kx::testing::TPrivateCups cups(objects_.folder().path());
  ASSERT_TRUE(cups.Running()) << cups.Log();
  const std::string office = cups.AddFileQueue("Office");
  const std::string second = cups.AddFileQueue("Second");
  // No queue has this name; it selects Office as the beginning of its name.
  settings_.WriteString("Print", "PrintTo", "Off");
  const std::string fax = Inbox() + "f0000001.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 3, 2200, true, TSquare{700, 300, 200}));
  ASSERT_EQ(kx::PrintFaxPageIn(place_, fax, 0), -1);
  ASSERT_EQ(kx::PrintFaxPageExIn(place_, fax, 2, "Second", 1), -1);
  // Queuing succeeds with -1 even for a missing document or page; both are found out only when
  // kxprint runs.
  ASSERT_EQ(kx::PrintFaxPageIn(place_, Inbox() + "gone.tif", 0), -1);
  ASSERT_EQ(kx::PrintFaxPageIn(place_, fax, 9), -1);
  std::ofstream(data_ + "Spool/1.kxp") << "no job";
  ASSERT_EQ(Jobs().size(), 5u);

  // Three of the five jobs are dropped, yet the exit code is 0: a dropped job does not count as a
  // failed run.
  EXPECT_EQ(Run(), 0) << PrintLog();
  EXPECT_TRUE(Jobs().empty());
  EXPECT_TRUE(cups.Idle()) << cups.Log();
  // CUPS writes the file in its own time, so it is polled for up to 30 seconds before its pages
  // are counted.
  ASSERT_TRUE(WaitFor([&] { return fs::exists(second) && fs::file_size(second) > 0; }, std::chrono::seconds(30)))
      << cups.Log() << PrintLog();
  EXPECT_EQ(kx::testing::PdfPageCount(office), 3);
  EXPECT_EQ(kx::testing::PdfPageCount(second), 1);
  // Page 2's square lies 100 rows below page 1's.
  EXPECT_NEAR(SquareRow(second, data_) - SquareRow(office, data_), 100 * 20 / 196.0, 2);
  const std::string log = PrintLog();
  EXPECT_NE(log.find(fax + " (all pages) printed on Office"), std::string::npos) << log;
  EXPECT_NE(log.find(fax + " (page 2) printed on Second"), std::string::npos) << log;
  EXPECT_NE(log.find("gone.tif does not exist: the job is dropped"), std::string::npos) << log;
  EXPECT_NE(log.find(fax + " has no page 9: the job is dropped"), std::string::npos) << log;
  // This job never yielded a document name, so the log names the job file itself.
  EXPECT_NE(log.find("1.kxp: not a print job of two or four lines; it is deleted"), std::string::npos) << log;
}

TEST_F(PrintProgram, AReceivedFaxTurnedIntoPdfPrintsToo) {
  kx::testing::TPrivateCups cups(objects_.folder().path());
  ASSERT_TRUE(cups.Running()) << cups.Log();
  const std::string office = cups.AddFileQueue("Office");
  settings_.WriteString("Print", "PrintTo", "Office");
  const std::string fax = Inbox() + "f0000001.tif", pdf = Inbox() + "f0000001.pdf";
  ASSERT_TRUE(WriteFaxTiff(fax, 2, 2200, true, TSquare{700, 300, 200}));
  ASSERT_GE(Tiff2Pdf(pdf.c_str(), fax.c_str(), "From fax: test", 0, 0), 0);
  // The job names the PDF, not the TIFF it was made from, so the two sheets counted below come
  // from the PDF.
  ASSERT_EQ(kx::PrintFaxPageIn(place_, pdf, 0), -1);
  EXPECT_EQ(Run(), 0) << PrintLog();
  EXPECT_TRUE(Jobs().empty());
  EXPECT_TRUE(cups.Idle()) << cups.Log();
  EXPECT_EQ(kx::testing::PdfPageCount(office), 2) << PrintLog();
  EXPECT_NE(PrintLog().find(pdf + " (all pages) printed on Office"), std::string::npos) << PrintLog();
}

TEST_F(PrintProgram, AJobWithoutAPrinterWaitsInTheSpoolFolder) {
  kx::testing::TPrivateCups cups(objects_.folder().path());
  ASSERT_TRUE(cups.Running()) << cups.Log();
  cups.AddFileQueue("Office");
  // Laser is not among the queues, and Office, though it is the only one, must not be taken in its
  // place.
  settings_.WriteString("Print", "PrintTo", "Laser");
  const std::string fax = Inbox() + "f0000001.tif";
  ASSERT_TRUE(WriteFaxTiff(fax, 1, 2200, true, TSquare{700, 300, 200}));
  ASSERT_EQ(kx::PrintFaxPageIn(place_, fax, 1), -1);
  const std::vector<std::string> jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  // Exit code 2 tells a waiting job apart from a finished run, which gives 0 even when jobs were
  // dropped.
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(Jobs(), jobs);
  EXPECT_NE(PrintLog().find(fax + ": no printer to print on; the job waits"), std::string::npos) << PrintLog();
}

}  // namespace
}  // namespace kxmanager

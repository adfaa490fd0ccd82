#include "client/kxcommon/print_handoff.h"

#include <set>

#include "client/common/ini_file.h"
#include "client/kxcommon/tests/log_book_fixture.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

class PrintHandoff : public testing::LogBookFolder {
 protected:
  PrintHandoff() : settings_(dataPath_ + "movrafax.ini") {
    fs::create_directories(dataPath_ + "Spool");
    fs::create_directories(dataPath_ + "Logs");
    place_.programPath = root_ + "/bin/";
    place_.dataPath = dataPath_;
    place_.winVersion = 6;
    place_.settings = &settings_;
    place_.start = [this](const std::string& program) {
      started_.push_back(program);
      return true;
    };
  }

  std::vector<std::string> Lines(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(bytes.substr(start, end - start));
    EXPECT_EQ(start, bytes.size()) << "every line ends with CR LF";
    return lines;
  }

  std::vector<std::string> Jobs() {
    std::vector<std::string> jobs;
    for (const auto& item : fs::directory_iterator(dataPath_ + "Spool")) jobs.push_back(item.path().string());
    return jobs;
  }

  std::string Fax(const std::string& name) {
    std::string path = root_ + "/" + name;
    std::ofstream(path) << "fax";
    return path;
  }

  TIniFile settings_;
  TPrintPlace place_;
  std::vector<std::string> started_;
};

TEST_F(PrintHandoff, PageJobHasTwoLinesAndATraceOfSixLines) {
  EXPECT_EQ(PrintFaxPageIn(place_, "/in/fax.tif", 3), -1);
  ASSERT_EQ(Jobs().size(), 1u);
  EXPECT_EQ(fs::path(Jobs()[0]).extension(), ".kxp");
  EXPECT_EQ(Lines(Jobs()[0]), (std::vector<std::string>{"/in/fax.tif", "3"}));
  EXPECT_EQ(started_, (std::vector<std::string>{place_.programPath + "kxprint"}));
  std::vector<std::string> trace = Lines(dataPath_ + "Logs/pfp.log");
  ASSERT_EQ(trace.size(), 6u);
  EXPECT_EQ(trace[1], dataPath_);
  EXPECT_EQ(trace[2], "WinVersion=6");
  EXPECT_EQ(trace[3], "Service=0");
  EXPECT_EQ(trace[4], "SpoolName=" + Jobs()[0]);
  EXPECT_EQ(trace[5], "Call \"" + place_.programPath + "kxprint\"");
}

TEST_F(PrintHandoff, JobsOfOneMomentNeverReplaceEachOther) {
  for (int i = 0; i < 50; ++i) ASSERT_EQ(PrintFaxPageExIn(place_, "/in/f" + std::to_string(i) + ".tif", 0, "Printer", i), -1);
  std::vector<std::string> jobs = Jobs();
  ASSERT_EQ(jobs.size(), 50u);
  std::set<std::string> documents;
  for (const std::string& job : jobs) {
    std::vector<std::string> lines = Lines(job);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "Printer");
    documents.insert(lines[0]);
  }
  EXPECT_EQ(documents.size(), 50u);
  EXPECT_FALSE(fs::exists(dataPath_ + "Logs/pfp.log"));
}

TEST_F(PrintHandoff, ServiceStartsInTheConsoleSessionOnlyWhenSomeoneIsLoggedOn) {
  settings_.WriteInteger("MovraDrv", "NTService", 3);
  uint32_t consolePid = 0;
  std::vector<std::string> asUser;
  place_.getConsoleProcessId = [&](const char*) { return consolePid; };
  place_.execAsCurrentUser = [&](const char* command, int32_t) {
    asUser.push_back(command);
    return 4242u;
  };
  PrintFaxPageIn(place_, "/in/a.tif", 0);
  EXPECT_EQ(Lines(dataPath_ + "Logs/pfp.log")[3], "Service=0");
  EXPECT_EQ(started_.size(), 1u);
  consolePid = 77;
  PrintFaxPageIn(place_, "/in/a.tif", 0);
  EXPECT_EQ(Lines(dataPath_ + "Logs/pfp.log")[3], "Service=1");
  EXPECT_EQ(asUser.size(), 1u);
  EXPECT_EQ(started_.size(), 1u);
}

TEST_F(PrintHandoff, MissingSpoolFolderFailsTheJobAndMissingLogsFolderDoesNot) {
  fs::remove_all(dataPath_ + "Logs");
  EXPECT_EQ(PrintFaxPageIn(place_, "/in/a.tif", 1), -1);
  fs::remove_all(dataPath_ + "Spool");
  EXPECT_EQ(PrintFaxPageIn(place_, "/in/a.tif", 1), 0);
  EXPECT_EQ(started_.size(), 1u);
}

TEST_F(PrintHandoff, ReceivedFaxesPrintAsTheSettingsSay) {
  struct Case {
    bool autoAnswer, autoRecPrint, manRecPrint, quickPrint;
    const char* file;
    bool printed;
    const char* keyLine;
  } cases[] = {
      {true, true, false, false, "a.tif", true, "AutoRecPrint=1"},
      {true, true, false, true, "a.tif", false, "AutoRecPrint=1"},   // pages printed while received
      {false, true, false, false, "a.tif", false, "ManRecPrint=0"},
      {false, false, true, false, "a.kxf", true, "ManRecPrint=1"},
      {true, true, true, false, "v.wav", false, "AutoRecPrint=1"},   // voice never
      {true, true, true, false, "", false, "AutoRecPrint=1"},        // no file
  };
  for (const Case& c : cases) {
    settings_.WriteBool("Print", "AutoRecPrint", c.autoRecPrint);
    settings_.WriteBool("Print", "ManRecPrint", c.manRecPrint);
    settings_.WriteBool("Print", "QuickPrint", c.quickPrint);
    std::string file = *c.file ? Fax(c.file) : std::string();
    TLogRecord record = Record(1, file, TLogDateTime{2024, 1, 1, 0, 0, 0}, c.autoAnswer ? kLogFlagAutoAnswer : 0);
    size_t before = started_.size();
    EXPECT_EQ(OpenPrintRecFaxIn(place_, record), -1);
    EXPECT_EQ(started_.size() - before, c.printed ? 1u : 0u) << c.file << " " << c.keyLine;
    std::vector<std::string> trace = Lines(dataPath_ + "Logs/oprf.log");
    ASSERT_GE(trace.size(), 4u);
    EXPECT_EQ(trace[2], c.keyLine);
    EXPECT_EQ(trace[3], file);
    EXPECT_EQ(trace.size(), c.printed ? 6u : 4u);
  }
}

}  // namespace
}  // namespace kx

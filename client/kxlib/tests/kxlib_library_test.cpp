// libkxlib.so as its callers use it: loaded by name from the program folder and every export bound
// by name, over an installation named by the registry stand-in.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "client/common/log_lock.h"
#include "client/common/paths.h"
#include "client/kxlib/kxlib.h"
#include "client/kxlib/log_book_writer.h"
#include "client/kxlib/tests/kxlib_fixture.h"
#include "platform/binder/binder.h"
#include "platform/msg/msg.h"
#include "platform/registry/registry.h"

namespace kx {
namespace {

using namespace std::chrono_literals;
using testing::ReadLines;
using testing::ReadText;
using testing::WaitFor;

class KxLibLibrary : public testing::KxLibFolder {
 protected:
  KxLibLibrary() {
    trace_ = root_ + "/peer.trace";
    setenv("KXLIB_PEER_TRACE", trace_.c_str(), 1);
    unsetenv("KXLIB_PEER_THROW");
    InstallLibrary(std::string(KX_PROGRAM_DIR) + "/" + platform::SharedLibraryFileName("kxcore32"),
                   platform::SharedLibraryFileName("kxcore32"));
  }

  void InstallPeers(const char* kxcommon = KXLIB_FAKE_PEER) {
    InstallLibrary(kxcommon, platform::SharedLibraryFileName("kxcommon"));
    InstallLibrary(KXLIB_FAKE_PEER, platform::SharedLibraryFileName("kxserv"));
  }

  void Load() {
    std::string error;
    ASSERT_TRUE(kxlib_.Load(platform::SharedLibraryFileName("kxlib"), &error)) << error;
    std::vector<std::string> missing;
    platform::SharedLibrary::Export exports[] = {
        platform::SharedLibrary::Slot("WriteReport", writeReport_),
        platform::SharedLibrary::Slot("DefineErrorMessageEx", defineErrorMessageEx_),
        platform::SharedLibrary::Slot("DefineErrorMessage", defineErrorMessage_),
        platform::SharedLibrary::Slot("GetDLLVersion", getDLLVersion_),
        platform::SharedLibrary::Slot("ChangeMainPath", changeMainPath_),
        platform::SharedLibrary::Slot("ChangeDataPath", changeDataPath_),
    };
    ASSERT_TRUE(kxlib_.BindAll(exports, &missing)) << missing.size() << " missing, first " << missing[0];
  }

  std::string ErrorText(uint32_t code) {
    uint8_t buffer[256] = {};
    defineErrorMessageEx_(code, buffer, 255);
    return platform::Cp1251ToUtf8(std::string(reinterpret_cast<char*>(buffer + 1), buffer[0]));
  }

  std::vector<std::string> TraceLines() const { return ReadLines(trace_); }

  std::string trace_;
  platform::SharedLibrary kxlib_;
  std::remove_pointer_t<WriteReportProc>* writeReport_ = nullptr;
  std::remove_pointer_t<DefineErrorMessageExProc>* defineErrorMessageEx_ = nullptr;
  std::remove_pointer_t<DefineErrorMessageProc>* defineErrorMessage_ = nullptr;
  std::remove_pointer_t<GetDLLVersionProc>* getDLLVersion_ = nullptr;
  std::remove_pointer_t<ChangeMainPathProc>* changeMainPath_ = nullptr;
  std::remove_pointer_t<ChangeDataPathProc>* changeDataPath_ = nullptr;
};

TEST_F(KxLibLibrary, FirstRecordOfANewDataFolderGetsSerialOne) {
  Load();
  TLogRecord record = Record("5551234", kLogFlagOutgoing);
  record.Result = 8;
  EXPECT_EQ(writeReport_(&record), 1);
  EXPECT_EQ(record.Serial, 1);
  TLogBookImage image = ReadBack();
  ASSERT_EQ(image.records.size(), 1u);
  EXPECT_EQ(FieldText(image.records[0].Phone), "5551234");
  EXPECT_EQ(image.header.LastSerial, 1);
  EXPECT_EQ(image.header.NextSlot, 1);
  EXPECT_EQ(writeReport_(nullptr), -1002);
}

TEST_F(KxLibLibrary, VersionAndRegistryPathsWithoutTheTrailingDelimiter) {
  Load();
  EXPECT_EQ(getDLLVersion_(), 500);
  EXPECT_EQ(changeDataPath_("/srv/fax/data/"), -1);
  EXPECT_EQ(platform::ReadRegString(platform::kMovraFaxKey, "DataPath"), "/srv/fax/data");
  EXPECT_EQ(changeMainPath_("/opt/fax"), -1);
  EXPECT_EQ(platform::ReadRegString(platform::kMovraFaxKey, "Path"), "/opt/fax");
  EXPECT_EQ(changeMainPath_(nullptr), 0);
  // The folders read at load stay in force.
  TLogRecord record = Record("1", kLogFlagOutgoing);
  EXPECT_EQ(writeReport_(&record), 1);
  EXPECT_TRUE(FileExists(LogBook()));
}

TEST_F(KxLibLibrary, ErrorTextsInTheLanguageOfTheSettings) {
  std::ofstream(dataPath_ + "english.lng", std::ios::binary) << "[movrafax]\r\nErDrv16=Busy\r\n";
  const struct {
    const char* international;
    const char* language;
    const char* text16;
  } cases[] = {
      {"1", nullptr, "Busy"},
      {"1", "RUSSIAN", "Номер абонента занят"},
      {"0", nullptr, "Номер абонента занят"},
      {"0", "English", "Busy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.international) + " " + (c.language ? c.language : "-"));
    std::filesystem::remove(dataPath_ + "movrafax.ini");
    Settings().WriteString("History", "International", c.international);
    if (c.language) Settings().WriteString("User", "Language", c.language);
    Load();
    EXPECT_EQ(ErrorText(16), c.text16);
    uint8_t buffer[256] = {};
    defineErrorMessage_(0, buffer, 10, 1, 2);
    EXPECT_EQ(buffer[0], 10);
    kxlib_.Unload();
  }
}

struct ActionCase {
  const char* name;
  uint16_t flags;
  uint16_t result;
  int32_t userId;
  const char* file;      // in the data folder; "*" marks a file that exists
  bool printCard;
  bool server;
  std::vector<std::string> calls;  // the peer's trace, "#" standing for the serial
};

TEST_F(KxLibLibrary, AfterSessionActionsFollowTheRecordAndTheSettings) {
  InstallPeers();
  Load();
  const ActionCase cases[] = {
      {"received fax of this PC", 0, 0, 0, "in.tif", false, false, {"OpenPrintRecFax # 1 []"}},
      {"received fax of a network user", 0, 0, 4, "in.tif", false, false, {}},
      {"missed call", 0, 38, 0, "", false, false, {"OpenPrintRecFax # 1 []"}},
      {"voice message is not printed", 0, 0, 0, "*msg.wav", false, false, {}},
      {"deleted voice message", 0, 0, 0, "gone.mix", false, false, {}},
      {"sent fax, card on", kLogFlagOutgoing, 0, 0, "out.kxf", true, false, {"PrintCard # 1 []"}},
      {"sent fax, disconnect failed, card on", kLogFlagOutgoing, 20, 0, "out.kxf", true, false, {"PrintCard # 1 []"}},
      {"send failed, card on", kLogFlagOutgoing, 15, 0, "out.kxf", true, false, {}},
      {"sent fax, card off", kLogFlagOutgoing, 0, 0, "out.kxf", false, false, {}},
      {"server, failed reception", 0, 27, 0, "*in.kxf", false, true,
       {"OpenPrintRecFax # 1 []", "AddUserIDToMapFile 0 true", "AddErrorCodeToMapFile 27 1"}},
      {"server, sent from here", kLogFlagOutgoing | kLogFlagSentFromHere, 15, 3, "out.kxf", false, true,
       {"AddUserIDToMapFile 3 false"}},
  };
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(trace_);
    std::filesystem::remove(dataPath_ + "movrafax.ini");
    if (c.printCard) Settings().WriteBool("Print", "PrintCard", true);
    if (c.server) Settings().WriteBool("Server", "Server", true);
    std::string file = c.file;
    if (!file.empty() && file[0] == '*') {
      file = dataPath_ + file.substr(1);
      std::ofstream(file) << "x";
    } else if (!file.empty()) {
      file = dataPath_ + file;
    }
    TLogRecord record = Record("1", c.flags, file);
    record.Result = c.result;
    record.UserId = c.userId;
    int32_t serial = writeReport_(&record);
    ASSERT_GT(serial, 0);
    std::vector<std::string> expected;
    for (std::string call : c.calls) {
      size_t at = call.find('#');
      if (at != std::string::npos) call.replace(at, 1, std::to_string(serial));
      expected.push_back(call);
    }
    EXPECT_EQ(TraceLines(), expected);
  }
}

TEST_F(KxLibLibrary, ReportCardIsTracedEvenWithoutALogsFolder) {
  const struct {
    const char* name;
    const char* kxcommon;  // nullptr: none installed
    const char* trace;
  } cases[] = {
      {"card printed", KXLIB_FAKE_PEER, "Begin\r\nPrintCard Called\r\nEnd\r\n"},
      {"kxcommon without the card", KXLIB_FAKE_PEER_WITHOUT_CARD, "Begin\r\nkxcommon.dll not assigned\r\nEnd\r\n"},
      {"no kxcommon", nullptr, "Begin\r\nLibHandle = 0\r\nEnd\r\n"},
  };
  Settings().WriteBool("Print", "PrintCard", true);
  Settings().WriteString("Plugins", "Event1", "after.so");
  std::filesystem::create_directories(dataPath_ + "Plugins");
  std::filesystem::create_symlink(KXLIB_FAKE_PEER, dataPath_ + "Plugins/after.so");
  Load();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dataPath_ + "Logs");
    std::filesystem::remove(programPath_ + platform::SharedLibraryFileName("kxcommon"));
    if (c.kxcommon) InstallLibrary(c.kxcommon, platform::SharedLibraryFileName("kxcommon"));
    std::filesystem::remove(trace_);
    TLogRecord record = Record("1", kLogFlagOutgoing, dataPath_ + "out.kxf");
    int32_t serial = writeReport_(&record);
    ASSERT_GT(serial, 0);
    EXPECT_EQ(ReadText(dataPath_ + "Logs/print1.log"), c.trace);
    // The plug-ins run all the same.
    ASSERT_TRUE(WaitFor([&] { return ReadText(trace_).find("AfterSession " + std::to_string(serial)) != std::string::npos; }));
  }
}

// A document in the suite's TIFF kind with its description entry, or a .kxf.
void WriteFaxDocument(const std::string& path, const std::string& description, bool tiff) {
  std::string bytes(260, '\0');
  if (tiff) {
    bytes.replace(0, 4, std::string("II\x2A\x00", 4));
    bytes[8] = static_cast<char>(270 & 0xFF);
    bytes[9] = static_cast<char>(270 >> 8);
  }
  std::string text = platform::Utf8ToCp1251(description);
  bytes.replace(tiff ? 20 : 12, text.size(), text);
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST_F(KxLibLibrary, OutgoingTiffOrPdfWithoutDescriptionGetsTheDocuments) {
  InstallPeers();
  Settings().WriteString("Plugins", "Event1", "after.so");
  std::filesystem::create_directories(dataPath_ + "Plugins");
  std::filesystem::create_symlink(KXLIB_FAKE_PEER, dataPath_ + "Plugins/after.so");
  const std::string longText(70, 'd');
  WriteFaxDocument(dataPath_ + "out.tif", "Счёт за май", true);
  WriteFaxDocument(dataPath_ + "long.tif", longText, true);
  WriteFaxDocument(dataPath_ + "out.kxf", "Договор", false);
  WriteFaxDocument(dataPath_ + "in.tif", "Входящий", true);
  Load();
  const struct {
    const char* file;
    uint16_t flags;
    std::string description;
  } cases[] = {
      {"out.tif", kLogFlagOutgoing, "Счёт за май"},
      {"long.tif", kLogFlagOutgoing, longText.substr(0, 63)},
      {"out.kxf", kLogFlagOutgoing, ""},
      // An incoming .tif is described for the plug-ins only.
      {"in.tif", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TLogRecord record = Record("1", c.flags, dataPath_ + c.file);
    int32_t serial = writeReport_(&record);
    ASSERT_GT(serial, 0);
    TLogBookImage image = ReadBack();
    EXPECT_EQ(platform::Cp1251ToUtf8(FieldText(image.records.back().Description)), c.description);
  }
  ASSERT_TRUE(WaitFor([&] { return ReadText(trace_).find("AfterSession 4") != std::string::npos; }));
  EXPECT_NE(ReadText(trace_).find("AfterSession 4 1 [" + platform::Utf8ToCp1251("Входящий") + "]"), std::string::npos);
}

// The windows of another program (a child process here) hear of a new voice message.
TEST_F(KxLibLibrary, NewVoiceMessageIsAnnouncedToEveryWindow) {
  int ready[2], heard[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(heard), 0);
  pid_t listener = fork();
  ASSERT_GE(listener, 0);
  if (listener == 0) {
    uint32_t notice = platform::RegisterWindowMessage("KXFillNewMessageListMes");
    bool got = false;
    platform::WindowId window = platform::CreateWindow("TTestListener", "listener",
        [&](platform::WindowId w, uint32_t message, uint64_t wParam, int64_t lParam) -> int64_t {
          if (message == notice && wParam == 0 && lParam == 0) got = true;
          return platform::DefWindowProc(w, message, wParam, lParam);
        });
    char ok = window != 0 ? 1 : 0;
    if (write(ready[1], &ok, 1) != 1) _exit(2);
    WaitFor([&] {
      int exitCode = 0;
      platform::DispatchPendingMessages(&exitCode);
      return got;
    });
    char done = got ? 1 : 0;
    if (write(heard[1], &done, 1) != 1) _exit(2);
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 1);
  Load();
  std::ofstream(dataPath_ + "msg.wav") << "RIFF";
  TLogRecord record = Record("1", 0, dataPath_ + "msg.wav");
  EXPECT_GT(writeReport_(&record), 0);
  pollfd fd {heard[0], POLLIN, 0};
  ASSERT_EQ(poll(&fd, 1, 20000), 1);
  char got = 0;
  ASSERT_EQ(read(heard[0], &got, 1), 1);
  EXPECT_EQ(got, 1);
  int status = 0;
  waitpid(listener, &status, 0);
}

// A process of the test that reports to it through a pipe and hears from it through another.
// Every wait on it is bounded, it ends when the test lets go of its pipe, and one still running
// when the test ends is killed.
class TChildProcess {
 public:
  // `body` gets the pipe ends (to the test, from the test); its result is the exit code, given
  // through exit(), so that the child ends as a program does.
  explicit TChildProcess(const std::function<int(int toTest, int fromTest)>& body) {
    int up[2], down[2];
    if (pipe(up) != 0 || pipe(down) != 0) return;
    fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      close(up[0]);
      close(down[1]);
      std::exit(body(up[1], down[0]));
    }
    close(up[1]);
    close(down[0]);
    fromChild_ = up[0];
    toChild_ = down[1];
  }
  ~TChildProcess() {
    if (toChild_ >= 0) close(toChild_);
    if (fromChild_ >= 0) close(fromChild_);
    if (pid_ > 0) Wait(10s);
  }
  bool Started() const { return pid_ > 0; }

  bool Tell(char c) const { return write(toChild_, &c, 1) == 1; }
  // The next byte the child tells; 0 when none comes within `limit`.
  char Hear(std::chrono::seconds limit) const {
    pollfd fd {fromChild_, POLLIN, 0};
    char c = 0;
    if (poll(&fd, 1, static_cast<int>(std::chrono::milliseconds(limit).count())) != 1 || read(fromChild_, &c, 1) != 1)
      return 0;
    return c;
  }
  // The exit code; -1 when the child has not ended within `limit` (it is killed then).
  int Wait(std::chrono::seconds limit) {
    if (pid_ <= 0) return -1;
    int status = 0;
    bool ended = WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
    if (!ended) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // For the child: the next byte from the test, 0 when the test has let go.
  static char HearTest(int fromTest) {
    char c = 0;
    return read(fromTest, &c, 1) == 1 ? c : 0;
  }
  static bool TellTest(int toTest, char c) { return write(toTest, &c, 1) == 1; }

 private:
  pid_t pid_ = -1;
  int fromChild_ = -1;
  int toChild_ = -1;
};

// Exit codes of the writer of the test below.
enum TWriterExit {
  kWriterDone = 0,
  kWriterNoLibrary = 10,
  kWriterNotQueued = 11,
  kWriterWroteUnderTheLock = 12,
  kWriterNoActions = 13,
  kWriterNotKept = 14,
  kWriterNeverWritten = 15,
};

// Another program keeps the log book for longer than the writer waits: the record is queued, the
// log book stays as it was while the other holds it, and the record follows once it lets go, with
// its after-session actions. The writer's program then lets kxlib go and ends while the report
// card action is still running (the peer lingers in it): an unload that waited for the action,
// which itself loads and lets go of kxcommon, would never end.
TEST_F(KxLibLibrary, RecordThatFindsTheLogBookHeldIsWrittenWhenItFrees) {
  InstallPeers();
  Settings().WriteBool("Print", "PrintCard", true);
  setenv("KXLIB_PEER_LINGER_MS", "300", 1);

  TChildProcess holder([](int toTest, int fromTest) {
    auto lock = LockLogBook(false);
    if (!TChildProcess::TellTest(toTest, lock ? 'h' : 'f')) return 2;
    TChildProcess::HearTest(fromTest);
    return 0;
  });
  ASSERT_TRUE(holder.Started());
  ASSERT_EQ(holder.Hear(60s), 'h');

  TChildProcess writer([this](int toTest, int) {
    Load();
    if (!writeReport_) return kWriterNoLibrary;
    TLogRecord record = Record("queued", kLogFlagOutgoing, dataPath_ + "out.kxf");
    if (writeReport_(&record) != kReportNoLock) return kWriterNotQueued;
    if (FileExists(LogBook())) return kWriterWroteUnderTheLock;
    TChildProcess::TellTest(toTest, 'q');
    if (!WaitFor([&] { return !TraceLines().empty(); }, 60s)) return kWriterNoActions;
    kxlib_.Unload();
    return kWriterDone;
  });
  ASSERT_TRUE(writer.Started());
  ASSERT_EQ(writer.Hear(60s), 'q');
  EXPECT_TRUE(TraceLines().empty());

  ASSERT_TRUE(holder.Tell('x'));
  EXPECT_EQ(holder.Wait(60s), 0);
  EXPECT_EQ(writer.Wait(60s), kWriterDone) << "-1: the writer's program hung letting kxlib go";
  EXPECT_EQ(TraceLines(), std::vector<std::string> {"PrintCard 1 queued []"});
  TLogBookImage image = ReadBack();
  ASSERT_EQ(image.records.size(), 1u);
  EXPECT_EQ(FieldText(image.records[0].Phone), "queued");
}

// The disk is full: neither the log book nor the queue folder takes the record. The record is
// kept in memory, written once the log book can take it, and its after-session actions run then.
TEST_F(KxLibLibrary, RecordThatAFullDiskRefusesIsKeptAndWrittenOnceThereIsRoom) {
  InstallPeers();
  Settings().WriteBool("Print", "PrintCard", true);
  std::filesystem::create_directories(dataPath_ + "Service");
  std::filesystem::create_symlink("/dev/full", LogBook());
  std::ofstream(dataPath_ + "Service/LogQueue").close();  // a file where the queue folder would be made

  TChildProcess writer([this](int toTest, int fromTest) {
    Load();
    if (!writeReport_) return kWriterNoLibrary;
    TLogRecord record = Record("full disk", kLogFlagOutgoing, dataPath_ + "out.kxf");
    if (writeReport_(&record) != kReportKept) return kWriterNotKept;
    TChildProcess::TellTest(toTest, 'k');
    TChildProcess::HearTest(fromTest);
    if (!WaitFor([&] { return ReadBack().records.size() == 1; }, 60s)) return kWriterNeverWritten;
    if (!WaitFor([&] { return !TraceLines().empty(); }, 60s)) return kWriterNoActions;
    return kWriterDone;
  });
  ASSERT_TRUE(writer.Started());
  ASSERT_EQ(writer.Hear(60s), 'k') << "the writer ended with " << writer.Wait(60s);
  std::this_thread::sleep_for(1500ms);  // the writer has tried again meanwhile
  EXPECT_TRUE(TraceLines().empty());

  std::filesystem::remove(LogBook());  // room again
  ASSERT_TRUE(writer.Tell('x'));
  EXPECT_EQ(writer.Wait(60s), kWriterDone);
  TLogBookImage image = ReadBack();
  ASSERT_EQ(image.records.size(), 1u);
  EXPECT_EQ(FieldText(image.records[0].Phone), "full disk");
  EXPECT_EQ(image.records[0].Serial, 1);
  EXPECT_EQ(TraceLines(), std::vector<std::string> {"PrintCard 1 full disk []"});
}

}  // namespace
}  // namespace kx

// libkxcommon.so as its callers use it: loaded by name from the program folder and every export
// bound by name, over a data folder named by the registry stand-in.
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "client/common/ini_file.h"
#include "client/common/short_string.h"
#include "client/kxabon/book_files.h"
#include "client/kxabon/kxabon.h"
#include "client/kxcommon/kxcommon.h"
#include "client/kxcommon/tests/log_book_fixture.h"
#include "platform/binder/binder.h"
#include "platform/ini/ini.h"
#include "platform/msg/msg.h"

namespace kx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Polls every 10 ms until the condition holds or the limit has passed. The condition is tested
// before the clock, so it runs at least once even with a limit of zero.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::seconds limit = 20s) {
  // The steady clock keeps the limit right even if the system time is changed during the wait.
  auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

class KxCommonLibrary : public testing::LogBookFolder {
 protected:
  KxCommonLibrary() {
    programPath_ = root_ + "/bin/";
    fs::create_directories(programPath_);
    fs::create_directories(dataPath_ + "Spool");
    fs::create_directories(dataPath_ + "Logs");
    fs::create_directories(dataPath_ + "PhoneBooks/Service");
    std::string registry = root_ + "/registry.ini";
    platform::IniFile(registry).WriteString("SOFTWARE\\Movra\\MovraFax", "Path", programPath_);
    platform::IniFile(registry).WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", dataPath_);
    // Set once both paths are written, and before any test loads the library or forks, so a child
    // process inherits it as well.
    setenv("KX_REGISTRY_FILE", registry.c_str(), 1);
    // The print program's test double: it notes that it ran.
    std::string fake = programPath_ + "kxprint";
    // Appends one line per start, so the number of lines is the number of runs.
    std::ofstream(fake) << "#!/bin/sh\necho started >> '" << root_ << "/kxprint.ran'\n";
    // A newly written file has no execute permission, and without it the script could not be
    // started.
    chmod(fake.c_str(), 0755);
  }

  // A failed ASSERT here ends only this method. The test body goes on, with export pointers that
  // may still be null.
  void Load() {
    std::string error;
    ASSERT_TRUE(kxcommon_.Load(platform::SharedLibraryFileName("kxcommon"), &error)) << error;
    std::vector<std::string> missing;
    // Pairs each export's name with the pointer it fills. A name that cannot be found ends up in
    // the missing list.
    platform::SharedLibrary::Export exports[] = {
        platform::SharedLibrary::Slot("SearchAbonent", searchAbonent_),
        platform::SharedLibrary::Slot("SearchPhoneInPhonebook", searchPhoneInPhonebook_),
        platform::SharedLibrary::Slot("ClearNewAttrEx", clearNewAttrEx_),
        platform::SharedLibrary::Slot("SetNewAttr", setNewAttr_),
        platform::SharedLibrary::Slot("TrashLogBook", trashLogBook_),
        platform::SharedLibrary::Slot("PrintFaxPage", printFaxPage_),
        platform::SharedLibrary::Slot("PrintFaxPageEx", printFaxPageEx_),
        platform::SharedLibrary::Slot("OpenPrintRecFax", openPrintRecFax_),
    };
    // The message is put together only when the assertion fails, so missing[0] is not touched
    // while the list is empty.
    ASSERT_TRUE(kxcommon_.BindAll(exports, &missing)) << missing.size() << " missing, first " << missing[0];
  }

  std::string programPath_;
  platform::SharedLibrary kxcommon_;
  std::remove_pointer_t<SearchAbonentProc>* searchAbonent_ = nullptr;
  std::remove_pointer_t<SearchPhoneInPhonebookProc>* searchPhoneInPhonebook_ = nullptr;
  std::remove_pointer_t<ClearNewAttrExProc>* clearNewAttrEx_ = nullptr;
  std::remove_pointer_t<SetNewAttrProc>* setNewAttr_ = nullptr;
  std::remove_pointer_t<TrashLogBookProc>* trashLogBook_ = nullptr;
  std::remove_pointer_t<PrintFaxPageProc>* printFaxPage_ = nullptr;
  std::remove_pointer_t<PrintFaxPageExProc>* printFaxPageEx_ = nullptr;
  std::remove_pointer_t<OpenPrintRecFaxProc>* openPrintRecFax_ = nullptr;
};

TEST_F(KxCommonLibrary, SearchFindsCallersInBooksMadeByThePhoneBookLibrary) {
  platform::SharedLibrary kxabon;
  std::string error;
  // The phone book library is loaded only to make the book, so the search runs on a file in the
  // format its real writer produces.
  ASSERT_TRUE(kxabon.Load(platform::SharedLibraryFileName("kxabon"), &error)) << error;
  auto* createNewBook = kxabon.Bind<std::remove_pointer_t<Create_NewBookProc>>("Create_NewBook");
  ASSERT_NE(createNewBook, nullptr);
  ASSERT_EQ(createNewBook("office.bkx", 0), -1);
  TAbonRecord record {};
  SetShortString(record.Company, "Office");
  // Stored with a blank and hyphens but searched as "8125551234" below, so the search has to look
  // past the punctuation.
  SetShortString(record.Phone, "812 555-12-34");
  ASSERT_EQ(WriteBookRecord(record, dataPath_ + "PhoneBooks/office.bkx", -1, 1), 1);

  Load();
  // Filled beforehand, so that the path found below is known to have been written by the search.
  char book[256] = "unchanged";
  TAbonRecord entry;
  EXPECT_EQ(searchAbonent_("Office [8125551234]", book, &entry, 0), 10);
  EXPECT_EQ(std::string(book), dataPath_ + "PhoneBooks/office.bkx");
  EXPECT_EQ(ShortStringText(entry.Company), "Office");
  EXPECT_EQ(searchAbonent_("5551234", book, &entry, 0), 0);
  EXPECT_EQ(searchAbonent_("0000", book, &entry, 0), -1);
  // A search without a match clears the buffer, so the path from the earlier hit does not linger.
  EXPECT_EQ(std::string(book), "");
  // The caller may pass null for the entry when only the result matters.
  EXPECT_EQ(searchPhoneInPhonebook_("8125551234", (dataPath_ + "PhoneBooks/office.bkx").c_str(), nullptr), 1);
}

// The windows of another program (a child process here) hear of the change before and after the
// record is rewritten.
TEST_F(KxCommonLibrary, MarkChangesReachEveryWindowAroundTheRewrite) {
  // The record starts with the mark set, so clearing it is a real change.
  WriteLogBook({Record(1, "/in/a.wav", TLogDateTime{2024, 1, 1, 0, 0, 0}, kLogFlagNew)});
  // Both pipes run from the child to the parent and must exist before the fork: one says that the
  // window is up, the other carries the messages it hears.
  int ready[2], heard[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(heard), 0);
  pid_t listener = fork();
  ASSERT_GE(listener, 0);
  if (listener == 0) {
    // Registering by name gives the child the numbers under which the library's messages arrive.
    uint32_t begin = platform::RegisterWindowMessage("KXChangeNewAttrMesBegin");
    uint32_t end = platform::RegisterWindowMessage("KXChangeNewAttrMesEnd");
    int count = 0;
    platform::WindowId window = platform::CreateWindow("TTestListener", "listener",
        [&](platform::WindowId w, uint32_t message, uint64_t wParam, int64_t lParam) -> int64_t {
          if (message == begin || message == end) {
            // The registered numbers are replaced by 1 and 2, so the parent can compare without
            // registering the names itself.
            platform::Msg m{w, message == begin ? 1u : 2u, wParam, lParam};
            if (write(heard[1], &m, sizeof m) != sizeof m) _exit(2);
            ++count;
          }
          return platform::DefWindowProc(w, message, wParam, lParam);
        });
    char ok = window != 0 ? 1 : 0;
    // Sent only after the window was created. If the parent changed a mark earlier, the first
    // message could be missed.
    if (write(ready[1], &ok, 1) != 1) _exit(2);
    WaitFor([&] {
      int exitCode = 0;
      platform::DispatchPendingMessages(&exitCode);
      // Two mark changes with a begin and an end each make four messages. If some never come,
      // WaitFor's limit still lets the child finish.
      return count >= 4;
    });
    // _exit skips destructors and exit handlers, so the child neither removes the test folder nor
    // reports test results of its own.
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 1);
  Load();
  // Waits up to 20 seconds for one whole message, so a missing one fails the test instead of
  // hanging it.
  auto next = [&](platform::Msg& m) {
    pollfd fd {heard[0], POLLIN, 0};
    return poll(&fd, 1, 20000) == 1 && read(heard[0], &m, sizeof m) == sizeof m;
  };
  clearNewAttrEx_("/in/a.wav", 0);
  platform::Msg m {};
  ASSERT_TRUE(next(m));
  EXPECT_EQ(m.message, 1u);  // begin
  EXPECT_EQ(m.wParam, 2u);   // mark cleared, voice message
  EXPECT_EQ(m.lParam, 1);
  ASSERT_TRUE(next(m));
  EXPECT_EQ(m.message, 2u);  // end, after the rewrite
  // Read only after the end message has arrived, when the rewrite is complete.
  EXPECT_EQ(ReadBack(LogBook()).records[0].Flags & kLogFlagNew, 0);
  // No file name is given this time, and the record still gets its mark back. The expected wParam
  // is 3 instead of 2, because the mark is now set and not cleared.
  setNewAttr_(nullptr, 1, 1);
  ASSERT_TRUE(next(m));
  EXPECT_EQ(m.wParam, 3u);
  ASSERT_TRUE(next(m));
  EXPECT_EQ(ReadBack(LogBook()).records[0].Flags & kLogFlagNew, kLogFlagNew);
  int status = 0;
  // Collects the child, which leaves its loop after the fourth message.
  EXPECT_EQ(waitpid(listener, &status, 0), listener);
}

TEST_F(KxCommonLibrary, PrintJobsAreHandedToThePrintProgram) {
  std::string fax = root_ + "/in.tif";
  std::ofstream(fax) << "fax";
  TIniFile(dataPath_ + "movrafax.ini").WriteBool("Print", "ManRecPrint", true);
  Load();
  EXPECT_EQ(printFaxPage_(fax.c_str(), 2), -1);
  EXPECT_EQ(printFaxPageEx_(fax.c_str(), 0, "Office printer", 1), -1);
  EXPECT_EQ(openPrintRecFax_(Record(1, fax, TLogDateTime{2024, 1, 1, 0, 0, 0})), -1);
  // Each of the three calls leaves exactly one file in the spool folder. A directory_iterator
  // skips the dot entries, so they do not count.
  EXPECT_EQ(std::distance(fs::directory_iterator(dataPath_ + "Spool"), fs::directory_iterator()), 3);
  // The print program runs as a process of its own, so its notes may appear after the calls have
  // returned. The lines are identical, so the order of the starts does not matter.
  EXPECT_TRUE(WaitFor([&] {
    std::string ran;
    return ReadWholeFile(root_ + "/kxprint.ran", ran) && ran == "started\nstarted\nstarted\n";
  }));
}

TEST_F(KxCommonLibrary, TrashArchivesOldRecords) {
  // The years lie far on either side of the 30-day limit, so the outcome does not depend on the
  // day the test runs.
  WriteLogBook({Record(1, "", TLogDateTime{2001, 1, 1, 0, 0, 0}), Record(2, "", TLogDateTime{2100, 1, 1, 0, 0, 0})});
  TIniFile(dataPath_ + "movrafax.ini").WriteInteger("Report", "KeepDays", 30);
  Load();
  EXPECT_EQ(trashLogBook_(), -1);
  EXPECT_EQ(ReadBack(LogBook()).records.size(), 1u);
  // The first call has already moved the old record out, so a second one finds nothing to archive
  // and returns 0.
  EXPECT_EQ(trashLogBook_(), 0);
}

}  // namespace
}  // namespace kx

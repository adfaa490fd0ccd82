// libkxabon.so as the phone book program uses it: loaded by name, its exports bound by name, over
// a data folder named by the registry stand-in.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "client/common/record_file.h"
#include "client/common/short_string.h"
#include "client/kxabon/book_files.h"
#include "client/kxabon/kxabon.h"
#include "platform/binder/binder.h"
#include "platform/ini/ini.h"
#include "platform/msg/msg.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// Runs the real library in a small world of its own: a fresh temporary root for each test, holding
// the data folder, the runtime folder and the registry file. The folders and both environment
// variables are set up before the library is loaded, so code that runs on loading already finds
// them.
class KxAbonLibrary : public ::testing::Test {
 protected:
  KxAbonLibrary() {
    char pattern[] = "/tmp/kxabonlib-XXXXXX";
    root_ = mkdtemp(pattern);
    data_ = root_ + "/data/";
    fs::create_directories(data_ + "PhoneBooks/Service");
    fs::create_directories(root_ + "/run");
    setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
    std::string registry = root_ + "/registry.ini";
    platform::IniFile(registry).WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", data_);
    setenv("KX_REGISTRY_FILE", registry.c_str(), 1);
    std::string error;
    EXPECT_TRUE(library_.Load(platform::SharedLibraryFileName("kxabon"), &error)) << error;
    update_ = library_.Bind<std::remove_pointer_t<UpdatePhoneBookProc>>("UpdatePhoneBook");
    create_ = library_.Bind<std::remove_pointer_t<Create_NewBookProc>>("Create_NewBook");
    delete_ = library_.Bind<std::remove_pointer_t<DelRecBookProc>>("DelRecBook");
  }
  ~KxAbonLibrary() override { fs::remove_all(root_); }

  // Counts whole records with the book's header among them, so a new book gives 1. The division
  // drops a partial record at the end.
  size_t Records(const std::string& path) { return fs::file_size(path) / kBookRecordSize; }

  std::string root_, data_;
  platform::SharedLibrary library_;
  std::remove_pointer_t<UpdatePhoneBookProc>* update_ = nullptr;
  std::remove_pointer_t<Create_NewBookProc>* create_ = nullptr;
  std::remove_pointer_t<DelRecBookProc>* delete_ = nullptr;
};

TEST_F(KxAbonLibrary, BooksAreMadeFilledFromTransferFilesAndThinned) {
  ASSERT_TRUE(update_ && create_ && delete_);
  ASSERT_EQ(create_("clients.bkx", 0), -1);
  std::string book = data_ + "PhoneBooks/clients.bkx";
  EXPECT_EQ(Records(book), 1u);

  std::string transfer = root_ + "/clients.tkx";
  std::string bytes;
  for (int i = 0; i < 5; ++i) {
    TAbonTransferRecord item {};
    SetShortString(item.Record.Company, "c" + std::to_string(i));
    // All five records carry -1 and the book is expected to grow by five, from 1 record to 6, so
    // -1 adds a record instead of replacing one.
    item.TargetIndex = -1;
    bytes.append(reinterpret_cast<const char*>(&item), sizeof item);
  }
  ASSERT_TRUE(ReplaceFileAtomically(transfer, bytes));
  update_(transfer.c_str(), 0);
  EXPECT_FALSE(fs::exists(transfer));
  EXPECT_EQ(Records(book), 6u);

  TIdPair pairs[] = {{2, 20}, {4, 40}};
  // Two of the six records go, which leaves four, and the result is the second number of the last
  // pair, 40. The .bak copy keeps the six records from before the deletion.
  EXPECT_EQ(delete_("clients.bkx", pairs, 2, 0), 40);
  EXPECT_EQ(Records(book), 4u);
  EXPECT_EQ(Records(data_ + "PhoneBooks/clients.bak"), 6u);
  EXPECT_EQ(delete_("clients.bkx", pairs, 0, 0), -1);
  EXPECT_EQ(delete_("missing.bkx", pairs, 2, 0), -1);

  ASSERT_EQ(create_("shared.bkx", 1), -1);
  EXPECT_TRUE(fs::exists(data_ + "PhoneBooks/GlobalBooks/shared.cfg"));
}

// On the network server a new global book is announced to the phone book window.
TEST_F(KxAbonLibrary, NewGlobalBookOnTheServerIsAnnouncedToThePhoneBook) {
  // The fixture has already loaded the library, so the test passes only if this setting is read
  // after loading.
  platform::IniFile(data_ + "movrafax.ini").WriteString("Server", "Server", "1");
  int ready[2], heard[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(heard), 0);
  pid_t phonedesk = fork();
  ASSERT_GE(phonedesk, 0);
  if (phonedesk == 0) {
    bool got = false;
    platform::WindowId window = platform::CreateWindow("TFm1", "MovraFax - phone books",
        [&](platform::WindowId w, uint32_t message, uint64_t wParam, int64_t lParam) -> int64_t {
          if (message == platform::WM_USER + 800) {
            uint64_t value = wParam;
            if (write(heard[1], &value, sizeof value) != sizeof value) _exit(2);
            got = true;
          }
          return platform::DefWindowProc(w, message, wParam, lParam);
        });
    // Reports the window before the parent creates the book; otherwise the announcement could go
    // out with no window there to receive it.
    char ok = window != 0;
    if (write(ready[1], &ok, 1) != 1) _exit(2);
    // At least 20 seconds of polling at 10 ms a round, in line with the parent's wait of 20000 ms.
    for (int i = 0; i < 2000 && !got; ++i) {
      int exitCode = 0;
      platform::DispatchPendingMessages(&exitCode);
      usleep(10000);
    }
    // _exit skips destructors, so the child doesn't run the fixture's cleanup and delete the
    // folder the parent still uses.
    _exit(got ? 0 : 1);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 1);
  ASSERT_EQ(create_("team.bkx", 1), -1);
  pollfd fd {heard[0], POLLIN, 0};
  ASSERT_EQ(poll(&fd, 1, 20000), 1);
  // Starts at 99 so that the 0 expected below must have come through the pipe.
  uint64_t wParam = 99;
  ASSERT_EQ(read(heard[0], &wParam, sizeof wParam), static_cast<ssize_t>(sizeof wParam));
  EXPECT_EQ(wParam, 0u);
  int status = 0;
  EXPECT_EQ(waitpid(phonedesk, &status, 0), phonedesk);
}

}  // namespace
}  // namespace kx

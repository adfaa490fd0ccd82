// libkxabon.so as the phone book program uses it: loaded by name, its exports bound by name, over
// a data folder named by the registry stand-in.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>

#include "client/common/record_file.h"
#include "client/common/short_string.h"
#include "client/kxabon/book_files.h"
#include "client/kxabon/kxabon.h"
#include "platform/binder/binder.h"
#include "platform/ini/ini.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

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
    item.TargetIndex = -1;
    bytes.append(reinterpret_cast<const char*>(&item), sizeof item);
  }
  ASSERT_TRUE(ReplaceFileAtomically(transfer, bytes));
  update_(transfer.c_str(), 0);
  EXPECT_FALSE(fs::exists(transfer));
  EXPECT_EQ(Records(book), 6u);

  TIdPair pairs[] = {{2, 20}, {4, 40}};
  EXPECT_EQ(delete_("clients.bkx", pairs, 2, 0), 40);
  EXPECT_EQ(Records(book), 4u);
  EXPECT_EQ(Records(data_ + "PhoneBooks/clients.bak"), 6u);
  EXPECT_EQ(delete_("clients.bkx", pairs, 0, 0), -1);
  EXPECT_EQ(delete_("missing.bkx", pairs, 2, 0), -1);

  ASSERT_EQ(create_("shared.bkx", 1), -1);
  EXPECT_TRUE(fs::exists(data_ + "PhoneBooks/GlobalBooks/shared.cfg"));
}

}  // namespace
}  // namespace kx

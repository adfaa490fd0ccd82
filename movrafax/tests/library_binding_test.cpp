/*
 * Binds the shared libraries from a temporary folder of links, with all five present and with one
 * of them left out. WT_BindCore fills Core from kxcore32 and comes first; WT_BindLibraries then
 * loads the other four. The bindings are global, so the fixture frees them after each test, and
 * its message box double collects the errors.
 */
#include "movrafax/library_binding.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "client/common/message_dialogs.h"
#include "client/common/tests/lang_test_support.h"

namespace movrafax {
namespace {

// A program folder with links to the built libraries, leaving out `missing`.
class ProgramFolder {
 public:
  // An empty name matches no library, so all five are linked.
  explicit ProgramFolder(const std::string& missing) {
    for (const char* name : {"kxcore32", "kxcovpg", "kxcommon", "kxttable", "kxlib"}) {
      std::string file = platform::SharedLibraryFileName(name);
      if (name != missing)
        std::filesystem::create_symlink(std::string(KX_PROGRAM_DIR) + "/" + file, folder_.path() + file);
    }
  }
  const std::string& path() const { return folder_.path(); }

 private:
  kx::testing::LangFolder folder_;
};

class LibraryBindingTest : public ::testing::Test {
 protected:
  LibraryBindingTest() {
    kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& request) {
      boxes.push_back(request.text);
      return kx::mrOk;
    });
  }
  ~LibraryBindingTest() override {
    kx::SetMessageBoxDouble({});
    WT_FreeLibraries();
  }
  std::vector<std::string> boxes;
};

TEST_F(LibraryBindingTest, EveryLibraryPresentBindsTheExports) {
  ProgramFolder folder("");
  ASSERT_TRUE(WT_BindCore(folder.path()));
  ASSERT_TRUE(WT_BindLibraries(folder.path()));
  EXPECT_TRUE(boxes.empty());
  EXPECT_NE(Core.KXOpenFileMapping, nullptr);
  EXPECT_NE(Core.GetChipParam, nullptr);
  EXPECT_NE(Client.ClearNewAttrEx, nullptr);
  EXPECT_TRUE(CoverPreviewAvailable);
  ASSERT_NE(Client.Get_size_spis, nullptr);
  EXPECT_EQ(Client.Get_size_spis(), 0);
  EXPECT_EQ(Client.Set_time_tabl(0, 0, 0, 1), -1);
  EXPECT_FALSE(WT_ErrorText(15).empty());
}

TEST_F(LibraryBindingTest, AMissingLibraryFailsTheBindingWithItsName) {
  for (const char* missing : {"kxcovpg", "kxcommon", "kxttable", "kxlib"}) {
    boxes.clear();
    // Drops the libraries bound in the previous round, so that this round can't succeed on them.
    WT_FreeLibraries();
    ProgramFolder folder(missing);
    ASSERT_TRUE(WT_BindCore(folder.path())) << missing;
    EXPECT_FALSE(WT_BindLibraries(folder.path())) << missing;
    ASSERT_EQ(boxes.size(), 1u) << missing;
    EXPECT_EQ(boxes[0], "Ошибка при загрузке " + platform::SharedLibraryFileName(missing));
  }
}

TEST_F(LibraryBindingTest, WithoutKxcore32TheCoreBindingFailsSilently) {
  ProgramFolder folder("kxcore32");
  EXPECT_FALSE(WT_BindCore(folder.path()));
  EXPECT_TRUE(boxes.empty());
  // Holds only if nothing stays bound from an earlier test, which the fixture's destructor sees
  // to.
  EXPECT_EQ(Core.GetChipParam, nullptr);
  EXPECT_EQ(CoreLibraryFile(), "libkxcore32.so");
}

// Nothing is bound here, so the text lookup has to cope without its library and return an empty
// string.
TEST_F(LibraryBindingTest, WithoutKxlibErrorTextsAreEmpty) {
  EXPECT_EQ(WT_ErrorText(15), "");
}

}  // namespace
}  // namespace movrafax

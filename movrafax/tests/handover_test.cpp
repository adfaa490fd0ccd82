/*
 * Passes argument lists through files in the Spool folder and checks what comes out. WriteHandover
 * puts each list in a file of its own, TakeHandovers returns the waiting lists and removes their
 * files, and HandoverDocuments picks the existing files out of a list. A test has to write before
 * it takes, and a second take finds nothing.
 */
#include "movrafax/handover.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "movrafax/tests/settings_fixture.h"

namespace movrafax {
namespace {

namespace fs = std::filesystem;

class HandoverTest : public testing::SettingsFixture {};

TEST_F(HandoverTest, ArgumentsArriveItemByItemOnceAndPrivately) {
  const std::string document = folder_.path() + "a \"quoted\" name.tif";
  std::ofstream(document) << "II*";
  std::string file;
  ASSERT_TRUE(WriteHandover({document, "/SA", "two words"}, &file));
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  std::string second;
  ASSERT_TRUE(WriteHandover({document}, &second));
  EXPECT_NE(second, file);

  auto lists = TakeHandovers();
  ASSERT_EQ(lists.size(), 2u);
  // The lists come back in the order they were written, with quotes and spaces inside an item
  // intact.
  EXPECT_EQ(lists[0], (std::vector<std::string>{document, "/SA", "two words"}));
  EXPECT_EQ(HandoverDocuments(lists[0]), std::vector<std::string>{document});
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(TakeHandovers().empty());
}

TEST_F(HandoverTest, AFileOthersMayWriteOrALinkIsRemovedUnread) {
  const std::string document = folder_.path() + "doc.tif";
  std::ofstream(document) << "II*";
  std::string file;
  ASSERT_TRUE(WriteHandover({document}, &file));
  fs::permissions(file, fs::perms::others_write, fs::perm_options::add);
  fs::create_directories(folder_.path() + "elsewhere");
  std::ofstream(folder_.path() + "elsewhere/x") << document;
  // The link's target names an existing document, so following the link would yield a list and
  // fail the test.
  fs::create_symlink(folder_.path() + "elsewhere/x", folder_.path() + "Spool/parstr-1-1-1.tsk");
  EXPECT_TRUE(TakeHandovers().empty());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(fs::exists(folder_.path() + "elsewhere/x"));
}

TEST_F(HandoverTest, OnlyExistingFilesAreDocuments) {
  fs::create_directories(folder_.path() + "folder");
  EXPECT_TRUE(HandoverDocuments({"/SA", folder_.path() + "folder", folder_.path() + "missing.tif", ""}).empty());
}

}  // namespace
}  // namespace movrafax

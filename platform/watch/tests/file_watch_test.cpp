/*
 * Runs FileWatch on real files in a temporary folder, where each expectation empties the queue for
 * the next step, and on a folder that does not exist.
 */
#include "platform/watch/file_watch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/testing/test_env.h"

namespace platform {
namespace {

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(FileWatch, RewritesReplacementsAndDeletionsOfTheFileAreNoticedAndOtherFilesAreNot) {
  testing::TempFolder folder;
  const std::string file = folder.path() + "/document.tif";
  Write(file, "one");
  FileWatch watch;
  ASSERT_TRUE(watch.Watch(file));
  // "one" was written before the watch began, so no event waits for it.
  EXPECT_FALSE(watch.TakeChanges());

  Write(folder.path() + "/other.tif", "x");
  EXPECT_FALSE(watch.TakeChanges()) << "another file of the folder";

  Write(file, "two");
  EXPECT_TRUE(watch.TakeChanges());
  EXPECT_FALSE(watch.TakeChanges()) << "taken once";

  // Writing new.tmp carries a foreign name; it is the rename onto document.tif that must be
  // noticed.
  Write(folder.path() + "/new.tmp", "three");
  std::filesystem::rename(folder.path() + "/new.tmp", file);
  EXPECT_TRUE(watch.TakeChanges()) << "replaced by a rename";

  std::filesystem::remove(file);
  EXPECT_TRUE(watch.TakeChanges()) << "deleted";
}

TEST(FileWatch, AFolderThatDoesNotExistCannotBeWatched) {
  FileWatch watch;
  EXPECT_FALSE(watch.Watch("/no/such/folder/file.tif"));
  EXPECT_EQ(watch.descriptor(), -1);
  EXPECT_FALSE(watch.TakeChanges());
}

}  // namespace
}  // namespace platform

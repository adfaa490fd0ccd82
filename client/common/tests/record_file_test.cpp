#include "client/common/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace kx {
namespace {

namespace fs = std::filesystem;

struct Folder {
  Folder() {
    char pattern[] = "/tmp/kxrec-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~Folder() { fs::remove_all(path); }
  std::string path;
};

TEST(RecordFile, RecordsAreAddressedByNumberAndPartialTailsIgnored) {
  Folder folder;
  std::string path = folder.path + "/r.dat";
  TRecordFile file(4);
  ASSERT_TRUE(file.Open(path, TRecordFile::Mode::Create));
  ASSERT_TRUE(file.Append("abcd"));
  ASSERT_TRUE(file.Append("efgh"));
  ASSERT_TRUE(file.Write(0, "ABCD"));
  file.Close();
  ASSERT_TRUE(ReplaceFileAtomically(path + "2", "ABCDefghij"));
  TRecordFile second(4);
  ASSERT_TRUE(second.Open(path + "2", TRecordFile::Mode::Read));
  EXPECT_EQ(second.Count(), 2);
  char record[4];
  EXPECT_FALSE(second.Read(2, record));
  ASSERT_TRUE(second.Read(1, record));
  EXPECT_EQ(std::string(record, 4), "efgh");
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, "ABCDefgh");
}

TEST(RecordFile, CreateNewRefusesAnExistingFile) {
  Folder folder;
  TRecordFile file(4);
  ASSERT_TRUE(file.Open(folder.path + "/job", TRecordFile::Mode::CreateNew));
  TRecordFile again(4);
  EXPECT_FALSE(again.Open(folder.path + "/job", TRecordFile::Mode::CreateNew));
  EXPECT_EQ(again.ErrorCode(), EEXIST);
}

TEST(RecordFile, AtomicReplaceKeepsTheModeAndLeavesNoTemporaryFile) {
  Folder folder;
  std::string path = folder.path + "/book.bkx";
  ASSERT_TRUE(ReplaceFileAtomically(path, "old"));
  chmod(path.c_str(), 0640);
  ASSERT_TRUE(ReplaceFileAtomically(path, "new"));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1);
  std::string error;
  EXPECT_FALSE(ReplaceFileAtomically(folder.path + "/missing/x", "y", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace kx

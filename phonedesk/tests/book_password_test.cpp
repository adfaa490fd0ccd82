// Setting and removing a book's password on real book files: what the file holds afterwards,
// byte for byte, and that a failed write changes nothing.
#include "phonedesk/book_password.h"

#include <gtest/gtest.h>

#include "phonedesk/tests/book_fixture.h"

namespace phonedesk {
namespace {

using namespace testing;

class BookPassword : public ::testing::Test {
 protected:
  BookPassword() {
    TSubscriber petrov("Петров", "Иван", "5551234", "5550001", "Рога и копыта");
    petrov.notes = "Звонить после обеда;\r\nвторая строка";
    std::vector<TAbonRecord> records = Subscribers({petrov, {"Сидоров", "", "5559999"}, {"Андреев"}});
    kx::SetShortString(records[1].FilePath, platform::Utf8ToCp1251(top_ / "удалённый файл.tif"));
    WriteBook(book_, records);
    plain_ = Bytes(book_);
    // A .bak of an earlier change, with the records plain.
    fs::copy_file(book_, kx::ChangeFileExt(book_, ".bak"));
  }
  static std::string Bytes(const std::string& path) {
    std::string bytes;
    kx::ReadWholeFile(path, bytes);
    return bytes;
  }
  // Whether any file of the folder holds the plain last name of the first subscriber.
  bool AnyFileHoldsPlainRecords() const {
    const std::string name = platform::Utf8ToCp1251("Петров");
    for (const auto& entry : fs::directory_iterator(top_.path()))
      if (Bytes(entry.path().string()).find(name) != std::string::npos) return true;
    return false;
  }
  platform::testing::TempFolder top_;
  std::string book_ = top_ / "Клиенты.bkx";
  std::string plain_;
  const std::string check_ = kx::MakePasswordCheck(platform::Utf8ToCp1251("пароль"));
};

TEST_F(BookPassword, ASetPasswordScramblesEveryRecordAndLeavesNoPlainCopy) {
  TBookHeader header;
  std::string error;
  ASSERT_TRUE(ChangeBookPassword(book_, check_, &header, &error)) << error;
  TBookHeader stored;
  ASSERT_TRUE(kx::ReadBookRecord(book_, 0, &stored));
  EXPECT_EQ(kx::PasswordCheckOf(stored), check_);
  EXPECT_EQ(check_.size(), 20u);
  EXPECT_EQ(kx::PasswordCheckOf(header), check_);
  EXPECT_TRUE(kx::VerifyPassword(platform::Utf8ToCp1251("пароль"), kx::PasswordCheckOf(stored)));
  EXPECT_EQ(fs::file_size(book_), plain_.size());
  EXPECT_FALSE(AnyFileHoldsPlainRecords());
  EXPECT_FALSE(fs::exists(kx::ChangeFileExt(book_, ".bak")));
  // Read with the book's key, every record is what it was, its missing file's path too.
  const TAbonRecord second = ReadBack(book_, 2);
  EXPECT_EQ(KX_TEXT(second.LastName), "Сидоров");
  EXPECT_EQ(KX_TEXT(second.FilePath), top_ / "удалённый файл.tif");
  EXPECT_EQ(platform::Cp1251ToUtf8(kx::FieldText(ReadBack(book_, 1).Notes)), "Звонить после обеда;\r\nвторая строка");
}

TEST_F(BookPassword, RemovingThePasswordGivesBackTheBookByteForByteAndKeepsTheProtectedOneAsBak) {
  std::string error;
  ASSERT_TRUE(ChangeBookPassword(book_, check_, nullptr, &error)) << error;
  const std::string protectedBook = Bytes(book_);
  ASSERT_TRUE(ChangeBookPassword(book_, "", nullptr, &error)) << error;
  EXPECT_EQ(Bytes(book_), plain_);
  EXPECT_EQ(Bytes(kx::ChangeFileExt(book_, ".bak")), protectedBook);
}

TEST_F(BookPassword, AFailedWriteLeavesTheBookAsItWas) {
  const TWholeFileWriter failing = [](const std::string& path, std::string_view, std::string* error) {
    *error = "disk full: " + path;
    return false;
  };
  std::string error;
  EXPECT_FALSE(ChangeBookPassword(book_, check_, nullptr, &error, failing));
  EXPECT_NE(error.find("disk full"), std::string::npos);
  EXPECT_EQ(Bytes(book_), plain_);
  ASSERT_TRUE(ChangeBookPassword(book_, check_, nullptr, &error)) << error;
  const std::string protectedBook = Bytes(book_);
  EXPECT_FALSE(ChangeBookPassword(book_, "", nullptr, &error, failing));
  EXPECT_EQ(Bytes(book_), protectedBook);
  EXPECT_FALSE(ChangeBookPassword(top_ / "нет такого.bkx", check_, nullptr, &error));
}

}  // namespace
}  // namespace phonedesk

// The small rules of the window: which files a record may open, what the command line asks for,
// and which number a hand-over takes and writes.
#include <gtest/gtest.h>

#include "phonedesk/file_opening.h"
#include "phonedesk/hand_over.h"
#include "phonedesk/start_arguments.h"
#include "phonedesk/tests/book_fixture.h"

namespace phonedesk {
namespace {

using namespace testing;

// The rule is tested on the type's name, the types it descends from and the executable flag
// together, since no one of them decides alone.
TEST(RecordFiles, OnlyDocumentsAndPicturesOpen) {
  struct Case {
    std::string type;
    std::vector<std::string> ancestors;
    bool executable;
    bool opens;
  };
  // A harmless ancestor does not open a file: the shell script and the desktop entry both descend
  // from text/plain and are refused, while the OpenDocument text opens although its parent is
  // application/zip. The last text/plain row differs from the first in its executable flag, and
  // that flag alone turns the answer to no.
  const Case cases[] = {
      {"application/pdf", {}, false, true},
      {"image/jpeg", {}, false, true},
      {"text/plain", {}, false, true},
      {"application/vnd.oasis.opendocument.text", {"application/zip"}, false, true},
      {"application/x-shellscript", {"application/x-executable", "text/plain"}, false, false},
      {"application/x-desktop", {"text/plain"}, false, false},
      {"application/x-executable", {}, false, false},
      {"application/x-sharedlib", {"application/x-executable"}, false, false},
      {"text/x-python3", {"text/x-python", "application/x-executable", "text/plain"}, false, false},
      {"text/plain", {}, true, false},
      {"application/octet-stream", {}, false, false},
  };
  for (const Case& c : cases) EXPECT_EQ(MayOpenRecordFile(c.type, c.ancestors, c.executable), c.opens) << c.type;
}

TEST(StartArguments, AnExistingFileIsABookANumberACode) {
  // Stands in for the file system. The "9" is there as a file so that an argument that could be
  // read as either a number or a path shows which reading comes first.
  auto exists = [](const std::string& path) { return path == "/data/1234.bkx" || path == "9"; };
  struct Case {
    std::vector<std::string> arguments;
    int code;
    std::string book;
  };
  // "8" names no file and becomes code 8, "9" names one and becomes a book with code 0. The last
  // two paths do not exist for the lambda and are still books, so a text that is no number needs
  // no file behind it. Quotes around a path are dropped, and so is a second argument.
  const Case cases[] = {
      {{}, 0, ""},
      {{"8"}, 8, ""},
      {{"12345"}, 12345, ""},
      {{"/data/1234.bkx"}, 0, "/data/1234.bkx"},
      {{"9"}, 0, "9"},
      {{"\"/tmp/a book.bkx\""}, 0, "/tmp/a book.bkx"},
      {{"clients.bkx", "extra"}, 0, "clients.bkx"},
  };
  for (const Case& c : cases) {
    const TStartArguments start = ParseStartArguments(c.arguments, exists);
    EXPECT_EQ(start.code, c.code);
    EXPECT_EQ(start.bookFile, c.book);
  }
  // 99 counts and 10 does not, so the pick codes are no simple range from 8 upwards.
  EXPECT_TRUE(IsPickCode(8) && IsPickCode(9) && IsPickCode(99));
  EXPECT_FALSE(IsPickCode(3) || IsPickCode(10));
}

TEST(HandOver, TheAskedNumberOrAfterYesTheOther) {
  struct Case {
    std::string fax, phone;
    int kind;
    bool yes;
    std::string expected;
    bool asked;
  };
  // Kinds 0 and 2 want the fax number, 1 and 3 the telephone. The question comes up when the
  // wanted number is empty and the other is not: "no" gives an empty result, "yes" the other
  // number. With both empty there is nothing to offer, so nothing is asked.
  const Case cases[] = {
      {"111", "222", 0, false, "111", false}, {"111", "222", 1, false, "222", false},
      {"", "222", 0, true, "222", true},      {"", "222", 2, false, "", true},
      {"111", "", 3, true, "111", true},      {"", "", 0, true, "", false},
  };
  for (const Case& c : cases) {
    bool asked = false;
    const std::string number = ChooseHandOverNumber(RecordOf({"X", "", c.fax, c.phone}), c.kind, [&](int) {
      asked = true;
      return c.yes;
    });
    EXPECT_EQ(number, c.expected) << c.fax << "/" << c.phone << " kind " << c.kind;
    EXPECT_EQ(asked, c.asked);
  }
}

TEST(HandOver, TheTenKeysGoIntoHistoryInOneStep) {
  platform::testing::TempFolder top;
  const std::string settings = top / "movrafax.ini";
  TSubscriber s{"Петров", "Иван", "5551234", "", "Рога и копыта", "495", "7"};
  s.title = "Г-н";
  s.middleName = "Ильич";
  TAbonRecord record = RecordOf(s);
  record.TimeTableGraph = 3;
  // The number goes in as Windows-1251 like the record's own texts. A failed write ends the test
  // here, before ten misleading mismatches.
  ASSERT_TRUE(WriteHandOverKeys(settings, HandOverKeysOf(record, platform::Utf8ToCp1251("5551234"), "/b/Клиенты.bkx")));
  platform::IniFile ini(settings);
  const std::pair<const char*, const char*> expected[] = {
      {"LastPhoneNumber", "5551234"}, {"LastRegion", "495"},    {"LastCountry", "7"},      {"LastCompany", "Рога и копыта"},
      {"LastFam", "Петров"},          {"LastName", "Иван"},      {"LastOth", "Ильич"},      {"LastTitle", "Г-н"},
      {"DefTTable", "3"},             {"LastPhonePath", "/b/Клиенты.bkx"}};
  for (const auto& [key, value] : expected) EXPECT_EQ(ini.ReadString("History", key, "?"), value) << key;
}

}  // namespace
}  // namespace phonedesk

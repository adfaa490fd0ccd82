#include "client/common/abonent_names.h"

#include <gtest/gtest.h>

#include "client/common/short_string.h"
#include "platform/codepage/codepage.h"

namespace kx {
namespace {

TAbonRecord Person(const char* title, const char* family, const char* given, const char* patronymic,
                   const char* company = "") {
  TAbonRecord record {};
  SetShortString(record.Title, platform::Utf8ToCp1251(title));
  SetShortString(record.LastName, platform::Utf8ToCp1251(family));
  SetShortString(record.FirstName, platform::Utf8ToCp1251(given));
  SetShortString(record.MiddleName, platform::Utf8ToCp1251(patronymic));
  SetShortString(record.Company, platform::Utf8ToCp1251(company));
  return record;
}

TEST(AbonentNames, NamesFollowTheOrderLetters) {
  TAbonRecord ivanov = Person("", "Иванов", "Иван", "Иванович", "Ромашка");
  EXPECT_EQ(ComposeAbonentName("tfio", ivanov), "Иванов Иван Иванович");
  EXPECT_EQ(ComposeAbonentName("fxi", ivanov), "Иванов Иван");
  EXPECT_EQ(ComposeAbonentName("tiof", Person("Dr", "Smith", "John", "")), "Dr John Smith");
  EXPECT_EQ(GetAbonentDisplayName("tfio", Person("", "", "", "", "Ромашка")), "Ромашка");
}

TEST(AbonentNames, PhoneNumbersSplitIntoCountryAreaAndNumber) {
  struct Case {
    const char* text;
    const char* country;
    const char* area;
    const char* number;
  } cases[] = {
      {"+7 (812) 1234567", "7", "812", "1234567"},
      {"+7(812)1234567", "7", "812", "1234567"},
      {"8(812)1234567", "", "812", "1234567"},
      {"  (495) 111-22-33", "", "495", "111-22-33"},
      {"1234567", "", "", "1234567"},
      {"+49 301234", "49", "", "301234"},
  };
  for (const Case& c : cases) {
    std::string country = "x", area = "x", number = "x";
    SplitPhoneNumber(c.text, country, area, number);
    EXPECT_EQ(country, c.country) << c.text;
    EXPECT_EQ(area, c.area) << c.text;
    EXPECT_EQ(number, c.number) << c.text;
  }
  EXPECT_EQ(SpaceParentheses("8(812)1"), "8 (812) 1");
  EXPECT_EQ(SpaceParentheses("8 (812) 1"), "8 (812) 1");
}

TEST(AbonentNames, FileNamesCarryNumbersBetweenHashSigns) {
  struct Case {
    const char* name;
    const char* phone;
  } cases[] = {
      {"fax #7_812_1234567# in.tif", "+7 (812) 1234567"},
      {"#1234567#.tif", "1234567"},
      {"one # only.tif", "kept"},
      {"empty ##.tif", "kept"},
      {"#_812_#", "(812)"},
  };
  for (const Case& c : cases) {
    std::string phone = "kept";
    ExtractPhoneFromName(c.name, phone);
    EXPECT_EQ(phone, c.phone) << c.name;
  }
}

}  // namespace
}  // namespace kx

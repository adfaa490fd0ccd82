// What the lists make of their items: composed names, number texts, the order of a sort and the
// letter an alphabet tab finds.
#include "phonedesk/list_items.h"

#include <gtest/gtest.h>

#include "platform/codepage/codepage.h"

namespace phonedesk {
namespace {

std::string W(const std::string& utf8) { return platform::Utf8ToCp1251(utf8); }

TAbItem Item(const std::string& last, const std::string& first = "", const std::string& company = "",
             const std::string& title = "", int32_t recordNo = 0) {
  TAbItem item;
  item.LastName = W(last);
  item.FirstName = W(first);
  item.Company = W(company);
  item.Title = W(title);
  item.RecordNo = recordNo;
  return item;
}

TEST(ListItems, ComposedNameFollowsTheOrderLettersAndTheShownParts) {
  struct Case {
    std::string order;
    int florder;
    std::string expected;
  };
  const Case cases[] = {
      {"tfio", 15, " Иванов Пётр Сидорович "},
      {"tiof", 15, " Пётр Сидорович Иванов "},
      {"tfio", 2, " Пётр "},
      {"tfio", 0, ""},
      {"tfio", 5, " Иванов Сидорович "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::Cp1251ToUtf8(ComposeItemName(W("Иванов"), W("Пётр"), W("Сидорович"), c.order, c.florder)),
              c.expected)
        << c.order << " " << c.florder;
  EXPECT_EQ(ComposeItemName("", "Ann", "", "tfio", 15), " Ann ");
}

TEST(ListItems, NumbersShowTheCodesOnlyWhereTheyAreNotTheUsersOwn) {
  struct Case {
    std::string country, area, number;
    int mode;
    std::string expected;
  };
  const TListRules rules;  // own country 7, area 812
  const Case cases[] = {
      {"7", "812", "1234567", 0, "1234567"},
      {"49", "30", "1234567", 0, "+49 (30) 1234567"},
      {"7", "495", "1234567", 1, "(495) 1234567"},
      {"7", "812", "1234567", 10, "+7 (812) 1234567"},
      {"7", "812", "1234567", 20, "1234567"},
      {"49", "", "555", 0, "+49  () 555"},
      {"7", "", "555", 0, "+7 () 555"},
      {"", "", "555", 0, "555"},
      {"49", "30", "", 0, ""},
  };
  for (const Case& c : cases) {
    TAbItem item;
    item.CountryCode = c.country;
    item.AreaCode = c.area;
    (c.mode % 2 == 0 ? item.Fax : item.Phone) = c.number;
    EXPECT_EQ(FormatItemNumber(item, c.mode, rules), c.expected) << c.country << " " << c.area << " mode " << c.mode;
  }
}

std::vector<std::string> LastNames(const std::vector<TAbItem>& items) {
  std::vector<std::string> names;
  for (const TAbItem& item : items) names.push_back(platform::Cp1251ToUtf8(item.LastName + "/" + item.FirstName));
  return names;
}

TEST(ListItems, SortByNameUsesTheLeadingPartThenTheOtherAndDescendingReverses) {
  std::vector<TAbItem> items = {Item("Петров", "Борис"), Item("иванов", "Яков"), Item("Ёлкин", "Ян"),
                                Item("Иванов", "Антон"), Item("Егоров", "")};
  TListRules rules;
  SortItems(items, 2, rules);
  EXPECT_EQ(LastNames(items),
            (std::vector<std::string>{"Егоров/", "Ёлкин/Ян", "Иванов/Антон", "иванов/Яков", "Петров/Борис"}));
  SortItems(items, 12, rules);
  EXPECT_EQ(LastNames(items).front(), "Петров/Борис");
  // First names lead when the last name is not shown.
  rules.florder = 2;
  SortItems(items, 2, rules);
  EXPECT_EQ(LastNames(items).front(), "Егоров/");
  EXPECT_EQ(LastNames(items)[1], "Иванов/Антон");
  EXPECT_EQ(SortCaptionWord(2, rules), 3);
  rules.florder = 15;
  EXPECT_EQ(SortCaptionWord(2, rules), 2);
  EXPECT_EQ(SortCaptionWord(15, rules), 6);
}

TEST(ListItems, LeadingDelimitersAreIgnoredUnlessAskedAndCaseOnlyWithSreg) {
  TListRules rules;
  EXPECT_EQ(CompareItems(Item("", "", "(Alpha)"), Item("", "", "Alpha)"), 3, rules), 0);
  rules.sdelim = true;
  EXPECT_LT(CompareItems(Item("", "", "(Alpha)"), Item("", "", "Alpha)"), 3, rules), 0);
  rules.sdelim = false;
  EXPECT_EQ(CompareItems(Item("", "", "", "dr"), Item("", "", "", "Dr"), 1, rules), 0);
  rules.sreg = true;
  EXPECT_LT(CompareItems(Item("", "", "", "dr"), Item("", "", "", "Dr"), 1, rules), 0);
  EXPECT_GT(CompareItems(Item("", "", "", "dr"), Item("", "", "", "Dr"), 11, rules), 0);
}

TEST(ListItems, LetterIsTheFirstLetterOrDigitOfTheKeyButNotItsLast) {
  const TListRules rules;
  EXPECT_EQ(ItemLetter(Item("иванов"), 2, rules, true), static_cast<unsigned char>(W("И")[0]));
  EXPECT_EQ(ItemLetter(Item("'Smith"), 2, rules, true), 'S');
  EXPECT_EQ(ItemLetter(Item("X"), 2, rules, true), 0);
  TAbItem foreign;
  foreign.Fax = "5551234";
  foreign.CountryCode = "49";
  foreign.AreaCode = "30";
  EXPECT_EQ(ItemLetter(foreign, 4, rules, true), '4');
  EXPECT_EQ(ItemLetter(foreign, 4, rules, false), '5');
}

TEST(ListItems, TabFindsTheFirstItemOfItsLetterOrTheNearestPlace) {
  std::vector<TAbItem> items;
  for (const char* name : {"Adams", "Baker", "Brown", "Bush", "Clark", "Evans", "Evers", "Young"})
    items.push_back(Item(name));
  const TListRules rules;
  SortItems(items, 2, rules);
  EXPECT_EQ(FindTabPosition(items, 'B', 2, rules), 1);
  EXPECT_EQ(FindTabPosition(items, 'E', 2, rules), 5);
  EXPECT_EQ(FindTabPosition(items, 'A', 2, rules), 0);
  const int nearest = FindTabPosition(items, 'D', 2, rules);
  EXPECT_TRUE(nearest == 4 || nearest == 5) << nearest;
  SortItems(items, 12, rules);
  EXPECT_EQ(FindTabPosition(items, 'B', 12, rules), 4);
  EXPECT_EQ(FindTabPosition({}, 'B', 2, rules), -1);
  EXPECT_EQ(AlphabetTabs("AB", false), "1234567890AB");
  EXPECT_EQ(AlphabetTabs("AB", true), "1234567890");
}

TEST(ListItems, RecordNumberFindsItsItemAfterASort) {
  std::vector<TAbItem> items = {Item("Zed", "", "", "", 1), Item("Abe", "", "", "", 2)};
  SortItems(items, 2, TListRules());
  EXPECT_EQ(FindItemByRecordNo(items, 1), 1);
  EXPECT_EQ(FindItemByRecordNo(items, 9), -1);
}

}  // namespace
}  // namespace phonedesk

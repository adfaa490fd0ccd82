#include <gtest/gtest.h>

#include "kxdrv32/core/settings/engine_settings.h"
#include "platform/codepage/codepage.h"

namespace {

struct ScanCase {
  const char* what;
  std::string_view text;
  const char* section;
  const char* key;
  int n;
  const char* expected;  // "<default>" when the default must come back
};

// The scanner's rules, case by case.
const ScanCase kCases[] = {
    {"plain key", "[Receive1]\r\nRings=3\r\n", "Receive1", "Rings", 255, "3"},
    {"section and key in any case", "[RECEIVE1]\r\nrings=3\r\n", "Receive1", "Rings", 255, "3"},
    {"blanks before =", "[Receive1]\r\nRings  \t=3\r\n", "Receive1", "Rings", 255, "3"},
    {"leading blanks of the line", "[Receive1]\r\n   Rings=3\r\n", "Receive1", "Rings", 255, "3"},
    {"leading blanks of the value dropped, trailing kept", "[A]\r\nK=  x y  \r\n", "A", "K", 255, "x y  "},
    {"quotes stay", "[A]\r\nK=\"x\"\r\n", "A", "K", 255, "\"x\""},
    {"value cut to n", "[A]\r\nK=abcdef\r\n", "A", "K", 3, "abc"},
    {"empty value is empty, not the default", "[A]\r\nK=\r\n", "A", "K", 255, ""},
    {"key is a prefix of another key", "[A]\r\nKey2=1\r\nKey=2\r\n", "A", "Key", 255, "2"},
    {"key followed by text before =", "[A]\r\nKey x=1\r\n", "A", "Key", 255, "<default>"},
    {"next section ends the search", "[A]\r\n[B]\r\nK=1\r\n", "A", "K", 255, "<default>"},
    {"only the first section of a name", "[A]\r\nJ=1\r\n[A]\r\nK=2\r\n", "A", "K", 255, "<default>"},
    {"first key of a name", "[A]\r\nK=1\r\nK=2\r\n", "A", "K", 255, "1"},
    {"section at the start after blanks", "  [A]\nK=1\n", "A", "K", 255, "1"},
    {"header after blanks on its line", "[B]\nX=1\n   [A]\nK=1\n", "A", "K", 255, "1"},
    {"bracket inside a value is no header", "[B]\nX=[A]\nK=1\n", "A", "K", 255, "<default>"},
    {"LF line ends", "[A]\nK=1\nL=2\n", "A", "L", 255, "2"},
    {"CR line ends", "[A]\rK=1\rL=2\r", "A", "L", 255, "2"},
    {"LF CR line ends", "[A]\n\rK=1\n\rL=2\n\r", "A", "L", 255, "2"},
    {"last line without an end", "[A]\r\nK=1", "A", "K", 255, "1"},
    {"a zero byte ends the text", std::string_view("[A]\r\nJ=1\r\n\0K=2\r\n", 16), "A", "K", 255, "<default>"},
    {"missing section", "", "A", "K", 255, "<default>"},
    {"section name is a prefix of another", "[A1]\r\nK=1\r\n", "A", "K", 255, "<default>"},
};

TEST(FindIniText, FollowsTheScanRules) {
  for (const ScanCase& c : kCases) {
    SCOPED_TRACE(c.what);
    std::string out;
    int n = FindIniText(c.section, c.key, "<default>", out, c.n, c.text);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(n, static_cast<int>(std::string_view(c.expected).size()));
  }
}

TEST(FindIniText, ConvertsCp1251ValuesAndCountsCharacters) {
  std::string text = platform::Utf8ToCp1251("[User]\r\nCompany=Рога и копыта\r\n");
  std::string out;
  EXPECT_EQ(FindIniText("user", "company", "", out, 4, text), 4);
  EXPECT_EQ(out, "Рога");
}

struct IntCase {
  const char* value;
  int32_t expected;
};

TEST(FindIniInt, ReadsTheSignedNumberAtTheStart) {
  const IntCase cases[] = {{"12", 12}, {"-7", -7}, {"+5", 5}, {"12abc", 12}, {"abc", 0},
                           {"0x10", 0}, {"", 42}, {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}};
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.value);
    std::string text = std::string("[A]\r\nK=") + c.value + "\r\n";
    EXPECT_EQ(FindIniInt("A", "K", 42, text), c.expected);
  }
  EXPECT_EQ(FindIniInt("A", "Missing", 42, "[A]\r\n"), 42);
}

TEST(LeadingBits, KeepsAllThirtyTwoBits) {
  const struct {
    const char* text;
    uint32_t bits;
  } cases[] = {{"2147484160", 0x80000200u}, {"-2147483136", 0x80000200u}, {"4294967295", 0xFFFFFFFFu},
               {" 13abc", 13u}, {"", 0u}, {"x", 0u}};
  for (const auto& c : cases) EXPECT_EQ(LeadingBits(c.text), c.bits) << c.text;
}

}  // namespace

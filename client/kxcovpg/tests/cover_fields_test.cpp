// Cover fields split into and joined from the 568-byte records of a cover tag block.
#include <gtest/gtest.h>

#include <cstring>

#include "client/kxcovpg/cover_fields.h"
#include "platform/codepage/codepage.h"

namespace kx {
namespace {

// Checks that cover fields survive being cut into fixed-size records and joined again. The tests
// build fields with constant attributes, pass them through SplitCoverFields and hand the records
// to CountJoinedFields and JoinCoverTags, so the result can be compared with the input. Lengths
// sit around multiples of 255 characters, where the number of records changes.
TCoverField Field(uint32_t kind, std::string text) {
  TCoverField f;
  f.attributes.kind = kind;
  f.attributes.left = 100;
  f.attributes.top = 200;
  f.attributes.width = 300;
  f.attributes.height = 40;
  f.attributes.fontSize = 12;
  std::strcpy(f.attributes.fontName, "Arial");
  f.text = std::move(text);
  f.textColour = 0x102030;
  f.backColour = 0xFFFFFF;
  f.pageScaledFont = 1;
  return f;
}

// Repeats a string, not a char, so that a letter of several UTF-8 bytes works too: n counts
// letters, and Letters(255, "ж") is 510 bytes long.
std::string Letters(size_t n, const char* letter = "a") {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += letter;
  return s;
}

TEST(CoverFields, LongTextsSpanRecordsOf255CharactersWithTheFieldsPositionAsMark) {
  struct Case {
    size_t chars;
    std::vector<size_t> chunks;
  };
  // An empty text still takes one record, and an exact multiple adds no empty one: 510 gives two
  // full records, 511 a third with one character.
  const Case cases[] = {
      {0, {0}}, {1, {1}}, {255, {255}}, {256, {255, 1}}, {510, {255, 255}}, {511, {255, 255, 1}},
      {600, {255, 255, 90}},
  };
  for (const Case& c : cases) {
    // The field stands second, so a continuation mark is its 1-based position 2.
    TCoverFields fields = {Field(cfkText, "x"), Field(cfkMemo, Letters(c.chars))};
    EXPECT_EQ(CountCoverTagRecords(fields), 1 + c.chunks.size()) << c.chars;
    std::vector<CoverTagRecord> records = SplitCoverFields(fields);
    ASSERT_EQ(records.size(), 1 + c.chunks.size()) << c.chars;
    EXPECT_EQ(records[0].continuation, 0);
    for (size_t i = 0; i < c.chunks.size(); ++i) {
      const CoverTagRecord& r = records[1 + i];
      EXPECT_EQ(strnlen(r.text, sizeof r.text), c.chunks[i]) << c.chars << " record " << i;
      // Every record but a text's last carries the mark, and 0 ends the text: 511 characters give
      // 2, 2, 0.
      EXPECT_EQ(r.continuation, i + 1 < c.chunks.size() ? 2 : 0) << c.chars << " record " << i;
      EXPECT_EQ(r.kind, int32_t(cfkMemo));
      EXPECT_EQ(r.left, 100);
      EXPECT_EQ(r.colour, 0x102030u);
      EXPECT_EQ(r.sizeMode, 1);
    }
    TCoverFields joined = JoinCoverTags(records, CountJoinedFields(records));
    ASSERT_EQ(joined.size(), 2u) << c.chars;
    EXPECT_EQ(joined[1].text, Letters(c.chars));
    EXPECT_EQ(std::memcmp(&joined[1].attributes, &fields[1].attributes, sizeof(TCoverFieldAttributes)), 0);
    EXPECT_EQ(joined[1].textColour, 0x102030u);
    EXPECT_EQ(joined[1].pageScaledFont, 1u);
  }
}

TEST(CoverFields, CyrillicTextsCountCharactersAndAreStoredInTheFilesCodePage) {
  TCoverFields fields = {Field(cfkMemo, Letters(255, "ж"))};
  ASSERT_EQ(CountCoverTagRecords(fields), 1u);
  std::vector<CoverTagRecord> records = SplitCoverFields(fields);
  EXPECT_EQ(std::string(records[0].text), platform::Utf8ToCp1251(Letters(255, "ж")));
  fields[0].text += "ё";
  records = SplitCoverFields(fields);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(JoinCoverTags(records, 1)[0].text, Letters(255, "ж") + "ё");
}

TEST(CoverFields, JoiningCutsTextsAndStopsAtTheCapacity) {
  TCoverFields fields = {Field(cfkMemo, Letters(10300)), Field(cfkText, "second"), Field(cfkText, "third")};
  std::vector<CoverTagRecord> records = SplitCoverFields(fields);
  // 10300 characters need 41 records, as 40 hold only 10200; the two short texts take one each.
  EXPECT_EQ(records.size(), 41u + 2u);
  EXPECT_EQ(CountJoinedFields(records), 3u);
  // Room for two fields leaves out the third. The first text is cut, yet its remaining records are
  // still passed over, so "second" is found at index 1.
  TCoverFields joined = JoinCoverTags(records, 2);
  ASSERT_EQ(joined.size(), 2u);
  EXPECT_EQ(joined[0].text.size(), kCoverFieldMaxChars);
  EXPECT_EQ(joined[1].text, "second");
}

TEST(CoverFields, ADamagedLastRecordStillMakesAField) {
  std::vector<CoverTagRecord> records = SplitCoverFields({Field(cfkText, "one"), Field(cfkText, "two")});
  records.back().continuation = 7;  // promises a record the block does not have
  EXPECT_EQ(CountJoinedFields(records), 2u);
  // A capacity above the two fields present adds no empty ones, or back() would not be "two".
  EXPECT_EQ(JoinCoverTags(records, 5).back().text, "two");
}


}  // namespace
}  // namespace kx

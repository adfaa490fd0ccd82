// The text classes and scripted7.cfg: the defaults, a file written whole, and files too short or
// with damaged records.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "client/common/record_file.h"
#include "platform/testing/test_env.h"
#include "scripted/text_classes.h"

namespace scripted {
namespace {

TEST(TextClasses, TheDefaultsAreTheEditorsColours) {
  struct Case {
    int textClass;
    uint32_t color, back, effects, mask;
  };
  // Colours are 0x00BBGGRR, so 0xFF0000 is blue and 0x000080 a dark red. The last two classes
  // leave the bold and italic bits out of their mask, so in the rich edit's format those styles
  // stay as the text has them.
  const Case cases[] = {
      {tcMainText, 0x000000, 0xFFFFFF, 0, 0xEC000003},
      {tcCommand, 0x000000, 0xFFFFFF, kMaskBold, 0xEC000003},
      {tcOperation, 0xFF0000, 0xFFFFFF, 0, 0xEC000003},
      {tcComments, 0xFF00FF, 0xFFFFFF, kMaskItalic, 0xEC000003},
      {tcSections, 0x000080, 0xFFFFFF, kMaskBold, 0xEC000003},
      {tcCurrentSection, 0xFFFFFF, 0x0000FF, 0, 0xEC000000},
      {tcExecOperation, 0xFFFFFF, 0xFF0000, 0, 0xEC000000},
  };
  // Colour and grid index are checked against the same expected value, because the record stores
  // both and they have to agree.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.textClass);
    const TextClassFormat f = DefaultTextClass(c.textClass);
    EXPECT_EQ(f.cbSize, 84u);
    EXPECT_EQ(f.crTextColor, c.color);
    EXPECT_EQ(f.crBackColor, c.back);
    EXPECT_EQ(GridColor(f.foreIndex), c.color);
    EXPECT_EQ(GridColor(f.backIndex), c.back);
    EXPECT_EQ(f.dwEffects, c.effects);
    EXPECT_EQ(f.dwMask, c.mask);
    EXPECT_EQ(f.yHeight, 200);
    EXPECT_EQ(f.bCharSet, 1);
    EXPECT_EQ(FaceName(f), "Courier New");
  }
}

class SettingsFile : public ::testing::Test {
 protected:
  std::string Bytes() {
    std::string bytes;
    kx::ReadWholeFile(file_, bytes);
    return bytes;
  }
  // The temporary stream closes at the end of the statement, so the bytes are on disk before a
  // test loads the file.
  void Write(const std::string& bytes) { std::ofstream(file_, std::ios::binary) << bytes; }
  // Seven records, each made from the defaults with the operation class coloured red.
  std::string ChangedFile() {
    TTextClasses classes;
    SetDefaultTextClasses(classes);
    classes[tcOperation].crTextColor = GridColor(9);
    classes[tcOperation].foreIndex = 9;
    EXPECT_TRUE(SaveTextClasses(file_, classes));
    return Bytes();
  }

  // Must stay declared before file_, whose initialiser builds its path from this folder.
  platform::testing::TempFolder folder_;
  std::string file_ = folder_ / "scripted7.cfg";
};

TEST_F(SettingsFile, IsWrittenWholeAndReadBack) {
  const std::string bytes = ChangedFile();
  EXPECT_EQ(bytes.size(), 616u);
  TTextClasses read;
  EXPECT_TRUE(LoadTextClasses(file_, read));
  EXPECT_EQ(read[tcOperation].foreIndex, 9);
  // Comparing raw bytes also covers the reserved and padding fields, which no accessor shows.
  EXPECT_EQ(std::memcmp(read.data(), bytes.data(), 616), 0);
}

TEST_F(SettingsFile, AShortOrMissingFileGivesEveryDefault) {
  // 600 bytes still hold six whole records (528 bytes), yet none of them is used: the length is
  // judged for the file as a whole.
  Write(ChangedFile().substr(0, 600));
  TTextClasses read;
  // The main text default is cell 0, so a 5 left here would show that loading had not overwritten
  // the array.
  read[tcMainText].foreIndex = 5;
  EXPECT_FALSE(LoadTextClasses(file_, read));
  for (int c = 0; c < kTextClassCount; ++c) {
    const TextClassFormat d = DefaultTextClass(c);
    EXPECT_EQ(std::memcmp(&read[c], &d, sizeof d), 0) << c;
  }
  EXPECT_FALSE(LoadTextClasses(folder_ / "none.cfg", read));
}

TEST_F(SettingsFile, ADamagedRecordTakesItsDefault) {
  struct Case {
    const char* name;
    size_t offset;
    std::string bytes;
  };
  // Offsets count from the start of the record: 26 is the face name, 84 and 85 the grid indexes,
  // 12 the height. 0x10 is 16, the first index past the grid.
  const Case cases[] = {
      {"face name not terminated", 26, std::string(32, 'A')},
      {"text colour outside the grid", 84, std::string(1, '\x10')},
      {"background outside the grid", 85, std::string(1, '\xFF')},
      {"size of nothing", 12, std::string(4, '\0')},
      {"size beyond any font", 12, std::string("\xFF\xFF\xFF\x7F", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = ChangedFile();
    // The operation record starts at 2 * 88 = 176, so its text colour index is byte 260. As many
    // bytes go in as come out, which keeps the file at 616 and lets it pass the length check.
    bytes.replace(sizeof(TextClassFormat) * tcOperation + c.offset, c.bytes.size(), c.bytes);
    Write(bytes);
    TTextClasses read;
    EXPECT_TRUE(LoadTextClasses(file_, read));
    const TextClassFormat d = DefaultTextClass(tcOperation);
    // The undamaged red (cell 9) has to go too, since the default is cell 12: a bad field discards
    // its whole record.
    EXPECT_EQ(std::memcmp(&read[tcOperation], &d, sizeof d), 0);
    EXPECT_EQ(FaceName(read[tcMainText]), "Courier New");
  }
}

TEST_F(SettingsFile, ALongerFileKeepsItsFirstSevenRecords) {
  Write(ChangedFile() + "tail");
  TTextClasses read;
  EXPECT_TRUE(LoadTextClasses(file_, read));
  EXPECT_EQ(read[tcOperation].foreIndex, 9);
}

}  // namespace
}  // namespace scripted

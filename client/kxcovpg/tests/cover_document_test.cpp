// Cover fields of real documents, through kxcore32: reading a page's records, rendering the page,
// and rewriting a document with new memo texts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "client/kxcovpg/cover_document.h"
#include "client/kxcovpg/tests/cover_page_fixture.h"
#include "client/kxcovpg/tests/cover_template_fixture.h"
#include "client/common/lang_ini.h"
#include "platform/testing/test_env.h"

namespace kx {
namespace {

namespace fs = std::filesystem;
using testing::TInkBox;
using testing::TPageView;

// A zeroed block with room for the given number of records, its count word set to that capacity as
// ReadCoverRecords expects it. The bytes live in the vector, so pointers cast from it last only as
// long as the vector does.
std::vector<uint8_t> RecordBlock(uint32_t capacity) {
  std::vector<uint8_t> bytes(COVER_TAG_BLOCK_BYTES(capacity));
  reinterpret_cast<CoverTagBlock*>(bytes.data())->count = capacity;
  return bytes;
}

// Gives each test its own temporary folder with a one-page template, so tests may copy and rewrite
// files without disturbing one another.
class CoverDocument : public ::testing::Test {
 protected:
  CoverDocument() {
    templatePath_ = folder_ / "cover.kxc";
    // The result carries the page count in its upper 16 bits: 1 << 16 is one page, and 3 << 16
    // further down is three.
    EXPECT_EQ(testing::WriteTemplate(templatePath_, testing::SampleFields()), 1 << 16);
    lang_.LoadLangFile("");
  }
  // Date pictures and the current moment are fixed, so the rendering does not depend on the user's
  // settings or the clock.
  TCoverRendering Rendering(const TCoverFieldValues* values) const {
    TCoverRendering r;
    r.values = values;
    r.placeholders = CoverPlaceholders(lang_);
    r.formats.ShortDateFormat = "dd.MM.yyyy";
    r.formats.TimeFormat = "HH:mm";
    r.now = EncodeDateTime(2026, 5, 4, 3, 2, 1);
    return r;
  }
  platform::testing::TempFolder folder_;
  std::string templatePath_;
  TCoreExports core_ = testing::LinkedCore();
  TLangFile lang_{TLangFile::Build::KxCovPg};
};

TEST_F(CoverDocument, APagesRecordsAreReadRawAndRefusedWhereTheyCannotBe) {
  // The fields are split into records again here, and the result serves as the expected raw
  // content of the file.
  const std::vector<CoverTagRecord> written = SplitCoverFields(testing::SampleFields());
  const int32_t count = int32_t(written.size());
  EXPECT_EQ(ReadCoverRecords(core_, templatePath_, 1, nullptr), count);
  std::vector<uint8_t> bytes = RecordBlock(uint32_t(count));
  auto* block = reinterpret_cast<CoverTagBlock*>(bytes.data());
  ASSERT_EQ(ReadCoverRecords(core_, templatePath_, 1, block), count);
  EXPECT_EQ(block->count, uint32_t(count)) << "the capacity word stays as it is";
  EXPECT_EQ(std::memcmp(block->records, written.data(), written.size() * sizeof(CoverTagRecord)), 0);

  // One record short is the closest case that must be refused.
  std::vector<uint8_t> small = RecordBlock(uint32_t(count - 1));
  auto* tooSmall = reinterpret_cast<CoverTagBlock*>(small.data());
  // The copy includes the count word, so the comparison also shows that the capacity was not
  // changed.
  std::vector<uint8_t> untouched(small);
  EXPECT_EQ(ReadCoverRecords(core_, templatePath_, 1, tooSmall), -2);
  EXPECT_TRUE(small == untouched) << "nothing is copied into a buffer that is too small";

  // The bytes are the same as the template's, so the refusal of this copy can only come from its
  // extension. The upper-case copy shows that the extension is compared without regard to case.
  const std::string kxf = folder_ / "cover.kxf";
  fs::copy_file(templatePath_, kxf);
  const std::string upper = folder_ / "COVER.KXC";
  fs::copy_file(templatePath_, upper);
  struct Case {
    std::string file;
    int32_t page;
    int32_t result;
  };
  // The template has a single page, so pages 0 and 2 lie just outside the valid range on either
  // side.
  const Case cases[] = {
      {templatePath_, 0, -1}, {templatePath_, 2, -1}, {kxf, 1, -1}, {folder_ / "missing.kxc", 1, -1}, {upper, 1, count},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadCoverRecords(core_, c.file, c.page, nullptr), c.result) << c.file << " " << c.page;
}

// A little-endian TIFF of one directory (tags 297 and 36000) whose next-directory word is `next`,
// and a cover tag block claiming `claimed` records that holds one.
std::string HostileTiff(const std::string& path, uint32_t next, uint32_t claimed, uint16_t entries = 2) {
  // An 8-byte header, a 2-byte entry count, two entries of 12 bytes and the 4-byte next-directory
  // word make 38 bytes. The record block follows directly behind them.
  std::vector<uint8_t> file(8 + 2 + 2 * 12 + 4);
  // The low byte goes first: 0x1234 is stored as 34 12.
  auto put16 = [&](size_t at, uint16_t v) { file[at] = uint8_t(v), file[at + 1] = uint8_t(v >> 8); };
  auto put32 = [&](size_t at, uint32_t v) { put16(at, uint16_t(v)), put16(at + 2, uint16_t(v >> 16)); };
  // II marks little-endian order and the asterisk is 42, the number that identifies a TIFF file.
  std::memcpy(file.data(), "II*\0", 4);
  // The first directory starts at offset 8, right behind the header. A next word of 8 therefore
  // leads back to this same directory.
  put32(4, 8);
  // The count is written as given, while the file always holds two entries.
  put16(8, entries);
  // An entry is tag, type, number of values, then the value. Type 3 is a 16-bit number, and the
  // two of them fit in the value word itself.
  put16(10, 297), put16(12, 3), put32(14, 2), put32(18, 0);
  const uint32_t block = uint32_t(file.size());
  // Type 4 is a 32-bit number; its value here is the offset of the record block.
  put16(22, COVER_TAG), put16(24, 4), put32(26, 1), put32(30, block);
  put32(34, next);
  // The short text fits in one record, so the first one is the whole field.
  CoverTagRecord record = SplitCoverFields({testing::TemplateField(cfkMemo, "kept", 0, 0, 10, 10)}).front();
  file.resize(block + 4 + sizeof record);
  // The claimed count is independent of the single record written behind it.
  put32(block, claimed);
  std::memcpy(file.data() + block + 4, &record, sizeof record);
  // The stream is a temporary and closes at the end of the statement, so the file is complete when
  // the path is returned.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  return path;
}

TEST_F(CoverDocument, ADamagedDirectoryChainOrRecordCountReadsNoMoreThanTheFileHolds) {
  // A chain that loops back onto itself and a directory claiming more entries than any has.
  EXPECT_EQ(ReadCoverRecords(core_, HostileTiff(folder_ / "loop.tif", 8, 1), 1, nullptr), -1);
  // The joined fields must be empty as well, not only the raw read refused.
  EXPECT_TRUE(LoadCoverFields(core_, folder_ / "loop.tif", 1).empty());
  // 65535 entries of 12 bytes would take 786420 bytes, far more than the file has.
  EXPECT_EQ(ReadCoverRecords(core_, HostileTiff(folder_ / "wide.tif", 0, 1, 0xFFFF), 1, nullptr), -1);
  // A block claiming four thousand million records: only the one the file holds is read.
  const std::string huge = HostileTiff(folder_ / "huge.tif", 0, 0xFFFFFFFF);
  EXPECT_EQ(ReadCoverRecords(core_, huge, 1, nullptr), 1);
  const TCoverFields fields = LoadCoverFields(core_, huge, 1);
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].text, "kept");
  // The undamaged form of the same file reads normally, which shows that the refusals above come
  // from the damage and not from the way the file is built.
  EXPECT_EQ(ReadCoverRecords(core_, HostileTiff(folder_ / "one.tif", 0, 1), 1, nullptr), 1);
}

// Checks ink in two steps: each field's box must contain some, and all the ink of the page must be
// accounted for by the boxes and the frame.
TEST_F(CoverDocument, TheRenderedTemplateCarriesEveryValueInsideItsFieldsBox) {
  TCoverFieldValues values{};
  values.addressee = "Петров П. П.";
  values.destination = "АО Вектор";
  values.sender = "ООО Ромашка";
  values.ownFaxId = "+7 495 0000000";
  values.pages = 4;
  values.currentPage = 1;
  values.time = {2026, 5, 1, 4, 14, 30, 0, 0};
  values.remoteNumber = "8 812 1234567";
  HBITMAP page = RenderCoverPage(core_, templatePath_, 1, 0, Rendering(&values));
  ASSERT_NE(page, 0u);
  TPageView view(page);
  ASSERT_EQ(view.width(), 1728);
  ASSERT_EQ(view.height(), 1400);
  int64_t inBoxes = 0;
  for (const TCoverField& field : testing::SampleFields()) {
    const TCoverFieldAttributes& a = field.attributes;
    const TInkBox ink = view.Ink(a.left, a.top, a.left + a.width, a.top + a.height);
    EXPECT_FALSE(ink.Empty()) << field.text;
    inBoxes += ink.pixels;
  }
  // Everything else on the page is the template's own frame.
  const int64_t frame = 2 * 4 * (1688 - 40) + 2 * 4 * (1400 - 80 - 8);
  // The frame is two lines of 4 x 1648 and two of 4 x 1312 pixels, 23680 together. The sum holds
  // only while the sample boxes overlap neither each other nor the frame; text running out of its
  // box would make the page's total larger.
  EXPECT_EQ(view.Ink().pixels, inBoxes + frame);
  platform::DeleteBitmap(page);
}

TEST_F(CoverDocument, APageWithoutFieldsComesBackAsLoaded) {
  const std::string plain = folder_ / "plain.tif";
  HBITMAP bitmap = testing::TemplatePage(600);
  // The list of bitmaps ends with a 0 handle.
  const HBITMAP list[2] = {bitmap, 0};
  ASSERT_EQ(GlueFaxsExEx(plain.c_str(), list, nullptr, nullptr, nullptr, nullptr, 0, GLUE_BITMAP_LIST | 1, nullptr), 1 << 16);
  platform::DeleteBitmap(bitmap);
  HBITMAP page = RenderCoverPage(core_, plain, 1, 0, Rendering(nullptr));
  ASSERT_NE(page, 0u);
  // For a page 600 high the frame has 13184 + 4096 = 17280 pixels. Any drawn field would add to
  // that.
  EXPECT_EQ(TPageView(page).Ink().pixels, 2 * 4 * (1688 - 40) + 2 * 4 * (600 - 80 - 8));
  platform::DeleteBitmap(page);
  EXPECT_EQ(RenderCoverPage(core_, folder_ / "none.tif", 1, 0, Rendering(nullptr)), 0u);
  // With no function bound, rendering has to give 0 instead of calling through a null pointer.
  TCoreExports unbound;
  EXPECT_EQ(RenderCoverPage(unbound, templatePath_, 1, 0, Rendering(nullptr)), 0u);
}

TEST_F(CoverDocument, MemoTextsAreHandedOutWholeAsFarAsTheBufferHoldsThem) {
  TCoverFields fields = {testing::TemplateField(cfkMemo, "first", 0, 0, 10, 10),
                         testing::TemplateField(cfkAddressee, "label", 0, 0, 10, 10),
                         testing::TemplateField(cfkMemo, "second text", 0, 0, 10, 10)};
  struct Case {
    int32_t size;
    std::string copied;
  };
  // The texts take 6 and 12 bytes with their NULs, and one final byte makes 19. At 18 the second
  // text would fill the buffer to its end, so only the first is copied; at 6 the same holds for
  // the first.
  const Case cases[] = {
      {100, std::string("first\0second text\0", 18)},
      {19, std::string("first\0second text\0", 18)},
      {18, std::string("first\0", 6)},  // the second would leave no room for the final NUL
      {6, std::string()},
  };
  for (const Case& c : cases) {
    std::vector<char> buffer(size_t(c.size), '\0');
    int32_t needed = 0;
    // The count and the size needed stay the same however little was copied, so a caller can ask
    // again with a larger buffer.
    EXPECT_EQ(CollectMemoTexts(fields, buffer.data(), c.size, &needed), 2) << c.size;
    EXPECT_EQ(needed, 19) << c.size;
    EXPECT_EQ(std::string(buffer.data(), std::min<size_t>(c.copied.size(), buffer.size())), c.copied) << c.size;
  }
}

TEST_F(CoverDocument, MemoTextsGoIntoTheMemoFieldsWhileTheyFitTheGivenSize) {
  // The explicit length keeps the NULs inside; without it the string would end after the first
  // text.
  const std::string texts("new one\0new two\0", 16);
  struct Case {
    int32_t size;
    int32_t count;
    std::vector<std::string> memos;
  };
  // Two texts of 8 bytes need 17 with the final byte, so 16 admits only the first and 8 not even
  // that one. In the third case the count, not the size, is the limit.
  const Case cases[] = {
      {17, 2, {"new one", "new two"}},
      {16, 2, {"new one", "old two"}},
      {17, 1, {"new one", "old two"}},
      {8, 2, {"old one", "old two"}},
  };
  for (const Case& c : cases) {
    // Built anew for each case, since PutMemoTexts changes the fields in place. The plain text
    // between the memos shows that other kinds are passed over without using up a text.
    TCoverFields fields = {testing::TemplateField(cfkMemo, "old one", 0, 0, 10, 10),
                           testing::TemplateField(cfkText, "plain", 0, 0, 10, 10),
                           testing::TemplateField(cfkMemo, "old two", 0, 0, 10, 10)};
    PutMemoTexts(fields, texts.data(), c.size, c.count);
    EXPECT_EQ(fields[0].text, c.memos[0]) << c.size << "/" << c.count;
    EXPECT_EQ(fields[1].text, "plain");
    EXPECT_EQ(fields[2].text, c.memos[1]) << c.size << "/" << c.count;
  }
}

TEST_F(CoverDocument, TheRewrittenDocumentKeepsEveryPageAndOnlyTheEditedPageHasFields) {
  // A three-page fax: the template, then two plain pages.
  const std::string fax = folder_ / "fax.tif";
  HBITMAP plain = testing::TemplatePage(900);
  // The same bitmap is listed twice and gives two separate pages.
  const HBITMAP two[3] = {plain, plain, 0};
  // A null pointer ends the list of file names.
  std::vector<const char*> list = {templatePath_.c_str(), nullptr};
  ASSERT_EQ(GlueFaxs(fax.c_str(), list.data(), 0), 1 << 16);
  ASSERT_EQ(GlueFaxsExEx(fax.c_str(), two, nullptr, nullptr, nullptr, nullptr, 0, GLUE_BITMAP_LIST | 1, nullptr), 3 << 16);
  platform::DeleteBitmap(plain);
  ASSERT_EQ(SetDescription(fax.c_str(), "Счёт на оплату"), 0);
  ASSERT_GT(ReadCoverRecords(core_, fax, 1, nullptr), 0);

  TCoverFields fields = LoadCoverFields(core_, fax, 1);
  ASSERT_EQ(fields.size(), testing::SampleFields().size());
  const std::string memo(700, 'm');
  // The size covers 700 characters, the NUL and the one byte that has to remain free at the end,
  // 702 in all.
  PutMemoTexts(fields, memo.c_str(), int32_t(memo.size() + 2), 1);
  const std::string out = folder_ / "out.tif";
  ASSERT_TRUE(RewriteWithCoverTags(core_, fax, out, 1, fields));
  EXPECT_EQ(PACKED_FAX_PAGES(GetFaxInfo(out.c_str())), 3u);
  TCoverFields back = LoadCoverFields(core_, out, 1);
  ASSERT_EQ(back.size(), fields.size());
  EXPECT_EQ(back.back().text, memo);
  // The long memo does not fit in one record and continues in further ones, so the page has two
  // records more than it has fields.
  EXPECT_EQ(ReadCoverRecords(core_, out, 1, nullptr), int32_t(fields.size()) + 2);
  // Pages without records answer -1, not 0.
  EXPECT_EQ(ReadCoverRecords(core_, out, 2, nullptr), -1);
  EXPECT_EQ(ReadCoverRecords(core_, out, 3, nullptr), -1);
  char description[FAX_DESCRIPTION_TEXT_BYTES] = {};
  ASSERT_EQ(GetDescription(out.c_str(), description), 0);
  EXPECT_STREQ(description, "Счёт на оплату");

  // Onto itself: the document is replaced, never lost.
  ASSERT_TRUE(RewriteWithCoverTags(core_, out, out, 1, LoadCoverFields(core_, out, 1)));
  EXPECT_EQ(PACKED_FAX_PAGES(GetFaxInfo(out.c_str())), 3u);
  // The memo has now been split and joined twice and must still be the same text.
  EXPECT_EQ(LoadCoverFields(core_, out, 1).back().text, memo);
}

TEST_F(CoverDocument, AFailedRewriteLeavesTheOldOutputAndNoTemporaryFile) {
  const std::string out = folder_ / "keep.kxc";
  fs::copy_file(templatePath_, out);
  const auto before = fs::file_size(out);
  // One field above the limit, so the rewrite fails because of the number of records.
  TCoverFields tooMany(COVER_TAG_MAX_RECORDS + 1, testing::TemplateField(cfkText, "x", 0, 0, 10, 10));
  EXPECT_FALSE(RewriteWithCoverTags(core_, templatePath_, out, 1, tooMany));
  EXPECT_FALSE(RewriteWithCoverTags(core_, folder_ / "missing.kxc", out, 1, testing::SampleFields()));
  // Source and fields are good this time; only the function that writes documents is unbound.
  TCoreExports noGlue = core_;
  noGlue.glueFaxsExEx = nullptr;
  EXPECT_FALSE(RewriteWithCoverTags(noGlue, templatePath_, out, 1, testing::SampleFields()));
  EXPECT_EQ(fs::file_size(out), before);
  // The folder must hold just the template and the kept output. A third file would be a temporary
  // one left behind by a failed attempt.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_.path())) ++files;
  EXPECT_EQ(files, 2u);
}

TEST(CoverGlueFlags, EachCodingClassKeepsItsCompression) {
  struct Case {
    uint32_t high;
    int32_t coding;
    int32_t flags;
  };
  // The low byte of the first number decides the lowest flag, as 0x5 against 0x4 shows. For the
  // two JPEG classes, the upper byte divided by five goes in from bit 20: 0x5A is 90 and gives 18,
  // 0x4B is 75 and gives 15. The unknown coding 99 adds no compression flag.
  const Case cases[] = {
      {0x01, kCodingPackBits, 0x11005}, {0x00, kCodingLzw, 0x20004},  {0x01, kCodingT4OneDimensional, 0x3005},
      {0x00, kCodingT4TwoDimensional, 0x4004}, {0x5A01, kCodingJpegCieLab, 0x50005 + (18 << 20)},
      {0x4B00, kCodingJpeg, 0x60004 + (15 << 20)}, {0x01, kCodingOther, 0x5}, {0x00, 99, 0x4},
  };
  for (const Case& c : cases) EXPECT_EQ(GlueFlagsForPage(c.high, c.coding), c.flags) << c.coding;
}

}  // namespace
}  // namespace kx

// libkxcovpg.so as its callers use it: loaded by name from the program folder, every export bound
// by name, over a data folder named by the registry stand-in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "client/common/lang_ini.h"
#include "client/common/tests/tool_output.h"
#include "client/kxcovpg/cover_render.h"
#include "client/kxcovpg/kxcovpg.h"
#include "client/kxcovpg/tests/cover_page_fixture.h"
#include "client/kxcovpg/tests/cover_template_fixture.h"
#include "platform/binder/binder.h"
#include "platform/ini/ini.h"
#include "platform/testing/test_env.h"

namespace kx {
namespace {

namespace fs = std::filesystem;
using testing::TPageView;

// For a pipeline the shell reports the status of its last command, so a 0 from the pipelines below
// means that the final tool succeeded.
int RunShell(const std::string& command) { return std::system(command.c_str()); }

std::string Output(const std::string& command) { return testing::ToolOutput(command); }

// Shape first, then the pixel bytes, whole rows with their padding included. A handle that
// GetBitmapObject refuses counts as different, so two renders that both failed do not pass as
// equal.
bool SameBits(HBITMAP a, HBITMAP b) {
  BITMAP x{}, y{};
  if (!platform::GetBitmapObject(a, &x) || !platform::GetBitmapObject(b, &y)) return false;
  // The byte count of the memcmp below comes from `x` alone, so the shapes have to agree before it
  // runs.
  if (x.bmWidth != y.bmWidth || x.bmHeight != y.bmHeight || x.bmBitsPixel != y.bmBitsPixel) return false;
  return std::memcmp(x.bmBits, y.bmBits, size_t(x.bmWidthBytes) * size_t(x.bmHeight)) == 0;
}

class KxCovPgLibrary : public ::testing::Test {
 protected:
  // Runs once for the suite. The registry file, the environment variable and movrafax.ini are in
  // place before the library is loaded, so the order holds whether the library reads them at load
  // or at its first call.
  static void SetUpTestSuite() {
    folder_ = new platform::testing::TempFolder;
    // Ends in "/" because file names are appended to it directly.
    const std::string data = folder_->path() + "/data/";
    fs::create_directories(data);
    const std::string registry = folder_->path() + "/registry.ini";
    platform::IniFile(registry).WriteString("SOFTWARE\\Movra\\MovraFax", "Path", std::string(KX_PROGRAM_DIR) + "/");
    platform::IniFile(registry).WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", data);
    setenv("KX_REGISTRY_FILE", registry.c_str(), 1);
    // These two pictures have to stay the same as the ones Reference() sets, or the date and time
    // fields differ between export and reference.
    platform::IniFile(data + "movrafax.ini").WriteString("Send", "HeaderDateFormat", "yyyy-MM-dd");
    platform::IniFile(data + "movrafax.ini").WriteString("Send", "HeaderTimeFormat", "HH.mm");
    library_ = new platform::SharedLibrary;
    std::string error;
    ASSERT_TRUE(library_->Load(platform::SharedLibraryFileName("kxcovpg"), &error)) << error;
    std::vector<std::string> missing;
    // Each slot ties an export's name to the static pointer that receives it; the tests call the
    // library through these pointers.
    const platform::SharedLibrary::Export exports[] = {
        platform::SharedLibrary::Slot("CoverPageToHBITMAPExEx", renderExEx_),
        platform::SharedLibrary::Slot("CoverPageToHBITMAPEx", renderEx_),
        platform::SharedLibrary::Slot("CoverPageToHBITMAP", render_),
        platform::SharedLibrary::Slot("GetOldCPIFD", getOldCPIFD_),
        platform::SharedLibrary::Slot("GetOldCPIFDCount", getOldCPIFDCount_),
        platform::SharedLibrary::Slot("GetMemoFieldEx", getMemoFieldEx_),
        platform::SharedLibrary::Slot("SetMemoFieldEx", setMemoFieldEx_),
    };
    // Prints the first missing name; the test for an empty list keeps front() from being called on
    // an empty vector.
    ASSERT_TRUE(library_->BindAll(exports, &missing)) << (missing.empty() ? "" : missing.front());
  }
  static void TearDownTestSuite() {
    delete library_;
    delete folder_;
  }
  // googletest builds a new fixture for each test, so each one starts with a freshly written
  // template in its own folder. The check is an EXPECT because ASSERT macros return from the
  // function and cannot be used in a constructor.
  KxCovPgLibrary() { EXPECT_EQ(testing::WriteTemplate(templatePath_, testing::SampleFields()), 1 << 16); }

  // The texts are string literals, which live as long as the program, so the returned copy stays
  // usable after the function ends.
  static TCoverFieldValues Values() {
    TCoverFieldValues v{};
    v.addressee = "Петров П. П.";
    v.destination = "АО Вектор";
    v.sender = "ООО Ромашка";
    v.ownFaxId = "+7 495 0000000";
    v.pages = 4;
    v.currentPage = 1;
    v.time = {2026, 5, 1, 4, 14, 30, 0, 0};
    v.remoteNumber = "8 812 1234567";
    return v;
  }

  // The page as the units draw it with the settings' pictures, the reference for the exports.
  HBITMAP Reference(const TCoverFieldValues* values, const TCoverFields& fields, const std::string& file) const {
    // The page is loaded first and the fields are then drawn onto it in place. The caller owns the
    // result and deletes it.
    HBITMAP page = 0;
    HBitmapFaxPageLoad(file.c_str(), &page, 1, 0);
    TLangFile lang(TLangFile::Build::KxCovPg);
    lang.LoadLangFile("");
    TFormatSettings formats;
    formats.ShortDateFormat = "yyyy-MM-dd";
    formats.TimeFormat = "HH.mm";
    DrawCoverFields(page, 196, fields, TCoverValueTexts(values, CoverPlaceholders(lang), formats, Now()));
    return page;
  }

  // Static, so that the library is loaded and bound once and shared by the tests of the suite.
  static inline platform::testing::TempFolder* folder_ = nullptr;
  static inline platform::SharedLibrary* library_ = nullptr;
  static inline CoverPageToHBITMAPExExProc renderExEx_ = nullptr;
  static inline CoverPageToHBITMAPExProc renderEx_ = nullptr;
  static inline CoverPageToHBITMAPProc render_ = nullptr;
  static inline GetOldCPIFDProc getOldCPIFD_ = nullptr;
  static inline GetOldCPIFDCountProc getOldCPIFDCount_ = nullptr;
  static inline GetMemoFieldExProc getMemoFieldEx_ = nullptr;
  static inline SetMemoFieldExProc setMemoFieldEx_ = nullptr;
  // Declared before templatePath_, whose initializer uses it; members are initialized in the order
  // of their declaration.
  platform::testing::TempFolder files_;
  std::string templatePath_ = files_ / "cover.kxc";
};

TEST_F(KxCovPgLibrary, TheTemplateRendersWithItsValuesInTheSettingsPictures) {
  const TCoverFieldValues values = Values();
  HBITMAP page = renderExEx_(templatePath_.c_str(), 1, &values, 0);
  ASSERT_NE(page, 0u);
  HBITMAP reference = Reference(&values, testing::SampleFields(), templatePath_);
  // A mismatch does not end the test, so the picture below is still written and can be looked at.
  EXPECT_TRUE(SameBits(page, reference));
  // The rendering as a picture to look at, beside the test's files (KX_KEEP_COVER_PICTURE keeps a
  // copy); netpbm reads it back as the page it is.
  const std::string bmp = files_ / "cover.bmp", png = files_ / "cover.png";
  ASSERT_EQ(ExportGrp(bmp.c_str(), 0, 0, 1728, 1400, page, 0, EXPORT_BMP | EXPORT_REVERSE_POLARITY), 0);
  ASSERT_EQ(RunShell("bmptopnm '" + bmp + "' 2>/dev/null | pnmtopng > '" + png + "' 2>/dev/null"), 0);
  // pnmfile names its standard input "-". "PBM" means that the picture is still black and white
  // after both conversions, and the size is the one exported above.
  EXPECT_EQ(Output("pngtopnm '" + png + "' | pnmfile -"), "-:\tPBM raw, 1728 by 1400\n");
  // With overwrite_existing a second run replaces the earlier copy; without it copy_file would
  // throw.
  if (const char* keep = std::getenv("KX_KEEP_COVER_PICTURE")) fs::copy_file(png, keep, fs::copy_options::overwrite_existing);
  platform::DeleteBitmap(reference);
  platform::DeleteBitmap(page);
}

TEST_F(KxCovPgLibrary, TheOlderFormsFillTheMembersTheyLack) {
  TCoverFieldValues full = Values();
  // With no remote number `full` says just what the seven members of the second form can say, so
  // both calls must draw the same page.
  full.remoteNumber = nullptr;
  TCoverFieldValues2 second{full.addressee, full.destination, full.sender, full.ownFaxId, full.pages,
                            full.currentPage, full.time};
  HBITMAP a = renderExEx_(templatePath_.c_str(), 1, &full, 0);
  HBITMAP b = renderEx_(templatePath_.c_str(), 1, &second, 0);
  EXPECT_TRUE(SameBits(a, b));
  platform::DeleteBitmap(a);
  platform::DeleteBitmap(b);

  // Without date and time fields the first form draws as the newest with page 0 and no number.
  TCoverFields timeless;
  // The first form is filled without a time, so fields of these two kinds could not be compared
  // between the forms.
  for (const TCoverField& f : testing::SampleFields()) {
    if (f.attributes.kind != cfkDate && f.attributes.kind != cfkTime) timeless.push_back(f);
  }
  ASSERT_EQ(testing::WriteTemplate(templatePath_ + ".kxc", timeless), 1 << 16);
  full.currentPage = 0;
  TCoverFieldValues1 first{full.addressee, full.destination, full.sender, full.ownFaxId, full.pages};
  a = renderExEx_((templatePath_ + ".kxc").c_str(), 1, &full, 0);
  b = render_((templatePath_ + ".kxc").c_str(), 1, &first, 0);
  EXPECT_TRUE(SameBits(a, b));
  platform::DeleteBitmap(a);
  platform::DeleteBitmap(b);

  // No values: the placeholders, the same through every form (the clock's fields left out).
  a = renderExEx_((templatePath_ + ".kxc").c_str(), 1, nullptr, 0);
  b = render_((templatePath_ + ".kxc").c_str(), 1, nullptr, 0);
  HBITMAP reference = Reference(nullptr, timeless, templatePath_ + ".kxc");
  // Both pages go against the reference, which also shows them equal to each other.
  EXPECT_TRUE(SameBits(a, reference));
  EXPECT_TRUE(SameBits(b, reference));
  for (HBITMAP h : {a, b, reference}) platform::DeleteBitmap(h);

  // A null path and a missing file both give 0 and no page to delete.
  EXPECT_EQ(renderExEx_(nullptr, 1, nullptr, 0), 0u);
  EXPECT_EQ(renderExEx_((files_ / "missing.kxc").c_str(), 1, nullptr, 0), 0u);
}

TEST_F(KxCovPgLibrary, RecordsAndMemoTextsGoThroughTheExports) {
  const int32_t count = int32_t(SplitCoverFields(testing::SampleFields()).size());
  EXPECT_EQ(getOldCPIFDCount_(templatePath_.c_str(), 1), count);
  // Pages count from 1, so page 0 is refused with -1.
  EXPECT_EQ(getOldCPIFDCount_(templatePath_.c_str(), 0), -1);
  std::vector<uint8_t> small(COVER_TAG_BLOCK_BYTES(count));
  // The block has room for all `count` records but announces one fewer. The -2 therefore answers
  // the announced count, and the memory itself is large enough either way.
  reinterpret_cast<CoverTagBlock*>(small.data())->count = uint32_t(count - 1);
  EXPECT_EQ(getOldCPIFD_(templatePath_.c_str(), 1, reinterpret_cast<CoverTagBlock*>(small.data())), -2);

  const std::string memo = testing::SampleFields().back().text;
  char buffer[512];
  // `size` works both ways: the buffer's capacity goes in, and the size the text needs comes out,
  // which is its bytes plus 2.
  int32_t size = sizeof buffer;
  EXPECT_EQ(getMemoFieldEx_(templatePath_.c_str(), 1, buffer, &size), 1);
  EXPECT_EQ(std::string(buffer), memo);
  EXPECT_EQ(size, int32_t(memo.size()) + 2);
  // With room for 4 bytes the call still returns 1, but leaves an empty string and reports the
  // full size needed. A caller can therefore ask first and allocate afterwards.
  size = 4;
  EXPECT_EQ(getMemoFieldEx_(templatePath_.c_str(), 1, buffer, &size), 1);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(size, int32_t(memo.size()) + 2);
  EXPECT_EQ(getMemoFieldEx_(templatePath_.c_str(), 1, nullptr, &size), -1);

  const std::string text = "Новый текст\tс табуляцией";
  const std::string out = files_ / "out.kxc";
  // Success is -1 here and failure 0, unlike getMemoFieldEx_, where 1 is success and -1 a refusal.
  // The length passed is again the bytes plus 2: this text takes 45 bytes in UTF-8, so 47 is
  // passed.
  EXPECT_EQ(setMemoFieldEx_(templatePath_.c_str(), out.c_str(), 1, text.c_str(), int32_t(text.size() + 2), 1), -1);
  size = sizeof buffer;
  EXPECT_EQ(getMemoFieldEx_(out.c_str(), 1, buffer, &size), 1);
  EXPECT_EQ(std::string(buffer), text);
  // Three refusals, each giving 0: no text, a template that does not exist, and page 0.
  EXPECT_EQ(setMemoFieldEx_(templatePath_.c_str(), out.c_str(), 1, nullptr, 10, 1), 0);
  EXPECT_EQ(setMemoFieldEx_((files_ / "none.kxc").c_str(), out.c_str(), 1, text.c_str(), 100, 1), 0);
  EXPECT_EQ(setMemoFieldEx_(templatePath_.c_str(), out.c_str(), 1, text.c_str(), 100, 0), 0);
}

TEST_F(KxCovPgLibrary, ABmpPictureComesBackAsABlackAndWhiteCopy) {
  for (const char* depth : {"24", "8"}) {
    const std::string bmp = files_ / (std::string("ramp") + depth + ".bmp");
    // A grey ramp, 200 wide and 40 high, that runs from black at the left edge to white at the
    // right.
    ASSERT_EQ(RunShell("pgmramp -lr 200 40 | ppmtobmp -bpp " + std::string(depth) + " > '" + bmp + "' 2>/dev/null"), 0);
    const TCoverFieldValues values = Values();
    // Page 3 is asked for on purpose of the check: a picture file has no such page, and a page is
    // still expected.
    HBITMAP page = renderExEx_(bmp.c_str(), 3, &values, 0);
    ASSERT_NE(page, 0u) << depth;
    BITMAP shape{};
    platform::GetBitmapObject(page, &shape);
    EXPECT_EQ(shape.bmBitsPixel, 1) << depth;
    TPageView view(page);
    ASSERT_EQ(view.width(), 200);
    ASSERT_EQ(view.height(), 40);
    // Dark on the left, light on the right, the change half way.
    for (int y = 0; y < 40; y += 13) {
      // The loop samples rows 0, 13, 26 and 39, so the first and the last row are among them.
      EXPECT_TRUE(view.Black(5, y)) << depth;
      EXPECT_FALSE(view.Black(195, y)) << depth;
      int firstWhite = 0;
      while (firstWhite < 200 && view.Black(firstWhite, y)) ++firstWhite;
      // Middle grey lies near column 100 of 200, so the first white pixel may fall between 97 and
      // 103.
      EXPECT_NEAR(firstWhite, 100, 3) << depth;
    }
    platform::DeleteBitmap(page);
  }
  const std::string broken = files_ / "broken.bmp";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the library opens it. The content has the "BM" signature but no bitmap header
  // after it.
  std::ofstream(broken) << "BM not a picture";
  EXPECT_EQ(renderExEx_(broken.c_str(), 1, nullptr, 0), 0u);
}

}  // namespace
}  // namespace kx

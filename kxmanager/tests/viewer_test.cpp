// The page viewer on real documents: pages rendered by kxcovpg and kxcore32 from TIFFs that
// libtiff wrote, compared with libtiff's own decode; the thumbnails of the film strip.
#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#include <cmath>

#include "client/common/cover_page_block.h"
#include "client/common/lang_unit.h"
#include "client/common/page_image.h"
#include "client/common/short_string.h"
#include "client/kxcovpg/tests/cover_template_fixture.h"
#include "kxmanager/load_all_pages.h"
#include "kxmanager/manager_libraries.h"
#include "kxmanager/page_viewer.h"
#include "kxmanager/tests/manager_fixture.h"
#include "kxmanager/tests/qt_app.h"
#include "platform/codepage/codepage.h"
#include "platform/gdi/bitmap.h"
#include "platform/shm/shared_memory.h"

namespace kxmanager {
namespace {

using namespace testing;

// Opens documents written on the spot in a page viewer and checks what it then holds: page numbers
// and texts, the pixels of the view at several scales and after a quarter turn, the messages for
// files it cannot show, and the thumbnails made by the loader thread. A test sets scale or
// rotation in DocInfo and then calls ShowDocument, which loads and draws, or PrepareView, which
// redraws the page already loaded. The fixture binds the libraries and the language before the
// first document and closes the viewer before it frees the libraries.
constexpr int kRows = 2200;
// Left 200, top 300, side 200. Left and top differ, so swapped axes show up in the expected boxes.
constexpr TSquare kSquare{200, 300, 200};

class PageViewerTest : public ::testing::Test, public PrivateSuite {
 protected:
  // If an assertion fails here, the test body is skipped but TearDown still runs, so it has to
  // cope with a viewer that never opened a document.
  void SetUp() override {
    ASSERT_TRUE(BindManagerLibraries(program_).canRun);
    kx::TIniFile settings(data_ + "movrafax.ini");
    kx::InitLanguage(settings, data_);
    fax_ = Inbox() + "f0000001.tif";
    ASSERT_TRUE(WriteFaxTiff(fax_, 3, kRows, true, kSquare));
  }
  void TearDown() override {
    // The viewer is a member and is destroyed only after TearDown, so its document must be closed
    // here, while the libraries are still bound.
    viewer.CloseDocument();
    FreeManagerLibraries();
  }
  // The view as grey levels, upright.
  static QImage ViewImage(const TPageViewer& viewer) {
    // One common format lets two views be compared with ==, which then compares their pixels.
    return kx::PageBitmapImage(viewer.DocInfo.ViewBitmap).convertToFormat(QImage::Format_Grayscale8);
  }
  // The box of the view's dark pixels.
  static QRect DarkBox(const QImage& image) {
    // Starts as a null rectangle, which a union ignores; a view without dark pixels therefore
    // returns a null box.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 100) box |= QRect(x, y, 1, 1);
    return box;
  }
  std::string fax_;
  TPageViewer viewer;
};

TEST_F(PageViewerTest, AFineFaxShowsItsPagesResolutionAndPageLabel) {
  viewer.ShowDocument(fax_, 1, 800);
  const TKXDocInfo& d = viewer.DocInfo;
  ASSERT_FALSE(d.LoadError) << d.LoadErrorKind;
  EXPECT_EQ(d.PageCount, 3);
  EXPECT_TRUE(d.FineResolution);
  EXPECT_TRUE(d.FaxMode);
  EXPECT_EQ(d.CurrentFileName, "f0000001.tif");
  EXPECT_EQ(viewer.PageLabelText(), "Стр. 1 из 3");
  EXPECT_EQ(viewer.ResolutionText(), "204x196 dpi");
  EXPECT_EQ(d.PageWidth, 1728);
  // Page numbers outside the document are brought to its nearest end: 0 shows page 1, and 9 shows
  // page 3 of 3.
  viewer.LoadPage(0);
  EXPECT_EQ(d.CurrentPage, 1);
  viewer.LoadPage(9);
  EXPECT_EQ(d.CurrentPage, 3);
  EXPECT_EQ(viewer.PageLabelText(), "Стр. 3 из 3");
}

// The send wizard's "view the filled cover page": the block it fills names the document, and the
// viewer draws the document's cover page with those values; a block for another document is not
// used.
TEST_F(PageViewerTest, ACoverPageShowsTheValuesTheWizardPublishedForItsDocument) {
  const std::string cover = Inbox() + "offer.kxc";
  ASSERT_GT(kx::testing::WriteTemplate(cover, kx::testing::SessionValueFields()), 0);
  viewer.ShowDocument(cover, 1, 800);
  ASSERT_FALSE(viewer.DocInfo.LoadError) << viewer.DocInfo.LoadErrorKind;
  const QImage blank = ViewImage(viewer);
  ASSERT_FALSE(blank.isNull());

  // Created only after the blank view was taken, so that view is drawn without published values.
  // The mapping stays open to the end of the test, as later views depend on it.
  platform::SharedMemory memory;
  ASSERT_TRUE(memory.Create(kx::kCoverPageMappingName, sizeof(TCoverPageMapping)));
  auto& block = *static_cast<TCoverPageMapping*>(memory.data());
  // The block holds its texts in code page 1251, the path included, so a path given in UTF-8 has
  // to be converted first.
  kx::SetFieldText(block.documentPath, platform::Utf8ToCp1251(cover));
  kx::SetFieldText(block.addressee, platform::Utf8ToCp1251("Иванову И. И."));
  kx::SetFieldText(block.destination, platform::Utf8ToCp1251("ООО Север"));
  kx::SetFieldText(block.sender, platform::Utf8ToCp1251("Петров"));
  kx::SetFieldText(block.remoteFaxNumber, "5551234");
  block.pageCount = 3;
  viewer.ShowDocument(cover, 1, 800);
  const QImage filled = ViewImage(viewer);
  ASSERT_FALSE(filled.isNull());
  QDir().mkpath(QString(KX_BINARY_DIR) + "/test-artifacts");
  EXPECT_TRUE(filled.save(QString(KX_BINARY_DIR) + "/test-artifacts/kxmanager_cover_filled.png"));
  EXPECT_TRUE(blank.save(QString(KX_BINARY_DIR) + "/test-artifacts/kxmanager_cover_unfilled.png"));
  EXPECT_NE(filled, blank) << "the values are drawn";

  // Only the path changes and the names stay in the block, so a view equal to the blank one proves
  // that the path decides whether the values are used.
  kx::SetFieldText(block.documentPath, platform::Utf8ToCp1251(Inbox() + "other.kxc"));
  viewer.ShowDocument(cover, 1, 800);
  EXPECT_EQ(ViewImage(viewer), blank) << "another document's values";
}

TEST_F(PageViewerTest, TheDescriptionStoredWithTheDocumentIsRead) {
  const std::string described = Inbox() + "described.tif";
  // The null pointer ends the list of source files.
  const char* sources[] = {fax_.c_str(), nullptr};
  const std::string text = "Счёт 12 для бухгалтерии";
  ASSERT_GT(Exports.GlueFaxsExEx(described.c_str(), sources, text.c_str(), 0, 0, 0, 0, 1, nullptr), 0);
  viewer.ShowDocument(described, 1, 800);
  ASSERT_FALSE(viewer.DocInfo.LoadError);
  EXPECT_EQ(viewer.DocInfo.Description, "Счёт 12 для бухгалтерии");
  EXPECT_EQ(DocumentDescription(fax_), "");
}

TEST_F(PageViewerTest, ThePageAtTheViewsScaleMatchesLibtiffsDecode) {
  viewer.DocInfo.ScaleIndex = 2;  // 50 %
  viewer.ShowDocument(fax_, 1, 800);
  ASSERT_NE(viewer.DocInfo.ViewBitmap, 0u);
  const QImage view = ViewImage(viewer);
  const TGreyPage reference = Reduced(DecodeWithLibtiff(fax_, 1), 50);
  // The sizes must agree before the loop below, which reads both pictures at the same coordinates.
  ASSERT_EQ(view.width(), reference.width);
  ASSERT_EQ(view.height(), reference.height);
  double difference = 0;
  for (int y = 0; y < view.height(); ++y)
    for (int x = 0; x < view.width(); ++x) difference += std::abs(qGray(view.pixel(x, y)) - reference.at(x, y));
  EXPECT_LT(difference / (view.width() * view.height()), 4.0) << "mean grey difference";
  // At 50 % the square at 200, 300 with side 200 lands at 100, 150 with side 100.
  EXPECT_EQ(DarkBox(view), QRect(100, 150, 100, 100));
}

TEST_F(PageViewerTest, ZoomAndAQuarterTurnMoveTheSquareWhereExpected) {
  viewer.DocInfo.ScaleIndex = 0;  // 100 %: the view shares the rendered page
  viewer.ShowDocument(fax_, 1, 800);
  EXPECT_EQ(viewer.DocInfo.ViewBitmap, viewer.DocInfo.RenderedPage);
  EXPECT_EQ(DarkBox(ViewImage(viewer)), QRect(200, 300, 200, 200));

  viewer.DocInfo.ScaleIndex = 4;  // 25 %
  viewer.PrepareView(800);
  EXPECT_EQ(viewer.DocInfo.ViewWidth, 432);
  const QRect quarter = DarkBox(ViewImage(viewer));
  // At 25 % the square covers about 50 to 100 across and 75 to 125 down, which puts its centre
  // near 75, 100.
  EXPECT_NEAR(quarter.center().x(), 75, 2);
  EXPECT_NEAR(quarter.center().y(), 100, 2);

  // Turned clockwise: the page's left edge becomes its top, its top the right edge.
  viewer.DocInfo.ScaleIndex = 2;
  viewer.DocInfo.RotationIndex = 1;
  viewer.PrepareView(800);
  const TKXDocInfo& d = viewer.DocInfo;
  ASSERT_FALSE(d.LoadError);
  // The turn swaps the sides: the width of 1728 halves to a height of 864, and the 2200 rows halve
  // to a width of 1100.
  EXPECT_EQ(d.ViewHeight, 864);
  EXPECT_NEAR(d.ViewWidth, 1100, 8);
  const QRect turned = DarkBox(ViewImage(viewer));
  // The square's lower edge, row 500, lies 250 from the top at 50 %. After the turn that distance
  // is measured from the right edge, so it becomes the square's left side; its old left of 200
  // gives the new top of 100.
  EXPECT_NEAR(turned.left(), d.ViewWidth - 250, 8);
  EXPECT_NEAR(turned.top(), 100, 2);
  EXPECT_NEAR(turned.width(), 100, 2);
  EXPECT_NEAR(turned.height(), 100, 2);
}

TEST_F(PageViewerTest, DamagedMissingAndForeignFilesGiveTheirMessages) {
  const std::string garbage = Inbox() + "broken.tif";
  std::ofstream(garbage, std::ios::binary) << "II*\0 this is no TIFF at all";
  viewer.ShowDocument(garbage, 1, 800);
  EXPECT_TRUE(viewer.DocInfo.LoadError);
  EXPECT_EQ(viewer.LoadErrorLines(), std::vector<std::string>{"Неверный формат файла или формат не поддерживается"});

  const std::string truncated = Inbox() + "truncated.tif";
  {
    // The inner block closes the output stream, so the 300 bytes are on disk before the viewer
    // opens the file.
    std::ifstream in(fax_, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(truncated, std::ios::binary) << bytes.substr(0, 300);
  }
  viewer.ShowDocument(truncated, 1, 800);
  EXPECT_TRUE(viewer.DocInfo.LoadError);
  // Which message a cut-off file gets is left open; there only has to be one, and no view bitmap
  // may remain.
  EXPECT_FALSE(viewer.LoadErrorLines().empty());
  EXPECT_EQ(viewer.DocInfo.ViewBitmap, 0u);

  viewer.ShowDocument(Inbox() + "gone.tif", 1, 800);
  EXPECT_EQ(viewer.DocInfo.LoadErrorKind, leMissing);
  EXPECT_EQ(viewer.LoadErrorLines(), (std::vector<std::string>{"Ошибка в командной строке", Inbox() + "gone.tif"}));

  // This file exists, so the refusal must come from its kind and not from the check for missing
  // files.
  std::ofstream(Inbox() + "notes.txt") << "text";
  viewer.ShowDocument(Inbox() + "notes.txt", 1, 800);
  EXPECT_EQ(viewer.DocInfo.LoadErrorKind, leIllegalKind);
  EXPECT_EQ(viewer.LoadErrorLines().front(), "Неверный тип файла");

  viewer.ShowDocument(fax_, 1, 800);
  EXPECT_FALSE(viewer.DocInfo.LoadError) << "the next document leaves the error state";
}

TEST_F(PageViewerTest, ZoomStepsFromTypedValuesAndTheirLimits) {
  viewer.ShowDocument(fax_, 1, 800);
  TKXDocInfo& d = viewer.DocInfo;
  // 60 % lies between two fixed steps, so a step up goes to index 1 and a step down to index 2,
  // which is 50 %.
  d.ScaleIndex = kTypedScaleIndex;
  d.TypedScale = 60;
  viewer.PrepareView(800);
  EXPECT_TRUE(viewer.ScaleUp(800));
  EXPECT_EQ(d.ScaleIndex, 1);
  d.ScaleIndex = kTypedScaleIndex;
  viewer.PrepareView(800);
  EXPECT_TRUE(viewer.ScaleDown(800));
  EXPECT_EQ(d.ScaleIndex, 2);
  d.ScaleIndex = 0;
  EXPECT_FALSE(viewer.ScaleUp(800));
  EXPECT_FALSE(viewer.CanScaleUp());
  // Ends only because ScaleDown returns false at the smallest step, index 5 or 10 %.
  while (viewer.ScaleDown(800)) {
  }
  EXPECT_EQ(d.ScaleIndex, 5);
  EXPECT_EQ(d.ViewScale, 10);
  EXPECT_FALSE(viewer.CanScaleDown());
  // Text without a number gives 100, values are held between 1 and 200, and a percent sign after
  // the number is accepted.
  for (auto [text, value] : {std::pair{"abc", 100.0}, {"0.5", 1.0}, {"350", 200.0}, {"60%", 60.0}, {"", 100.0}})
    EXPECT_EQ(TPageViewer::ParseTypedScale(text), value) << text;
  EXPECT_EQ(ScaleText(2.5), "2.5%");
  EXPECT_EQ(ScaleText(100), "100%");
}

TEST_F(PageViewerTest, ThumbnailsComeOnAWorkerThreadAndALateOneIsDeleted) {
  App();
  // Taken before any thumbnail exists, so the last check covers both loaders of this test.
  const size_t bitmapsBefore = platform::LiveBitmapCount();
  std::vector<std::pair<int32_t, HBITMAP>> made;
  QObject context;
  {
    TLoadAllPagesThread loader(&context, fax_, 3, [&](int32_t page, HBITMAP thumbnail, int32_t depth) {
      EXPECT_EQ(depth, 1);
      made.emplace_back(page, thumbnail);
    });
    // Waiting this way keeps events running, which the hand-over of thumbnails to this thread
    // needs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return made.size() == 3; }, 10000));
  }
  ASSERT_EQ(made.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(made[i].first, i + 1);
    BITMAP info{};
    ASSERT_TRUE(platform::GetBitmapObject(made[i].second, &info));
    EXPECT_EQ(info.bmWidth, 1728 / 24);
    // Whole division: 2200 / 24 gives 91 rows, the remainder being dropped; the width is exactly
    // 72.
    EXPECT_EQ(info.bmHeight, kRows / 24);
    // The handler's side owns a thumbnail once it is delivered and has to delete it.
    platform::DeleteBitmap(made[i].second);
  }
  // Stopped at once: what it made after the stop never reaches the handler, and nothing leaks.
  made.clear();
  { TLoadAllPagesThread loader(&context, fax_, 3, [&](int32_t page, HBITMAP t, int32_t) { made.emplace_back(page, t); }); }
  // Runs the event loop a little longer, so that a thumbnail still on its way would reach the
  // handler and fail the next check.
  QTest::qWait(100);
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(platform::LiveBitmapCount(), bitmapsBefore);
}

}  // namespace
}  // namespace kxmanager

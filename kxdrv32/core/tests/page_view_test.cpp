// The line's page view: the view's scale and geometry, the shared PageViewShared as a reader in
// another mapping sees it, and the page bitmaps, which are never freed under a drawer.
#include "kxdrv32/core/page_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "kxcore32/kxcore32.h"
#include "kxcore32/documents/tests/fax_fixtures.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/core/tests/engine_fixture.h"
#include "platform/paths/data_folders.h"
#include "platform/gdi/bitmap.h"
#include "platform/testing/test_env.h"

namespace {

// Gives a test one engine line and a way to open that line's view by name through a second
// mapping, so that it can check what a reader sees and not just the engine's own pointer.
class PageView : public kxtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ctx_ = OneLine();
  }

  // What the engine controller maps: the view of line 1 by its name.
  bool OpenAsReader(platform::SharedMemory& reader) { return reader.Open(PageViewName(1, false)); }
  // The pointer lies inside the reader's mapping, so it is good only until that mapping is closed.
  static const PageViewShared* Head(const platform::SharedMemory& reader) {
    return static_cast<const PageViewShared*>(reader.data());
  }

  platform::testing::IsolatedObjects objects_;
  // Borrowed from OneLine() in SetUp; the fixture does not delete it.
  LineContext* ctx_ = nullptr;
};

TEST(PageViewGeometry, TheScaleGivesTheRowsAndTheCapacity) {
  // This test has no fixture behind it, so it resets the engine state itself.
  ResetEngineState();
  // The numbers fit a row of 1728 pixels divided by the scale and rounded up, two pixels to a
  // byte, padded to 4 bytes. At scale 5, 1728 / 5 = 345.6 gives 346 pixels, then 173 bytes, padded
  // to 176, and 294912 / 176 leaves 1675 whole rows. Scales 2, 40 and 0 fall back to 5.
  struct Case {
    int64_t scale;
    int32_t valid, pixels, rowBytes, capacity;
  } cases[] = {
      {2, 5, 346, 176, 294912 / 176},  {40, 5, 346, 176, 294912 / 176}, {0, 5, 346, 176, 294912 / 176},
      {3, 3, 576, 288, 294912 / 288},  {8, 8, 216, 108, 294912 / 108},  {16, 16, 108, 56, 294912 / 56},
      {32, 32, 54, 28, 10532},         {(int64_t{1} << 32) + 3, 5, 346, 176, 294912 / 176},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    // The scale is judged at its full 64 bits: (1 << 32) + 3 would pass as 3 if it were cut to 32
    // bits first, and it has to give 5.
    EXPECT_EQ(ValidViewScale(c.scale), c.valid);
    EXPECT_EQ(ViewRowPixels(int32_t(c.valid)), c.pixels);
    EXPECT_EQ(GreyViewRowBytes(c.valid), c.rowBytes);
    EXPECT_EQ(ViewCapacity(c.valid), c.capacity);
  }
}

TEST(PageViewName, TheNameCarriesTheLineAndTheServicePrefix) {
  // On Windows the Global prefix puts the name where all sessions can see it. The line number is
  // written without padding.
  EXPECT_EQ(PageViewName(1, true), "Global\\MovraFax_View1");
  EXPECT_EQ(PageViewName(1, false), "MovraFax_View1");
  EXPECT_EQ(PageViewName(12, false), "MovraFax_View12");
}

TEST_F(PageView, AViewIsMadeZeroedForItsReaderAndEndedWithItsTickAndSizeCleared) {
  // creationTick is taken from this clock, so the clock is set before the view is made.
  clock_.SetTickCount(123456);
  ASSERT_EQ(CreateViewMapping(ctx_), 0);
  ASSERT_NE(MappedPageView(ctx_), nullptr);
  platform::SharedMemory reader;
  ASSERT_TRUE(OpenAsReader(reader));
  ASSERT_EQ(reader.size(), size_t(kPageViewHeadSize + kDefaultPageBufferSize));
  EXPECT_EQ(Head(reader)->imageBytes, kDefaultPageBufferSize);
  EXPECT_EQ(Head(reader)->creationTick, 123456u);

  // The reader keeps the view open; the next page makes it again, zeroed, with a new tick.
  std::memset(static_cast<uint8_t*>(reader.data()) + 8, 0x5A, reader.size() - 8);
  // Closing has to clear the tick and size in the shared head, because the reader's mapping keeps
  // the memory alive and would otherwise go on showing a view that has ended.
  CloseViewMapping(ctx_);
  EXPECT_EQ(Head(reader)->creationTick, 0u);
  EXPECT_EQ(Head(reader)->imageBytes, 0);
  EXPECT_EQ(MappedPageView(ctx_), nullptr);
  clock_.SetTickCount(123999);
  // The name still exists through the reader, so this gets the same memory back, full of 0x5A.
  // Only new shared memory comes zeroed from the system; here CreateViewMapping must do the
  // zeroing itself.
  ASSERT_EQ(CreateViewMapping(ctx_), 0);
  EXPECT_EQ(Head(reader)->creationTick, 123999u);
  EXPECT_EQ(Head(reader)->imageBytes, kDefaultPageBufferSize);
  const auto* bytes = static_cast<const uint8_t*>(reader.data());
  size_t dirty = 0;
  // The count starts at byte 8 because the nonzero tick and size lie in the first 8 bytes;
  // whatever follows them must be 0.
  for (size_t i = 8; i < reader.size(); ++i) dirty += bytes[i] != 0;
  EXPECT_EQ(dirty, 0u);
  CloseViewMapping(ctx_);
  // The reader is the last holder now, so the name goes when it unmaps and not before.
  reader.Unmap();
  EXPECT_FALSE(platform::SharedMemoryInUse(PageViewName(1, false))) << "the view is gone with its last user";
}

TEST_F(PageView, AViewHeldOpenAtASmallerSizeIsLeftAsItIs) {
  platform::SharedMemory reader;
  // This object is too small for the head and the default page buffer, so using it as a view would
  // write past its end.
  ASSERT_TRUE(reader.Create(PageViewName(1, false), 4096));
  std::memset(reader.data(), 0x33, reader.size());
  EXPECT_EQ(CreateViewMapping(ctx_), -12);
  EXPECT_EQ(MappedPageView(ctx_), nullptr);
  EXPECT_EQ(static_cast<const uint8_t*>(reader.data())[4095], 0x33);
  CloseViewMapping(ctx_);
  // Byte 4 lies among the head's first 8 bytes, where the close of a real view clears the tick and
  // the size.
  EXPECT_EQ(static_cast<const uint8_t*>(reader.data())[4], 0x33) << "closing a view never made writes nothing";
}

TEST_F(PageView, InServiceModeTheViewIsTheServiceWideOne) {
  gEngine.serviceMode = 1;
  ASSERT_EQ(CreateViewMapping(ctx_), 0);
  EXPECT_TRUE(platform::SharedMemoryInUse(PageViewName(1, true)));
  EXPECT_FALSE(platform::SharedMemoryInUse(PageViewName(1, false)));
  CloseViewMapping(ctx_);
}

// A white 1-bit page the line can own.
HBITMAP WhitePage() { return CreateNeedBitmap(1728, 200, 1, 2040, 1960); }

// Asks for the object's description, which can no longer be had once the bitmap is freed.
bool Alive(HBITMAP bitmap) {
  BITMAP b{};
  return platform::GetBitmapObject(bitmap, &b);
}

TEST_F(PageView, ReleasedBitmapsAreFreedAndTheirDescriptionsCleared) {
  const HBITMAP page = WhitePage(), header = WhitePage();
  // From here the line owns both bitmaps: the test does not free them, ReleasePageBitmaps does.
  SetPageBitmap(ctx_, page, 1);
  SetHeaderBitmap(ctx_, header, 80);
  EXPECT_EQ(ctx_->pageView.pageShape.width, 1728);
  EXPECT_EQ(ctx_->pageView.headerRows, 80);
  ReleasePageBitmaps(ctx_);
  EXPECT_FALSE(Alive(page));
  EXPECT_FALSE(Alive(header));
  EXPECT_EQ(ctx_->pageView.pageShape.width, 0);
  EXPECT_EQ(ctx_->pageView.headerShape.height, 0);
  EXPECT_EQ(ctx_->pageView.headerRows, 0);
  EXPECT_EQ(ctx_->pageView.pageAttribute, 0);
}

TEST_F(PageView, ABitmapIsNeverFreedUnderADrawerThatStaysBusy) {
  // Counted before the page is made, so an equal count at the end shows that the page was freed
  // and nothing was left behind.
  const size_t before = platform::LiveBitmapCount();
  const HBITMAP page = WhitePage();
  SetPageBitmap(ctx_, page, 1);
  {
    // The page face paints on the window's thread and does not finish while the line lets go.
    PageBitmapsInUse painter(ctx_->pageView, ctx_->pageView.painting);
    ASSERT_EQ(painter.Page(), page);
    // The join happens while the painter is still in scope, so a release that waited for it
    // without limit would hang the test here.
    std::thread release([&] { ReleasePageBitmaps(ctx_); });
    release.join();
    EXPECT_EQ(ctx_->pageView.painting, 0) << "the wait is bounded, and the flags are cleared after it";
    BITMAP b{};
    ASSERT_TRUE(platform::GetBitmapObject(painter.Page(), &b)) << "the painter still draws from it";
    // Writing over all the bits touches the memory itself, which a handle that still answers would
    // not prove.
    std::memset(b.bmBits, 0, size_t(b.bmWidthBytes) * size_t(b.bmHeight));
    // A drawer that comes after the release finds no page, although the earlier painter still has
    // its own.
    PageBitmapsInUse later(ctx_->pageView, ctx_->pageView.drawing);
    EXPECT_EQ(later.Page(), 0u) << "the line no longer shows it";
  }
  EXPECT_FALSE(Alive(page)) << "freed once the painter let go";
  EXPECT_EQ(platform::LiveBitmapCount(), before);
}

TEST_F(PageView, ANewPageBitmapLetsThePreviousOneGo) {
  const HBITMAP first = WhitePage(), second = WhitePage();
  SetPageBitmap(ctx_, first, 0);
  // No drawer holds the first page, so it is freed during this call and its handle must not be
  // used again.
  SetPageBitmap(ctx_, second, 1);
  EXPECT_FALSE(Alive(first));
  EXPECT_TRUE(Alive(second));
  EXPECT_EQ(ctx_->pageView.pageAttribute, 1);
  ReleasePageBitmaps(ctx_);
  EXPECT_FALSE(Alive(second));
}

}  // namespace

// --- The display buffer and its drawing ---

TEST(PageViewSteps, EachScaleHasItsStepsForStandardAndOtherPages) {
  // In these rows the step is the scale itself at attribute 0 and twice the scale at any other:
  // 5/0 gives 5, 5/1 gives 10, and 32/4 gives 64. The weight follows no such rule and has to be
  // checked value by value.
  struct Case {
    int32_t scale, attribute, step, weight;
  } cases[] = {
      {5, 0, 5, 26}, {5, 1, 10, 20}, {3, 0, 3, 14}, {4, 1, 8, 15}, {8, 0, 8, 32}, {16, 1, 32, 32}, {32, 0, 32, 50}, {32, 4, 64, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scale << "/" << c.attribute);
    int32_t step = 0, weight = 0;
    ASSERT_TRUE(ViewScrollSteps(c.scale, c.attribute, &step, &weight));
    EXPECT_EQ(step, c.step);
    EXPECT_EQ(weight, c.weight);
  }
  // Preset so that a write on the failing path would show; a caller has to look at the result
  // before using either value.
  int32_t step = 7, weight = 9;
  EXPECT_FALSE(ViewScrollSteps(7, 0, &step, &weight));
  EXPECT_EQ(step, 7) << "a scale without steps leaves them as they are";
}

TEST_F(PageView, TheScaleMakesTheBufferOnceAndWritesItsCapacity) {
  // 40 is not a valid scale, so SetViewScale uses 5 and writes that back to the line.
  ctx_->viewScale = 40;
  SetViewScale(ctx_);
  PageViewState& v = ctx_->pageView;
  uint8_t* display = v.display.load();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(ctx_->viewScale, 5);
  EXPECT_EQ(v.capacity, 294912 / 176);
  int32_t word = 0;
  // The buffer begins with its capacity, which changes with the scale. It must be rewritten on
  // each change, or a reader that places rows by it would look in the wrong spot.
  std::memcpy(&word, display, 4);
  EXPECT_EQ(word, v.capacity.load());
  ctx_->viewScale = 32;
  SetViewScale(ctx_);
  EXPECT_EQ(v.display.load(), display) << "the buffer lives as long as the line";
  EXPECT_EQ(v.capacity, 10532);
  EXPECT_EQ(v.rowBytes, 28);
  std::memcpy(&word, display, 4);
  EXPECT_EQ(word, 10532);
}

// The line coder's rows reach the view one by one at their place; counts 0 and the capacity write
// nothing, and a count going back (a new page) starts the copy count again.
TEST_F(PageView, DrawnLinesAreCopiedIntoThePublishedViewAtTheirPlace) {
  ctx_->viewScale = 32;
  SetViewScale(ctx_);
  PageViewState& v = ctx_->pageView;
  LineRecord record{};
  // The record lives on the test's stack, so the line must drop this pointer before the test ends.
  ctx_->statusRecord = &record;
  ASSERT_EQ(CreateViewMapping(ctx_), 0);
  platform::SharedMemory reader;
  ASSERT_TRUE(OpenAsReader(reader));
  const PageViewShared* head = Head(reader);
  const uint8_t* image = static_cast<const uint8_t*>(reader.data()) + kPageViewHeadSize;
  uint8_t* display = v.display.load();
  const int32_t capacity = v.capacity, rowBytes = v.rowBytes;
  // Rows fill the buffer from its end towards its start: at scale 32, row 1 begins at (10532 - 1)
  // * 28 = 294868 and row 2 at 294840. Row 10532 would begin at 0, on top of the capacity, which
  // is why a count has to stay below the capacity.
  auto row = [&](int32_t n) { return size_t(capacity - n) * size_t(rowBytes); };
  // Each row gets its own fill, 0x10, 0x20 and 0x30, so a row copied to the wrong place shows.
  for (int32_t n = 1; n <= 3; ++n) std::memset(display + row(n), 0x10 * n, size_t(rowBytes));
  std::memset(display + row(capacity), 0xEE, 4);  // slot 0 holds the capacity, never a line

  DrawReceivedLines(ctx_, 0, 0);
  EXPECT_EQ(head->linesDrawn, 0);
  for (int32_t n = 1; n <= 3; ++n) DrawReceivedLines(ctx_, n, n * 10);
  EXPECT_EQ(head->linesDrawn, 3);
  EXPECT_EQ(head->scale, 32);
  EXPECT_EQ(head->capacity, capacity);
  EXPECT_EQ(head->activity, kViewActivityDrawing);
  int32_t word = 0;
  // The start of the display buffer was overwritten with 0xEE above, so the capacity found here
  // cannot be a plain copy of it.
  std::memcpy(&word, image, 4);
  EXPECT_EQ(word, capacity) << "the rows keep the capacity in their first 4 bytes";
  for (int32_t n = 1; n <= 3; ++n) EXPECT_EQ(image[row(n)], 0x10 * n) << n;
  // The calls below run without a status record, so DrawReceivedLines must accept a line that has
  // none.
  ctx_->statusRecord = nullptr;
  EXPECT_EQ(image[row(4)], 0);
  EXPECT_EQ(record.pageLines, 31) << "fax lines so far, plus 1";

  DrawReceivedLines(ctx_, capacity, 0);
  EXPECT_EQ(head->linesDrawn, 3) << "the capacity is out of range";
  std::memset(display + row(1), 0x77, size_t(rowBytes));
  // The count falls from 3 to 1, so row 1 is copied again over its old 0x10. Without that restart
  // the first rows of a new page would be taken as already copied.
  DrawReceivedLines(ctx_, 1, 1);  // a new page
  EXPECT_EQ(head->linesDrawn, 1);
  EXPECT_EQ(image[row(1)], 0x77);
  EXPECT_EQ(v.linesCopied, 1);
  CloseViewMapping(ctx_);
}

TEST_F(PageView, APageShownFromItsBitmapIsNotOverwrittenRowByRow) {
  SetViewScale(ctx_);
  ASSERT_EQ(CreateViewMapping(ctx_), 0);
  SetPageBitmap(ctx_, WhitePage(), 1);
  // Fills row 1 at scale 5, where a row takes 176 bytes, so that there is something a wrong copy
  // would publish.
  std::memset(ctx_->pageView.display.load() + size_t(ctx_->pageView.capacity - 1) * 176, 0x55, 176);
  DrawReceivedLines(ctx_, 1, 1);
  EXPECT_EQ(MappedPageView(ctx_)->linesDrawn, 0);
  ReleasePageBitmaps(ctx_);
  CloseViewMapping(ctx_);
}

TEST_F(PageView, AResetClearsTheCountsAndARecevingLineDropsItsPreviewCopy) {
  SetViewScale(ctx_);
  PageViewState& v = ctx_->pageView;
  // No view is mapped here: the line keeps its own counts whether or not they are published.
  DrawReceivedLines(ctx_, 9, 40);
  EXPECT_EQ(v.linesDrawn, 9);
  const std::string preview = DataFilePath(platform::kTempFolderName, "tmpfax01.tif");
  // An output stream does not make missing folders; it would fail without a word and leave no
  // preview to test with.
  std::filesystem::create_directories(std::filesystem::path(preview).parent_path());
  { std::ofstream(preview) << "x"; }
  // Called with false, the reset clears the counts and leaves the preview file; the later call
  // with true removes it.
  ResetPageView(ctx_, 0, false);
  EXPECT_TRUE(std::filesystem::exists(preview));
  EXPECT_EQ(v.linesDrawn, 0);
  EXPECT_EQ(v.pageFaxLines, 0);
  ResetPageView(ctx_, kResetRepaint, true);
  EXPECT_FALSE(std::filesystem::exists(preview));
}

// An idle line draws the page it shows again at a new scale; a line busy with a page keeps the
// page's scale until the next page.
TEST_F(PageView, AnIdleLineShowsItsPageAgainAtANewScale) {
  using namespace kxcore32::testing;
  const kxcore32::testing::Raster page = TextRaster(400);
  const std::string file = Path("page.kxf");
  WriteFile(file, MakeKxf({{CodePage(page), int16_t(page.rows)}}));
  LineRecord record{};
  // strncpy writes no terminator when the text fills the space. The record starts zeroed and its
  // last byte is left alone, so the name always ends.
  std::strncpy(record.documentName, file.c_str(), sizeof record.documentName - 1);
  record.pageNumber = 1;
  ctx_->statusRecord = &record;
  SetViewScale(ctx_);
  PageViewState& v = ctx_->pageView;
  // With the file name and page number in the record, one drawn line makes the line look as if it
  // is showing that page.
  v.linesDrawn = 1;
  ChangeLineViewScale(ctx_, 5);
  // One view row stands for as many page rows as the scale: 400 / 5 = 80, with 2 allowed either
  // way.
  EXPECT_NEAR(v.linesDrawn, 400 / 5, 2);
  // Reads the capacity, row size and line count afresh at each call, so it still finds the rows
  // after the change to scale 8.
  auto darkBytes = [&] {
    size_t dark = 0;
    for (int32_t n = 1; n <= v.linesDrawn; ++n) {
      const uint8_t* row = v.display.load() + size_t(v.capacity - n) * size_t(v.rowBytes);
      dark += size_t(std::count_if(row, row + v.rowBytes, [](uint8_t b) { return b != 0; }));
    }
    return dark;
  };
  EXPECT_GT(darkBytes(), 500u) << "typed text shows";
  ChangeLineViewScale(ctx_, 8);
  EXPECT_EQ(v.scale, 8);
  EXPECT_EQ(v.capacity, 294912 / 108);
  EXPECT_NEAR(v.linesDrawn, 400 / 8, 2);
  EXPECT_GT(darkBytes(), 300u);

  // Mode 2 makes the line busy. The new scale is only noted in viewScale, because the rows already
  // drawn lie where scale 8 puts them.
  ctx_->threadMode = 2;
  ChangeLineViewScale(ctx_, 16);
  EXPECT_EQ(ctx_->viewScale, 16);
  EXPECT_EQ(v.scale, 8) << "the page in progress keeps its scale";
  ctx_->threadMode = 0;
  ctx_->statusRecord = nullptr;
}

// The controller's drawing of a line: the level series and its reduction to the display width,
// the page view's conditions for drawing, and the drawing thread against a page view and a line
// record this test fills itself in their shared layout, as the engine does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "client/common/page_image.h"
#include "client/common/tests/widgets_test_support.h"
#include "companions/kxaview/line_drawing.h"
#include "companions/kxaview/line_view_window.h"
#include "kxcore32/kxcore32.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/testing/test_env.h"

namespace kxaview {
namespace {

using namespace std::chrono_literals;
using platform::testing::WaitFor;

platform::testing::IsolatedObjects gObjects;

constexpr int kScale = 5;
constexpr int kRowBytes = 176;  // grey rows of the scale
constexpr int kImageBytes = 294912;
constexpr int kCapacity = kImageBytes / kRowBytes;

TEST(LevelValues, FollowTheDisplayWidth) {
    std::array<int8_t, kLevelValues> series{};
    for (int i = 0; i < kLevelValues; ++i) series[i] = static_cast<int8_t>(i % 2 ? -i / 2 : i / 2);
    struct Case {
        int width;
        size_t count;
        int8_t first, second;
    };
    const Case cases[] = {
        {0, 256, series[0], series[1]},       // all of them
        {256, 256, series[0], series[1]},     // all of them
        {300, 256, series[0], series[1]},     // no more than there are
        {200, 200, series[56], series[57]},   // the newest 200
        {128, 128, static_cast<int8_t>((series[0] + series[2]) / 2), static_cast<int8_t>((series[1] + series[3]) / 2)},
        {10, 10, static_cast<int8_t>((series[0] + series[2]) / 2), static_cast<int8_t>((series[1] + series[3]) / 2)},
    };
    for (const Case& c : cases) {
        const std::vector<int8_t> values = LevelValues(series, c.width);
        ASSERT_EQ(values.size(), c.count) << c.width;
        EXPECT_EQ(values[0], c.first) << c.width;
        EXPECT_EQ(values[1], c.second) << c.width;
    }
    // Averaged pairs further on: outputs 2k, 2k+1 from inputs 4k..4k+3.
    const std::vector<int8_t> narrow = LevelValues(series, 64);
    EXPECT_EQ(narrow[62], static_cast<int8_t>((series[124] + series[126]) / 2));
    EXPECT_EQ(narrow[63], static_cast<int8_t>((series[125] + series[127]) / 2));
}

TEST(LevelSeries, JoinsTheSamplesAndTheSpectrum) {
    LineRecord record{};
    record.signalSamples[0] = 0x85;  // -123
    record.signalSamples[79] = 7;
    record.spectrum[0] = 9;
    record.spectrum[175] = 0xFF;
    const auto series = LevelSeries(record);
    EXPECT_EQ(series[0], -123);
    EXPECT_EQ(series[79], 7);
    EXPECT_EQ(series[80], 9);
    EXPECT_EQ(series[255], -1);
    // Recording, or a fax call with the handset up.
    record.statusMirror[0] = 8;
    EXPECT_TRUE(LevelsActive(record));
    record.statusMirror[0] = 4;
    EXPECT_FALSE(LevelsActive(record));
    record.statusMirror[2] = 1;
    EXPECT_TRUE(LevelsActive(record));
    record.statusMirror[0] = 3;
    EXPECT_FALSE(LevelsActive(record));
}

// A page view of the engine's layout, made by the test.
class ViewFixture {
public:
    explicit ViewFixture(size_t imageBytes = kImageBytes) {
        created_ = view_.Create(PageViewName(1, false), kPageViewHeadSize + imageBytes);
    }
    bool created() const { return created_; }
    PageViewShared* head() { return static_cast<PageViewShared*>(view_.data()); }
    uint8_t* image() { return PageViewImage(head()); }
    size_t size() const { return view_.size(); }
    void Start(uint32_t tick, int32_t imageBytes = kImageBytes) {
        std::memset(view_.data(), 0, view_.size());
        std::memcpy(image(), &kCapacity, sizeof kCapacity);
        head()->imageBytes = imageBytes;
        PageViewWord(head(), offsetof(PageViewShared, creationTick)).store(tick);
    }
    // Display line n: black in its left part when (n / 16) is even, else white; as the engine
    // writes it, the head first, then the row.
    void Line(int32_t n) {
        head()->scale = kScale;
        head()->capacity = kCapacity;
        head()->activity = kViewActivityDrawing;
        uint8_t* row = image() + size_t(kCapacity - n) * kRowBytes;
        std::memset(row, 0, kRowBytes);
        if ((n / 16) % 2 == 0) std::memset(row, 0xFF, kRowBytes / 2);
        PageViewWord(head(), offsetof(PageViewShared, linesDrawn)).store(uint32_t(n));
    }

private:
    platform::SharedMemory view_;
    bool created_ = false;
};

TEST(DrawableRows, OnlyOddNewLinesOfADrawingViewThatHoldsThem) {
    ViewFixture view;
    ASSERT_TRUE(view.created());
    view.Start(1234);
    view.Line(5);
    ViewRows rows;
    ASSERT_TRUE(DrawableRows(view.head(), view.size(), &rows));
    EXPECT_EQ(rows.lines, 5);
    EXPECT_EQ(rows.scale, kScale);
    EXPECT_EQ(rows.bitCount, 0);
    struct Case {
        const char* what;
        std::function<void(PageViewShared*)> change;
    };
    const Case refused[] = {
        {"an even count", [](PageViewShared* v) { v->linesDrawn = 6; }},
        {"no line yet", [](PageViewShared* v) { v->linesDrawn = 0; }},
        {"the capacity reached", [](PageViewShared* v) { v->linesDrawn = kCapacity; }},
        {"another activity", [](PageViewShared* v) { v->activity = 2; }},
        {"a scale the drawing lacks", [](PageViewShared* v) { v->scale = 7; }},
        {"more rows than the image holds", [](PageViewShared* v) { v->imageBytes = 1000; }},
        {"a capacity beyond the mapping", [](PageViewShared* v) { v->capacity = kCapacity * 2 + 1; v->linesDrawn = kCapacity + 1; }},
        {"a bitmap larger than the image",
         [](PageViewShared* v) { v->dibHeader.biBitCount = 24; v->dibHeader.biWidth = 4000; v->dibHeader.biHeight = 4000; }},
    };
    for (const Case& c : refused) {
        view.Start(1234);
        view.Line(5);
        c.change(view.head());
        EXPECT_FALSE(DrawableRows(view.head(), view.size(), &rows)) << c.what;
    }
    // The mapping itself smaller than the head.
    EXPECT_FALSE(DrawableRows(view.head(), 100, &rows));
}

// The panel's picture, upright, as a QImage.
QImage PictureOf(TLineDrawer& drawer, bool page) {
    QImage image;
    drawer.WithPictures([&](const PanelPicture& p, const PanelPicture& l) {
        image = kx::PageBitmapImage(page ? p.bitmap : l.bitmap).convertToFormat(QImage::Format_RGB32);
    });
    return image;
}

bool IsBlack(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 40; }
bool IsWhite(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) > 215; }

TEST(LineDrawer, DrawsTheArrivingPageFromTheBottomAndFollowsANewView) {
    kx::testing::App();
    ViewFixture view;
    ASSERT_TRUE(view.created());
    view.Start(1000);

    std::atomic<int> started{0}, pictures{0};
    TLineDrawer::Settings settings;
    settings.pageHeight = 100;
    TLineDrawer drawer(settings, [&](TLineDrawer::Change change) {
        (change == TLineDrawer::Change::kPageStarted ? started : pictures)++;
    });
    ASSERT_TRUE(WaitFor([&] { return started.load() == 1; }, 5s));

    // 21 lines: fewer than the panel's height; they stand at its bottom, the top stays white.
    for (int n = 1; n <= 21; ++n) view.Line(n);
    ASSERT_TRUE(WaitFor([&] { return drawer.LinesShown() == 21; }, 5s));
    QImage page = PictureOf(drawer, true);
    ASSERT_EQ(page.width(), 346);
    ASSERT_EQ(page.height(), 100);
    EXPECT_TRUE(IsWhite(page, 10, 50)) << "above the lines drawn";
    EXPECT_TRUE(IsBlack(page, 10, 100 - 21)) << "line 1 is black";
    EXPECT_TRUE(IsWhite(page, 10, 100 - 21 + 16)) << "line 17 is white";
    EXPECT_TRUE(IsWhite(page, 300, 99)) << "the right part of every line is white";

    // An even count draws nothing new.
    view.Line(22);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(drawer.LinesShown(), 21);

    // 151 lines: the newest 100 fill the panel, line 151 at the bottom.
    for (int n = 23; n <= 151; ++n) view.Line(n);
    ASSERT_TRUE(WaitFor([&] { return drawer.LinesShown() == 151; }, 5s));
    page = PictureOf(drawer, true);
    for (int y = 0; y < 100; ++y) {
        const int n = 151 - 99 + y;
        ASSERT_EQ(IsBlack(page, 10, y), (n / 16) % 2 == 0) << "panel row " << y << " shows line " << n;
    }
    TLineViewWindow window(1, "MovraEngine Controller - Office");
    window.Attach(&drawer);
    window.PictureChanged(TLineDrawer::Change::kPageStarted);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(kx::testing::SaveGrab(window, "kxaview_line_view").empty());

    // The next page: a new creation tick; the drawer starts over with a white panel.
    view.Start(2000);
    ASSERT_TRUE(WaitFor([&] { return started.load() == 2; }, 5s));
    view.Line(1);
    ASSERT_TRUE(WaitFor([&] { return drawer.LinesShown() == 1; }, 5s));
    page = PictureOf(drawer, true);
    EXPECT_TRUE(IsBlack(page, 10, 99));
    EXPECT_TRUE(IsWhite(page, 10, 98)) << "nothing of the last page is left";
}

// A real fax page, made by netpbm (text, scaled, padded to the fax width, coded G3 by
// pnmtotiff), decoded by the page loader into the view's rows as the engine's display buffer
// holds them.
TEST(LineDrawer, DrawsARealPageAsTheLoaderDecodesIt) {
    kx::testing::App();
    platform::testing::TempFolder top;
    const std::string page = top / "page.tif";
    const std::string make = "pbmtext 'MOVRA FAX' | pamscale 12 | pamthreshold 2>/dev/null | "
                             "pnmpad -white -left 200 -right 304 -top 100 -bottom 500 | "
                             "pnmtotiff -g3 -xresolution 204 -yresolution 196 > '" + page + "' 2>/dev/null";
    if (std::system(make.c_str()) != 0 || !std::filesystem::exists(page)) GTEST_SKIP() << "netpbm is not installed";

    ViewFixture view;
    ASSERT_TRUE(view.created());
    view.Start(3000);
    const int32_t loaded = FaxPageLoad(page.c_str(), view.image(), 1, kScale, kCapacity, 0, 0x02);
    ASSERT_GT(loaded, 0);
    int32_t lines = loaded & 0xFFFF;
    if (lines % 2 == 0) --lines;
    // The loader fills the top rows; the count word goes back into the first 4 bytes.
    std::memcpy(view.image(), &kCapacity, sizeof kCapacity);

    TLineDrawer::Settings settings;
    settings.pageHeight = 240;
    TLineDrawer drawer(settings, nullptr);
    view.head()->scale = kScale;
    view.head()->capacity = kCapacity;
    view.head()->activity = kViewActivityDrawing;
    PageViewWord(view.head(), offsetof(PageViewShared, linesDrawn)).store(uint32_t(lines));
    ASSERT_TRUE(WaitFor([&] { return drawer.LinesShown() == lines; }, 5s));
    ASSERT_LT(lines, 240) << "the whole page fits the panel";

    const QImage picture = PictureOf(drawer, true);
    const int pageTop = 240 - lines;  // the page's first line in the panel
    auto darkIn = [&](int x0, int x1, int y0, int y1) {
        int dark = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, 240); ++y)
            for (int x = x0; x < x1; ++x) dark += qGray(picture.pixel(x, y)) < 128;
        return dark;
    };
    const double rowScale = double(lines) / 948.0;  // panel rows per page row
    EXPECT_EQ(darkIn(0, 240, 0, pageTop), 0) << "above the page";
    EXPECT_EQ(darkIn(0, 36, pageTop, 240), 0) << "left of the text";
    EXPECT_GT(darkIn(40, 285, pageTop + int(110 * rowScale), pageTop + int(440 * rowScale)), 500) << "the text";
    EXPECT_EQ(darkIn(0, 346, pageTop + int(470 * rowScale), 240), 0) << "below the text";
    TLineViewWindow window(1, "MovraEngine Controller - Office");
    window.Attach(&drawer);
    EXPECT_FALSE(kx::testing::SaveGrab(window, "kxaview_line_view_real_page").empty());
}

TEST(LineDrawer, DrawsTheLevelsOfTheRecordAndClearsItsMark) {
    kx::testing::App();
    platform::SharedMemory mapping;
    ASSERT_TRUE(mapping.Create(LineRecordName(1, false), sizeof(LineRecord)));
    auto* record = static_cast<LineRecord*>(mapping.data());
    record->lineState = kLineStateWaiting;
    for (int i = 0; i < 80; ++i) record->signalSamples[i] = static_cast<uint8_t>(int8_t(100 * std::sin(i / 4.0)));
    for (int i = 0; i < 176; ++i) record->spectrum[i] = static_cast<uint8_t>(int8_t(100 * std::sin((80 + i) / 4.0)));
    record->statusMirror[0] = 8;
    record->newSamples = 1;

    std::atomic<int> levels{0};
    TLineDrawer::Settings settings;
    settings.colours = LevelColours{0x00FF00, 0x0000FF};  // green band, red line
    TLineDrawer drawer(settings, [&](TLineDrawer::Change change) {
        if (change == TLineDrawer::Change::kLevels) ++levels;
    });
    ASSERT_TRUE(WaitFor([&] { return record->newSamples == 0 && levels.load() == 1; }, 5s));
    const QImage picture = PictureOf(drawer, false);
    ASSERT_EQ(picture.width(), 261);
    EXPECT_EQ(picture.pixel(0, 0) & 0xFFFFFF, 0x00FF00u) << "the band";
    EXPECT_EQ(picture.pixel(picture.width() / 2, picture.height() / 2) & 0xFFFFFF, 0xFF0000u) << "the middle line";
    int marked = 0;
    for (int y = 0; y < picture.height(); ++y)
        if ((picture.pixel(2 + 6, y) & 0xFFFFFF) == 0xFF0000u) ++marked;
    EXPECT_GE(marked, 1) << "the curve passes every column";
    TLineViewWindow window(1, "MovraEngine Controller - Office");
    window.Attach(&drawer);
    window.PictureChanged(TLineDrawer::Change::kLevels);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(kx::testing::SaveGrab(window, "kxaview_line_levels").empty());
    // Nothing new: the picture stays.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(levels.load(), 1);
    record->newSamples = 1;
    EXPECT_TRUE(WaitFor([&] { return levels.load() == 2; }, 5s));
}

TEST(LineDrawer, StopsAtOnceWhileWaitingForAView) {
    const auto begin = std::chrono::steady_clock::now();
    {
        TLineDrawer drawer(TLineDrawer::Settings{}, nullptr);
        ASSERT_TRUE(drawer.Running());
        std::this_thread::sleep_for(50ms);
    }
    // The thread sleeps 500 ms between looks for a view; a stop does not wait for the sleep.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s);
}

}  // namespace
}  // namespace kxaview

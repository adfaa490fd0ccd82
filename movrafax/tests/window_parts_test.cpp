// The splash window, the background gradient and the paper's rise, the files dropped on the
// window and the header and graph lists.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <QComboBox>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <fstream>

#include "client/common/main_ini.h"
#include "client/common/tests/widgets_test_support.h"
#include "client/common/text_utils.h"
#include "movrafax/background_gradient.h"
#include "movrafax/collected_files.h"
#include "movrafax/dropped_files.h"
#include "movrafax/fax_paper.h"
#include "movrafax/file_choice.h"
#include "movrafax/header_lists.h"
#include "movrafax/library_binding.h"
#include "movrafax/line_settings.h"
#include "movrafax/splash_window.h"
#include "movrafax/tests/settings_fixture.h"
#include "platform/clock/clock.h"
#include "platform/codepage/codepage.h"
#include "platform/testing/test_env.h"
#include "shared_records/line_record.h"
#include "shared_records/page_view_rows.h"

namespace movrafax {
namespace {

namespace fs = std::filesystem;

// Checks parts of the main window one by one without the window itself: computed pictures are
// compared pixel by pixel, and ticks, clicks, drops and the clock are driven by hand instead of
// waited for. The fixtures make the application object before their widgets, which Qt requires,
// and lay out the folder, colours or shared memory that the part reads. The paper tests play the
// engine: they write rows and counters to the shared page view and then call FeedPaper as a tick.
// Fixtures that replace the global tables Core and Client put them back in their destructors.
QImage Filled(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// ---- Splash ----

class SplashTest : public testing::SettingsFixture {
 protected:
  SplashTest() {
    kx::testing::App();
    res_ = kx::DataPath + "res/";
    fs::create_directories(res_);
  }
  // 4 frames of 16 x 16 at (10, 10), interval 100 ms, pause 1200 ms; the picture opaque on its
  // left half only.
  void WriteResources(const std::string& interval = "100") {
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // reader opens it.
    std::ofstream(res_ + "res.ini") << "[Strings]\n901=10\n902=10\n903=4\n904=40\n905=50\n906=" << interval
                                    << "\n907=1200\n";
    QImage main = Filled(160, 100, QColor(40, 90, 160));
    main.save(QString::fromStdString(res_ + "SPLASH_MAIN.png"));
    QImage alpha = Filled(160, 100, Qt::black);
    // The temporary painter ends with this statement, before the image is saved. Columns 0 to 79
    // become white and show the picture; 80 to 159 stay black and become transparent.
    QPainter(&alpha).fillRect(0, 0, 80, 100, Qt::white);
    alpha.save(QString::fromStdString(res_ + "SPLASH_ALFA.png"));
    const QColor frames[] = {Qt::red, Qt::green, Qt::yellow, Qt::magenta};
    for (int n = 1; n <= 4; ++n) Filled(16, 16, frames[n - 1]).save(QString::fromStdString(res_ + "ANIM_" + std::to_string(n) + ".png"));
  }
  std::string res_;
};

TEST_F(SplashTest, TheNumbersComeFromResIniWithTheirDefaultsForMissingOrBadValues) {
  EXPECT_EQ(ReadSplashNumbers(res_).interval, 100);
  EXPECT_EQ(ReadSplashNumbers(res_).frameCount, 0);
  std::ofstream(res_ + "res.ini") << "[Strings]\n903=3\n906=fast\n907=long\n";
  const TSplashNumbers bad = ReadSplashNumbers(res_);
  EXPECT_EQ(bad.frameCount, 3);
  // Text that is no number gives 10 here, while the missing file gave 100 above; the two cases
  // have different defaults.
  EXPECT_EQ(bad.interval, 10);
  EXPECT_EQ(bad.pause, 1200);
}

TEST_F(SplashTest, FrameZeroHoldsTwelveTicksTheOthersOneAndTheFirstWrapMarksTheCycle) {
  WriteResources();
  TTitleBox box(res_);
  ASSERT_TRUE(box.HasPicture());
  box.show();
  EXPECT_TRUE(box.Timer()->isActive());
  EXPECT_EQ(box.Timer()->interval(), 100);
  // The first showing starts past the pause: 1, 2, 3, then the wrap to 0.
  for (int expected : {1, 2, 3}) {
    // The tick is called directly and no event loop runs in between, so the started timer adds no
    // ticks of its own and the counts are exact.
    box.Timer1Timer();
    EXPECT_EQ(box.FrameIndex(), expected);
    EXPECT_FALSE(box.CycleDone());
  }
  box.Timer1Timer();
  EXPECT_EQ(box.FrameIndex(), 0);
  EXPECT_TRUE(box.CycleDone());
  // The pause of 1200 ms at 100 ms a tick makes 12 ticks on frame 0; the thirteenth call moves on
  // to frame 1.
  for (int tick = 0; tick < 12; ++tick) {
    box.Timer1Timer();
    EXPECT_EQ(box.FrameIndex(), 0) << "tick " << tick;
  }
  box.Timer1Timer();
  EXPECT_EQ(box.FrameIndex(), 1);
  box.Timer1Timer();
  EXPECT_EQ(box.FrameIndex(), 2);
  box.SetStatusText("Загрузка настроек");
  kx::testing::SaveGrab(box, "movrafax_splash");
  box.Result().save(QString(KX_BINARY_DIR) + "/test-artifacts/movrafax_splash_result.png");
  // The frame shown next (index 2, the third picture) at the animation place, over the text.
  EXPECT_EQ(QColor(box.Result().pixel(12, 12)), QColor(Qt::yellow));
  EXPECT_EQ(qAlpha(box.Result().pixel(150, 50)), 0);
  box.hide();
  EXPECT_FALSE(box.Timer()->isActive());
}

TEST_F(SplashTest, AnIntervalOfZeroCountsAsAHundredMilliseconds) {
  WriteResources("0");
  TTitleBox box(res_);
  EXPECT_EQ(box.Timer()->interval(), 100);
  box.show();
  for (int tick = 0; tick < 4; ++tick) box.Timer1Timer();
  EXPECT_TRUE(box.CycleDone());
}

TEST_F(SplashTest, ComposeKeepsWhiteOpaqueAndMakesBlackTransparent) {
  const QImage work = Filled(2, 1, QColor(200, 100, 50));
  QImage alpha = Filled(2, 1, Qt::white);
  alpha.setPixel(1, 0, qRgb(0, 0, 0));
  const QImage result = ComposeSplash(work, alpha);
  ASSERT_EQ(result.format(), QImage::Format_ARGB32_Premultiplied);
  // The cast holds because the format, asserted above, has 32 bits a pixel.
  const QRgb* row = reinterpret_cast<const QRgb*>(result.constScanLine(0));
  EXPECT_EQ(row[0], qRgba(200, 100, 50, 255));
  EXPECT_EQ(row[1], qRgba(0, 0, 0, 0));
  // Grey 128 halves each channel (premultiplied).
  alpha.setPixel(1, 0, qRgb(128, 128, 128));
  // 200, 100 and 50 become 100, 50 and 25 by integer division. The composed image is a temporary
  // that lives until the comparison is done, so its row can be read here.
  EXPECT_EQ(reinterpret_cast<const QRgb*>(ComposeSplash(work, alpha).constScanLine(0))[1],
            qRgba(200 * 128 / 255, 100 * 128 / 255, 50 * 128 / 255, 128));
}

TEST_F(SplashTest, AtStartTheSplashGoesAfterItsCycleOrTwoSecondsAndWithoutPicturesNeverComes) {
  platform::TestClock clock(5000);
  // With no pictures there is no box, and Tick reports the end at the first call instead of after
  // two seconds.
  TSplashAtStart none(kx::DataPath + "nothing/", nullptr);
  EXPECT_EQ(none.Box(), nullptr);
  EXPECT_TRUE(none.Tick());

  WriteResources();
  // The program folder holds res/.
  TSplashAtStart splash(kx::DataPath, nullptr);
  ASSERT_NE(splash.Box(), nullptr);
  EXPECT_TRUE(splash.Box()->isVisible());
  // The limit is exact: 1999 ms after the start the splash stays, at 2000 it is done and the box
  // is gone.
  clock.Advance(1999);
  EXPECT_FALSE(splash.Tick());
  clock.Advance(1);
  EXPECT_TRUE(splash.Tick());
  EXPECT_EQ(splash.Box(), nullptr);

  TSplashAtStart cycled(kx::DataPath, nullptr);
  // The clock stands still from here, so the true Tick comes from the finished cycle and not from
  // the time limit.
  for (int tick = 0; tick < 4; ++tick) cycled.Box()->Timer1Timer();
  EXPECT_TRUE(cycled.Tick());
}

// ---- Gradient ----

TEST(GradientTest, TheGrainStaysWithinHalfATwentiethOfTheDistanceAndIsTheSameEveryTime) {
  int grained = 0;
  // Steps of 7 and 11 give 58 times 37, or 2146, points, of which more than 1000 must be moved by
  // the grain.
  for (int dx = 0; dx < 400; dx += 7)
    for (int dy = 0; dy < 400; dy += 11) {
      const int d = static_cast<int>(std::lround(std::hypot(dx, dy)));
      const int r = d / 20;
      const int m = GrainedDistance(dx, dy);
      // At d = 200, r is 10 and the result lies between 196 and 205, ten possible values. Below
      // 20, r is 0 and the distance comes back unchanged.
      ASSERT_GE(m, r > 0 ? d + r / 2 - r + 1 : d) << dx << "," << dy;
      ASSERT_LE(m, d + r / 2) << dx << "," << dy;
      // The grain depends on the place and not on a running random state: a second call, even with
      // dx mirrored, gives the same result.
      ASSERT_EQ(m, GrainedDistance(-dx, dy));
      if (m != d) ++grained;
    }
  EXPECT_GT(grained, 1000);
  EXPECT_EQ(GrainedDistance(0, 10), 10);
}

TEST(GradientTest, ChannelsRunFromTheCentreColourToTheEdgeColour) {
  QImage bitmap(400, 300, QImage::Format_RGB888);
  // The arguments after the bitmap are centre x, radius, edge colour, centre colour and centre y,
  // as the pixels below show.
  DrawGradient(bitmap, 200, 100, qRgb(100, 100, 100), qRgb(200, 150, 110), 150);
  EXPECT_EQ(QColor(bitmap.pixel(200, 150)), QColor(200, 150, 110));
  // Ten pixels away (no grain below 20): 10% of the way.
  EXPECT_EQ(QColor(bitmap.pixel(200, 160)), QColor(190, 145, 109));
  EXPECT_EQ(QColor(bitmap.pixel(0, 0)), QColor(100, 100, 100));
  EXPECT_EQ(QColor(bitmap.pixel(399, 299)), QColor(100, 100, 100));
  QImage untouched = bitmap;
  // A radius of 0 leaves the bitmap as it is instead of filling it with the edge colour.
  DrawGradient(bitmap, 200, 0, qRgb(0, 0, 0), qRgb(255, 255, 255), 150);
  EXPECT_EQ(bitmap, untouched);
}

TEST(GradientTest, ThePaperRisesBySpeedOver2400PixelsATickUpToTheFedRows) {
  struct Case {
    // The step is speed / 2400 in whole numbers, then cut at the target: 14400 gives 6, so 10
    // becomes 16; 2399 gives 0; 96 + 4 just reaches 100.
    int offset, target, speed, expected;
  } cases[] = {{0, 100, 9600, 4}, {96, 100, 9600, 100}, {100, 100, 9600, 100}, {0, 100, 2400, 1},
               {0, 100, 2399, 0}, {10, 100, 14400, 16}, {0, 0, 9600, 0}};
  for (const Case& c : cases) EXPECT_EQ(FeedPaperStep(c.offset, c.target, c.speed), c.expected) << c.speed;
}

class BackgroundTest : public testing::SettingsFixture {
 protected:
  BackgroundTest() {
    kx::testing::App();
    form_.resize(500, 400);
    QPalette palette = form_.palette();
    palette.setColor(QPalette::Window, QColor(60, 80, 120));
    form_.setPalette(palette);
    form_.setAutoFillBackground(true);
    background_ = new TBackground(&form_);
    form_.show();
  }
  QImage Grab() { return form_.grab().toImage().convertToFormat(QImage::Format_RGB32); }
  // Members are initialised in the order of their declaration and before the constructor's body,
  // so this call makes the application object in time for form_; the call in the body would be too
  // late for a QWidget.
  bool appMade_ = (kx::testing::App(), true);
  QWidget form_;
  TBackground* background_ = nullptr;
};

TEST_F(BackgroundTest, ALeftClickMovesTheBrightestPointThereARightClickDoesNot) {
  // Channel + 127 - half the channel, for the window colour 60, 80, 120: 157, 167, 187. With no
  // click yet, the brightest point is at (100, 100).
  const QRgb centre = qRgb(60 + 127 - 30, 80 + 127 - 40, 120 + 127 - 60);
  EXPECT_EQ(Grab().pixel(100, 100), centre);
  QTest::mouseClick(&form_, Qt::LeftButton, {}, QPoint(300, 250));
  EXPECT_EQ(background_->Centre(), QPoint(300, 250));
  QImage moved = Grab();
  kx::testing::SaveGrab(form_, "movrafax_gradient_left_click");
  EXPECT_EQ(moved.pixel(300, 250), centre);
  EXPECT_NE(moved.pixel(100, 100), centre);
  QTest::mouseClick(&form_, Qt::RightButton, {}, QPoint(50, 50));
  EXPECT_EQ(background_->Centre(), QPoint(300, 250));
  EXPECT_EQ(Grab(), moved);
}

TEST_F(BackgroundTest, ARadiusOfOneLeavesThePlainWindowColour) {
  // The wheel shrinks the radius by half its delta, down to 1.
  QWheelEvent wheel(QPointF(100, 100), QPointF(100, 100), {}, QPoint(0, -2000), Qt::NoButton, {}, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&form_, &wheel);
  // Half of 2000 is 1000, more than the starting radius of 800, so the result would be -200 and is
  // held at 1.
  EXPECT_EQ(background_->Radius(), 1);
  const QImage grab = Grab();
  kx::testing::SaveGrab(form_, "movrafax_gradient_radius_1");
  for (int y = 0; y < grab.height(); y += 5)
    for (int x = 0; x < grab.width(); x += 5) ASSERT_EQ(grab.pixel(x, y), qRgb(60, 80, 120)) << x << "," << y;
}

TEST_F(BackgroundTest, AWindowLargerThanTheScreenIsCoveredToItsEdges) {
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  // The form reaches 96 and 40 pixels past the screen, and the clicked point lies 50 and 20 past
  // it: outside the screen, still inside the form.
  form_.resize(screen.width() + 96, screen.height() + 40);
  const QRgb centre = qRgb(60 + 127 - 30, 80 + 127 - 40, 120 + 127 - 60);
  // The brightest point moved beyond the screen's corner shows there.
  const QPoint beyond(screen.width() + 50, screen.height() + 20);
  QTest::mouseClick(&form_, Qt::LeftButton, {}, beyond);
  EXPECT_EQ(Grab().pixel(beyond), centre);
}

TEST_F(BackgroundTest, TheCentreAndRadiusAreKeptAtClose) {
  QTest::mouseClick(&form_, Qt::LeftButton, {}, QPoint(123, 45));
  background_->SaveOnClose();
  EXPECT_EQ(kx::MainIni->ReadInteger("Gradient", "xCenter", 0), 123);
  EXPECT_EQ(kx::MainIni->ReadInteger("Gradient", "yCenter", 0), 45);
  EXPECT_EQ(kx::MainIni->ReadInteger("Gradient", "Radius", 0), 800);
  // A second background on another widget stands for the next start. The form owns that widget,
  // and the background is destroyed first, at the end of the test.
  TBackground again(new QWidget(&form_));
  EXPECT_EQ(again.Centre(), QPoint(123, 45));
}

// ---- Paper feed ----

int32_t NoDrawing(HDC, HGLOBAL, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, HBRUSH, int32_t, int32_t) { return 0; }

class PaperFeedTest : public ::testing::Test {
 protected:
  static constexpr int32_t kScale = 5, kCapacity = 601;
  PaperFeedTest() {
    kx::testing::App();
    // Core is a global table, so its copy is kept for the destructor. NoDrawing just has to be
    // there: a null entry counts as no page drawing, and the rows come from Feed.
    savedCore_ = Core;
    Core.BlindDrawFaxPage = &NoDrawing;
    rowBytes_ = ViewGreyRowBytes(kScale);
    created_ = view_.Create(PageViewName(1, false), kPageViewHeadSize + size_t(kCapacity) * size_t(rowBytes_));
    form_.resize(700, 500);
    paper_ = new TFaxPaper(&form_);
    form_.show();
    record_.lineState = 2;
    record_.speed = 9600;
    record_.resolutionFlags = 0;
  }
  ~PaperFeedTest() override { Core = savedCore_; }
  PageViewShared* head() { return static_cast<PageViewShared*>(view_.data()); }
  // Display lines 1..n as the engine writes them: a black bar across lines 1-10, a black left
  // half on lines 11-20, white below.
  void Feed(int32_t n) {
    head()->imageBytes = kCapacity * rowBytes_;
    head()->scale = kScale;
    head()->capacity = kCapacity;
    head()->activity = kViewActivityDrawing;
    for (int32_t line = 1; line <= n; ++line) {
      uint8_t* row = PageViewImage(head()) + size_t(kCapacity - line) * size_t(rowBytes_);
      std::memset(row, 0, size_t(rowBytes_));
      if (line <= 10) std::memset(row, 0xFF, size_t(rowBytes_));
      else if (line <= 20) std::memset(row, 0xFF, size_t(rowBytes_) / 2);
    }
    // The count is raised after the rows are written, so that a reader which goes by it finds
    // finished rows.
    PageViewWord(head(), offsetof(PageViewShared, linesDrawn)).store(uint32_t(n));
    PageViewWord(head(), offsetof(PageViewShared, creationTick)).store(777);
  }
  // Declared before view_, so the shared memory is created inside the isolated names and released
  // before they end.
  platform::testing::IsolatedObjects objects_;
  TCoreExports savedCore_;
  platform::SharedMemory view_;
  bool created_ = false;
  int rowBytes_ = 0;
  bool appMade_ = (kx::testing::App(), true);
  QWidget form_;
  TFaxPaper* paper_ = nullptr;
  LineRecord record_{};
  const QRect machine_{60, 300, 580, 180};
};

TEST_F(PaperFeedTest, At9600TheDisplayRisesFourPixelsATickUpToTheFedRows) {
  ASSERT_TRUE(created_);
  Feed(101);
  // 50 scan lines at standard resolution: 100 rows, 20 display rows at scale 5.
  record_.pageLines = 50;
  std::vector<int> offsets;
  for (int tick = 0; tick < 7; ++tick) {
    paper_->FeedPaper(1, &record_, kScale, machine_);
    offsets.push_back(paper_->PaperOffset());
  }
  EXPECT_EQ(offsets, (std::vector<int>{4, 8, 12, 16, 20, 20, 20}));
  // 500 lines give 200 display rows, more than the 101 fed, so the page length is no longer the
  // limit; a speed of 2400 then adds one row to the 20.
  record_.pageLines = 500;
  record_.speed = 2400;
  paper_->FeedPaper(1, &record_, kScale, machine_);
  EXPECT_EQ(paper_->PaperOffset(), 21);
  record_.speed = 2399;
  paper_->FeedPaper(1, &record_, kScale, machine_);
  EXPECT_EQ(paper_->PaperOffset(), 21);
  record_.speed = 14400;
  for (int tick = 0; tick < 20; ++tick) paper_->FeedPaper(1, &record_, kScale, machine_);
  // The engine has fed 101 display rows: the paper waits for more.
  EXPECT_EQ(paper_->PaperOffset(), 101);
  ASSERT_TRUE(paper_->isVisible());
  // QRect::bottom() is the last row inside, hence + 1: the paper ends at 308, 8 pixels below the
  // machine's top at 300.
  EXPECT_EQ(paper_->geometry().bottom() + 1, machine_.top() + 8);
  // The top of the page: black bar, then the half-black lines, then white.
  const QImage shown = paper_->grab().toImage().convertToFormat(QImage::Format_RGB32);
  kx::testing::SaveGrab(form_, "movrafax_fax_paper_rising");
  EXPECT_EQ(QColor(shown.pixel(100, 5)), QColor(Qt::black));
  EXPECT_EQ(QColor(shown.pixel(20, 15)), QColor(Qt::black));
  EXPECT_EQ(QColor(shown.pixel(300, 15)), QColor(Qt::white));
  EXPECT_EQ(QColor(shown.pixel(100, 60)), QColor(Qt::white));
}

TEST_F(PaperFeedTest, WithoutThePageDrawingOrWithTheEngineGoneThereIsNoPaper) {
  ASSERT_TRUE(created_);
  Feed(101);
  record_.pageLines = 500;
  Core.BlindDrawFaxPage = nullptr;
  paper_->FeedPaper(1, &record_, kScale, machine_);
  EXPECT_FALSE(paper_->isVisible());
  Core.BlindDrawFaxPage = &NoDrawing;
  record_.lineState = 4;
  paper_->FeedPaper(1, &record_, kScale, machine_);
  EXPECT_FALSE(paper_->isVisible());
  record_.lineState = 2;
  paper_->FeedPaper(1, &record_, kScale, machine_);
  EXPECT_TRUE(paper_->isVisible());
  // A new page starts from the slot again.
  PageViewWord(head(), offsetof(PageViewShared, creationTick)).store(778);
  paper_->FeedPaper(1, &record_, kScale, machine_);
  // 9600 gives 4 a tick, so 4 shows that the count began again at 0; the same page would have gone
  // on rising.
  EXPECT_EQ(paper_->PaperOffset(), 4);
}

// ---- Dropped files ----

class DroppedFilesTest : public testing::SettingsFixture {
 protected:
  DroppedFilesTest() { kx::testing::App(); }
  std::vector<std::string> MakeFiles(int count) {
    std::vector<std::string> files;
    for (int n = 0; n < count; ++n) {
      files.push_back(kx::DataPath + "page" + std::to_string(n) + ".tif");
      std::ofstream(files.back()) << "x";
    }
    return files;
  }
};

TEST_F(DroppedFilesTest, OneFileTakesTheDocumentRoadElevenBecomeOneJoinOfTheFirstTen) {
  TCommandLineFiles collected;
  std::vector<std::vector<std::string>> taken;
  const auto take = [&](const std::vector<std::string>& document) { taken.push_back(document); };
  std::vector<std::string> files = MakeFiles(11);
  WT_HandleDroppedFiles({files[0]}, collected, take);
  EXPECT_EQ(taken, std::vector<std::vector<std::string>>{{files[0]}});
  EXPECT_FALSE(collected.Collecting());
  WT_HandleDroppedFiles(files, collected, take);
  EXPECT_EQ(taken.size(), 1u);
  ASSERT_TRUE(collected.Collecting());
  // The eleventh file, page10.tif, is left out, and take was not called for the join.
  EXPECT_EQ(collected.Files(), std::vector<std::string>(files.begin(), files.begin() + 10));
}

TEST_F(DroppedFilesTest, ADropOfLocalFilesOnTheWindowHandsTheirNamesOn) {
  QWidget form;
  std::vector<std::string> dropped;
  new TDropTarget(&form, [&](std::vector<std::string> files) { dropped = std::move(files); });
  EXPECT_TRUE(form.acceptDrops());
  const std::vector<std::string> files = MakeFiles(2);
  QMimeData data;
  // A web address between two local files: it is skipped, and the local ones keep their order.
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(files[0])), QUrl("https://example.org/a.tif"),
                QUrl::fromLocalFile(QString::fromStdString(files[1]))});
  // The events keep just a pointer to data, which has to outlive both; the enter comes first, as
  // in a real drag.
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(&form, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(&form, &drop);
  EXPECT_EQ(dropped, files);
}

// ---- Setting files ----

TEST_F(DroppedFilesTest, AMissingSettingFileIsDroppedOnlyWhenTheUserSaysYes) {
  std::vector<kx::TMessageBoxRequest> asked;
  int reply = kx::mrNo;
  kx::SetMessageBoxDouble([&](const kx::TMessageBoxRequest& request) {
    asked.push_back(request);
    return reply;
  });
  std::string logo = kx::DataPath + "gone.bmp";
  WT_CheckSettingFile(logo, 2);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, "Файл логотипа " + kx::DataPath + "gone.bmp, указанный в настройках, отсутствует. "
                           "Удалить ссылку на этот файл?");
  EXPECT_EQ(logo, kx::DataPath + "gone.bmp");
  reply = kx::mrYes;
  // The path is passed by reference: No left it as it was, Yes empties it.
  WT_CheckSettingFile(logo, 2);
  EXPECT_TRUE(logo.empty());
  std::string present = MakeFiles(1)[0];
  WT_CheckSettingFile(present, 1);
  EXPECT_EQ(asked.size(), 2u);
}

// ---- Header and graph lists ----

int32_t ThreeGraphs() { return 3; }
// Writes each name with its length in the first byte and no end mark, one byte a letter in code
// page 1251: the last one is a 4 and four letters. The caller's buffers must hold the length plus
// one. The empty name still counts in the returned 3.
int32_t NamesWithAGap(uint8_t** names) {
  const char* texts[] = {"Рабочие дни", "", "Ночь"};
  for (int i = 0; i < 3; ++i) {
    const std::string cp = platform::Utf8ToCp1251(texts[i]);
    names[i][0] = static_cast<uint8_t>(cp.size());
    std::copy(cp.begin(), cp.end(), names[i] + 1);
  }
  return 3;
}

class HeaderListsTest : public testing::SettingsFixture {
 protected:
  HeaderListsTest() {
    kx::testing::App();
    // The tests overwrite these globals, and the destructor puts them back even when an assertion
    // ends a test early.
    saved_ = Client;
    savedShort_ = ShortHeader;
    kx::MessagePath = kx::DataPath;
  }
  ~HeaderListsTest() override {
    Client = saved_;
    ShortHeader = savedShort_;
  }
  TClientExports saved_;
  int32_t savedShort_ = 0;
};

TEST_F(HeaderListsTest, WithoutGraphsTheListStaysEmptyAndANamelessGraphKeepsTheNextOnesPosition) {
  QComboBox list;
  Client.Get_size_spis = nullptr;
  EXPECT_FALSE(WT_FillGraph(&list));
  EXPECT_EQ(list.count(), 0);
  EXPECT_TRUE(boxes.empty());
  Client.Get_size_spis = &ThreeGraphs;
  Client.get_spis_graph = &NamesWithAGap;
  EXPECT_TRUE(WT_FillGraph(&list));
  // Three graphs, one without a name: two rows, and the second carries graph number 2 as its data,
  // so a row's index is not its graph's number.
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.itemText(1).toStdString(), "Ночь");
  EXPECT_EQ(list.itemData(1).toInt(), 2);
  WT_SelectGraph(&list, 2);
  EXPECT_EQ(list.currentIndex(), 1);
  // No row carries 7, so the choice falls back to the first.
  WT_SelectGraph(&list, 7);
  EXPECT_EQ(list.currentIndex(), 0);
}

int32_t TimeTableCancelled(int32_t, int32_t, int32_t, int32_t) { return -1; }
int32_t TimeTableEdited(int32_t, int32_t, int32_t, int32_t graph) { return graph; }

TEST_F(HeaderListsTest, TheTimeTableEditorsCancelIsNoChange) {
  QWidget form;
  Client.Set_time_tabl = nullptr;
  EXPECT_FALSE(WT_EditTimeTable(&form, 0));
  Client.Set_time_tabl = &TimeTableCancelled;
  EXPECT_FALSE(WT_EditTimeTable(&form, 0));
  Client.Set_time_tabl = &TimeTableEdited;
  EXPECT_TRUE(WT_EditTimeTable(&form, 0));
}

TEST_F(HeaderListsTest, HeaderLanguageWithShortHeaderTwoChoosesSlotSix) {
  EXPECT_EQ(DefaultHeaderSlot(2, true), 6);
  EXPECT_EQ(DefaultHeaderSlot(7, false), 3);
  kx::MainIni->WriteBool("User", "HeaderLanguage", true);
  ShortHeader = 2;
  QComboBox captions;
  std::vector<std::string> files;
  EXPECT_EQ(WT_FillHeadersLists(&captions, files), 6);
  ASSERT_EQ(files.size(), 8u);
  ASSERT_EQ(captions.count(), 8);
  EXPECT_EQ(captions.currentIndex(), 6);
  for (size_t slot = 0; slot < 8; ++slot) {
    EXPECT_TRUE(files[slot].starts_with(kx::DataPath + "Headers/")) << files[slot];
    EXPECT_TRUE(captions.itemText(static_cast<int>(slot)).toStdString().ends_with(
        " - " + fs::path(files[slot]).stem().string()));
  }
}

TEST_F(HeaderListsTest, WithoutPreviewsOrTemplateThePaintBoxIsHidden) {
  QWidget paintBox;
  // Shown first, so that the hiding can be seen; the header file does not exist.
  paintBox.show();
  HBITMAP bitmap = 0;
  EXPECT_FALSE(WT_DrawHeader(kx::DataPath + "Headers/none.kxc", bitmap, &paintBox));
  EXPECT_FALSE(paintBox.isVisible());
  EXPECT_EQ(bitmap, HBITMAP(0));
}

}  // namespace
}  // namespace movrafax

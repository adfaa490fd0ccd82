// The lite fax viewer's windows, offscreen, on documents written by libtiff, by the fax library's
// own writers and as bytes of a .kxf: the page shown against libtiff's decode, the reductions,
// rotation, the cache, the error box, printing to a print server of the test's own, the wave
// player and the window's place kept in the settings. One test opens it through the fax
// library's export, as another program would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <cmath>
#include <fstream>

#include "client/common/tests/private_cups.h"
#include "client/common/tests/tool_output.h"
#include "client/common/tests/widgets_test_support.h"
#include "kxcore32/documents/tests/fax_fixtures.h"
#include "kxcore32/kxcore32.h"
#include "kxcore32/lite_view/lite_viewer.h"
#include "kxmanager/tests/manager_fixture.h"
#include "platform/ini/ini.h"
#include "platform/msg/msg.h"
#include "platform/msg/qt/message_pump.h"

namespace kxlview {
namespace {

namespace fs = std::filesystem;
using kx::testing::SaveGrab;
using kx::testing::ToolOutput;
using kxmanager::testing::DecodeWithLibtiff;
using kxmanager::testing::PrivateSuite;
using kxmanager::testing::Reduced;
using kxmanager::testing::TGreyPage;
using kxmanager::testing::TSquare;
using kxmanager::testing::WriteFaxTiff;
using platform::testing::ScopedEnv;
using namespace testing;

constexpr uint32_t kAllControls = 0x1FF;
// Left, top and size in full-size pixels: columns 400 to 599 and rows 300 to 499 of page 1. On
// each later page the square lies 100 rows lower, which is how the tests tell the pages apart.
const TSquare kSquare {400, 300, 200};

// The mean grey level (0 black, 255 white) of a rectangle of an image.
double MeanGrey(const QImage& image, const QRect& area) {
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  const QRect inside = area.intersected(grey.rect());
  // -1 lies below every real grey level and marks a rectangle wholly outside the image; it also
  // keeps the division below from a zero area.
  if (inside.isEmpty()) return -1;
  double sum = 0;
  // QRect's bottom() and right() are the last row and column inside, hence the <= in both loops.
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) sum += grey.pixelColor(x, y).value();
  return sum / (inside.width() * inside.height());
}

// The centre of the image's dark pixels.
QPointF DarkCentre(const QImage& image) {
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  // Sums of the coordinates and a count of the pixels darker than 128; their quotient is the mean
  // position. For a page holding just the square this is the square's centre, about (125, 100) for
  // page 1 at reduction 4.
  double sx = 0, sy = 0, n = 0;
  for (int y = 0; y < grey.height(); ++y) {
    const uchar* row = grey.constScanLine(y);
    for (int x = 0; x < grey.width(); ++x)
      if (row[x] < 128) {
        sx += x;
        sy += y;
        ++n;
      }
  }
  // An image without dark pixels gives (-1, -1) instead of dividing by zero.
  return n ? QPointF(sx / n, sy / n) : QPointF(-1, -1);
}

// A wave file of a tone made by sox.
void WriteWave(const std::string& path, double seconds) {
  // With -n sox reads no input and makes the tone itself: 8000 Hz, mono, 16 bits. Nothing here
  // checks that it ran, so the callers assert that the file exists.
  ToolOutput("sox -n -r 8000 -c 1 -b 16 '" + path + "' synth " + std::to_string(seconds) + " sine 300 2>&1");
}

// Each test gets a private suite folder, a running message pump and a three-page fax in the inbox.
// Viewers come from Open() and are held as plain pointers; TearDown deletes those that have not
// closed themselves.
class LiteViewer : public Test {
 protected:
  void SetUp() override {
    // The application must exist before the pump and any widget are made.
    kx::testing::App();
    pump_ = std::make_unique<platform::MessagePump>();
    ASSERT_TRUE(pump_->IsRunning());
    tiff_ = suite_.Inbox() + "f0000001.tif";
    ASSERT_TRUE(WriteFaxTiff(tiff_, 3, 2200, true, kSquare));
  }
  void TearDown() override {
    // Viewers are found by object name, since a test may have opened several or closed its own.
    // They go before the pump, while their platform windows can still be served.
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == "DMovraLiteView") delete widget;
    pump_.reset();
  }

  // The settings file whose [LW32] section a viewer reads when it is made. Tests that change it
  // must write before calling Open().
  std::string Ini() const { return suite_.data_ + "movrafax.ini"; }

  TLiteViewer* Open(const std::string& command, uint32_t flags = kAllControls) {
    // Without an owner widget but flagged as owned, so the viewer closes itself after its message
    // box. A test that dismisses the box or closes the viewer must not use the pointer afterwards.
    auto* viewer = new TLiteViewer(nullptr, true, false, command, flags);
    viewer->show();
    QApplication::processEvents();
    return viewer;
  }

  // Sends the enter and the drop one after the other, as a real drag would. sendEvent returns
  // after the event is handled, so the caller can check the outcome at once, and the data on the
  // stack outlives both events.
  static void Drop(QWidget* viewer, const std::string& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewer, &enter);
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewer, &drop);
  }

  // The box the viewer shows for its own report, once its message has come.
  QMessageBox* Box(QWidget* viewer) {
    // The report arrives as a posted message, so the box is looked up again on each poll while
    // events are processed.
    QMessageBox* box = nullptr;
    (void)QTest::qWaitFor([&] { return (box = viewer->findChild<QMessageBox*>("LiteViewMessage")) && box->isVisible(); },
                    5000);
    // Null if no such box was there at the last look, which the callers assert against.
    return box;
  }

  // Declared before the pump, so the suite is built first and destroyed last.
  PrivateSuite suite_;
  std::unique_ptr<platform::MessagePump> pump_;
  std::string tiff_;
};

TEST_F(LiteViewer, ShowsPageOneAtHalfSizeLikeLibtiff) {
  TLiteViewer* viewer = Open("/f:" + tiff_ + " /s2");
  ASSERT_TRUE(viewer->Valid());
  EXPECT_EQ(viewer->windowTitle().toStdString(), "MovraLView - f0000001.tif                ");
  // The caption has to reach the platform window as well as Qt's title, because other programs
  // find the viewer by it. The 12 characters of the name are followed by 16 blanks.
  EXPECT_EQ(platform::GetWindowText(viewer->WindowId()), "MovraLView - f0000001.tif                ");
  EXPECT_EQ(viewer->PageCount(), 3);
  EXPECT_EQ(viewer->Page(), 1);
  EXPECT_EQ(viewer->Reduction(), 2);
  const QImage page = viewer->PageImage();
  ASSERT_EQ(page.width(), 864);
  // The reference is decoded by libtiff and halved by the test support, so it does not depend on
  // the viewer's own decoder.
  const TGreyPage reference = Reduced(DecodeWithLibtiff(tiff_, 1), 50);
  ASSERT_EQ(reference.width, 864);
  EXPECT_NEAR(page.height(), reference.height, 2);
  // The square (and only it) is black at its place, as libtiff decodes it.
  const QRect square(kSquare.left / 2 + 5, kSquare.top / 2 + 5, kSquare.size / 2 - 10, kSquare.size / 2 - 10);
  // At half size the square covers columns 200 to 299 and rows 150 to 249. The inset of 5 checks
  // 205 to 294 and 155 to 244, away from edges blended by the reduction.
  EXPECT_LT(MeanGrey(page, square), 20);
  // Rows 0 to 139 end above the square's first row, 150, so they must be almost white.
  EXPECT_GT(MeanGrey(page, QRect(0, 0, 864, 140)), 235);
  // Every third pixel in both directions is compared, 288 to a row. A difference above 128 counts
  // as black against white, so softer differences in smoothing do not matter.
  int differing = 0;
  for (int y = 0; y < std::min(page.height(), reference.height); y += 3)
    for (int x = 0; x < 864; x += 3)
      differing += std::abs(qGray(page.pixel(x, y)) - reference.at(x, y)) > 128;
  EXPECT_LT(differing, 40) << "pixels that differ from libtiff's decode";
  QComboBox* pages = viewer->findChild<QComboBox*>("Control113");
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->count(), 3);
  EXPECT_EQ(viewer->findChild<QComboBox*>("Control110")->currentText(), "50%");
  EXPECT_FALSE(SaveGrab(*viewer, "lite_viewer_tiff").empty());
}

TEST_F(LiteViewer, FlippingPagesMovesTheSquareAndReusesTheCache) {
  TLiteViewer* viewer = Open("/f:" + tiff_ + " /s4");
  ASSERT_EQ(viewer->PageImage().width(), 432);
  const QPointF first = DarkCentre(viewer->PageImage());
  QComboBox* pages = viewer->findChild<QComboBox*>("Control113");
  pages->setCurrentIndex(2);
  // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the test emits
  // it to reach the viewer.
  emit pages->activated(2);
  EXPECT_EQ(viewer->Page(), 3);
  const QPointF third = DarkCentre(viewer->PageImage());
  EXPECT_NEAR(third.y() - first.y(), 200 / 4.0, 2) << "page 3's square lies 200 rows lower";
  // Pages 1 and 3 have both been decoded by now, so going back to them must raise the hits by two
  // and leave the loads alone.
  const int loads = viewer->CacheLoads;
  viewer->SetPage(1);
  viewer->SetPage(3);
  EXPECT_EQ(viewer->CacheLoads, loads) << "both pages came from the cache";
  EXPECT_EQ(viewer->CacheHits, 2);
  // Asking for the page already shown must not even look in the cache, or the hits would reach 3.
  viewer->SetPage(3);
  EXPECT_EQ(viewer->CacheHits, 2) << "the same page again does nothing";
}

// 7 is not a listed reduction, so 4 takes its place: 1728 / 4 = 432 pixels, and the list shows
// 25%.
TEST_F(LiteViewer, AnUnlistedReductionShowsAQuarter) {
  TLiteViewer* viewer = Open("/f:" + tiff_ + " /s7");
  EXPECT_EQ(viewer->Reduction(), 4);
  EXPECT_EQ(viewer->PageImage().width(), 432);
  EXPECT_EQ(viewer->findChild<QComboBox*>("Control110")->currentText(), "25%");
}

TEST_F(LiteViewer, ReductionListAndFitMode) {
  TLiteViewer* viewer = Open("/f:" + tiff_ + " /s4 /w400 /h500");
  QComboBox* reductions = viewer->findChild<QComboBox*>("Control110");
  ASSERT_EQ(reductions->count(), 8);
  EXPECT_EQ(reductions->itemText(0), "Auto");
  const int loads = viewer->CacheLoads;
  // Index 4 is reduction 4, which /s4 has already set.
  emit reductions->activated(4);
  EXPECT_EQ(viewer->CacheLoads, loads) << "the same reduction again does nothing";
  emit reductions->activated(1);
  EXPECT_EQ(viewer->PageImage().width(), 1728);
  // Index 7 is reduction 8, as the list leaves out 7: 1728 / 8 = 216.
  emit reductions->activated(7);
  EXPECT_EQ(viewer->PageImage().width(), 216);
  // Index 0 is "Auto". The page kept is then the full-size one, and the scaling to the window
  // happens in painting, so the check below has to look at the painted face.
  emit reductions->activated(0);
  EXPECT_TRUE(viewer->FitMode());
  EXPECT_EQ(viewer->PageImage().width(), 1728) << "fitted from the full-size page";
  QWidget* face = viewer->findChild<QWidget*>("DMovraLViewPageFace");
  ASSERT_NE(face, nullptr);
  const QImage painted = face->grab().toImage();
  // The page's width fills the area: its square lies at the same share of the width.
  const double scale = painted.width() / 1728.0;
  const QRect square(static_cast<int>((kSquare.left + 40) * scale), static_cast<int>((kSquare.top + 40) * scale),
                     static_cast<int>((kSquare.size - 80) * scale), static_cast<int>((kSquare.size - 80) * scale));
  // The inset of 40 full-size pixels keeps the scaled edges out. For a painted width of 400 the
  // scale is about 0.23, and the area checked starts at column 101 and is 27 wide.
  EXPECT_LT(MeanGrey(painted, square), 60);
  EXPECT_FALSE(SaveGrab(*viewer, "lite_viewer_fit").empty());
}

TEST_F(LiteViewer, RotationTurnsTheCachedPageTheSameWayInBothModes) {
  TLiteViewer* viewer = Open("/f:" + tiff_ + " /s4");
  const QImage upright = viewer->PageImage();
  const QPointF centre = DarkCentre(upright);
  QComboBox* rotations = viewer->findChild<QComboBox*>("Control123");
  ASSERT_EQ(rotations->count(), 4);
  EXPECT_EQ(rotations->itemText(1), QString::fromUtf8("90°"));
  const int loads = viewer->CacheLoads;
  emit rotations->activated(1);
  // Rotation() gives the view's own value, 16 for a quarter turn, and not the list index 1.
  EXPECT_EQ(viewer->Rotation(), 16);
  const QImage turned = viewer->PageImage();
  // The turn keeps whole 32-pixel groups of the rows it makes into columns.
  EXPECT_NEAR(turned.width(), upright.height(), 31);
  EXPECT_EQ(turned.height(), upright.width());
  // A turned page is an entry of its own and counts as a load, though it is made from the upright
  // one.
  EXPECT_EQ(viewer->CacheLoads, loads + 1) << "one rotation of the cached page";
  const QPointF moved = DarkCentre(turned);
  // A clockwise turn takes (x, y) to (width - 1 - y, x) with the new width. With a turned width of
  // 544, the centre (125, 100) lands at (443, 125).
  const QPointF clockwise(turned.width() - 1 - centre.y(), centre.x());
  // The other way round (x, y) goes to (y, old width - 1 - x), so (125, 100) lands at (100, 306).
  // The two results are far enough apart for a tolerance of 4.
  const QPointF anticlockwise(centre.y(), upright.width() - 1 - centre.x());
  const bool isClockwise = std::hypot(moved.x() - clockwise.x(), moved.y() - clockwise.y()) < 4;
  const bool isAnticlockwise = std::hypot(moved.x() - anticlockwise.x(), moved.y() - anticlockwise.y()) < 4;
  // Either direction passes here; the raster check further down then demands the same one.
  EXPECT_TRUE(isClockwise || isAnticlockwise) << moved.x() << "," << moved.y();
  emit rotations->activated(2);
  const QPointF half = DarkCentre(viewer->PageImage());
  // A half turn mirrors both coordinates, so (125, 100) in a page 432 wide goes to column 306.
  EXPECT_NEAR(half.x(), upright.width() - 1 - centre.x(), 3);
  EXPECT_NEAR(half.y(), upright.height() - 1 - centre.y(), 3);

  // Pages as rasters turn the same way.
  platform::IniFile(Ini()).Update([](platform::IniEditor& e) { e.WriteString("LW32", "pBMP", "0"); });
  // A second viewer is needed because the setting is read when a viewer is made; the first keeps
  // the way it started with.
  TLiteViewer* raster = Open("/f:" + tiff_ + " /s4");
  EXPECT_EQ(raster->PageImage().width(), 432);
  EXPECT_NEAR(DarkCentre(raster->PageImage()).y(), centre.y(), 3);
  raster->SetRotationIndex(1);
  const QPointF rasterMoved = DarkCentre(raster->PageImage());
  // Compared with the first viewer's turned centre, not with a computed one, so both kinds of page
  // must turn in the same direction.
  EXPECT_NEAR(rasterMoved.x(), moved.x(), 3);
  EXPECT_NEAR(rasterMoved.y(), moved.y(), 3);
}

TEST_F(LiteViewer, KxfAndPdfDocumentsShowTheirPages) {
  using namespace kxcore32::testing;
  // 1100 rows make a standard-resolution page, half the rows of the fine one. The square covers
  // rows 200 to 399 and columns 800 to 999.
  Raster raster = BlankRaster(1100);
  for (int r = 200; r < 400; ++r)
    for (int x = 800; x < 1000; ++x) raster.Set(r, x);
  const std::string kxf = suite_.Inbox() + "page.kxf";
  WriteFile(kxf, MakeKxf({{CodePage(raster), 1100}, {CodePage(BlankRaster(1100)), 1100}}, false));
  TLiteViewer* viewer = Open("/f:" + kxf + " /s4");
  ASSERT_EQ(viewer->PageCount(), 2);
  const QImage page = viewer->PageImage();
  ASSERT_EQ(page.width(), 432);
  // A standard-resolution page's rows are doubled: the square lies at rows 400 to 800 of 2200.
  const double rowScale = page.height() / 1100.0;
  // At reduction 4 the columns are 200 to 249, checked from 205 to 244. Rows 220 to 379 are scaled
  // by the height shown: a page 550 high gives 0.5 and thus rows 110 to 189.
  EXPECT_LT(MeanGrey(page, QRect(205, static_cast<int>(220 * rowScale), 40, static_cast<int>(160 * rowScale))), 30);
  EXPECT_GT(MeanGrey(page, QRect(0, 0, 150, page.height())), 240);

  const std::string pdf = suite_.Inbox() + "f0000002.pdf";
  // The PDF is made from the fixture's TIFF, so its first page must show the same square at the
  // same place.
  ASSERT_EQ(Tiff2Pdf(pdf.c_str(), tiff_.c_str(), "", 0, 0), 0);
  // Here the name is quoted and has no /f:, the other form of the command text.
  TLiteViewer* pdfViewer = Open("\"" + pdf + "\" /s2");
  EXPECT_EQ(pdfViewer->PageCount(), 3);
  const QImage pdfPage = pdfViewer->PageImage();
  ASSERT_EQ(pdfPage.width(), 864);
  EXPECT_LT(MeanGrey(pdfPage, QRect(kSquare.left / 2 + 5, kSquare.top / 2 + 5, 90, 90)), 20);
  EXPECT_GT(MeanGrey(pdfPage, QRect(0, 0, 864, 140)), 235);
}

TEST_F(LiteViewer, ADamagedDocumentOpensTheViewerWithTheBox) {
  const std::string bad = suite_.Inbox() + "bad.tif";
  std::ofstream(bad) << "II*\0this is not a fax at all";
  TLiteViewer* viewer = Open("/f:" + bad);
  // The viewer is still made for a document it cannot read: it has no pages and an empty page
  // list, and the error follows in a box.
  EXPECT_EQ(viewer->PageCount(), 0);
  EXPECT_EQ(viewer->findChild<QComboBox*>("Control113")->count(), 0);
  QMessageBox* box = Box(viewer);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), "Bad file format");
  EXPECT_EQ(box->text().toStdString(), bad);
  EXPECT_FALSE(SaveGrab(*box, "lite_viewer_bad_file").empty());
  // A QPointer turns null when its object is destroyed, so the closing can be seen without
  // touching the dead viewer.
  QPointer<TLiteViewer> alive(viewer);
  box->button(QMessageBox::Ok)->click();
  (void)QTest::qWaitFor([&] { return alive.isNull(); }, 3000);
  EXPECT_TRUE(alive.isNull()) << "an owned viewer closes after its box";
}

// A missing file must be told apart from a damaged one, which gets the title "Bad file format".
TEST_F(LiteViewer, AMissingDocumentSaysItCannotBeOpened) {
  TLiteViewer* viewer = Open("/f:" + suite_.Inbox() + "none.tif");
  QMessageBox* box = Box(viewer);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), "Unable to open file");
}

TEST_F(LiteViewer, AnotherProgramsMessageShowsNoBox) {
  TLiteViewer* viewer = Open("/f:" + tiff_);
  // The viewer's own reports wait in its queue and the message merely names one by number. These
  // values match no waiting report, so no box may come of them.
  platform::PostMessage(viewer->WindowId(), platform::WM_USER + 9, 0x41414141, 0x7FFF0000);
  platform::PostMessage(viewer->WindowId(), platform::WM_USER + 9, 1, 0);
  // An absence cannot be waited for, so both posted messages get 300 ms to be handled before the
  // check.
  QTest::qWait(300);
  EXPECT_EQ(viewer->findChild<QMessageBox*>("LiteViewMessage"), nullptr);
}

TEST_F(LiteViewer, TheToolBarHoldsTheChosenControlsOnly) {
  // Close, page list, reduction and print.
  TLiteViewer* viewer = Open("/f:" + tiff_, 0x1 | 0x4 | 0x40 | 0x100);
  QWidget* bar = viewer->findChild<QWidget*>("DMovraFaxLDlg");
  ASSERT_NE(bar, nullptr);
  std::vector<std::string> names;
  // Direct children only, since a combo box may hold inner widgets of its own that would spoil the
  // list of names.
  for (QWidget* child : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) names.push_back(child->objectName().toStdString());
  EXPECT_THAT(names, UnorderedElementsAre("Control101", "Control113", "Control110", "Control124"));
  const int closeRight = bar->findChild<QWidget*>("Control101")->geometry().right();
  const int pageLeft = bar->findChild<QWidget*>("Control113")->geometry().left();
  // With the open button's room left in, the gap would be 21 pixels wider and break the limit of
  // 12.
  EXPECT_LT(pageLeft - closeRight, 12) << "the absent open button's room is taken away";
  EXPECT_FALSE(SaveGrab(*viewer, "lite_viewer_some_controls").empty());
  QPointer<TLiteViewer> alive(viewer);
  bar->findChild<QToolButton*>("Control101")->click();
  QApplication::processEvents();
  EXPECT_TRUE(alive.isNull()) << "the close button closes the viewer";
}

TEST_F(LiteViewer, TheKeyHTogglesTheHeaderLineOnEitherLayout) {
  TLiteViewer* viewer = Open("/f:" + tiff_ + " /s2");
  // The strip ends at row 39, well above the square's row 150, so it is blank until the header
  // line is drawn.
  const double plainTop = MeanGrey(viewer->PageImage(), QRect(0, 0, 864, 40));
  EXPECT_GT(plainTop, 250);
  QKeyEvent latin(QEvent::KeyPress, Qt::Key_H, Qt::NoModifier, "h");
  QApplication::sendEvent(viewer, &latin);
  EXPECT_TRUE(viewer->HeaderShown());
  const QImage stamped = viewer->PageImage();
  EXPECT_LT(MeanGrey(stamped, QRect(0, 0, 864, 40)), plainTop - 3) << "the header line darkens the top";
  EXPECT_FALSE(SaveGrab(*viewer, "lite_viewer_header").empty());
  // U+0420 is the Cyrillic letter on the key that carries H on a Latin keyboard. The second press
  // switches the header off again.
  QKeyEvent cyrillic(QEvent::KeyPress, 0x0420, Qt::NoModifier, QString::fromUtf8("р"));
  QApplication::sendEvent(viewer, &cyrillic);
  EXPECT_FALSE(viewer->HeaderShown());
  // The strip has to return to its first brightness, so the page shown must not be a stamped one
  // left in the cache.
  EXPECT_NEAR(MeanGrey(viewer->PageImage(), QRect(0, 0, 864, 40)), plainTop, 0.5);
}

TEST_F(LiteViewer, TogglesReloadThePageWithTheirOptions) {
  TLiteViewer* viewer = Open("/f:" + tiff_ + " /s4");
  auto* colour = viewer->findChild<QToolButton*>("Control118");
  ASSERT_NE(colour, nullptr);
  const int loads = viewer->CacheLoads;
  colour->click();
  EXPECT_TRUE(colour->isChecked());
  // The option is part of the cache key, so the page in its new form has to be loaded once.
  EXPECT_EQ(viewer->CacheLoads, loads + 1);
  viewer->findChild<QToolButton*>("Control111")->click();
  viewer->findChild<QToolButton*>("Control112")->click();
  // One further load for each of the two other toggles, three in all.
  EXPECT_EQ(viewer->CacheLoads, loads + 3);
  // With the three options on, the square is still dark at its place: at reduction 4 it starts at
  // column 100 and row 75, and the inset of 3 skips its edges.
  EXPECT_LT(MeanGrey(viewer->PageImage(), QRect(kSquare.left / 4 + 3, kSquare.top / 4 + 3, 44, 44)), 40);
}

TEST_F(LiteViewer, OpeningAnotherFileAndDroppingOne) {
  TLiteViewer* viewer = Open("/f:" + tiff_);
  const std::string other = suite_.Inbox() + "f0000003.tif";
  ASSERT_TRUE(WriteFaxTiff(other, 1, 2200, true, {1000, 1000, 300}));
  // The events are written out instead of calling Drop() because the acceptance of the enter event
  // is checked too.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(other))});
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewer, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewer, &drop);
  EXPECT_EQ(viewer->File(), other);
  EXPECT_EQ(viewer->PageCount(), 1);
  EXPECT_EQ(viewer->findChild<QComboBox*>("Control113")->count(), 1) << "the tool bar was rebuilt";
  EXPECT_EQ(viewer->windowTitle().toStdString(), "MovraLView - f0000003.tif                ");

  // The open button's dialog, answered with the first document.
  QTimer answer;
  // Polls every 100 ms until the dialog is up, as the moment of its appearance is not known.
  answer.setInterval(100);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dialog = viewer->findChild<QFileDialog*>("OpenDialog");
    if (!dialog || !dialog->isVisible()) return;
    // Stopped before anything else, so that events processed while the dialog is being answered
    // cannot start the answer a second time.
    answer.stop();
    EXPECT_EQ(dialog->selectedNameFilter(), "Tiff (*.tif)");
    SaveGrab(*dialog, "lite_viewer_open_dialog");
    // As a user would: the folder, the name typed, Enter.
    dialog->setDirectory(QString::fromStdString(suite_.Inbox()));
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    // A failed assertion leaves just this lambda, not the test.
    ASSERT_NE(name, nullptr);
    name->setText("f0000001.tif");
    QTest::keyClick(name, Qt::Key_Return);
    // A dialog that did not take the name is dismissed, so it does not stay open and hold up the
    // test.
    if (dialog->isVisible()) dialog->reject();
  });
  // Started before the click, so the answer is ready even if the click does not return until the
  // dialog closes.
  answer.start();
  viewer->findChild<QToolButton*>("Control102")->click();
  (void)QTest::qWaitFor([&] { return viewer->File() == tiff_; }, 5000);
  EXPECT_EQ(viewer->PageCount(), 3);
}

TEST_F(LiteViewer, ADroppedWaveIsPlayedWholeOnItsOwnThread) {
  const std::string played = suite_.Inbox() + "played.wav", tone = suite_.Inbox() + "tone.wav";
  // Sends the sound to a file for the life of this object, so the length played can be measured
  // without a sound device.
  ScopedEnv output("KX_AUDIO_OUTPUT", "file:" + played);
  ToolOutput("sox -n -r 8000 -c 1 -b 16 '" + tone + "' synth 1.2 sine 440 2>&1");
  ASSERT_TRUE(fs::exists(tone)) << "sox";
  TLiteViewer* viewer = Open("/f:" + tiff_);
  Drop(viewer, tone);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer->Playing(); }, 10000));
  EXPECT_EQ(viewer->File(), tiff_) << "the document stays";
  // Read after playing has ended, because the length is filled in by the player's thread.
  EXPECT_NEAR(viewer->PlayedLengthMs(), 1200, 20);
  ASSERT_TRUE(fs::exists(played));
  // soxi -D prints the duration in seconds. The file written must be as long as the tone, so the
  // end was not cut off.
  EXPECT_NEAR(std::stod(ToolOutput("soxi -D '" + played + "'")), 1.2, 0.02) << "its whole length was played";
}

TEST_F(LiteViewer, ASecondWaveDroppedWhileOnePlaysStartsNothing) {
  ScopedEnv output("KX_AUDIO_OUTPUT", "null");
  const std::string longWave = suite_.Inbox() + "long.wav", shortWave = suite_.Inbox() + "short.wav";
  WriteWave(longWave, 1.5);
  WriteWave(shortWave, 0.3);
  ASSERT_TRUE(fs::exists(longWave) && fs::exists(shortWave)) << "sox";
  TLiteViewer* viewer = Open("/f:" + tiff_);
  Drop(viewer, longWave);
  // Playing() has to be true as soon as the drop returns; a second drop right after it would
  // otherwise find the player free.
  EXPECT_TRUE(viewer->Playing());
  QTest::qWait(200);
  // Some 200 ms into a wave of 1.5 seconds, so the first is still being played.
  Drop(viewer, shortWave);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer->Playing(); }, 10000));
  // Had the second wave been started, the length would read about 300.
  EXPECT_NEAR(viewer->PlayedLengthMs(), 1500, 20) << "only the first wave was played";
  // The same drop that was ignored before must now be played, so the end of a wave frees the
  // player.
  Drop(viewer, shortWave);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer->Playing(); }, 10000));
  EXPECT_NEAR(viewer->PlayedLengthMs(), 300, 20) << "once it ended another may play";
}

TEST_F(LiteViewer, ThePlaceIsReadFromTheSettingsAndWrittenAtClosing) {
  platform::IniFile(Ini()).Update([](platform::IniEditor& e) {
    e.WriteString("LW32", "X", "60");
    e.WriteString("LW32", "Y", "70");
    e.WriteString("LW32", "dX", "500");
    e.WriteString("LW32", "dY", "600");
  });
  TLiteViewer* viewer = Open("/f:" + tiff_ + " /x80 /h-4");
  // /x80 overrides the stored 60, while /h-4 is ignored and leaves the stored 600. Y and the width
  // come from the settings unchanged.
  EXPECT_EQ(viewer->geometry(), QRect(80, 70, 500, 600));
  viewer->setGeometry(90, 100, 420, 380);
  viewer->close();
  QApplication::processEvents();
  // The file is opened afresh after the closing, so the values come from what the viewer wrote.
  platform::IniFile ini(Ini());
  EXPECT_EQ(ini.ReadInt("LW32", "X", 0), 90);
  EXPECT_EQ(ini.ReadInt("LW32", "Y", 0), 100);
  EXPECT_EQ(ini.ReadInt("LW32", "dX", 0), 420);
  EXPECT_EQ(ini.ReadInt("LW32", "dY", 0), 380);
}

TEST_F(LiteViewer, ARelativeNameIsTheProgramFoldersAndTheCurrentFolderStays) {
  const std::string cwd = fs::current_path().string();
  // The copy lies in the program folder and not in the current one, so the relative name can be
  // found only through the former.
  fs::copy_file(tiff_, suite_.program_ + "sample.tif");
  TLiteViewer* viewer = Open("sample.tif /s4");
  EXPECT_EQ(viewer->PageCount(), 3);
  // The name has to be resolved without leaving the process in another folder, which would upset
  // relative paths elsewhere in the program.
  EXPECT_EQ(fs::current_path().string(), cwd);
}

TEST_F(LiteViewer, PrintsTheChosenPagesOnePerSheet) {
  kx::testing::TPrivateCups cups(suite_.objects_.folder().path());
  ASSERT_TRUE(cups.Running()) << cups.Log();
  // The queue "Lite" prints into a file, and its path is what the checks below read.
  const std::string jobs = cups.AddFileQueue("Lite");
  TLiteViewer* viewer = Open("/f:" + tiff_ + " /s4");
  // The view is turned before printing to show that the sheets come out upright all the same and
  // that the view keeps its turn.
  viewer->SetRotationIndex(1);
  QPrinter printer(QPrinter::HighResolution);
  printer.setPrinterName("Lite");
  ASSERT_TRUE(printer.isValid());
  printer.setDocName("f0000001.tif");
  // Pages count from 1 and both ends are included, so 2 to 3 makes two sheets.
  ASSERT_TRUE(viewer->PrintPages(printer, 2, 3));
  EXPECT_EQ(viewer->Rotation(), 16) << "the view is as it was";
  EXPECT_EQ(viewer->PageImage().height(), 432);
  ASSERT_TRUE(cups.Idle()) << cups.Log();
  // The file can still be missing or empty when the queue falls idle, so its content is waited for
  // separately.
  ASSERT_TRUE(platform::testing::WaitFor([&] { return fs::exists(jobs) && fs::file_size(jobs) > 0; },
                                         std::chrono::seconds(30)))
      << cups.Log();
  EXPECT_THAT(ToolOutput("pdfinfo '" + jobs + "'"), HasSubstr("Pages:           2"));
  // Page 2's square, 100 rows below page 1's, printed upright at the page's own resolution.
  ToolOutput("pdftoppm -r 51 -f 1 -l 1 -gray '" + jobs + "' '" + suite_.Inbox() + "sheet' 2>&1");
  QImage sheet;
  // pdftoppm adds the page number to the given name, so the picture is found by its prefix.
  for (const auto& entry : fs::directory_iterator(suite_.Inbox()))
    if (entry.path().filename().string().starts_with("sheet")) sheet.load(QString::fromStdString(entry.path().string()));
  ASSERT_FALSE(sheet.isNull());
  // At 51 dpi a 204 dpi pixel is a quarter: the square of 200 pixels is about 50 across.
  const QPointF centre = DarkCentre(sheet);
  // Across, (400 + 100) / 4 = 125. A turned sheet would have the square elsewhere.
  EXPECT_NEAR(centre.x(), (kSquare.left + kSquare.size / 2) / 4.0, 6);
  // Down the page the resolution is 196 lines to the inch, so the factor is 51 / 196 and not a
  // quarter: (300 + 100 + 100) * 51 / 196 is about 130.
  EXPECT_NEAR(centre.y(), (kSquare.top + 100 + kSquare.size / 2) * 51.0 / 196, 6);
}

TEST_F(LiteViewer, ThePrintDialogPrintsTheCurrentPage) {
  kx::testing::TPrivateCups cups(suite_.objects_.folder().path());
  ASSERT_TRUE(cups.Running()) << cups.Log();
  const std::string jobs = cups.AddFileQueue("Lite");
  TLiteViewer* viewer = Open("/f:" + tiff_ + " /s4");
  viewer->SetPage(2);
  bool seen = false;
  // Set before the command is posted, so that it fires while the dialog is open and waiting.
  QTimer::singleShot(500, [&] {
    auto* dialog = viewer->findChild<QPrintDialog*>("PrintDialog");
    // Without a dialog `seen` stays false, and the assertion after the wait reports it.
    if (!dialog) return;
    seen = true;
    // The range offered is the page shown, set to 2 above so that it differs from the default of
    // 1.
    EXPECT_EQ(dialog->fromPage(), 2);
    EXPECT_EQ(dialog->toPage(), 2);
    EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintSelection));
    SaveGrab(*dialog, "lite_viewer_print_dialog");
    dialog->printer()->setPrinterName("Lite");
    dialog->accept();
  });
  // Posted and not sent: the command is handled during the wait below, when events run.
  platform::PostMessage(viewer->WindowId(), platform::WM_COMMAND, 7, 0);
  (void)QTest::qWaitFor([&] { return seen; }, 5000);
  ASSERT_TRUE(seen);
  ASSERT_TRUE(cups.Idle()) << cups.Log();
  ASSERT_TRUE(platform::testing::WaitFor([&] { return fs::exists(jobs) && fs::file_size(jobs) > 0; },
                                         std::chrono::seconds(30)))
      << cups.Log();
  EXPECT_THAT(ToolOutput("pdfinfo '" + jobs + "'"), HasSubstr("Pages:           1"));
}

TEST_F(LiteViewer, TheFaxLibrarysExportOpensAViewerOnTheQtThread) {
  const uint32_t window = LiteFaxViewDlg(0, ("/f:\"" + tiff_ + "\" /s2").c_str(), 0, kAllControls);
  ASSERT_NE(window, 0u);
  // The export hands back just a window number. Looking it up by class and full caption, trailing
  // blanks included, shows that other programs can find the same window.
  EXPECT_EQ(platform::FindWindow("DMovraLiteView", "MovraLView - f0000001.tif                "), window);
  QWidget* shown = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == "DMovraLiteView" && widget->isVisible()) shown = widget;
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(SaveGrab(*shown, "lite_viewer_export").empty());
  // Cancel through the window's message closes it.
  platform::PostMessage(window, platform::WM_COMMAND, 2, 0);
  (void)QTest::qWaitFor([&] { return !platform::IsWindow(window); }, 5000);
  EXPECT_FALSE(platform::IsWindow(window));
  // Another thread gets no viewer.
  uint32_t fromThread = 1;
  std::thread([&] { fromThread = LiteFaxViewDlg(0, tiff_.c_str(), 0, kAllControls); }).join();
  // It starts at 1, so a 0 here must have come from the call. The join ends the thread before the
  // value is read.
  EXPECT_EQ(fromThread, 0u);
}

}  // namespace
}  // namespace kxlview

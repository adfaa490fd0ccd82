// The page editor's model on pages made here: the drawing tools as the mouse drives them, the
// Shift constraint, flood fill and eraser, the edit zoom, the undo ring (also on a colour page),
// the floating selection with its moves, transparent paste, cut and turns.
#include <gtest/gtest.h>

#include <QPainter>

#include <cstring>
#include <vector>

#include "kxmanager/editor/editor_readouts.h"
#include "kxmanager/editor/new_fax_form.h"
#include "kxmanager/editor/page_editor.h"
#include "kxmanager/editor/page_pixels.h"
#include "kxmanager/editor/stretch_form.h"
#include "kxmanager/tests/qt_app.h"
#include "platform/gdi/bitmap.h"

namespace kxmanager {
namespace {

using testing::App;

// A white fax page, 1 bit a pixel, index 0 black.
HBITMAP WhitePage(int width = 1728, int height = 2200, bool black = false) {
  // The order matters: with white at index 1 a set bit is white, so filling the bytes with 0xFF
  // gives an empty page and 0x00 a black one.
  const RGBQUAD colors[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  void* bits = nullptr;
  const HBITMAP page = platform::CreateDibSection(width, height, 1, colors, 2, &bits);
  // The fill counts whole rows as stored, padding included; 1728 pixels take 216 bytes a row, so
  // the default page is 475200 bytes.
  std::memset(bits, black ? 0x00 : 0xFF, static_cast<size_t>(platform::DibRowBytes(width, 1)) * height);
  // The dimension is stored apart from the pixel size and stays 2040 by 1960 whatever width and
  // height are passed. The resolution test relies on the 1960 when it expects 980 after the rows
  // are halved.
  platform::SetBitmapDimension(page, 2040, 1960, nullptr);
  return page;
}

// A 24-bit page with a different colour at every place.
HBITMAP ColourPage(int width = 600, int height = 400) {
  void* bits = nullptr;
  const HBITMAP page = platform::CreateDibSection(width, height, 24, nullptr, 0, &bits);
  auto* bytes = static_cast<uint8_t*>(bits);
  const int rowBytes = platform::DibRowBytes(width, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = bytes + static_cast<size_t>(y) * rowBytes + 3 * x;
      // Bytes lie in the order blue, green, red. The casts keep the low eight bits, so at x 300, y
      // 10 they are 44, 10 and 54, and the pattern repeats every 256 pixels.
      p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = static_cast<uint8_t>(x + y);
    }
  return page;
}

// The threshold on the grey value makes this usable for any page depth; a dark colour counts as
// black too.
bool IsBlack(HBITMAP page, int x, int y) { return qGray(PagePixel(page, x, y)) < 128; }

// The black pixels of the page, as a bounding box and a count.
struct TInk {
  // Stays a null rectangle on a page without ink, so an empty page is best tested by the count.
  QRect box;
  int count = 0;
};
TInk Ink(HBITMAP page) {
  const QImage image = PagePart(page, QRect(QPoint(0, 0), PageSize(page)));
  TInk ink;
  for (int y = 0; y < image.height(); ++y) {
    // Reading the line as QRgb requires PagePart to return an image with 32 bits a pixel.
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (qGray(line[x]) < 128) {
        // Uniting with a null rectangle returns the other one, so the first black pixel needs no
        // special case.
        ink.box = ink.box.united(QRect(x, y, 1, 1));
        ++ink.count;
      }
  }
  return ink;
}

// Tests keep these pictures while the page is edited further, so the image must not share the
// page's memory.
QImage Picture(HBITMAP page) { return PagePart(page, QRect(QPoint(0, 0), PageSize(page))); }

// gtest builds a new fixture for each test, so undo steps, zoom and selection do not leak from one
// test to the next. Tests read the page back through editor.PageBitmap, since the handle may
// change with an edit.
class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    editor.SetPage(WhitePage());
  }
  // Points are display pixels, which equal page pixels only at 100 %. The tool is selected anew on
  // every call, so a test that continues with an existing selection sends the mouse events itself.
  void Drag(int tool, QPoint from, QPoint to, bool shift = false, bool ctrl = false) {
    editor.SelectTool(tool);
    editor.MouseDown(from, shift, ctrl);
    // The stop halfway makes the tool follow a changing shape; a trace of the intermediate shape
    // left on the page would show up in the ink counts.
    editor.MouseMove((from + to) / 2, shift, ctrl);
    editor.MouseMove(to, shift, ctrl);
    editor.MouseUp(to, shift, ctrl);
  }
  TPageEditor editor;
};

// All cases start from (500, 500). For closed shapes the larger distance is used on both axes,
// each with its own sign: (530, 580) is 30 right and 80 down, which becomes 80 and 80, so (580,
// 580).
TEST(ShiftConstraint, SnapsLinesAndSquaresTheClosedShapes) {
  struct TCase {
    int tool;
    QPoint point, expected;
  } cases[] = {
      {dtLine, {400, 500}, {400, 500}},   // straight left (angle exactly pi): horizontal
      {dtLine, {620, 520}, {620, 500}},   // shallow: horizontal
      {dtLine, {510, 300}, {500, 300}},   // steep: vertical
      {dtLine, {560, 450}, {560, 440}},   // diagonal sector: 45 degrees with the larger side
      {dtRect, {450, 470}, {450, 450}},   // (-50, -30): a 50 x 50 square up and left
      {dtRound, {530, 580}, {580, 580}},
      {dtRoundRect, {470, 460}, {460, 460}},
      {dtRect, {500, 460}, {500, 460}},   // no horizontal part: sign 0 keeps the column
      {dtPen, {450, 470}, {450, 470}},    // other tools keep the point
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ShiftConstraint(c.tool, {500, 500}, c.point), c.expected) << c.tool << " " << c.point.x() << "," << c.point.y();
}

TEST_F(EditorTest, ARectangleWithABlackPenIsBlackExactlyOnItsOutline) {
  Drag(dtRect, {300, 300}, {400, 380});
  const TInk ink = Ink(editor.PageBitmap);
  // The end point is exclusive: dragging from 300 to 400 blackens columns 300 to 399, and rows
  // likewise end at 379.
  EXPECT_EQ(ink.box, QRect(300, 300, 100, 80));
  // The four corners belong to two sides each and are subtracted once, which gives 356.
  EXPECT_EQ(ink.count, 2 * (100 + 80) - 4);
  for (int x = 300; x < 400; ++x) EXPECT_TRUE(IsBlack(editor.PageBitmap, x, 300) && IsBlack(editor.PageBitmap, x, 379));
  for (int y = 300; y < 380; ++y) EXPECT_TRUE(IsBlack(editor.PageBitmap, 300, y) && IsBlack(editor.PageBitmap, 399, y));
  // The display at 100 % is the page.
  EXPECT_EQ(editor.Display.size(), QSize(1728, 2200));
  EXPECT_LT(qGray(editor.Display.pixel(300, 340)), 128);
  EXPECT_FALSE(editor.EditSaved);
}

TEST_F(EditorTest, ShiftMakesSquaresAndHorizontalLines) {
  // The drag goes 50 left and 30 up, so the square's side is 50 and its far corner lands on (250,
  // 250).
  Drag(dtRect, {300, 300}, {250, 270}, true);
  EXPECT_EQ(Ink(editor.PageBitmap).box, QRect(250, 250, 50, 50));
  editor.SetPage(WhitePage());
  Drag(dtLine, {500, 500}, {380, 500}, true);
  const TInk line = Ink(editor.PageBitmap);
  EXPECT_EQ(line.box.top(), 500);
  EXPECT_EQ(line.box.height(), 1);
  // A lower bound, because the line may or may not include its end pixel: 120 or 121 columns.
  EXPECT_GE(line.box.width(), 120);
}

TEST_F(EditorTest, FloodFillInsideAClosedShapeFillsExactlyItsInside) {
  Drag(dtRect, {300, 300}, {400, 380});
  editor.SelectTool(dtFill);
  // The fill happens on the press, without a release. A leak through the outline would enlarge the
  // box.
  editor.MouseDown({350, 340}, false, false);
  const TInk ink = Ink(editor.PageBitmap);
  EXPECT_EQ(ink.box, QRect(300, 300, 100, 80));
  // The outline's 356 pixels plus the 98 by 78 inside make 8000.
  EXPECT_EQ(ink.count, 100 * 80);
}

TEST_F(EditorTest, TheEraserOfSizeNineWhitensItsPath) {
  editor.SetPage(WhitePage(1728, 600, true));
  editor.SelectTool(dtEraser);
  editor.EraserSize = 9;
  editor.MouseDown({100, 100}, false, false);
  for (int x = 110; x <= 300; x += 10) editor.MouseMove({x, 100}, false, false);
  editor.MouseUp({300, 100}, false, false);
  // The eraser reaches right and down from the pointer. One centred on it would whiten rows only
  // to 104 and fail here.
  for (int x = 100; x <= 309; ++x)
    for (int y = 100; y <= 108; ++y) ASSERT_FALSE(IsBlack(editor.PageBitmap, x, y)) << x << "," << y;
  EXPECT_TRUE(IsBlack(editor.PageBitmap, 200, 112));
  EXPECT_TRUE(IsBlack(editor.PageBitmap, 95, 100));
  EXPECT_TRUE(IsBlack(editor.PageBitmap, 312, 100));
}

TEST_F(EditorTest, AtQuarterZoomTheDisplayIsAQuarterAndShapesLandAtThePagePlace) {
  // The argument is a zoom step, not a factor: step 2 shows 1728 by 2200 as 432 by 550. ScaleX and
  // ScaleY are page pixels per display pixel.
  editor.SetZoom(2);
  EXPECT_EQ(editor.Display.size(), QSize(432, 550));
  EXPECT_DOUBLE_EQ(editor.ScaleX, 4);
  EXPECT_DOUBLE_EQ(editor.ScaleY, 4);
  Drag(dtRect, {50, 60}, {100, 110});
  // Display points are multiplied by 4: (50, 60) becomes (200, 240), and the 50 pixel sides become
  // 200.
  EXPECT_EQ(Ink(editor.PageBitmap).box, QRect(200, 240, 200, 200));
  // The limit is looser than in IsBlack because shrinking can mix a thin line with white: one
  // black column in four averages about 191.
  EXPECT_LT(qGray(editor.Display.pixel(50, 80)), 200) << "the display does not show the shape";
}

TEST_F(EditorTest, FiveChangesGiveThreeUndoStepsAndThreeRedoStepsBackToTheFifth) {
  // Entry 0 is the untouched page and entry i the page after i lines, so undoing from the fifth
  // must show entries 4, 3 and 2; older states are no longer reachable.
  std::vector<QImage> states{Picture(editor.PageBitmap)};
  for (int i = 0; i < 5; ++i) {
    Drag(dtLine, {100, 100 + 50 * i}, {600, 100 + 50 * i});
    states.push_back(Picture(editor.PageBitmap));
  }
  int undone = 0;
  while (editor.CanUndo()) {
    editor.ActionUndo();
    ++undone;
    EXPECT_EQ(Picture(editor.PageBitmap), states[5 - undone]) << "after undo " << undone;
  }
  EXPECT_EQ(undone, 3);
  int redone = 0;
  while (editor.CanRedo()) {
    editor.ActionRedo();
    ++redone;
  }
  EXPECT_EQ(redone, 3);
  EXPECT_EQ(Picture(editor.PageBitmap), states[5]);
  EXPECT_FALSE(editor.EditSaved);
}

// The saved flag follows the undo position: returning to the page as it was set raises it, and
// redoing the change clears it.
TEST_F(EditorTest, UndoBackToTheEntryStateCountsAsSaved) {
  Drag(dtRect, {300, 300}, {400, 380});
  EXPECT_FALSE(editor.EditSaved);
  editor.ActionUndo();
  EXPECT_TRUE(editor.EditSaved);
  EXPECT_EQ(Ink(editor.PageBitmap).count, 0);
  editor.ActionRedo();
  EXPECT_FALSE(editor.EditSaved);
}

TEST_F(EditorTest, UndoOnAColourPageGivesTheColourPageBack) {
  editor.SetPage(ColourPage());
  ASSERT_TRUE(editor.ColorPage);
  const QImage before = Picture(editor.PageBitmap);
  editor.Style.penColor = qRgb(200, 30, 40);
  Drag(dtRect, {100, 100}, {300, 200});
  // Without this check the comparison after undo would also pass if the drag had drawn nothing.
  ASSERT_NE(Picture(editor.PageBitmap), before);
  editor.ActionUndo();
  EXPECT_EQ(PageDepth(editor.PageBitmap), 24);
  EXPECT_EQ(Picture(editor.PageBitmap), before);
}

TEST_F(EditorTest, ADragOfAFreshSelectionMovesItAndWhitensTheSourceWithCtrlItCopies) {
  for (const bool ctrl : {false, true}) {
    editor.SetPage(WhitePage());
    Drag(dtRect, {100, 100}, {150, 150});
    // The 70 pixel selection surrounds the 50 pixel frame, whose outline is 2 * (50 + 50) - 4 =
    // 196 pixels.
    Drag(dtSelection, {90, 90}, {160, 160});
    ASSERT_TRUE(editor.Selection.Visible);
    EXPECT_EQ(editor.Selection.PageRect(), QRect(90, 90, 70, 70));
    // The press lies inside the selection, so it grabs it instead of starting a new one. Moving
    // 200 right takes its left edge from 90 to 290 and the frame's from 100 to 300.
    editor.MouseDown({120, 120}, false, ctrl);
    editor.MouseMove({320, 120}, false, ctrl);
    editor.MouseUp({320, 120}, false, ctrl);
    EXPECT_EQ(editor.Selection.PageX, 290);
    EXPECT_EQ(IsBlack(editor.PageBitmap, 100, 120), ctrl) << "source with ctrl " << ctrl;
    // The moved part floats until it is committed; the ink is counted after that, once for a move
    // and twice for a copy.
    editor.CommitPending();
    EXPECT_TRUE(IsBlack(editor.PageBitmap, 300, 120));
    EXPECT_EQ(Ink(editor.PageBitmap).count, ctrl ? 2 * 196 : 196);
  }
}

TEST_F(EditorTest, TransparentPasteOnABlackAndWhitePageAddsOnlyBlack) {
  Drag(dtRect, {100, 100}, {200, 200});  // under the paste
  QImage cross(100, 100, QImage::Format_RGB32);
  cross.fill(Qt::white);
  // Row 50 is black and column 50 green. The green has a grey value of 108, on the dark side of
  // 128.
  for (int i = 0; i < 100; ++i) cross.setPixel(i, 50, qRgb(0, 0, 0)), cross.setPixel(50, i, qRgb(10, 200, 30));
  for (const bool transparent : {true, false}) {
    editor.SetPage(WhitePage());
    Drag(dtRect, {100, 100}, {200, 200});
    editor.Transparent = transparent;
    editor.FloatPicture(cross, {100, 100});
    editor.CommitPending();
    // This point is on the frame's left edge and under a white pixel of the picture, so it
    // survives only if white is left out of the paste.
    EXPECT_EQ(IsBlack(editor.PageBitmap, 100, 120), transparent) << "the frame under white";
    EXPECT_TRUE(IsBlack(editor.PageBitmap, 130, 150));
    EXPECT_TRUE(IsBlack(editor.PageBitmap, 150, 130)) << "a colour turns black on a black-and-white page";
  }
}

TEST_F(EditorTest, CutIsUndoneAndTurnsOfTheSelectionAgree) {
  Drag(dtRect, {100, 100}, {400, 200});
  Drag(dtSelection, {100, 100}, {400, 200});
  const QImage selected = editor.Selection.Content;
  ASSERT_EQ(selected.size(), QSize(300, 100));
  // Code 0 is a quarter turn and swaps the sides. The checks below take 1 as the half turn, 2 as
  // the inverse of 0, and 3 followed by 4 as equal to 1.
  EXPECT_EQ(RotateFlip(selected, 0).size(), QSize(100, 300));
  EXPECT_EQ(RotateFlip(RotateFlip(selected, 0), 0), RotateFlip(selected, 1));
  EXPECT_EQ(RotateFlip(RotateFlip(selected, 3), 4), RotateFlip(selected, 1));
  EXPECT_EQ(RotateFlip(RotateFlip(selected, 0), 2), selected);
  const QImage cut = editor.CutSelection();
  EXPECT_EQ(cut, selected);
  EXPECT_EQ(Ink(editor.PageBitmap).count, 0);
  // One undo step must bring back everything the cut whitened.
  editor.ActionUndo();
  EXPECT_EQ(Ink(editor.PageBitmap).box, QRect(100, 100, 300, 100));
}

TEST_F(EditorTest, ASelectionDragShorterThanTwoPixelsMakesNone) {
  // One pixel wide but 200 high: a single side that is too short is enough to refuse the
  // selection, while 2 by 2 is accepted.
  Drag(dtSelection, {100, 100}, {101, 300});
  EXPECT_FALSE(editor.Selection.Visible);
  Drag(dtSelection, {100, 100}, {102, 102});
  EXPECT_TRUE(editor.Selection.Visible);
}

// The locale's decimal separator replaced by a point, so that the cases read the same everywhere.
std::string Pointed(std::string text) {
  // Replacing every comma is harmless because the readouts part two values with "x" or a
  // semicolon.
  for (char& c : text)
    if (c == ',') c = '.';
  return text;
}

// Sizes are converted at 204 dots an inch across and 196 down: 1728 / 204 * 25.4 is 215.2. Pointer
// positions are scaled before rounding, so 10.4 * 2 = 20.8 reads 21, where rounding first would
// give 20.
TEST(Readouts, ShowPixelsInchesAndMillimetresAtTheFaxResolutions) {
  struct TCase {
    std::string shown, expected;
  } cases[] = {
      {SelectionSizeText(204, 196, 1, 1, ruInches), "1.00x1.00"},
      {SelectionSizeText(51, 49, 4, 4, ruInches), "1.00x1.00"},  // at 25 %: display pixels times 4
      {ImageSizeText(1728, 2200, ruMillimetres), "215.2x285.1"},
      {ImageSizeText(1728, 2200, ruPixels), "1728x2200"},
      {PointerPositionText(10.4, 20, 2, 2, ruPixels), "21; 40"},
      {PointerPositionText(102, 98, 2, 2, ruMillimetres), "25.4; 25.4"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Pointed(c.shown), c.expected);
}

TEST(StretchModel, FiftyPercentWithProportionsHalvesBothAndInchesReadOneByOne) {
  TStretchModel stretch(300, 100);
  stretch.ShowUnit(suPercent);
  EXPECT_EQ(stretch.horizontal, 100);
  // The number is read in the unit shown last. Proportions are on by default, so the vertical
  // value follows.
  stretch.SetHorizontal(50);
  EXPECT_EQ(stretch.vertical, 50);
  EXPECT_EQ(stretch.newWidth, 150);
  EXPECT_EQ(stretch.newHeight, 50);
  stretch.proportional = false;
  // Percentages refer to the original size, not the current one: 200 % of 100 rows is 200,
  // although the height was just 50.
  stretch.SetVertical(200);
  EXPECT_EQ(stretch.newWidth, 150);
  EXPECT_EQ(stretch.newHeight, 200);

  TStretchModel inches(204, 196);
  inches.ShowUnit(suInches);
  EXPECT_EQ(Pointed(inches.Text(inches.horizontal)) + "x" + Pointed(inches.Text(inches.vertical)), "1.00x1.00");
  inches.ShowUnit(suMillimetres);
  EXPECT_EQ(Pointed(inches.Text(inches.horizontal)), "25.4");
  double value = 0;
  EXPECT_TRUE(TStretchModel::Parse("12,5", value));
  EXPECT_EQ(value, 12.5);
  // A text that is no number must leave the caller's value alone, hence the second check for 12.5.
  EXPECT_FALSE(TStretchModel::Parse("abc", value));
  EXPECT_EQ(value, 12.5);
}

// Unit 0 is lines, 1 inches and 2 millimetres: 100 mm is 100 / 25.4 * 196 = 771.7, rounded to 772.
// Empty or unreadable text falls back to 2338 lines.
TEST(NewPageHeight, ReadsDotsInchesAndMillimetresAt196LinesAnInch) {
  struct TCase {
    std::string text;
    int unit, lines;
  } cases[] = {{"100", 2, 772}, {"11.93", 1, 2338}, {"11,93", 1, 2338}, {"abc", 0, 2338}, {"1100", 0, 1100},
               {"", 1, 2338}, {"297", 2, 2292}};
  for (const TCase& c : cases) EXPECT_EQ(PageHeightOfText(c.text, c.unit), c.lines) << c.text << " " << c.unit;
  EXPECT_EQ(Pointed(PageHeightText(2338, 1)), "11.93");
  EXPECT_EQ(PageHeightText(2338, 2), "303");
  EXPECT_EQ(PageHeightText(772, 0), "772");
}

TEST_F(EditorTest, CorrectingAFinePageHalvesItsRowsAndBackKeepingThinLines) {
  // Row 301 is odd, so halving by keeping just the even rows would lose it; the black must be
  // merged into row 150.
  Drag(dtLine, {100, 301}, {900, 301});  // one row: survives the halving
  ASSERT_TRUE(editor.CorrectResolution());
  EXPECT_EQ(PageSize(editor.PageBitmap), QSize(1728, 1100));
  BitmapSize dimension{};
  platform::GetBitmapDimension(editor.PageBitmap, &dimension);
  EXPECT_EQ(dimension.cy, 980);
  EXPECT_TRUE(IsBlack(editor.PageBitmap, 500, 150));
  EXPECT_EQ(editor.Display.height(), 1100);
  // The second call goes the other way and doubles the rows, so row 150 becomes rows 300 and 301
  // and the line is now two rows thick.
  ASSERT_TRUE(editor.CorrectResolution());
  EXPECT_EQ(PageSize(editor.PageBitmap), QSize(1728, 2200));
  EXPECT_TRUE(IsBlack(editor.PageBitmap, 500, 300) && IsBlack(editor.PageBitmap, 500, 301));
  editor.ActionUndo();
  EXPECT_EQ(PageSize(editor.PageBitmap), QSize(1728, 1100));
  editor.SetPage(ColourPage());
  // A colour page is refused, which the return value reports.
  EXPECT_FALSE(editor.CorrectResolution());
}

TEST_F(EditorTest, AStretchedSelectionTakesItsNewSize) {
  Drag(dtRect, {100, 100}, {400, 200});
  Drag(dtSelection, {100, 100}, {400, 200});
  editor.StretchSelection(150, 50);
  EXPECT_EQ(editor.Selection.Content.size(), QSize(150, 50));
  // Stretching lifts the selection off the page first, so the page is empty until the commit puts
  // the smaller picture at the old top left corner.
  EXPECT_EQ(Ink(editor.PageBitmap).count, 0) << "the source was not lifted";
  editor.CommitPending();
  EXPECT_EQ(Ink(editor.PageBitmap).box, QRect(100, 100, 150, 50));
}

}  // namespace
}  // namespace kxmanager

// The scan sheet's rules without a window: the page made of a scanned image, the resolution
// controls a scanner's offer gives, when an acquisition stops, and the file names.
#include "movrafax/send_wizard/scan_settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/testing/test_env.h"

namespace movrafax {
namespace {

// The width is scaled by 204 / horizontal dpi and the height by 196 / vertical dpi: 1700 x 2200 at
// 200 dpi gives 1700 * 204 / 200 = 1734 and 2200 * 196 / 200 = 2156. The scaled width may exceed
// the page's 1728 pixels. The full-page choice raises pageHeight to kFullPageRows but never
// shortens a longer page, as the 2744 rows show.
TEST(ScanPageSize, TheImageIsStretchedToFaxResolutionOnA1728PixelPage) {
  struct Case {
    int32_t width, height, x, y, sheet;
    bool fullPage;
    TScanPageSize want;
  } cases[] = {
      {1700, 2200, 200, 200, 0, false, {1734, 2156, 2156}},
      {1700, 2200, 200, 200, 0, true, {1734, 2156, kFullPageRows}},
      {3400, 4400, 400, 400, 0, true, {1734, 2156, kFullPageRows}},
      // A long page keeps its rows with full pages on.
      {1700, 2800, 200, 200, 0, true, {1734, 2744, 2744}},
      // Only the vertical resolution missing: it is the horizontal one.
      {1700, 2200, 200, 0, 300, false, {1734, 2156, 2156}},
      // None reported: the sheet's, and without one 200 dpi.
      {1700, 2200, 0, 0, 100, false, {3468, 4312, 4312}},
      {1700, 2200, 0, 0, 0, false, {1734, 2156, 2156}},
  };
  for (const Case& c : cases) {
    const TScanPageSize got = ScanPageSize(c.width, c.height, c.x, c.y, c.sheet, c.fullPage);
    EXPECT_EQ(got.scaledWidth, c.want.scaledWidth) << c.width << "x" << c.height << " at " << c.x << "/" << c.y;
    EXPECT_EQ(got.scaledHeight, c.want.scaledHeight) << c.width << "x" << c.height << " at " << c.x << "/" << c.y;
    EXPECT_EQ(got.pageHeight, c.want.pageHeight) << c.width << "x" << c.height << " full " << c.fullPage;
  }
}

TEST(ScanResolution, TheOfferGivesTheUpDownFieldOrTheList) {
  using K = TResolutionOffer;
  // `remembered` is the resolution shown before, 0 for none, and `separator` is the decimal
  // separator of the locale. A remembered value goes first if the offer has it: 300 picks index 1
  // of 150, 300, 600. If the list lacks it, the current value decides: 200.5 is cut to 200 and
  // picks index 1 of 100, 200, 400.
  struct Case {
    const char* name;
    TResolutionOffer offer;
    int32_t remembered;
    char separator;
    TResolutionChoice want;
  } cases[] = {
      {"fractional range texts with the locale's separator",
       {K::kRange, "75,000", "1200,000", "25,000", {}, "150,000"}, 0, ',', {true, false, 75, 1200, 25, 150, {}, -1}},
      {"texts without a separator are taken whole", {K::kRange, "75", "1200", "25", {}, "300"}, 0, ',',
       {true, false, 75, 1200, 25, 300, {}, -1}},
      {"the resolution shown before wins", {K::kRange, "50.000", "600.000", "1.000", {}, "50.000"}, 200, '.',
       {true, false, 50, 600, 1, 200, {}, -1}},
      {"unreadable texts take the defaults", {K::kRange, "", "x", "", {}, ""}, 0, '.', {true, false, 10, 600, 10, 200, {}, -1}},
      {"a list is kept at 300 dpi across sources", {K::kList, "", "", "", {150, 300, 600}, "150"}, 300, '.',
       {true, true, 10, 600, 10, 200, {150, 300, 600}, 1}},
      {"a list without the resolution shown before selects the current",
       {K::kList, "", "", "", {100, 200.5, 400}, "200.500"}, 300, '.', {true, true, 10, 600, 10, 200, {100, 200, 400}, 1}},
      {"an empty list offers the current value", {K::kList, "", "", "", {}, "240,000"}, 0, ',',
       {true, true, 10, 600, 10, 200, {240}, 0}},
      {"no range and no list: 10..600 from 200, options unusable", {K::kNone, "", "", "", {}, ""}, 300, '.',
       {false, false, 10, 600, 10, 200, {}, -1}},
  };
  for (const Case& c : cases) {
    const TResolutionChoice got = ChooseResolution(c.offer, c.remembered, c.separator);
    EXPECT_EQ(got.usable, c.want.usable) << c.name;
    EXPECT_EQ(got.useList, c.want.useList) << c.name;
    // The range fields are compared just where the up-down field is used. The case without any
    // offer is among them: its remembered 300 is ignored and the position is 200.
    if (!c.want.useList) {
      EXPECT_EQ(got.minimum, c.want.minimum) << c.name;
      EXPECT_EQ(got.maximum, c.want.maximum) << c.name;
      EXPECT_EQ(got.step, c.want.step) << c.name;
      EXPECT_EQ(got.position, c.want.position) << c.name;
    }
    // These two hold for both kinds of control: without a list the values are empty and the
    // selection is -1.
    EXPECT_EQ(got.listValues, c.want.listValues) << c.name;
    EXPECT_EQ(got.selected, c.want.selected) << c.name;
  }
}

TEST(ScanResolution, DeviceValuesBecomeTextsOfTheLocale) {
  EXPECT_EQ(ResolutionValueText(75, ','), "75,000");
  EXPECT_EQ(ValueTextIntegerPart(ResolutionValueText(1200.5, ','), ',', 0), 1200);
  EXPECT_EQ(ValueTextIntegerPart("1.200", ',', 7), 7) << "another locale's separator is no number here";
}

// Without the feeder the source stops after one image, whatever the other two choices say. With it
// the page count decides, unless all pages are wanted: then no image stops it and the scanner has
// to run out of paper.
TEST(ScanAcquisition, TheSourceStopsByTheFeederChoice) {
  struct Case {
    bool feeder, scanAll;
    int32_t pages;
    int32_t firstStopAt;  // 0: never within 10 images
  } cases[] = {{false, true, 5, 1}, {false, false, 5, 1}, {true, false, 3, 3}, {true, false, 1, 1}, {true, true, 3, 0}};
  for (const Case& c : cases) {
    int32_t stopped = 0;
    // `stopped` doubles as the loop's end condition, so it keeps the first image that stops the
    // source and stays 0 if none of the ten does.
    for (int32_t n = 1; n <= 10 && !stopped; ++n)
      if (StopAfterImage(n, c.feeder, c.scanAll, c.pages)) stopped = n;
    EXPECT_EQ(stopped, c.firstStopAt) << "feeder " << c.feeder << " all " << c.scanAll << " pages " << c.pages;
  }
}

// The first scan of a date has no number and the second gets (2). It is the existence of a file
// that takes a name, so one byte of text is enough here. Page files carry a page number and no
// date.
TEST(ScanFiles, TheDatedScanGetsTheNextFreeNumber) {
  platform::testing::TempFolder folder;
  const std::string send = folder.path() + "/";
  EXPECT_EQ(MakeScanFileName(send, "2026-12-18"), send + "Scan {2026-12-18}.tif");
  std::ofstream(send + "Scan {2026-12-18}.tif") << "x";
  EXPECT_EQ(MakeScanFileName(send, "2026-12-18"), send + "Scan {2026-12-18} (2).tif");
  std::ofstream(send + "Scan {2026-12-18} (2).tif") << "x";
  EXPECT_EQ(MakeScanFileName(send, "2026-12-18"), send + "Scan {2026-12-18} (3).tif");
  EXPECT_EQ(ScanPageFileName(send, 4), send + "Scan (Page 4).tif");
}

// The two compression values are or-ed in unchanged. The quality is divided by 5 and shifted left
// by 20 bits: 40 gives 8 and 100 gives 20. Pages and the joined file differ in the low bits, 5
// against 1.
TEST(ScanFiles, TheOptionsCarryTheCompressionsAndQuality) {
  EXPECT_EQ(ScanPageOptions(12288, 131072, 40), 12288 | 131072 | 5 | (8 << 20));
  EXPECT_EQ(ScanJoinOptions(4096, 393216, 100), 4096 | 393216 | 1 | (20 << 20));
}

}  // namespace
}  // namespace movrafax

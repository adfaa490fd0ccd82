// The lite viewer's rules apart from its windows: the command text, reductions and page widths,
// the tool bar's controls by flag, the caption and the choice of cache entries.
#include <gtest/gtest.h>

#include "kxcore32/lite_view/lite_view_model.h"

namespace kxlview {
namespace {

// Upper and lower case letters are mixed on purpose. /Y0 must be taken as a real place, although a
// size of 0 is dropped.
TEST(ViewCommand, ReadsEverySwitchInEitherCase) {
  const TViewCommand command = ParseViewCommand("/f:/tmp/a.tif /S2 /w500 /H300 /x10 /Y0");
  EXPECT_EQ(command.file, "/tmp/a.tif");
  EXPECT_EQ(command.reduction, 2);
  EXPECT_EQ(command.width, 500);
  EXPECT_EQ(command.height, 300);
  EXPECT_EQ(command.x, 10);
  EXPECT_EQ(command.y, 0);
}

// The quotes themselves must not stay in the name. A name may also stand without /f:, and blanks
// around a bare one are cut off.
TEST(ViewCommand, QuotedNamesKeepTheirBlanks) {
  EXPECT_EQ(ParseViewCommand("/f:\"/tmp/a fax.tif\" /s3").file, "/tmp/a fax.tif");
  EXPECT_EQ(ParseViewCommand("\"/tmp/my faxes/b.kxf\"").file, "/tmp/my faxes/b.kxf");
  EXPECT_EQ(ParseViewCommand("  plain.pdf  ").file, "plain.pdf");
}

// An ignored size reads 0 and an ignored place -1. /x-1 alone could not tell ignoring from
// storing, but /y-20 can: stored, it would read -20.
TEST(ViewCommand, SizesAtOrBelowZeroAndNegativePlacesAreIgnored) {
  const TViewCommand command = ParseViewCommand("/w0 /h-5 /x-1 /y-20 a.tif");
  EXPECT_EQ(command.width, 0);
  EXPECT_EQ(command.height, 0);
  EXPECT_EQ(command.x, -1);
  EXPECT_EQ(command.y, -1);
  EXPECT_EQ(command.file, "a.tif");
}

TEST(Reductions, UnlistedReductionsBecomeFour) {
  for (int r : {1, 2, 3, 4, 5, 6, 8, 16, 24, 32}) EXPECT_EQ(ValidReduction(r), r);
  for (int r : {0, 7, 9, 12, 33, -1}) EXPECT_EQ(ValidReduction(r), 4) << r;
}

// The width is 1728 divided by the reduction and rounded to the nearest: 1728 / 5 = 345.6 gives
// 346. The unlisted 7 gets the width of reduction 4.
TEST(Reductions, PageWidths) {
  const std::vector<std::pair<int, int>> widths = {{1, 1728}, {2, 864}, {3, 576}, {4, 432}, {5, 346},
                                                   {6, 288},  {8, 216}, {16, 108}, {24, 72}, {32, 54}, {7, 432}};
  for (const auto& [reduction, width] : widths) EXPECT_EQ(PageWidthOf(reduction), width) << reduction;
}

// Index and reduction agree up to 4 but part later, as index 7 stands for reduction 8. 16 is a
// valid reduction without a list entry, so it yields 0, the place of "Auto".
TEST(Reductions, ListEntries) {
  EXPECT_STREQ(kReductionTexts[0], "Auto");
  EXPECT_STREQ(kReductionTexts[7], "12%");
  EXPECT_EQ(kReductions[7], 8);
  EXPECT_EQ(ReductionIndexOf(1), 1);
  EXPECT_EQ(ReductionIndexOf(4), 4);
  EXPECT_EQ(ReductionIndexOf(8), 7);
  EXPECT_EQ(ReductionIndexOf(16), 0);
}

TEST(ToolBar, AllControlsKeepTheirPlaces) {
  const std::vector<TToolControl> all = ToolControlsFor(0x1FF);
  ASSERT_EQ(all.size(), 9u);
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].id, kToolControls[i].id);
    EXPECT_EQ(all[i].x, kToolControls[i].x);
  }
}

// Each missing control here takes 21 pixels from the places after it: 113 moves by 21 for the open
// button, 111 and 124 by 42 for both.
TEST(ToolBar, AnAbsentControlMovesTheLaterOnesLeft) {
  // Without the open button (bit 1) and the colour toggle (bit 3).
  const std::vector<TToolControl> some = ToolControlsFor(0x1FF & ~0x2u & ~0x8u);
  ASSERT_EQ(some.size(), 7u);
  EXPECT_EQ(some[0].id, 101);
  EXPECT_EQ(some[0].x, 2);
  EXPECT_EQ(some[1].id, 113);
  EXPECT_EQ(some[1].x, 40 - 21);
  EXPECT_EQ(some[2].id, 111);
  EXPECT_EQ(some[2].x, 83 - 42);
  EXPECT_EQ(some.back().id, 124);
  EXPECT_EQ(some.back().x, 177 - 42);
  EXPECT_TRUE(ToolControlsFor(0).empty());
}

// The name is padded on the right to 28 characters, so "a.tif" gets 23 blanks. A longer name is
// kept whole, not cut.
TEST(Caption, TitleLeftAlignedInTwentyEight) {
  EXPECT_EQ(ViewCaption("a.tif"), "MovraLView - a.tif                       ");
  EXPECT_EQ(ViewCaption(""), "MovraLView - " + std::string(28, ' '));
  const std::string longName(40, 'x');
  EXPECT_EQ(ViewCaption(longName), "MovraLView - " + longName);
}

// Among unused entries the highest index wins, 15 and then 14. Once the cache is full the lowest
// tick decides, here 3 against 10 to 25.
TEST(Cache, AnEmptyCacheFillsFromTheLastEntry) {
  std::array<TCacheSlot, kCacheEntries> slots {};
  EXPECT_EQ(LeastRecentEntry(slots), 15);
  slots[15] = {true, {1, 4}, 1};
  EXPECT_EQ(LeastRecentEntry(slots), 14);
  for (int i = 0; i < kCacheEntries; ++i) slots[i] = {true, {i + 1, 4}, static_cast<uint32_t>(10 + i)};
  slots[6].tick = 3;
  EXPECT_EQ(LeastRecentEntry(slots), 6);
}

// Entry 3 is at full size and entry 9 reduced, so the same change of colour, 2 to 0, must hit the
// first and miss the second.
TEST(Cache, KeysMatchOnEveryFieldButColourAtFullSize) {
  std::array<TCacheSlot, kCacheEntries> slots {};
  slots[3] = {true, {2, 1, 2, 768, 0, 0, false}, 5};
  slots[9] = {true, {2, 4, 2, 0, 0, 16, false}, 6};
  EXPECT_EQ(FindCacheEntry(slots, {2, 1, 0, 768, 0, 0, false}), 3) << "colour does not count at reduction 1";
  EXPECT_EQ(FindCacheEntry(slots, {2, 1, 2, 0, 0, 0, false}), -1) << "clean-up does";
  EXPECT_EQ(FindCacheEntry(slots, {2, 1, 2, 768, 0, 0, true}), -1) << "and so does the content's kind";
  EXPECT_EQ(FindCacheEntry(slots, {2, 4, 2, 0, 0, 16, false}), 9);
  EXPECT_EQ(FindCacheEntry(slots, {2, 4, 0, 0, 0, 16, false}), -1) << "colour counts when reduced";
  EXPECT_EQ(FindCacheEntry(slots, {2, 4, 2, 0, 0, 17, false}), -1);
}

}  // namespace
}  // namespace kxlview

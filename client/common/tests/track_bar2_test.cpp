/*
 * Checks the slider in two layers: first the plain functions that decide which ticks are shown,
 * then the widget that applies them. The widget tests run one bar through a sequence of calls, so
 * each expectation builds on the range, position and counters left by the calls before it. Both
 * need the shared application to exist before a bar is built.
 */
#include "client/common/track_bar2.h"

#include <gtest/gtest.h>

#include <QTest>

#include "client/common/tests/widgets_test_support.h"

namespace kx {
namespace {

TEST(TrackBarTicks, AutomaticTicksAreLeftOutAboveTenThousand) {
  struct Case {
    int32_t min, max, frequency;
    // The limit is on range divided by frequency: 20000 / 2 = 10000 is still allowed, 20002 / 2 =
    // 10001 is not. Frequency 0 counts as 1, and -5000..5000 is a range of 10000.
    bool tooMany;
  } cases[] = {{0, 10000, 1, false}, {0, 10001, 1, true}, {0, 20000, 2, false}, {0, 20002, 2, true},
               {0, 10000, 0, false}, {0, 10001, 0, true}, {-5000, 5000, 1, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(TooManyTicks(c.min, c.max, c.frequency), c.tooMany) << c.min << ".." << c.max << "/" << c.frequency;
    EXPECT_EQ(ShownTicks(TTickStyle::tsAuto, TTickMark::tmBottomRight, Qt::Horizontal, c.min, c.max, c.frequency),
              c.tooMany ? QSlider::NoTicks : QSlider::TicksBelow);
  }
  EXPECT_EQ(ShownTicks(TTickStyle::tsNone, TTickMark::tmBoth, Qt::Horizontal, 0, 10, 1), QSlider::NoTicks);
  EXPECT_EQ(ShownTicks(TTickStyle::tsAuto, TTickMark::tmTopLeft, Qt::Vertical, 0, 10, 1), QSlider::TicksLeft);
  EXPECT_EQ(ShownTicks(TTickStyle::tsAuto, TTickMark::tmBoth, Qt::Vertical, 0, 10, 1), QSlider::TicksBothSides);
}

TEST(TrackBar2, DefaultsRangeChangesAndTheChangeEvent) {
  testing::App();
  TTrackBar2 bar;
  EXPECT_EQ(bar.size(), QSize(150, 45));
  EXPECT_EQ(bar.Min(), 0);
  EXPECT_EQ(bar.Max(), 10);
  EXPECT_EQ(bar.ThumbLength(), 20);
  EXPECT_EQ(bar.pageStep(), 2);
  EXPECT_EQ(bar.tickPosition(), QSlider::TicksBelow);
  int changes = 0;
  bar.OnChange = [&](TTrackBar2*) { ++changes; };

  bar.SetPosition(50);  // clamped to the range, one change
  EXPECT_EQ(bar.Position(), 10);
  EXPECT_EQ(changes, 1);
  // Setting the position it already has raises no event.
  bar.SetPosition(10);
  EXPECT_EQ(changes, 1);

  bar.SetMax(20000);  // the tick decision flips: made anew, no ticks
  EXPECT_EQ(bar.Recreations(), 1);
  EXPECT_EQ(bar.tickPosition(), QSlider::NoTicks);
  // The range grows but the tick decision stays the same, so the bar is not made anew.
  bar.SetMax(30000);
  EXPECT_EQ(bar.Recreations(), 1);

  bar.SetMin(8);
  bar.SetMax(5);  // below the minimum: ignored
  EXPECT_EQ(bar.Max(), 30000);
  // The arguments are position, minimum and maximum. A maximum of 2 below a minimum of 10 refuses
  // the whole call, so the old minimum of 8 stays.
  EXPECT_FALSE(bar.SetParams(3, 10, 2));
  EXPECT_EQ(bar.Min(), 8);

  // The user's keys move it and tell it.
  changes = 0;
  bar.SetParams(8, 0, 10);
  // Counted afresh, because SetParams itself moves the position from 10 to 8 and only the key
  // press is to be counted.
  changes = 0;
  bar.setFocus();
  QTest::keyClick(&bar, Qt::Key_Right);
  EXPECT_EQ(bar.Position(), 9);
  EXPECT_EQ(changes, 1);
}

TEST(TrackBar2, SelectionOrientationAndPicture) {
  testing::App();
  TTrackBar2 bar;
  bar.SetSelStart(0);
  bar.SetSelEnd(0);
  // A selection whose start equals its end is empty and not shown.
  EXPECT_FALSE(bar.SelectionShown());
  bar.SetSelStart(70000);  // kept in 16 bits
  EXPECT_EQ(bar.SelStart(), 70000 - 65536);
  // The end is below the start of 4464 for a moment; the next call makes the selection 2 to 8.
  bar.SetSelEnd(8);
  bar.SetSelStart(2);
  EXPECT_TRUE(bar.SelectionShown());
  bar.SetShowSelRange(false);
  EXPECT_FALSE(bar.SelectionShown());
  bar.SetShowSelRange(true);

  bar.SetPosition(5);
  bar.show();
  EXPECT_FALSE(testing::SaveGrab(bar, "TTrackBar2").empty());

  bar.SetOrientation(Qt::Vertical);
  // Turning the bar swaps its width and height, and the ticks below it become ticks on its right.
  EXPECT_EQ(bar.size(), QSize(45, 150));
  EXPECT_EQ(bar.tickPosition(), QSlider::TicksRight);
}

}  // namespace
}  // namespace kx

/*
 * Pins the results of the colour and string helpers on literal inputs. The helpers keep no state
 * between calls, so the checks do not depend on their order.
 */
#include "client/common/text_utils.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

TEST(TextUtils, ColoursMoveEachPartAlone) {
  // c + 127 - c div 2 and c - c div 16, per byte.
  EXPECT_EQ(LightenColor(0x000000), 0x7F7F7Fu);
  EXPECT_EQ(LightenColor(0xFFFFFF), 0xFFFFFFu);
  // For the middle byte 0x80: 128 + 127 - 64 = 191, or 0xBF. 0xFF stays 255 and 0x00 becomes 127.
  EXPECT_EQ(LightenColor(0x0080FF), 0x7FBFFFu);
  EXPECT_EQ(DarkenColor(0xFFFFFF), 0xF0F0F0u);
  // 16 - 1 = 15, 32 - 2 = 30, and 15 stays 15, as 15 div 16 is 0.
  EXPECT_EQ(DarkenColor(0x10200F), 0x0F1E0Fu);
}

TEST(TextUtils, SmallTextOperations) {
  EXPECT_EQ(DequoteString("\"say \"\"hi\"\"\" rest", '"'), "say \"hi\"");
  EXPECT_EQ(DequoteString("plain", '"'), "plain");
  EXPECT_EQ(IntToHexStr(255, 4), "00FF");
  // The digit count is a minimum width; longer numbers are not cut.
  EXPECT_EQ(IntToHexStr(0xABCDE, 2), "ABCDE");
  EXPECT_EQ(EscapeAmpersand("A&B&C"), "A&&B&C");
  EXPECT_EQ(ExtractBracketed("Ivan [123] x"), "123");
  // Without a closing bracket the rest of the text is taken.
  EXPECT_EQ(ExtractBracketed("Ivan [123"), "123");
  EXPECT_EQ(ExtractBracketed("no brackets"), "no brackets");
  EXPECT_EQ(TrimRightSpaces("a \t  "), "a \t");
  EXPECT_EQ(JoinWithBar("a", "b"), "a|b");
  EXPECT_EQ(GetModemNameKey(1), "ModemName");
  EXPECT_EQ(GetModemNameKey(2), "ModemName_NT");
  EXPECT_EQ(GetModemNameKey(6), "ModemName_2k");
  EXPECT_TRUE(SameText("Service", "SERVICE"));
  EXPECT_FALSE(SameText("Service", "Servic"));
}

}  // namespace
}  // namespace kx

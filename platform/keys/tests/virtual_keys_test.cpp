// The hot keys' one key table as the engine (keysyms to watch) and the settings page (codes of the
// keys pressed, and their names) use it.
#include "platform/keys/virtual_keys.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <X11/keysym.h>

#include "platform/keys/qt/key_events.h"

namespace platform {
namespace {

struct KeyCase {
  int32_t code;
  uint32_t keysym, secondKeysym;
  const char* name;
};

const KeyCase kKeys[] = {
    {'A', XK_a, 0, "A"},
    {'Z', XK_z, 0, "Z"},
    {'7', XK_7, 0, "7"},
    {0x60, XK_KP_0, 0, "[0]"},
    {0x69, XK_KP_9, 0, "[9]"},
    {0x70, XK_F1, 0, "F1"},
    {0x7B, XK_F12, 0, "F12"},
    {0x87, XK_F24, 0, "F24"},
    {0x0D, XK_Return, XK_KP_Enter, "Enter"},
    {kVirtualKeyShift, XK_Shift_L, XK_Shift_R, "Shift"},
    {kVirtualKeyControl, XK_Control_L, XK_Control_R, "Ctrl"},
    {kVirtualKeyAlt, XK_Alt_L, XK_Alt_R, "Alt"},
    {0x21, XK_Prior, 0, "PgUp"},
    {0x5C, XK_Super_R, 0, "Win"},
    {0x6B, XK_KP_Add, 0, "[+]"},
    {0x6E, XK_KP_Decimal, 0, "#110"},
    {0xA5, XK_Alt_R, 0, "#165"},
    {0xFF, 0, 0, "#255"},
};

TEST(VirtualKeys, EachCodeHasItsKeysymsAndName) {
  for (const KeyCase& c : kKeys) {
    EXPECT_EQ(VirtualKeyKeysym(c.code), c.keysym) << c.name;
    EXPECT_EQ(VirtualKeySecondKeysym(c.code), c.secondKeysym) << c.name;
    EXPECT_EQ(VirtualKeyName(c.code), c.name);
  }
}

// A key pressed is stored as the code whose keys the engine then watches: either hand's code for a
// key of one hand, a letter with Shift as the letter.
TEST(VirtualKeys, AKeyPressedGivesTheCodeTheEngineWatchesForIt) {
  for (int32_t code = 1; code < 256; ++code) {
    const uint32_t keysym = VirtualKeyKeysym(code);
    if (keysym == 0) continue;
    const int32_t pressed = VirtualKeyOfKeysym(keysym);
    EXPECT_TRUE(VirtualKeyKeysym(pressed) == keysym || VirtualKeySecondKeysym(pressed) == keysym) << code;
    if (code < 0xA0 || code > 0xA5) {
      EXPECT_EQ(pressed, code);
    }
  }
  EXPECT_EQ(VirtualKeyOfKeysym(XK_A), 'A');
  EXPECT_EQ(VirtualKeyOfKeysym(XK_Shift_R), kVirtualKeyShift);
  EXPECT_EQ(VirtualKeyOfKeysym(XK_KP_Enter), 0x0D);
  EXPECT_EQ(VirtualKeyOfKeysym(XK_minus), 0) << "the main keyboard's minus is not watched";
  EXPECT_EQ(VirtualKeyOfKeysym(0), 0);
}

struct EventCase {
  const char* name;
  int qtKey;
  uint32_t nativeKeysym;  // 0: the event carries none
  bool onX;
  int32_t code;
};

const EventCase kEvents[] = {
    {"CtrlInATest", Qt::Key_Control, 0, false, kVirtualKeyControl},
    {"AltInATest", Qt::Key_Alt, 0, false, kVirtualKeyAlt},
    {"LetterInATest", Qt::Key_F, 0, false, 'F'},
    {"FunctionKeyInATest", Qt::Key_F5, 0, false, 0x74},
    {"KeypadEnterInATest", Qt::Key_Enter, 0, false, 0x0D},
    {"PlusInATestIsTheKeypads", Qt::Key_Plus, 0, false, 0x6B},
    {"KeyWithoutACode", Qt::Key_Exclam, 0, false, 0},
    {"RightCtrlOnX", Qt::Key_Control, XK_Control_R, true, kVirtualKeyControl},
    {"KeypadDigitOnX", Qt::Key_1, XK_KP_1, true, 0x61},
    {"MainKeyboardPlusOnXIsNotWatched", Qt::Key_Plus, XK_plus, true, 0},
    {"ShiftedLetterOnX", Qt::Key_A, XK_A, true, 'A'},
    {"NativeKeyOffXIsNoKeysym", Qt::Key_1, 0x61, false, '1'},
};

TEST(VirtualKeys, KeyEventsGiveTheirCodes) {
  for (const EventCase& c : kEvents) {
    const QKeyEvent event(QEvent::KeyPress, c.qtKey, Qt::NoModifier, 0, c.nativeKeysym, 0);
    EXPECT_EQ(VirtualKeyOfKeyEvent(event, c.onX), c.code) << c.name;
  }
}

}  // namespace
}  // namespace platform

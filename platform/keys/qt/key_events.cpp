#include "platform/keys/qt/key_events.h"

#include <QKeyEvent>
#include <X11/keysym.h>

#include "platform/keys/virtual_keys.h"

namespace platform {
namespace {

struct QtKeyRow {
  int qtKey;
  uint32_t keysym;
};

// The X key each Qt key stands for where the event has no keysym. The operator keys are the
// keypad's, the only ones the hot keys can use.
constexpr QtKeyRow kQtKeys[] = {
    {Qt::Key_Backspace, XK_BackSpace}, {Qt::Key_Tab, XK_Tab},           {Qt::Key_Return, XK_Return},
    {Qt::Key_Enter, XK_KP_Enter},      {Qt::Key_Shift, XK_Shift_L},     {Qt::Key_Control, XK_Control_L},
    {Qt::Key_Alt, XK_Alt_L},           {Qt::Key_Pause, XK_Pause},       {Qt::Key_CapsLock, XK_Caps_Lock},
    {Qt::Key_Escape, XK_Escape},       {Qt::Key_Space, XK_space},       {Qt::Key_PageUp, XK_Prior},
    {Qt::Key_PageDown, XK_Next},       {Qt::Key_End, XK_End},           {Qt::Key_Home, XK_Home},
    {Qt::Key_Left, XK_Left},           {Qt::Key_Up, XK_Up},             {Qt::Key_Right, XK_Right},
    {Qt::Key_Down, XK_Down},           {Qt::Key_Print, XK_Print},       {Qt::Key_Insert, XK_Insert},
    {Qt::Key_Delete, XK_Delete},       {Qt::Key_Super_L, XK_Super_L},   {Qt::Key_Super_R, XK_Super_R},
    {Qt::Key_Menu, XK_Menu},           {Qt::Key_Asterisk, XK_KP_Multiply}, {Qt::Key_Plus, XK_KP_Add},
    {Qt::Key_Minus, XK_KP_Subtract},   {Qt::Key_Slash, XK_KP_Divide},   {Qt::Key_NumLock, XK_Num_Lock},
    {Qt::Key_ScrollLock, XK_Scroll_Lock},
};

uint32_t KeysymOfQtKey(int qtKey) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return XK_a + static_cast<uint32_t>(qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return XK_0 + static_cast<uint32_t>(qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return XK_F1 + static_cast<uint32_t>(qtKey - Qt::Key_F1);
  for (const QtKeyRow& row : kQtKeys)
    if (row.qtKey == qtKey) return row.keysym;
  return 0;
}

}  // namespace

int32_t VirtualKeyOfKeyEvent(const QKeyEvent& event, bool nativeKeysyms) {
  if (nativeKeysyms && event.nativeVirtualKey() != 0) return VirtualKeyOfKeysym(event.nativeVirtualKey());
  return VirtualKeyOfKeysym(KeysymOfQtKey(event.key()));
}

}  // namespace platform

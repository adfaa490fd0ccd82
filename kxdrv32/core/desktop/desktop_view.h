// The engine's visible side on a desktop with a display: the tray icon with its menu, message
// boxes and the hot keys, drawn with Qt, and the Qt event loop that then runs the window messages.
// Nothing of it is made without a display or in service mode.
#pragma once

#include <cstdint>
#include <vector>

#include "kxdrv32/core/tray_window.h"

class QMenu;
class QWidget;

// Lets the engine start the desktop view when it finds it runs on a desktop with a display.
void OfferDesktopView(int& argc, char** argv);
// Ends the desktop view, if one was made, before the program ends.
void CloseDesktopView();

// The Qt menu of the tray menu's items; a chosen item posts its id as WM_COMMAND to `trayWindow`.
QMenu* BuildQtTrayMenu(const std::vector<TrayMenuItem>& items, uint32_t trayWindow, QWidget* parent = nullptr);

// Hot keys: whether all three virtual-key codes are held down on the X display. False without an
// X display.
bool X11KeysDown(const int32_t keys[3]);

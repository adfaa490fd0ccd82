// The 20 pictures of the engine's tray icon, drawn at 16 x 16 pixels in the order of TrayIconId.
#pragma once

#include <QIcon>
#include <QImage>

#include "shared_records/tray_icon_ids.h"

QImage TrayIconImage(int icon);
QIcon TrayIconPicture(int icon);

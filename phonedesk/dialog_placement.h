// Where the phone book's dialogs open: centred over the main window, kept on the screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace phonedesk {

// The top left corner of a dialog of size `dialog` over the main window at `main`: centred, at
// least 3 pixels from the screen's left and top, and moved up (30 pixels above the screen's
// bottom) or left (3 pixels from its right) when it would pass the screen's edge.
QPoint CenteredOverMain(const QRect& main, const QSize& dialog, const QSize& screen);
// Lays the dialog out and moves it there (CenterFormOverMain).
void CenterFormOverMain(QWidget* dialog, const QWidget* mainWindow);

}  // namespace phonedesk

// The window in which the controller shows what a line's drawing thread drew: the signal levels
// above the page in reception. It comes up by itself when a page starts to arrive or the levels
// start to move, and stays until the user closes it.
#pragma once

#include <QWidget>

#include <memory>

#include "companions/kxaview/line_drawing.h"

namespace kxaview {

class TLineViewWindow : public QWidget {
public:
    TLineViewWindow(int line, const QString& title);
    // Takes the line's drawer; its picture changes repaint the window (and may bring it up).
    void Attach(TLineDrawer* drawer);
    TLineDrawer* Drawer() const { return drawer_; }
    // The drawing thread's report, taken on the window's thread.
    void PictureChanged(TLineDrawer::Change change);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Fit();
    TLineDrawer* drawer_ = nullptr;
    bool levelsShown_ = false;
};

}  // namespace kxaview

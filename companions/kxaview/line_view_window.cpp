/*
 * Shows a drawer's two bitmaps, centred one above the other, and sizes the window to them. The
 * drawer's reports enter through PictureChanged, which refits or shows the window and asks for a
 * repaint; paintEvent then reads the bitmaps under the drawer's lock.
 */
#include "companions/kxaview/line_view_window.h"

#include <QPainter>

#include <algorithm>

#include "client/common/page_image.h"

namespace kxaview {
namespace {
constexpr int kMargin = 4;
}

TLineViewWindow::TLineViewWindow(int line, const QString& title) {
    setObjectName(QString("TLineViewWindow%1").arg(line));
    setWindowTitle(title);
    // Qt then does not clear the background, so paintEvent has to fill the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TLineViewWindow::Attach(TLineDrawer* drawer) {
    // The pointer is borrowed; the window never deletes it.
    drawer_ = drawer;
    Fit();
}

void TLineViewWindow::Fit() {
    if (!drawer_) return;
    int width = 0, height = 0;
    drawer_->WithPictures([&](const PanelPicture& page, const PanelPicture& levels) {
        width = std::max(page.width, levels.width);
        height = page.height + levels.height;
    });
    // Three margins lie above, between and below the panels: heights 48 and 240 give 300.
    setFixedSize(width + 2 * kMargin, height + 3 * kMargin);
}

void TLineViewWindow::PictureChanged(TLineDrawer::Change change) {
    switch (change) {
    case TLineDrawer::Change::kPageStarted:
        Fit();
        show();
        break;
    case TLineDrawer::Change::kLevels:
        // Later level reports leave a closed window closed, until a kPage report resets the flag.
        if (!levelsShown_) show();
        levelsShown_ = true;
        break;
    case TLineDrawer::Change::kPage:
        Fit();  // the view's scale sets the page's width
        levelsShown_ = false;
        break;
    }
    update();
}

void TLineViewWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (!drawer_) return;
    drawer_->WithPictures([&](const PanelPicture& page, const PanelPicture& levels) {
        if (levels.bitmap)
            kx::DrawPageBitmap(p, QRectF((width() - levels.width) / 2, kMargin, levels.width, levels.height),
                               levels.bitmap);
        if (page.bitmap)
            kx::DrawPageBitmap(p, QRectF((width() - page.width) / 2, 2 * kMargin + levels.height, page.width, page.height),
                               page.bitmap);
    });
}

}  // namespace kxaview

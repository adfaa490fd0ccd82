// The stamp bar of TEditFrame: filled by the stamp loader while editing; a button puts its stamp
// on the page as the floating selection.
#include "kxmanager/editor/edit_frame.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <filesystem>

#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "kxmanager/editor/stamp_loader.h"
#include "platform/paths/data_folders.h"

namespace kxmanager {

// Destroys the current loader, if there is one; calling it with none running does nothing.
void TEditFrame::StopStampLoader() {
  // The loader never waits for this thread, so ending it here cannot hang.
  stampLoader_.reset();
}

// Fills the bar afresh: the old loader goes first, then the old buttons, then a new loader
// delivers pictures one at a time through the first callback and runs the second at the end.
void TEditFrame::StartStampLoader() {
  StopStampLoader();
  // The layout must be a horizontal box that outlives the loader, because the callback keeps this
  // raw pointer.
  auto* row = static_cast<QHBoxLayout*>(StampBar->layout());
  // findChildren returns a list of its own, so deleting buttons while walking it is fine; each
  // leaves its parent and layout as it dies.
  for (QToolButton* b : StampBar->findChildren<QToolButton*>()) delete b;
  const std::string folder = platform::SubfolderPath(kx::MessagePath, platform::kStampsFolderName);
  stampLoader_ = std::make_unique<TLoadAllStamps>(
      folder, this,
      [this, row](const std::string& path, const QImage& thumbnail) {
        auto* b = new QToolButton(StampBar);
        b->setObjectName("StampButton");
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setFixedSize(71, 70);
        b->setIconSize(QSize(kStampThumbSize, kStampThumbSize));
        b->setIcon(QIcon(QPixmap::fromImage(thumbnail)));
        b->setProperty("thumbnailSize", thumbnail.size());
        b->setToolTip(QString::fromStdString(std::filesystem::path(path).filename().string()));
        // The full path rides along as the button's text, which the icon-only style hides. The
        // tooltip holds the file name alone, and the end callback matches on that.
        b->setText(QString::fromStdString(path));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        connect(b, &QToolButton::clicked, this, [this, path] { SelectStamp(path); });
        // Inserted before the layout's last item, so that item stays at the end and stamps keep
        // their loading order.
        row->insertWidget(row->count() - 1, b);
        b->show();
      },
      [this] {
        stampLoader_.reset();
        if (StampToSelect.empty()) return;
        // The named stamp: the bar's first picture of that name, its extension taken as ".bmp".
        const QString wanted = QString::fromStdString(
            std::filesystem::path(StampToSelect).filename().replace_extension(".bmp").string());
        // Cleared before the search, so a later load does not select again even when no button
        // matches.
        StampToSelect.clear();
        for (QToolButton* b : StampBar->findChildren<QToolButton*>())
          if (b->toolTip().compare(wanted, Qt::CaseInsensitive) == 0) {
            // setChecked does not emit clicked, so the stamp has to be placed by the call that
            // follows.
            b->setChecked(true);
            SelectStamp(b->text().toStdString());
            break;
          }
      });
  stampLoader_->Hurry = Editor.DrawingTool == dtStamp;
}

// Places the picture at the position kept in the ini settings. It does nothing while a selection
// is visible, and an unreadable file leaves the scroll position alone.
void TEditFrame::SelectStamp(const std::string& path) {
  if (Editor.Selection.Visible) return;
  const QImage picture(QString::fromStdString(path));
  if (picture.isNull()) return;
  EditScrollBox->horizontalScrollBar()->setValue(kx::ReadIniInteger("View", "StampScrollX", 0));
  EditScrollBox->verticalScrollBar()->setValue(kx::ReadIniInteger("View", "StampScrollY", 0));
  // The scroll bars are read back because setValue cuts to their range: a stored scroll of 500 on
  // a bar ending at 300 gives 300, and a StampX of 40 then gives 340.
  const QPoint shown(kx::ReadIniInteger("View", "StampX", 0) + EditScrollBox->horizontalScrollBar()->value(),
                     kx::ReadIniInteger("View", "StampY", 0) + EditScrollBox->verticalScrollBar()->value());
  Editor.FloatPicture(picture, Editor.ToPage(shown));
  EditImage->setFocus();
  UpdateActions();
}

}  // namespace kxmanager

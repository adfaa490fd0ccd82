/*
 * Asks for the install folder and shows the space it needs beside the space available. Typed and
 * browsed paths both end up in PathEdit, whose textChanged signal renews the figures. The state
 * changes only in Store(), through ChooseFolder().
 */
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "install/common/installer_texts.h"
#include "install/common/page_parts.h"
#include "install/setup/setup_pages.h"

namespace kxsetup {

using kxinstall::QText;
using kxinstall::Text;

TFrame4a::TFrame4a(TSetupState& state, QWidget* parent) : TSetupPage(state, parent) {
    setObjectName("TFrame4a");
    Label1 = kxinstall::PageTitle(QText("Выбор папки для установки", "cSelectionDir", "[setup]"), this);
    Label6 = kxinstall::PageText(QText("Выберите папку для установки:", "cSelectDir", "[setup]"), this, "Label6");
    PathEdit = new QLineEdit(QString::fromStdString(state_.prefix), this);
    PathEdit->setObjectName("PathEdit");
    BrowsBtn = new QPushButton(QText("Обзор", "cBrowse", "[setup]") + "...", this);
    BrowsBtn->setObjectName("BrowsBtn");
    Label5 = kxinstall::PageText({}, this, "Label5");
    auto* row = new QHBoxLayout;
    row->addWidget(PathEdit, 1);
    row->addWidget(BrowsBtn);
    column_->addWidget(Label1);
    column_->addWidget(Label6);
    column_->addLayout(row);
    column_->addStretch(1);
    column_->addWidget(Label5);
    column_->addSpacing(16);
    connect(PathEdit, &QLineEdit::textChanged, this, &TFrame4a::PathEditChange);
    connect(BrowsBtn, &QPushButton::clicked, this, &TFrame4a::BrowsBtnClick);
    // The first path was set before the signal was connected, so the figures are filled in by
    // hand.
    PathEditChange();
}

// Only informs: too little space turns the text red but does not stop the user here. For a path
// that does not start with "/" the last figures stay.
void TFrame4a::PathEditChange() {
    const std::string path = PathEdit->text().toStdString();
    if (!path.starts_with("/")) return;  // no file system to ask
    const int64_t free = FreeSpace(path);
    const uint64_t need = static_cast<uint64_t>(state_.main.needDiskSpace);
    const std::string megabytes = Text("Мбайт", "cMbyte", "[setup]");
    // With 300 MB needed and 200 free the text is red. A negative result of FreeSpace() is not
    // compared: the text stays black and the free space shows as 0.
    Label5->setStyleSheet(free >= 0 && need > static_cast<uint64_t>(free) ? "color: red" : "color: black");
    Label5->setText(QString::fromStdString(Text("Требуется", "cNeed", "[setup]") + ": " + MegabyteText(need) + " " +
                                           megabytes + "\n" + Text("Имеется на диске", "cExest", "[setup]") + ": " +
                                           MegabyteText(free > 0 ? static_cast<uint64_t>(free) : 0) + " " + megabytes));
}

void TFrame4a::BrowsBtnClick() {
    QString start = PathEdit->text();
    // The dialog opens in the typed folder if that exists, otherwise in the folder the state
    // holds.
    if (!QFileInfo(start).isDir()) start = QString::fromStdString(state_.prefix);
    const QString chosen =
        QFileDialog::getExistingDirectory(this, QText("Выберите папку для установки:", "cSelectDir", "[setup]"), start,
                                          QFileDialog::ShowDirsOnly);
    // A cancelled dialog returns an empty string; the typed path is kept.
    if (chosen.isEmpty()) return;
    // Trailing slashes are cut, so "/opt/fax/" becomes "/opt/fax"; the size test keeps the root
    // "/" whole.
    QString folder = chosen;
    while (folder.size() > 1 && folder.endsWith('/')) folder.chop(1);
    PathEdit->setText(folder);
}

void TFrame4a::Store() { ChooseFolder(state_, PathEdit->text().trimmed().toStdString()); }

}  // namespace kxsetup

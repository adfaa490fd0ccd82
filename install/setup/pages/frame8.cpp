/*
 * Sums up the chosen settings before the install begins. The text is built once, in the
 * constructor, so the page must be created after the earlier pages have stored their choices; a
 * later change of the state does not show.
 */
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "install/common/installer_texts.h"
#include "install/common/page_parts.h"
#include "install/setup/setup_pages.h"

namespace kxsetup {

using kxinstall::QText;
using kxinstall::Text;

TFrame8::TFrame8(TSetupState& state, QWidget* parent) : TSetupPage(state, parent) {
    setObjectName("TFrame8");
    Label1 = kxinstall::PageTitle(state_.updateMode ? QText("Все готово для обновления", "cUpdateReady", "[setup]")
                                                     : QText("Все готово к установке", "cAllReady", "[setup]"),
                                  this);
    Label6 = kxinstall::PageText(
        QString::fromStdString(kxinstall::Format(
            Text("Программа установки готова приступить к копированию файлов %s на Ваш компьютер", "cReadyToInstall",
                 "[setup]"),
            state_.main.productName)),
        this, "Label6");
    Label4 = kxinstall::PageText(QText("Текущие установки", "cCurrentSeting", "[setup]") + ":", this, "Label4");
    InstallListRe = new QPlainTextEdit(this);
    InstallListRe->setObjectName("InstallListRe");
    InstallListRe->setReadOnly(true);
    InstallListRe->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    InstallListRe->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    InstallListRe->clear();
    const std::string indent(8, ' ');
    std::string list = Text("Папка для установки", "cInstallDir", "[setup]") + ":\n" + indent + state_.prefix;
    // The group is listed only when it was asked for and this is not an update. With the folder
    // /opt/fax and the group Fax, each value stands on its own line, eight spaces in, under its
    // heading, with an empty line between the two pairs.
    if ((state_.linkChoices & kLinkGroup) && !state_.updateMode)
        list += "\n\n" + Text("Группа в меню приложений", "cStartGroup", "[setup]") + ":\n" + indent + state_.groupName;
    InstallListRe->setPlainText(QString::fromStdString(list));
    column_->addWidget(Label1);
    column_->addWidget(Label6);
    column_->addWidget(Label4);
    column_->addWidget(InstallListRe, 1);
}

}  // namespace kxsetup

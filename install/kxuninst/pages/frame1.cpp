/*
 * Shows the wizard page where the user chooses between removing the product and repairing it. The
 * constructor preselects a button from the shared state's repair flag, and Store writes the choice
 * back, so a click changes nothing in the state until Store is called. The Russian texts are
 * passed along with a key and a section name.
 */
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "install/common/installer_texts.h"
#include "install/common/page_parts.h"
#include "install/kxuninst/uninst_pages.h"

namespace kxuninst {

using kxinstall::QText;
using kxinstall::Text;

TFrame1::TFrame1(TUninstState& state, QWidget* parent)
    : TUninstPage(state, parent, QText("Удаление или восстановление", "cUninstWelcome", "[uninstall]"),
                  QString::fromStdString(kxinstall::Format(
                      Text("Эта программа удалит %s с вашего компьютера, либо восстановит настройки программы",
                           "cUninstComment", "[uninstall]"),
                      state.productName))) {
    setObjectName("TFrame1");
    Label2 = kxinstall::PageText(QText("Вы хотите", "cSelectToDo", "[uninstall]") + ":", this, "Label2");
    // Both buttons have this page as parent, which makes Qt treat them as mutually exclusive;
    // Store can therefore read just one of them.
    UninstallRBtn = new QRadioButton(
        QString::fromStdString(FormatNameCaption(Text("удалить %s", "cUninstallRBtnCaption", "[uninstall]"), state_.productName)),
        this);
    UninstallRBtn->setObjectName("UninstallRBtn");
    RepairRBtn = new QRadioButton(
        QString::fromStdString(FormatNameCaption(Text("восстановить %s", "cRepairRBtnCaption", "[uninstall]"), state_.productName)),
        this);
    RepairRBtn->setObjectName("RepairRBtn");
    (state_.repair ? RepairRBtn : UninstallRBtn)->setChecked(true);
    column_->addSpacing(12);
    column_->addWidget(Label2);
    column_->addWidget(UninstallRBtn);
    column_->addWidget(RepairRBtn);
    column_->addStretch(1);
}

void TFrame1::Store() { state_.repair = RepairRBtn->isChecked(); }

}  // namespace kxuninst

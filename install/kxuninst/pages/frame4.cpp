/*
 * Lets the user pick the shortcuts to restore and keeps the picks in linkChoices. Its kLinkGroup
 * bit decides whether the wizard asks for a group name next, and kLinkDesktop whether RunRepair
 * makes the desktop copy.
 */
#include <QLabel>
#include <QVBoxLayout>

#include "install/common/installer_texts.h"
#include "install/common/page_parts.h"
#include "install/kxuninst/uninst_pages.h"

namespace kxuninst {

using kxinstall::QText;

TFrame4::TFrame4(TUninstState& state, QWidget* parent)
    : TUninstPage(state, parent, QText("Восстановление", "cRepairMovraFax", "[uninstall]"),
                  QText("Укажите, должна ли программа восстановить ярлыки", "cSelectRepairLinks", "[setup]")) {
    setObjectName("TFrame4");
    Links = new kxinstall::TLinkBoxes(state_.linkChoices, this);
    column_->addWidget(Links);
    column_->addStretch(1);
}

void TFrame4::Store() { state_.linkChoices = Links->Choices(); }

}  // namespace kxuninst

/*
 * Shows the three repair choices as check boxes and packs them into the bits of repairChoices. The
 * constructor sets the boxes from the bits; a click or Store turns the boxes back into bits. The
 * wizard reads those bits to decide which later pages to show, and RunRepair to decide what to do.
 */
#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "install/common/installer_texts.h"
#include "install/common/page_parts.h"
#include "install/kxuninst/uninst_pages.h"

namespace kxuninst {

using kxinstall::QText;

TFrame2b::TFrame2b(TUninstState& state, QWidget* parent)
    : TUninstPage(state, parent, QText("Восстановление", "cRepairMovraFax", "[uninstall]"),
                  QString::fromStdString(kxinstall::Format(
                      kxinstall::Text("Выберите вариант восстановления %s", "cRepairMethod", "[uninstall]"), state.productName))) {
    setObjectName("TFrame2b");
    Label5 = kxinstall::PageText(QText("Восстановить", "cRepair", "[uninstall]") + ":", this, "Label5");
    AssociationsCBx = new QCheckBox(QText("регистрацию расширений файлов", "cAssociationCBxCaption", "[uninstall]"), this);
    AssociationsCBx->setObjectName("AssociationsCBx");
    LinksCBx = new QCheckBox(QText("группу программ и ярлыки", "cLinkCBxCaption", "[uninstall]"), this);
    LinksCBx->setObjectName("LinksCBx");
    SettingsCBx = new QCheckBox(QText("настройки по умолчанию", "cSettingsCBxCaption", "[uninstall]"), this);
    SettingsCBx->setObjectName("SettingsCBx");
    AssociationsCBx->setChecked(state_.repairChoices & kRepairTypes);
    LinksCBx->setChecked(state_.repairChoices & kRepairLinks);
    SettingsCBx->setChecked(state_.repairChoices & kRepairSettings);
    column_->addSpacing(12);
    column_->addWidget(Label5);
    for (QCheckBox* box : {AssociationsCBx, LinksCBx, SettingsCBx}) {
        column_->addWidget(box);
        // The clicked signal comes from the user's clicks and not from setChecked, so setting a
        // box in code leaves repairChoices as it was until Store.
        connect(box, &QCheckBox::clicked, this, &TFrame2b::CBxClick);
    }
    column_->addStretch(1);
}

void TFrame2b::CBxClick() {
    // The byte is built anew from all three boxes: associations and settings without links give
    // 0x01 | 0x04 = 0x05.
    state_.repairChoices = static_cast<uint8_t>((AssociationsCBx->isChecked() ? kRepairTypes : 0) |
                                                (LinksCBx->isChecked() ? kRepairLinks : 0) |
                                                (SettingsCBx->isChecked() ? kRepairSettings : 0));
}

void TFrame2b::Store() { CBxClick(); }

}  // namespace kxuninst

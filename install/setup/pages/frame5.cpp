/*
 * Asks which shortcuts to create; the boxes start from state_.linkChoices.
 */
#include <QLabel>
#include <QVBoxLayout>

#include "install/common/installer_texts.h"
#include "install/common/page_parts.h"
#include "install/setup/setup_pages.h"

namespace kxsetup {

using kxinstall::QText;

TFrame5::TFrame5(TSetupState& state, QWidget* parent) : TSetupPage(state, parent) {
    setObjectName("TFrame5");
    Label1 = kxinstall::PageTitle(QText("Создание ярлыков", "cLinkCreate", "[setup]"), this);
    Label6 = kxinstall::PageText(
        QText("Укажите, должна ли программа установки создавать ярлыки", "cSelectRunLinks", "[setup]") + ":", this,
        "Label6");
    Links = new kxinstall::TLinkBoxes(state_.linkChoices, this);
    column_->addWidget(Label1);
    column_->addWidget(Label6);
    column_->addWidget(Links);
    column_->addStretch(1);
}

// The state keeps the old choices until this runs. The install later tests the kLinkGroup and
// kLinkDesktop bits of the result.
void TFrame5::Store() { state_.linkChoices = Links->Choices(); }

}  // namespace kxsetup

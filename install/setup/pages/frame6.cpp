/*
 * Asks for the program group in the application menu, starting from state_.groupName.
 */
#include <QLabel>
#include <QVBoxLayout>

#include "install/common/installer_texts.h"
#include "install/common/page_parts.h"
#include "install/setup/setup_pages.h"

namespace kxsetup {

using kxinstall::QText;

TFrame6::TFrame6(TSetupState& state, QWidget* parent) : TSetupPage(state, parent) {
    setObjectName("TFrame6");
    Label1 = kxinstall::PageTitle(QText("Выбор группы программ в меню приложений", "cSelectGroup", "[setup]"), this);
    Label6 = kxinstall::PageText(QText("Введите название группы программ", "cInputGroup", "[setup]") + ":", this, "Label6");
    Group = new kxinstall::TGroupChooser(state_.groupName, state_.main.productName, this);
    column_->addWidget(Label1);
    column_->addWidget(Label6);
    column_->addWidget(Group, 1);
}

// The install passes this name to the helper only if kLinkGroup is among the link choices;
// otherwise kNoGroup takes its place.
void TFrame6::Store() { state_.groupName = Group->Group(); }

}  // namespace kxsetup

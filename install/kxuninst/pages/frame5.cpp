/*
 * Asks for the program group's name, starting from the one in the state, for RunRepair to pass to
 * the helper.
 */
#include <QLabel>
#include <QVBoxLayout>

#include "install/common/installer_texts.h"
#include "install/common/page_parts.h"
#include "install/kxuninst/uninst_pages.h"

namespace kxuninst {

using kxinstall::QText;

TFrame5::TFrame5(TUninstState& state, QWidget* parent)
    : TUninstPage(state, parent, QText("Восстановление", "cRepairMovraFax", "[uninstall]"),
                  QText("Введите название группы программ", "cInputGroup", "[setup]")) {
    setObjectName("TFrame5");
    Group = new kxinstall::TGroupChooser(state_.groupName, state_.productName, this);
    column_->addWidget(Group, 1);
}

void TFrame5::Store() {
    // Trailing backslashes are dropped and inner ones stay: "Office\Fax\\" is stored as
    // "Office\Fax", and a name of backslashes alone becomes empty.
    std::string group = Group->Group();
    while (!group.empty() && group.back() == '\\') group.pop_back();
    state_.groupName = group;
}

}  // namespace kxuninst

/*
 * Lets the user pick file types for the repair and keeps the picks in associationChoices, which
 * RunRepair hands to SetDefaultPrograms. The wizard makes this page when kRepairTypes is set and
 * otherwise passes over it.
 */
#include <QLabel>
#include <QVBoxLayout>

#include "install/common/installer_texts.h"
#include "install/common/page_parts.h"
#include "install/kxuninst/uninst_pages.h"

namespace kxuninst {

using kxinstall::QText;

TFrame3c::TFrame3c(TUninstState& state, QWidget* parent)
    : TUninstPage(state, parent, QText("Восстановление", "cRepairMovraFax", "[uninstall]"),
                  QText("Выберите типы файлов для ассоциации с приложениями", "cSelectExt", "[setup]")) {
    setObjectName("TFrame3c");
    Types = new kxinstall::TFileTypeRows(state_.associationChoices, state_.versionCode, state_.client, this);
    column_->addWidget(Types);
    column_->addStretch(1);
}

void TFrame3c::Store() { state_.associationChoices = Types->Choices(); }

}  // namespace kxuninst

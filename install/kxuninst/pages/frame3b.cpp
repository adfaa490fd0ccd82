#include <QLabel>
#include <QVBoxLayout>

#include "install/common/installer_texts.h"
#include "install/kxuninst/uninst_pages.h"

namespace kxuninst {

TFrame3b::TFrame3b(TUninstState& state, QWidget* parent)
    : TUninstPage(state, parent, kxinstall::QText("Восстановление", "cRepairMovraFax", "[uninstall]"),
                  QString::fromStdString(kxinstall::Format(
                      kxinstall::Text("Восстановление %s успешно завершено", "cRepairOk", "[uninstall]"), state.productName))) {
    setObjectName("TFrame3b");
    column_->addStretch(1);
}

}  // namespace kxuninst

#include <QLabel>
#include <QVBoxLayout>

#include "install/common/installer_texts.h"
#include "install/kxuninst/uninst_pages.h"

namespace kxuninst {

TFrame3a::TFrame3a(TUninstState& state, QWidget* parent)
    : TUninstPage(state, parent, kxinstall::QText("Удаление", "cUninstMovraFax", "[uninstall]"),
                  QString::fromStdString(kxinstall::Format(
                      kxinstall::Text("Удаление %s успешно завершено.", "cDelOk", "[uninstall]"), state.productName))) {
    setObjectName("TFrame3a");
    column_->addStretch(1);
}

}  // namespace kxuninst

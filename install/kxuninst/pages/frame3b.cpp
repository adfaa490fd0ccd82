/*
 * Closes the repair with its outcome and report, read once in the constructor; the wizard also
 * shows it when no repair was chosen and nothing ran.
 */
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "install/common/installer_texts.h"
#include "install/common/page_parts.h"
#include "install/kxuninst/uninst_pages.h"

namespace kxuninst {

TFrame3b::TFrame3b(TUninstState& state, QWidget* parent)
    : TUninstPage(state, parent, kxinstall::QText("Восстановление", "cRepairMovraFax", "[uninstall]"),
                  LastPageText(state, kxinstall::Text("Восстановление %s успешно завершено", "cRepairOk", "[uninstall]"),
                               kxinstall::Text("Восстановление %s не завершено. Не выполнено: %s", "cRepairFailed", "[uninstall]"))) {
    setObjectName("TFrame3b");
    // The function needs its namespace here, since inside the class the bare name means the
    // member.
    ReportMemo = kxinstall::ReportMemo(state.runReport, this);
    column_->addWidget(ReportMemo, 1);
    if (state.runReport.empty()) column_->addStretch(1);
}

}  // namespace kxuninst

/*
 * Closes the uninstall with a comment that tells success from failure by runFailure and a memo of
 * runReport, both of which must be complete before the page is made.
 */
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "install/common/installer_texts.h"
#include "install/common/page_parts.h"
#include "install/kxuninst/uninst_pages.h"

namespace kxuninst {

TFrame3a::TFrame3a(TUninstState& state, QWidget* parent)
    : TUninstPage(state, parent, kxinstall::QText("Удаление", "cUninstMovraFax", "[uninstall]"),
                  LastPageText(state, kxinstall::Text("Удаление %s успешно завершено.", "cDelOk", "[uninstall]"),
                               kxinstall::Text("Удаление %s не завершено. Не выполнено: %s", "cDelFailed", "[uninstall]"))) {
    setObjectName("TFrame3a");
    ReportMemo = kxinstall::ReportMemo(state.runReport, this);
    column_->addWidget(ReportMemo, 1);
    // Without report lines the stretch takes the spare height and keeps the texts at the top.
    if (state.runReport.empty()) column_->addStretch(1);
}

}  // namespace kxuninst

/*
 * Builds the wizard's last page from the outcome held in TSetupState and turns its two check boxes
 * into finishChoices. An empty runFailure means success and selects the title, the sentence and
 * whether the boxes are offered. The wizard calls Store() before it deletes the page, and
 * TWizardDlg::FinishActions then acts on the stored bits.
 */
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "client/common/text_utils.h"
#include "install/common/installer_texts.h"
#include "install/common/page_parts.h"
#include "install/setup/setup_pages.h"

namespace kxsetup {

using kxinstall::QText;

TFrame9::TFrame9(TSetupState& state, QWidget* parent) : TSetupPage(state, parent) {
    setObjectName("TFrame9");
    const bool failed = !state_.runFailure.empty();
    Label1 = kxinstall::PageTitle(failed ? QText("Установка не завершена", "cNotComplete", "[setup]")
                                         : QText("Завершение установки", "cComplete", "[setup]"),
                                  this);
    const std::string result =
        failed ? kx::ReplacePercentS(kxinstall::Text("%s не установлена. Не выполнено: %s", "cInstallFailed", "[setup]"),
                                     {state_.main.productName, state_.runFailure})
               : kxinstall::Format(kxinstall::Text("Установка %s успешно завершена.", "cInstallOk", "[setup]"),
                                   state_.main.productName);
    Label6 = kxinstall::PageText(QString::fromStdString(result), this, "Label6");
    ReportMemo = kxinstall::ReportMemo(state_.runReport, this);
    RunProgCBx = new QCheckBox(QText("Запустить программу", "cRunNow", "[setup]"), this);
    RunProgCBx->setObjectName("RunProgCBx");
    RunProgCBx->setChecked(true);
    RunProgGroupCBx = new QCheckBox(QText("Открыть программную группу", "cRunProgGroup", "[setup]"), this);
    RunProgGroupCBx->setObjectName("RunProgGroupCBx");
    const bool group = (state_.linkChoices & kLinkGroup) && !state_.updateMode;
    RunProgGroupCBx->setVisible(group);
    // In update mode this box can be hidden and still checked, so FinishActions tests updateMode
    // again.
    RunProgGroupCBx->setChecked(state_.linkChoices & kLinkGroup);
    column_->addWidget(Label1);
    column_->addWidget(Label6);
    column_->addSpacing(12);
    column_->addWidget(RunProgCBx);
    column_->addWidget(RunProgGroupCBx);
    column_->addWidget(ReportMemo, 1);
    // Hiding alone is not enough: Store() reads the checked state, so both boxes are cleared to
    // keep finishChoices at 0 after a failure.
    if (failed) {
        RunProgCBx->setChecked(false);
        RunProgCBx->hide();
        RunProgGroupCBx->setChecked(false);
        RunProgGroupCBx->hide();
    }
    if (state_.runReport.empty()) column_->addStretch(1);
}

void TFrame9::Store() {
    // Both bits are rewritten from the boxes, whatever finishChoices held before: both checked
    // gives 3, only the group box gives 1.
    state_.finishChoices = static_cast<uint8_t>((RunProgGroupCBx->isChecked() ? kFinishOpenGroup : 0) |
                                                (RunProgCBx->isChecked() ? kFinishStartProgram : 0));
}

}  // namespace kxsetup

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "install/common/installer_texts.h"
#include "install/common/page_parts.h"
#include "install/setup/setup_pages.h"

namespace kxsetup {

using kxinstall::QText;

TFrame9::TFrame9(TSetupState& state, QWidget* parent) : TSetupPage(state, parent) {
    setObjectName("TFrame9");
    Label1 = kxinstall::PageTitle(QText("Завершение установки", "cComplete", "[setup]"), this);
    Label6 = kxinstall::PageText(
        QString::fromStdString(kxinstall::Format(kxinstall::Text("Установка %s успешно завершена.", "cInstallOk", "[setup]"),
                                                 state_.main.productName)),
        this, "Label6");
    RunProgCBx = new QCheckBox(QText("Запустить программу", "cRunNow", "[setup]"), this);
    RunProgCBx->setObjectName("RunProgCBx");
    RunProgCBx->setChecked(true);
    RunProgGroupCBx = new QCheckBox(QText("Открыть программную группу", "cRunProgGroup", "[setup]"), this);
    RunProgGroupCBx->setObjectName("RunProgGroupCBx");
    const bool group = (state_.linkChoices & kLinkGroup) && !state_.updateMode;
    RunProgGroupCBx->setVisible(group);
    RunProgGroupCBx->setChecked(state_.linkChoices & kLinkGroup);
    column_->addWidget(Label1);
    column_->addWidget(Label6);
    column_->addSpacing(12);
    column_->addWidget(RunProgCBx);
    column_->addWidget(RunProgGroupCBx);
    column_->addStretch(1);
}

void TFrame9::Store() {
    state_.finishChoices = static_cast<uint8_t>((RunProgGroupCBx->isChecked() ? kFinishOpenGroup : 0) |
                                                (RunProgCBx->isChecked() ? kFinishStartProgram : 0));
}

}  // namespace kxsetup

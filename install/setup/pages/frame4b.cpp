/*
 * Warns that the chosen folder already holds another version and asks whether to go on. The answer
 * goes into state_.continueFlag, and onAnswer_ then tells the owner of the page.
 */
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "install/common/installer_texts.h"
#include "install/common/page_parts.h"
#include "client/common/text_utils.h"
#include "install/setup/setup_pages.h"

namespace kxsetup {

using kxinstall::QText;

TFrame4b::TFrame4b(TSetupState& state, QWidget* parent, std::function<void()> onAnswer)
    : TSetupPage(state, parent), onAnswer_(std::move(onAnswer)) {
    setObjectName("TFrame4b");
    Label1 = kxinstall::PageTitle(QText("ВНИМАНИЕ!", "cTipsCap", "[movrafax]"), this);
    Label1->setStyleSheet("color: red");
    // The first %s takes the new product with its version number, the second the installed name,
    // so a translation must keep them in this order.
    const std::string text = kx::ReplacePercentS(
        kxinstall::Text("Вы устанавливаете программу версии %s в папку, в которой уже находится версия программы %s. Вы уверены, что хотите продолжить установку?",
                        "cWarningDifVer", "[setup]"),
        {state_.main.productName + " " + state_.main.versionNumber, state_.installedName});
    Label6 = kxinstall::PageText(QString::fromStdString(text), this, "Label6");
    ContinueRB = new QRadioButton(QText("продолжить установку", "cContinueSetup", "[setup]"), this);
    ContinueRB->setObjectName("ContinueRB");
    ExitRB = new QRadioButton(QText("отказаться от установки", "cAbortSetup", "[setup]"), this);
    ExitRB->setObjectName("ExitRB");
    column_->addWidget(Label1);
    column_->addWidget(Label6);
    column_->addSpacing(12);
    column_->addWidget(ContinueRB);
    column_->addWidget(ExitRB);
    column_->addStretch(1);
    // Both buttons share one slot, which looks only at ContinueRB. Until one is clicked,
    // continueFlag keeps its earlier value.
    connect(ContinueRB, &QRadioButton::clicked, this, &TFrame4b::ContinueRBClick);
    connect(ExitRB, &QRadioButton::clicked, this, &TFrame4b::ContinueRBClick);
}

void TFrame4b::ContinueRBClick() {
    // Written before the callback, so the code behind onAnswer_ finds the new answer in the state.
    state_.continueFlag = ContinueRB->isChecked();
    if (onAnswer_) onAnswer_();
}

}  // namespace kxsetup

/*
 * Asks which file types to associate with the suite's programs, starting from
 * state_.associationChoices.
 */
#include <QLabel>
#include <QVBoxLayout>

#include "install/common/installer_texts.h"
#include "install/common/page_parts.h"
#include "install/setup/setup_pages.h"

namespace kxsetup {

using kxinstall::QText;

TFrame7::TFrame7(TSetupState& state, QWidget* parent) : TSetupPage(state, parent) {
    setObjectName("TFrame7");
    Label1 = kxinstall::PageTitle(QText("Выбор типов файлов", "cSelectTypeFile", "[setup]"), this);
    Label6 = kxinstall::PageText(
        QText("Выберите типы файлов для ассоциации с приложениями", "cSelectExt", "[setup]") + ":", this, "Label6");
    Types = new kxinstall::TFileTypeRows(state_.associationChoices, state_.main.versionCode, state_.client, this);
    column_->addWidget(Label1);
    column_->addWidget(Label6);
    column_->addWidget(Types);
    column_->addStretch(1);
}

// The install hands these choices to SetDefaultPrograms(), a step it leaves out in update mode.
void TFrame7::Store() { state_.associationChoices = Types->Choices(); }

}  // namespace kxsetup

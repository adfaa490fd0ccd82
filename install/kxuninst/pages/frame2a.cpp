/*
 * Offers the uninstall's two extents as radio buttons and keeps the answer in the shared state's
 * deleteAll, which RunUninstall later reads to pick the helper's action and to clear the user's
 * part.
 */
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "install/common/installer_texts.h"
#include "install/common/page_parts.h"
#include "install/kxuninst/uninst_pages.h"

namespace kxuninst {

using kxinstall::QText;

TFrame2a::TFrame2a(TUninstState& state, QWidget* parent)
    : TUninstPage(state, parent, QText("Удаление", "cUninstMovraFax", "[uninstall]"),
                  QString::fromStdString(kxinstall::Format(
                      kxinstall::Text("Выберите вариант удаления %s с вашего компьютера", "cUninstMethod", "[uninstall]"),
                      state.productName))) {
    setObjectName("TFrame2a");
    Label4 = kxinstall::PageText(QText("Удалять", "cSelectDelete", "[uninstall]") + ":", this, "Label4");
    AllDeleteRBtn = new QRadioButton(QText("все файлы", "cAllDeleteRBtnCaption", "[uninstall]"), this);
    AllDeleteRBtn->setObjectName("AllDeleteRBtn");
    CustomDeleteRBtn = new QRadioButton(this);
    // A radio button does not wrap its own text, so the long caption is broken beforehand,
    // measured in the button's own font to 336 - 50 = 286 pixels.
    CustomDeleteRBtn->setText(kxinstall::WrappedCaption(
        QText("все файлы, кроме файлов созданных в процессе работы программы (принятые и отправленные сообщения, справочники, журнал и т.д.)",
              "cCustomDeleteRBtnCaption", "[uninstall]"),
        CustomDeleteRBtn->font(), kPageWidth - 50));
    CustomDeleteRBtn->setObjectName("CustomDeleteRBtn");
    (state_.deleteAll ? AllDeleteRBtn : CustomDeleteRBtn)->setChecked(true);
    column_->addSpacing(12);
    column_->addWidget(Label4);
    column_->addWidget(AllDeleteRBtn);
    column_->addWidget(CustomDeleteRBtn);
    column_->addStretch(1);
}

// One button is enough to read: both have the page as parent, so Qt keeps them exclusive, and the
// constructor checked one of them.
void TFrame2a::Store() { state_.deleteAll = AllDeleteRBtn->isChecked(); }

}  // namespace kxuninst

/*
 * Gives a page its fixed size, the installer's font and the empty column_ layout that a derived
 * page such as TFrame9 fills.
 */
#include <QVBoxLayout>

#include "install/common/installer_texts.h"
#include "install/setup/setup_pages.h"

namespace kxsetup {

TSetupPage::TSetupPage(TSetupState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setFixedSize(kPageWidth, kPageHeight);
    setFont(kxinstall::InterfaceFont());
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(8, 12, 12, 4);
    column_->setSpacing(8);
}

}  // namespace kxsetup

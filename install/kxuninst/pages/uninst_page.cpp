#include <QLabel>
#include <QVBoxLayout>

#include "install/common/installer_texts.h"
#include "install/common/page_parts.h"
#include "install/kxuninst/uninst_pages.h"

namespace kxuninst {

TUninstPage::TUninstPage(TUninstState& state, QWidget* parent, const QString& title, const QString& comment)
    : QWidget(parent), state_(state) {
    setFixedSize(kPageWidth, kPageHeight);
    setFont(kxinstall::InterfaceFont());
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(8, 12, 12, 4);
    column_->setSpacing(8);
    Label1 = kxinstall::PageTitle(title, this);
    Label3 = kxinstall::PageText(comment, this, "Label3");
    column_->addWidget(Label1);
    column_->addWidget(Label3);
}

}  // namespace kxuninst

/*
 * Gives the wizard's pages their common top and words the last page's comment.
 */
#include <QLabel>
#include <QVBoxLayout>

#include "client/common/text_utils.h"
#include "install/common/installer_texts.h"
#include "install/common/page_parts.h"
#include "install/kxuninst/uninst_pages.h"

namespace kxuninst {

TUninstPage::TUninstPage(TUninstState& state, QWidget* parent, const QString& title, const QString& comment)
    : TWizardPage(parent, kPageWidth), state_(state) {
    Label1 = kxinstall::PageTitle(title, this);
    Label3 = kxinstall::PageText(comment, this, "Label3");
    // Both labels enter the column before a derived constructor adds its own widgets, which
    // therefore come below them.
    column_->addWidget(Label1);
    column_->addWidget(Label3);
}

QString LastPageText(const TUninstState& state, const std::string& done, const std::string& failed) {
    if (state.runFailure.empty()) return QString::fromStdString(kxinstall::Format(done, state.productName));
    // The values fill the two "%s" in order, so a translated text must name the product first and
    // the failure second.
    return QString::fromStdString(kx::ReplacePercentS(failed, {state.productName, state.runFailure}));
}

}  // namespace kxuninst

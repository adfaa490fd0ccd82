/*
 * Shows the licence agreement and passes the user's answer on through onYes and onNo. The page
 * keeps no answer of its own, and neither button is checked at the start.
 */
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "install/common/installer_texts.h"
#include "install/common/page_parts.h"
#include "install/setup/setup_pages.h"
#include "platform/codepage/codepage.h"

namespace kxsetup {
namespace {

using kxinstall::QText;

// The agreement as text: the licence file of the setup folder (a .txt; the .rtf of the name is
// not rendered), UTF-8 or, when it is not, the 1251 code page.
QString LicenceText(const TSetupState& state) {
    std::string name = state.licenceFile;
    // Only the last extension is replaced: "licence.rtf" gives "licence.txt", "licence.v2.rtf"
    // gives "licence.v2.txt", and a name without a dot just gets ".txt".
    if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    QFile file(QString::fromStdString(state.setupFolder + "/" + name + ".txt"));
    // A file that cannot be opened gives an empty text, so the page appears with an empty box and
    // no message.
    if (!file.open(QIODevice::ReadOnly)) return {};
    const std::string bytes = file.readAll().toStdString();
    // Plain ASCII is valid UTF-8 as well, so it passes unchanged.
    return QString::fromStdString(platform::IsUtf8(bytes) ? bytes : platform::Cp1251ToUtf8(bytes));
}

}  // namespace

TFrame3::TFrame3(TSetupState& state, QWidget* parent, std::function<void()> onYes, std::function<void()> onNo)
    : TSetupPage(state, parent) {
    setObjectName("TFrame3");
    Label1 = kxinstall::PageTitle(QText("Лицензионное соглашение", "cLicense", "[setup]"), this);
    Label6 = kxinstall::PageText(QText("Внимательно прочитайте Лицензионное соглашение:", "cReadLicense", "[setup]"), this,
                                 "Label6");
    LicenceRe = new QPlainTextEdit(this);
    LicenceRe->setObjectName("LicenceRe");
    LicenceRe->setReadOnly(true);
    // Not needed, since lines wrap at the width of the box.
    LicenceRe->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LicenceRe->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    LicenceRe->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LicenceRe->setPlainText(LicenceText(state_));
    Label2 = kxinstall::PageText(QText("Я подтверждаю, что я читал это соглашение, понял его смысл, соглашаюсь и намереваюсь быть юридически связанным этим.",
                                       "cIReadLicense", "[setup]"),
                                 this, "Label2");
    YesBtn = new QRadioButton(QText("Согласен", "cAccept", "[setup]"), this);
    YesBtn->setObjectName("YesBtn");
    NoBtn = new QRadioButton(QText("НЕ согласен", "cNotAccept", "[setup]"), this);
    NoBtn->setObjectName("NoBtn");
    column_->addWidget(Label1);
    column_->addWidget(Label6);
    column_->addWidget(LicenceRe, 1);
    column_->addWidget(Label2);
    column_->addWidget(YesBtn);
    column_->addWidget(NoBtn);
    // clicked, unlike toggled, does not fire for the button that loses its check, so moving from
    // one answer to the other makes a single call. The callbacks are called without a test, so
    // both must be set.
    connect(YesBtn, &QRadioButton::clicked, this, [onYes] { onYes(); });
    connect(NoBtn, &QRadioButton::clicked, this, [onNo] { onNo(); });
}

}  // namespace kxsetup

/*
 * Greets the user and lets them choose the installer's language. The constructor creates the
 * labels empty, fills the language list and then calls the change handler once, which loads the
 * language and sets the texts through Caption(). A later choice takes the same path and also tells
 * the owner of the page through onLanguageChange_.
 */
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "install/common/installer_texts.h"
#include "install/common/page_parts.h"
#include "install/setup/setup_pages.h"

namespace kxsetup {

using kxinstall::QText;

TFrame1::TFrame1(TSetupState& state, QWidget* parent, std::function<void()> onLanguageChange)
    : TSetupPage(state, parent), onLanguageChange_(std::move(onLanguageChange)) {
    setObjectName("TFrame1");
    Label1 = kxinstall::PageTitle({}, this);
    Label6 = kxinstall::PageText({}, this, "Label6");
    Label2 = kxinstall::PageText({}, this, "Label2");
    Label3 = kxinstall::PageText({}, this, "Label3");
    SelectLangCmb = new QComboBox(this);
    SelectLangCmb->setObjectName("SelectLangCmb");
    const std::vector<std::string> languages = LanguageList(state_);
    for (const std::string& language : languages) SelectLangCmb->addItem(QString::fromStdString(language));
    SelectLangCmb->setCurrentText(QString::fromStdString(PreselectedLanguage(languages, state_.main.language)));
    column_->addWidget(Label1);
    column_->addWidget(Label6);
    column_->addWidget(Label2);
    column_->addStretch(1);
    column_->addWidget(Label3);
    column_->addWidget(SelectLangCmb);
    column_->addSpacing(24);
    // Connected only after the list is filled and preselected, as those steps would fire the
    // signal too; the direct call below then handles the first language.
    connect(SelectLangCmb, &QComboBox::currentTextChanged, this, &TFrame1::SelectLangCmbChange);
    SelectLangCmbChange();
}

void TFrame1::SelectLangCmbChange() {
    const std::string language = SelectLangCmb->currentText().toStdString();
    // Compared before state_.language is overwritten, so choosing the language already in use does
    // not call the owner.
    const bool changed = language != state_.language;
    state_.language = language.empty() ? "Russian" : language;
    // Must come before Caption(), which takes its texts from the loaded language.
    kxinstall::LoadInstallerLanguage(LanguageFile(state_, state_.language));
    Caption();
    if (changed && onLanguageChange_) onLanguageChange_();
}

void TFrame1::Caption() {
    Label1->setText(QText("Добро пожаловать!", "cWelcome", "[setup]"));
    Label2->setText(QText("ВНИМАНИЕ! Данный продукт защищен законами об авторских правах и международными соглашениями.",
                          "cWarning1", "[common]") +
                    " " +
                    QText("Незаконное воспроизведение или распространение программы или ее части влечет гражданскую и уголовную ответственность.",
                          "cWarning2", "[common]"));
    Label3->setText(QText("Выберите язык:", "cSelectLang", "[setup]"));
    Label6->setText(QString::fromStdString(kxinstall::Format(
        kxinstall::Text("Эта программа установит %s на Ваш компьютер.", "cTitle1", "[setup]"), state_.main.productName)));
}

// An empty list gives "Russian", the same fallback as in the change handler.
void TFrame1::Store() {
    const std::string language = SelectLangCmb->currentText().toStdString();
    state_.language = language.empty() ? "Russian" : language;
}

}  // namespace kxsetup

/*
 * Drives the setup wizard: the buttons move state_.step, and ShowStep replaces the page to match.
 * The owner constructs the window and then calls ShowStep for the first page. A page keeps its
 * answers in its controls until Store() writes them to the shared TSetupState, which MoveStep
 * consults, so storing comes before moving. The install runs inside ShowStep, and the finish page
 * appears while the step is still kInstall; the next click leads to kFinishActions, which ends the
 * installer.
 */
#include "install/setup/setup_wizard.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include "client/common/message_dialogs.h"
#include "install/common/copy_files_form.h"
#include "install/common/install_places.h"
#include "install/common/installer_texts.h"
#include "install/setup/install_run.h"
#include "install/setup/setup_pages.h"

namespace kxsetup {
namespace {

using kxinstall::QText;
using kxinstall::Text;

}  // namespace

TWizardDlg::TWizardDlg(TSetupState& state, QWidget* parent) : TWizardWindow(parent), state_(state) {
    BackBtn->setEnabled(false);
    connect(BackBtn, &QPushButton::clicked, this, &TWizardDlg::BackBtnClick);
    connect(NextBtn, &QPushButton::clicked, this, &TWizardDlg::NextBtnClick);
    kx::MainForm = this;
    // Run once here for the first texts and file names, and again from the language page's
    // callback, since both depend on the language.
    OnLanguageCange();
}

void TWizardDlg::OnLanguageCange() {
    BackBtn->setText(QText("<< Назад ", "cBack", "[setup]"));
    NextBtn->setText(QText(" Далее >>", "cNext", "[setup]"));
    CancelBtn->setText(QText("Отмена", "cCancel", "[common]"));
    const QString caption = QText("Установка", "cInstallation", "[setup]") + " " + QString::fromStdString(state_.main.productName);
    setWindowTitle(caption);
    QApplication::setApplicationDisplayName(caption);
    state_.licenceFile = kxinstall::LicenceFileName(state_.script(), state_.language);
    state_.instructionsFile = kxinstall::InstructionsFileName(state_.script(), state_.language);
}

void TWizardDlg::ShowPage(TSetupPage* page) {
    page_ = page;
    // The page starts right of the picture and, at kPageWidth 335, ends at x = 500. A child added
    // to a window already visible stays hidden until show() is called.
    page_->move(165, 0);
    page_->show();
}

// Stores and deletes the old page before choosing the new one. Page callbacks must therefore not
// call this, as the page would be destroyed while its control is still emitting a signal; they
// only change buttons, texts or end the wizard.
void TWizardDlg::ShowStep() {
    if (page_) {
        page_->Store();
        delete page_;
        page_ = nullptr;
    }
    while (!StepApplies(state_.step, state_)) state_.step = MoveStep(state_.step, state_.direction, state_);
    NextBtn->show();
    switch (state_.step) {
        case TSetupStep::kWelcome:
            ShowPage(new TFrame1(state_, this, [this] { OnLanguageCange(); }));
            NextBtn->setEnabled(true);
            BackBtn->setEnabled(false);
            break;
        case TSetupStep::kInstallType:  // the network package's, which the suite is not
        case TSetupStep::kAgreement:
            ShowPage(new TFrame3(state_, this, [this] { YesBtnClick(); }, [this] { NoBtnClick(); }));
            // Next stays disabled until YesBtnClick enables it, also when the user comes back to
            // this page.
            NextBtn->setEnabled(false);
            BackBtn->setEnabled(true);
            break;
        case TSetupStep::kFolder:
            ShowPage(new TFrame4a(state_, this));
            // Needed when coming back from the version warning, which disables Next until it is
            // answered.
            NextBtn->setEnabled(true);
            break;
        case TSetupStep::kVersionWarning:
            ShowPage(new TFrame4b(state_, this, [this] { AnswerClick(); }));
            NextBtn->setEnabled(false);
            break;
        case TSetupStep::kShortcuts:
            ShowPage(new TFrame5(state_, this));
            NextBtn->setEnabled(true);
            break;
        case TSetupStep::kProgramGroup: ShowPage(new TFrame6(state_, this)); break;
        case TSetupStep::kFileTypes:
            ShowPage(new TFrame7(state_, this));
            // Puts the caption back after a return from the summary, which renames the button.
            NextBtn->setText(QText(" Далее >>", "cNext", "[setup]"));
            break;
        case TSetupStep::kSummary:
            ShowPage(new TFrame8(state_, this));
            NextBtn->setText(QText("Установить", "cInstall", "[setup]"));
            break;
        case TSetupStep::kInstall: {
            hide();
            kxinstall::TCopyFilesForm progress;
            // The wizard is hidden during the run, so the progress form stands in as main form.
            // The pointer is restored right after RunInstall, before either way out, because
            // progress is destroyed at the end of this block.
            kx::MainForm = &progress;
            const TRunEnd end = RunInstall(state_, progress);
            kx::MainForm = this;
            progress.hide();
            if (end == TRunEnd::kEndProgram) {
                EndInstaller();
                return;
            }
            // A failed install ends on the finish page too, which says what failed; it only closes.
            if (end == TRunEnd::kFailed) state_.finishChoices = 0;
            // Once the install has run there is no way back or cancel; Next is the one button
            // left.
            BackBtn->setEnabled(false);
            CancelBtn->hide();
            NextBtn->setEnabled(true);
            NextBtn->setText(QText("Готово", "cReady", "[common]"));
            ShowPage(new TFrame9(state_, this));
            show();
            raise();
            activateWindow();
            break;
        }
        case TSetupStep::kFinishActions:
            FinishActions();
            EndInstaller();
            break;
    }
}

void TWizardDlg::NextBtnClick() {
    // After the answer to leave, the button reads as exit and ends the installer without storing
    // or moving.
    if (!state_.continueFlag) {
        EndInstaller();
        return;
    }
    // Checked on the edit's text because the page is not stored yet. The cast relies on ShowStep
    // having made a TFrame4a for this step. A refused prefix leaves the user on the page with the
    // state untouched.
    if (state_.step == TSetupStep::kFolder) {
        // The helper installs only into a prefix it accepts: say so here, before anything is done.
        std::string why;
        const std::string prefix = kxinstall::NormalPath(static_cast<TFrame4a*>(page_)->PathEdit->text().trimmed().toStdString());
        if (!kxinstall::CheckPrefix(prefix, &why)) {
            kxinstall::ShowMessageBox(
                kxinstall::Format(Text("В эту папку установить программу нельзя: %s", "cBadFolder", "[setup]"), why),
                kxinstall::kBoxError, kxinstall::kButtonsOk);
            return;
        }
    }
    // MoveStep needs the new answers: with kLinkGroup cleared on the shortcuts page, it goes from
    // kShortcuts (5) to kFileTypes (7). ShowStep stores the same page again, so Store() must bear
    // being called twice.
    if (page_) page_->Store();
    state_.direction = +1;
    state_.step = MoveStep(state_.step, +1, state_);
    ShowStep();
}

void TWizardDlg::BackBtnClick() {
    // Going back withdraws the answer to leave; otherwise the next click on Next would end the
    // installer.
    if (!state_.continueFlag) {
        NextBtn->setText(QText(" Далее >>", "cNext", "[setup]"));
        state_.continueFlag = true;
    }
    if (page_) page_->Store();
    state_.direction = -1;
    state_.step = MoveStep(state_.step, -1, state_);
    ShowStep();
}

void TWizardDlg::CancelBtnClick() {
    if (kxinstall::ShowMessageBox(Text("Вы действительно хотите прервать установку?", "cRealyAbort", "[setup]"),
                                  kxinstall::kBoxConfirm, kxinstall::kButtonsYesNo) == kx::mrYes)
        EndInstaller();
}

void TWizardDlg::YesBtnClick() { NextBtn->setEnabled(true); }

// If the user then declines to abort, the agreement page stays with Next disabled until the yes
// button is chosen.
void TWizardDlg::NoBtnClick() {
    NextBtn->setEnabled(false);
    CancelBtnClick();
}

// Reads continueFlag, so the page has to set it before it calls back.
void TWizardDlg::AnswerClick() {
    NextBtn->setEnabled(true);
    NextBtn->setText(state_.continueFlag ? QText(" Далее >>", "cNext", "[setup]") : QText("Выход", "cExit", "[common]"));
}

// Runs after the finish page has been stored and deleted, so it relies on finishChoices alone.
// With both bits set, the group opens first, then the program. Both are started detached and
// outlive the installer.
void TWizardDlg::FinishActions() {
    if ((state_.finishChoices & kFinishOpenGroup) && !state_.updateMode) {
        QProcess::startDetached("xdg-open", {QString::fromStdString(state_.prefix + "/share/applications")});
        QCoreApplication::processEvents();
    }
    if (state_.finishChoices & kFinishStartProgram) {
        QProcess::startDetached(QString::fromStdString(state_.programFolder() + "/movrafax"), {});
        QCoreApplication::processEvents();
    }
}

// page_ is null here when the call comes from the install or finish step, since ShowStep has
// already deleted the page.
void TWizardDlg::EndInstaller() { EndWizard(page_, kInstallerEnded); }

}  // namespace kxsetup

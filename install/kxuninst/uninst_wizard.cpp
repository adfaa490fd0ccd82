/*
 * Moves the user through the uninstall or repair, one page at a time. Next and Back store the
 * page, change state_.step and call ShowUninstallStep, which replaces the page or starts a run.
 * Steps that the choices make needless are passed over by setting the next step and calling
 * ShowUninstallStep again. During a run the wizard is hidden and kx::MainForm points at the
 * progress form; the last page then shows the outcome.
 */
#include "install/kxuninst/uninst_wizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "client/common/message_dialogs.h"
#include "install/common/copy_files_form.h"
#include "install/common/installer_texts.h"
#include "install/kxuninst/uninst_pages.h"
#include "install/kxuninst/uninst_run.h"

namespace kxuninst {
namespace {

using kxinstall::QText;
using kxinstall::Text;

}  // namespace

TWizardDlg::TWizardDlg(TUninstState& state, QWidget* parent) : TWizardWindow(parent), state_(state) {
    connect(BackBtn, &QPushButton::clicked, this, &TWizardDlg::BackBtnClick);
    connect(NextBtn, &QPushButton::clicked, this, &TWizardDlg::NextBtnClick);
    kx::MainForm = this;
    setWindowTitle(QText("Удалить/Восстановить", "cWizardCaption", "[uninstall]") + " " +
                   QString::fromStdString(state_.productName));
    BackBtn->setText(QText("<< Назад ", "cBack", "[setup]"));
    CancelBtn->setText(QText("Отмена", "cCancel", "[common]"));
}

void TWizardDlg::ShowPage(TUninstPage* page) {
    page_ = page;
    // The page stands against the window's right edge: in a window 500 wide it starts at 500 - 336
    // = 164.
    page_->move(width() - kPageWidth, 0);
    // Qt does not show a child added to a window that is already visible, so it is shown
    // explicitly.
    page_->show();
}

void TWizardDlg::Finished() {
    // After a run there is nothing to go back to or cancel, which leaves Next, now labelled as the
    // finish.
    CancelBtn->setEnabled(false);
    BackBtn->setEnabled(false);
    NextBtn->setText(QText("Готово", "cReady", "[common]"));
}

void TWizardDlg::ShowUninstallStep() {
    if (page_) {
        // The page must write its controls to the state before it is deleted. Clearing the pointer
        // lets the nested calls below skip this block.
        page_->Store();
        delete page_;
        page_ = nullptr;
    }
    // Read after Store, which may just have changed these bits.
    const uint8_t repair = state_.repairChoices;
    switch (state_.step) {
        case kStepChoice:
            ShowPage(new TFrame1(state_, this));
            BackBtn->setEnabled(false);
            // Back may have led here from a later step, so the button's text is set again.
            NextBtn->setText(QText(" Далее >>", "cNext", "[setup]"));
            return;
        case kStepMethod:
            BackBtn->setEnabled(true);
            // The cast gives both branches of the conditional one pointer type, which C++
            // requires.
            ShowPage(state_.repair ? static_cast<TUninstPage*>(new TFrame2b(state_, this)) : new TFrame2a(state_, this));
            return;
        case kStepRun:
            if (!state_.repair) {
                hide();
                kxinstall::TCopyFilesForm progress;
                kx::MainForm = &progress;
                const TRunEnd end = RunUninstall(state_, progress, &left_);
                // Must be set back before progress, a local object, is destroyed, or the pointer
                // would dangle.
                kx::MainForm = this;
                progress.hide();
                if (end == TRunEnd::kEndProgram) return EndProgram();
                if (!left_.empty()) {
                    std::string list;
                    for (const std::string& path : left_) list += "\n" + path;
                    const std::string text =
                        Text("Журнал установки называет файлы вне известных программе удаления папок; они не удалены:",
                             "cLeftEntries", "[uninstall]") + list;
                    // Added before TFrame3a is made, because its constructor reads the report.
                    state_.runReport.push_back(text);
                    kxinstall::ShowMessageBox(text, kxinstall::kBoxInformation, kxinstall::kButtonsOk);
                }
                Finished();
                ShowPage(new TFrame3a(state_, this));
                show();
                return;
            }
            if (repair & kRepairTypes) {
                ShowPage(new TFrame3c(state_, this));
            } else if (repair) {
                // Skips can chain: with only the settings chosen, the nested calls go from step 2
                // through 3 and 4 to the run at 5 without showing a page.
                state_.step = kStepRepairLinks;
                ShowUninstallStep();
            } else {
                Finished();
                ShowPage(new TFrame3b(state_, this));
                // Nothing was chosen, so nothing is run. The step is moved so that Next makes it 6
                // and ends the program instead of starting the repair.
                state_.step = kStepRepairRun;
            }
            return;
        case kStepRepairLinks:
            // Next on the uninstall's last page raises the step from 2 to 3 and arrives here.
            if (!state_.repair) return EndProgram();
            if (repair & kRepairLinks) {
                ShowPage(new TFrame4(state_, this));
            } else {
                state_.step = kStepRepairGroup;
                ShowUninstallStep();
            }
            return;
        case kStepRepairGroup:
            // A name is asked for only when links are to be repaired and a group is among them.
            if ((repair & kRepairLinks) && (state_.linkChoices & kLinkGroup)) {
                ShowPage(new TFrame5(state_, this));
            } else {
                state_.step = kStepRepairRun;
                ShowUninstallStep();
            }
            return;
        case kStepRepairRun: {
            hide();
            NextBtn->setText(QText("Готово", "cReady", "[common]"));
            kxinstall::TCopyFilesForm progress;
            kx::MainForm = &progress;
            const TRunEnd end = RunRepair(state_, progress);
            kx::MainForm = this;
            progress.hide();
            if (end == TRunEnd::kEndProgram) return EndProgram();
            ShowPage(new TFrame3b(state_, this));
            Finished();
            show();
            return;
        }
        default: EndProgram();
    }
}

void TWizardDlg::NextBtnClick() {
    // Stored first, so that the questions below go by what the page shows now.
    if (page_) page_->Store();
    if (state_.step == kStepMethod) {
        if (!state_.repair) {
            if (kxinstall::ShowMessageBox(
                    Text("Программа будет удалена с Вашего компьютера. Нажмите OK для продолжения.", "cRealyDelete", "[uninstall]"),
                    kxinstall::kBoxWarning, kxinstall::kButtonsOkCancel) != kx::mrOk)
                return;
        } else if ((state_.repairChoices & kRepairSettings) &&
                   kxinstall::ShowMessageBox(Text("Настройки программы будут изменены на значения, принимаемые по умолчанию. Нажмите ОК для продолжения.",
                                                  "cRealyDeleteIni", "[uninstall]"),
                                             kxinstall::kBoxWarning, kxinstall::kButtonsOkCancel) != kx::mrOk) {
            // Refusing here drops the settings and continues with the rest: 0x07 becomes 0x03. The
            // box has to be unchecked as well, because ShowUninstallStep stores the page again and
            // would otherwise bring the bit back.
            state_.repairChoices &= static_cast<uint8_t>(~kRepairSettings);
            if (auto* frame = dynamic_cast<TFrame2b*>(page_)) frame->SettingsCBx->setChecked(false);
        }
    }
    ++state_.step;
    ShowUninstallStep();
}

void TWizardDlg::BackBtnClick() {
    // BackStep decides by the stored choices, so the page is stored before it is called.
    if (page_) page_->Store();
    state_.step = BackStep(state_, state_.step);
    ShowUninstallStep();
}

void TWizardDlg::CancelBtnClick() {
    // Any answer but Yes leaves the wizard as it is.
    if (kxinstall::ShowMessageBox(Text("Вы действительно хотите прервать работу программы?", "cRealyAbortUninstall", "[uninstall]"),
                                  kxinstall::kBoxConfirm, kxinstall::kButtonsYesNo) == kx::mrYes)
        EndProgram();
}

void TWizardDlg::EndProgram() { EndWizard(page_, kProgramEnded); }

}  // namespace kxuninst

// TWizardDlg: the setup wizard's window. One page at a time at the right of the wizard's picture,
// the cancel, back and next buttons below; the step table of the setup state decides which page
// follows, and the install step runs the install and shows the finish page.
#pragma once

#include "install/common/wizard_window.h"
#include "install/setup/setup_state.h"

namespace kxsetup {

class TSetupPage;

class TWizardDlg : public kxinstall::TWizardWindow {
public:
    explicit TWizardDlg(TSetupState& state, QWidget* parent = nullptr);

    TSetupPage* page() const { return page_; }
    TSetupState& state() { return state_; }

    void ShowStep();
    void NextBtnClick();
    void BackBtnClick();
    void CancelBtnClick() override;
    void OnLanguageCange();
    void YesBtnClick();
    void NoBtnClick();
    void AnswerClick();

    // Ends the installer (the dialog's result kInstallerEnded).
    void EndInstaller();
    static constexpr int kInstallerEnded = 2;

private:
    void ShowPage(TSetupPage* page);
    void FinishActions();

    TSetupState& state_;
    TSetupPage* page_ = nullptr;
};

}  // namespace kxsetup

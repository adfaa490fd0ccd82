// TWizardDlg of the uninstaller: the choice between uninstall and repair, their pages by the step
// table, the run, and the finished page.
#pragma once

#include <string>
#include <vector>

#include "install/common/wizard_window.h"
#include "install/kxuninst/uninst_state.h"

namespace kxuninst {

class TUninstPage;

class TWizardDlg : public kxinstall::TWizardWindow {
public:
    explicit TWizardDlg(TUninstState& state, QWidget* parent = nullptr);

    TUninstPage* page() const { return page_; }
    TUninstState& state() { return state_; }
    // The log entries the uninstall left, as it reported them.
    const std::vector<std::string>& left() const { return left_; }

    void ShowUninstallStep();
    void NextBtnClick();
    void BackBtnClick();
    void CancelBtnClick() override;
    void EndProgram();
    static constexpr int kProgramEnded = 2;

private:
    void ShowPage(TUninstPage* page);
    void Finished();

    TUninstState& state_;
    TUninstPage* page_ = nullptr;
    std::vector<std::string> left_;
};

}  // namespace kxuninst

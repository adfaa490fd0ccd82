// TWizardDlg of the uninstaller: the choice between uninstall and repair, their pages by the step
// table, the run, and the finished page.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "install/kxuninst/uninst_state.h"

class QLabel;
class QPushButton;

namespace kxuninst {

class TUninstPage;

class TWizardDlg : public QDialog {
public:
    explicit TWizardDlg(TUninstState& state, QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* BackBtn = nullptr;
    QPushButton* NextBtn = nullptr;

    TUninstPage* page() const { return page_; }
    TUninstState& state() { return state_; }
    // The log entries the uninstall left, as it reported them.
    const std::vector<std::string>& left() const { return left_; }

    void ShowUninstallStep();
    void NextBtnClick();
    void BackBtnClick();
    void CancelBtnClick();
    void EndProgram();
    static constexpr int kProgramEnded = 2;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void ShowPage(TUninstPage* page);
    void Finished();

    TUninstState& state_;
    TUninstPage* page_ = nullptr;
    bool ending_ = false;
    std::vector<std::string> left_;
};

}  // namespace kxuninst

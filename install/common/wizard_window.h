// The window both wizards show (their TWizardDlg): white and of a fixed size, the wizard's picture
// at the left (Image1), a rule above the panel of the Cancel, Back and Next buttons, centred on
// the screen. Closing it, or Escape, asks as Cancel does until the wizard ends.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kxinstall {

class TWizardWindow : public QDialog {
public:
    explicit TWizardWindow(QWidget* parent);

    QLabel* Image1 = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* BackBtn = nullptr;
    QPushButton* NextBtn = nullptr;

    // The wizard's question before it ends without finishing.
    virtual void CancelBtnClick() = 0;

protected:
    // Hides `page` and ends the dialog with `result`.
    void EndWizard(QWidget* page, int result);

    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    bool ending_ = false;
};

}  // namespace kxinstall

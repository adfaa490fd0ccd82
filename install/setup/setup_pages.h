// The setup wizard's pages, one class each (TFrame1 ... TFrame9): a page is made when its step is
// shown and stores its controls into the setup state when it is left.
#pragma once

#include <functional>

#include "install/common/page_parts.h"
#include "install/setup/setup_state.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace kxsetup {

inline constexpr int kPageWidth = 335;

class TSetupPage : public kxinstall::TWizardPage {
public:
    TSetupPage(TSetupState& state, QWidget* parent) : TWizardPage(parent, kPageWidth), state_(state) {}

protected:
    TSetupState& state_;
};

// Welcome and language.
class TFrame1 : public TSetupPage {
public:
    TFrame1(TSetupState& state, QWidget* parent, std::function<void()> onLanguageChange);
    void Store() override;

    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* SelectLangCmb = nullptr;
    void SelectLangCmbChange();

private:
    void Caption();
    std::function<void()> onLanguageChange_;
};

// The licence agreement.
class TFrame3 : public TSetupPage {
public:
    TFrame3(TSetupState& state, QWidget* parent, std::function<void()> onYes, std::function<void()> onNo);

    QLabel* Label6 = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* LicenceRe = nullptr;
    QRadioButton* YesBtn = nullptr;
    QRadioButton* NoBtn = nullptr;
};

// The install folder (the prefix) and the space it needs.
class TFrame4a : public TSetupPage {
public:
    TFrame4a(TSetupState& state, QWidget* parent);
    void Store() override;

    QLabel* Label6 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* PathEdit = nullptr;
    QPushButton* BrowsBtn = nullptr;
    void PathEditChange();
    void BrowsBtnClick();
};

// Another package in the folder.
class TFrame4b : public TSetupPage {
public:
    TFrame4b(TSetupState& state, QWidget* parent, std::function<void()> onAnswer);

    QLabel* Label6 = nullptr;
    QRadioButton* ContinueRB = nullptr;
    QRadioButton* ExitRB = nullptr;
    void ContinueRBClick();

private:
    std::function<void()> onAnswer_;
};

// The shortcuts.
class TFrame5 : public TSetupPage {
public:
    TFrame5(TSetupState& state, QWidget* parent);
    void Store() override;

    QLabel* Label6 = nullptr;
    kxinstall::TLinkBoxes* Links = nullptr;
};

// The program group.
class TFrame6 : public TSetupPage {
public:
    TFrame6(TSetupState& state, QWidget* parent);
    void Store() override;

    QLabel* Label6 = nullptr;
    kxinstall::TGroupChooser* Group = nullptr;
};

// The file types.
class TFrame7 : public TSetupPage {
public:
    TFrame7(TSetupState& state, QWidget* parent);
    void Store() override;

    QLabel* Label6 = nullptr;
    kxinstall::TFileTypeRows* Types = nullptr;
};

// The summary before the install.
class TFrame8 : public TSetupPage {
public:
    TFrame8(TSetupState& state, QWidget* parent);

    QLabel* Label6 = nullptr;
    QLabel* Label4 = nullptr;
    QPlainTextEdit* InstallListRe = nullptr;
};

// The finish.
class TFrame9 : public TSetupPage {
public:
    TFrame9(TSetupState& state, QWidget* parent);
    void Store() override;

    QLabel* Label6 = nullptr;
    QCheckBox* RunProgCBx = nullptr;
    QCheckBox* RunProgGroupCBx = nullptr;
    // What the install did or failed to do (the run's report).
    QPlainTextEdit* ReportMemo = nullptr;
};

}  // namespace kxsetup

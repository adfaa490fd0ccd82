// The uninstall and repair wizard's pages (TFrame1 ... TFrame5): each made when its step is shown,
// storing its controls into the state when it is left.
#pragma once

#include "install/common/page_parts.h"
#include "install/kxuninst/uninst_state.h"

class QCheckBox;
class QLabel;
class QRadioButton;

class QPlainTextEdit;

namespace kxuninst {

inline constexpr int kPageWidth = 336;

class TUninstPage : public kxinstall::TWizardPage {
public:
    // A title (Label1) and a comment (Label3) at the top.
    TUninstPage(TUninstState& state, QWidget* parent, const QString& title, const QString& comment);

    QLabel* Label3 = nullptr;

protected:
    TUninstState& state_;
};

// Uninstall or repair.
class TFrame1 : public TUninstPage {
public:
    TFrame1(TUninstState& state, QWidget* parent);
    void Store() override;
    QLabel* Label2 = nullptr;
    QRadioButton* UninstallRBtn = nullptr;
    QRadioButton* RepairRBtn = nullptr;
};

// What the uninstall deletes.
class TFrame2a : public TUninstPage {
public:
    TFrame2a(TUninstState& state, QWidget* parent);
    void Store() override;
    QLabel* Label4 = nullptr;
    QRadioButton* AllDeleteRBtn = nullptr;
    QRadioButton* CustomDeleteRBtn = nullptr;
};

// What the repair brings back.
class TFrame2b : public TUninstPage {
public:
    TFrame2b(TUninstState& state, QWidget* parent);
    void Store() override;
    void CBxClick();
    QLabel* Label5 = nullptr;
    QCheckBox* AssociationsCBx = nullptr;
    QCheckBox* LinksCBx = nullptr;
    QCheckBox* SettingsCBx = nullptr;
};

// The uninstall done; the repair done.
// The last page's comment: `done` with the product's name, or, after a run that failed, `failed`
// with the product's name and the step that failed.
QString LastPageText(const TUninstState& state, const std::string& done, const std::string& failed);

class TFrame3a : public TUninstPage {
public:
    TFrame3a(TUninstState& state, QWidget* parent);

    // What the run did or failed to do.
    QPlainTextEdit* ReportMemo = nullptr;
};
class TFrame3b : public TUninstPage {
public:
    TFrame3b(TUninstState& state, QWidget* parent);

    // What the run did or failed to do.
    QPlainTextEdit* ReportMemo = nullptr;
};

// The file types to register again.
class TFrame3c : public TUninstPage {
public:
    TFrame3c(TUninstState& state, QWidget* parent);
    void Store() override;
    kxinstall::TFileTypeRows* Types = nullptr;
};

// The shortcuts to make again.
class TFrame4 : public TUninstPage {
public:
    TFrame4(TUninstState& state, QWidget* parent);
    void Store() override;
    kxinstall::TLinkBoxes* Links = nullptr;
};

// The program group.
class TFrame5 : public TUninstPage {
public:
    TFrame5(TUninstState& state, QWidget* parent);
    void Store() override;
    kxinstall::TGroupChooser* Group = nullptr;
};

}  // namespace kxuninst

// What the setup wizard's pages and the repair's pages share: the page itself (its size, font and
// column), the file type rows, the shortcut boxes and the program group chooser, each with the
// buttons and handlers of its page.
#pragma once

#include <stdint.h>

#include <QWidget>

#include <array>
#include <string>
#include <vector>

#include "install/common/file_types.h"

class QPlainTextEdit;

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QVBoxLayout;

namespace kxinstall {

inline constexpr int kPageHeight = 304;

// A wizard page, `width` pixels wide: made when its step is shown, storing its controls into the
// wizard's state when it is left. Its controls stand in one column.
class TWizardPage : public QWidget {
public:
    TWizardPage(QWidget* parent, int width);
    virtual void Store() {}

    QLabel* Label1 = nullptr;

protected:
    QVBoxLayout* column_ = nullptr;
};

// The title label of a page (Label1) and its comment.
QLabel* PageTitle(const QString& text, QWidget* parent);
QLabel* PageText(const QString& text, QWidget* parent, const char* objectName);
// The report of a run on the last page ("ReportMemo"), one line a step; hidden when empty.
QPlainTextEdit* ReportMemo(const std::vector<std::string>& lines, QWidget* parent);

// A caption broken into lines at blanks so that each fits `width` pixels in `font` (radio buttons
// and check boxes do not wrap their own).
QString WrappedCaption(const QString& text, const QFont& font, int width);

// The file types: a row per type (a box captioned with the extension in capitals, a picture, the
// description), the rows of the types not offered hidden and unticked.
class TFileTypeRows : public QWidget {
public:
    TFileTypeRows(uint8_t choices, uint32_t versionCode, bool client, QWidget* parent);

    // The boxes ticked, as association choices.
    uint8_t Choices() const;
    QCheckBox* Box(size_t row) const { return boxes_[row]; }

    QPushButton* AllBtn = nullptr;
    QPushButton* NoneBtn = nullptr;
    void AllBtnClick();
    void NoneBtnClick();

private:
    std::array<QCheckBox*, std::size(kFileTypes)> boxes_{};
};

// The shortcut choices: the program group of the menu (0x1), the desktop (0x2); the Quick Launch
// box (0x4) has no folder here and stays hidden and unticked.
class TLinkBoxes : public QWidget {
public:
    TLinkBoxes(uint8_t choices, QWidget* parent);
    uint8_t Choices() const;

    QCheckBox* AddLinkToStartCBx = nullptr;
    QCheckBox* AddLinkToDeskTopCBx = nullptr;
    QCheckBox* AddLinkToQuickLaunchCBx = nullptr;
    QPushButton* AllBtn = nullptr;
    QPushButton* NoneBtn = nullptr;
    void AllBtnClick();
    void NoneBtnClick();
};

// The program group: the name, and the menu's existing groups to put it in.
class TGroupChooser : public QWidget {
public:
    TGroupChooser(const std::string& group, std::string productName, QWidget* parent);
    std::string Group() const;

    QLineEdit* PathEdit = nullptr;
    QListWidget* GroupLbx = nullptr;
    void GroupLbxClick(QListWidgetItem* item);

private:
    std::string productName_;
};

}  // namespace kxinstall

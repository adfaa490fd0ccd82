/*
 * Builds the controls that the wizard's pages are put together from, each made with a parent
 * widget so that Qt deletes it along with its page. The choices go in as bit masks: a constructor
 * ticks its boxes from them, the boxes then hold the state, and Choices() reads it back. The All
 * and None buttons work on the same boxes, and hidden ones must stay unticked throughout because
 * Choices() does not look at visibility. A QApplication has to exist before anything here is
 * built.
 */
#include "install/common/page_parts.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "install/common/installer_texts.h"
#include "install/common/program_groups.h"

namespace kxinstall {
namespace {

// The boxes' names on the pages, by the rows of kFileTypes.
constexpr const char* kBoxNames[] = {"KXFCBx", "KXCCBx", "KXLCBx", "BKXCBx", "KXSCBx", "MIXCBx", "KXACBx"};
// The names and the types are matched by index, and this catches a differing count but not a
// differing order: moving a row of kFileTypes means moving its name too.
static_assert(std::size(kBoxNames) == std::size(kFileTypes));

// TFileTypeRows and TLinkBoxes both name their buttons AllBtn and NoneBtn, so a search by object
// name has to start at the widget that holds them.
QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

// The row comes back without a parent; the caller's addLayout takes ownership. The stretch at the
// end takes the spare width, which keeps the two buttons together at the start of the row.
QHBoxLayout* AllAndNone(QPushButton* all, QPushButton* none) {
    auto* row = new QHBoxLayout;
    row->addWidget(all);
    row->addWidget(none);
    row->addStretch(1);
    return row;
}

}  // namespace


// Fills lines greedily: a word joins the current line while the measured width fits, otherwise it
// opens the next one. With every character 1 wide and a width of 10, "one two three" measures 7 up
// to "two" and 13 with "three", so it becomes "one two" and "three". Runs of blanks shrink to one.
QString WrappedCaption(const QString& text, const QFont& font, int width) {
    const QFontMetrics metrics(font);
    QString out, line;
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + ' ' + word;
        // A word wider than the limit is neither cut nor preceded by an empty line: when nothing
        // is on the line yet, it is taken whatever its width.
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            out += line + '\n';
            line = word;
        } else {
            line = longer;
        }
    }
    // The last line is still pending here and gets no line break after it; an empty text gives an
    // empty caption.
    return out + line;
}

TWizardPage::TWizardPage(QWidget* parent, int width) : QWidget(parent) {
    setFixedSize(width, kPageHeight);
    setFont(InterfaceFont());
    // Passing the page installs the layout on it, so derived pages add to column_ and must not set
    // a layout of their own.
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(8, 12, 12, 4);
    column_->setSpacing(8);
}

QLabel* PageTitle(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName("Label1");
    label->setFont(TitleFont());
    label->setWordWrap(true);
    return label;
}

QLabel* PageText(const QString& text, QWidget* parent, const char* objectName) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    // Left to itself, QLabel guesses the format and would render a text that looks like markup as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPlainTextEdit* ReportMemo(const std::vector<std::string>& lines, QWidget* parent) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName("ReportMemo");
    memo->setReadOnly(true);
    for (const std::string& line : lines) memo->appendPlainText(QString::fromStdString(line));
    // An explicit hide outlasts the showing of the parent, so an empty report leaves no blank box
    // on the page. For a filled one the memo still appears together with its page.
    memo->setVisible(!lines.empty());
    return memo;
}

// Makes a row for every entry of kFileTypes, offered or not, so that no pointer in boxes_ is null
// afterwards and an index means the same type in both arrays.
TFileTypeRows::TFileTypeRows(uint8_t choices, uint32_t versionCode, bool client, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    // Spans two columns, since the box and the picture below share this heading.
    grid->addWidget(PageText(QText("Расширение", "cExt", "[setup]"), this, "Label7"), 0, 0, 1, 2);
    grid->addWidget(PageText(QText("Описание", "cDescription", "[setup]"), this, "Label8"), 0, 2);
    const QIcon picture = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    for (size_t row = 0; row < std::size(kFileTypes); ++row) {
        const TFileType& type = kFileTypes[row];
        // The first character of the extension is skipped: ".abc" is captioned ABC.
        boxes_[row] = new QCheckBox(QString::fromLatin1(type.extension + 1).toUpper(), this);
        boxes_[row]->setObjectName(kBoxNames[row]);
        auto* icon = new QLabel(this);
        icon->setPixmap(picture.pixmap(16, 16));
        auto* description = PageText(QText(type.description, type.descriptionKey, "[setup]"), this, "");
        const int line = static_cast<int>(row) + 1;
        grid->addWidget(boxes_[row], line, 0);
        grid->addWidget(icon, line, 1);
        grid->addWidget(description, line, 2);
        const bool offered = FileTypeOffered(type, versionCode, client);
        // A choice passed in for a type that is not offered is dropped here. With choices 0x05 and
        // the type of bit 0x04 not offered, Choices() gives 0x01.
        boxes_[row]->setChecked(offered && (choices & type.bit));
        // The three pointers differ in type, and the braced list needs a single one, hence the
        // casts. Hiding the box itself is also what AllBtnClick tests.
        for (QWidget* part : {static_cast<QWidget*>(boxes_[row]), static_cast<QWidget*>(icon), static_cast<QWidget*>(description)})
            part->setVisible(offered);
    }
    grid->setColumnStretch(2, 1);
    column->addLayout(grid);
    AllBtn = Button(QText("Выбрать все", "cSelectAll", "[setup]"), "AllBtn", this);
    NoneBtn = Button(QText("Снять все", "cDeselectAll", "[setup]"), "NoneBtn", this);
    column->addLayout(AllAndNone(AllBtn, NoneBtn));
    // Connecting by member pointer works with ordinary methods; the name-based form would need
    // slots declared under Q_OBJECT, which these classes do not have.
    connect(AllBtn, &QPushButton::clicked, this, &TFileTypeRows::AllBtnClick);
    connect(NoneBtn, &QPushButton::clicked, this, &TFileTypeRows::NoneBtnClick);
}

// Ors together the bits of the ticked boxes. Hidden rows need no test because the constructor
// unticks them and AllBtnClick passes them by.
uint8_t TFileTypeRows::Choices() const {
    uint8_t choices = 0;
    for (size_t row = 0; row < std::size(kFileTypes); ++row)
        if (boxes_[row]->isChecked()) choices |= kFileTypes[row].bit;
    return choices;
}

void TFileTypeRows::AllBtnClick() {
    // isHidden() tells whether the box itself was hidden. isVisible() would also be false while
    // the page is not yet on the screen, and then nothing would be ticked.
    for (QCheckBox* box : boxes_)
        if (!box->isHidden()) box->setChecked(true);
}

void TFileTypeRows::NoneBtnClick() {
    for (QCheckBox* box : boxes_) box->setChecked(false);
}

// Takes over bits 0x1 and 0x2 of the choices and ignores 0x4: passing 0x7 makes Choices() return
// 0x3.
TLinkBoxes::TLinkBoxes(uint8_t choices, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    AddLinkToStartCBx = new QCheckBox(QText("Добавить группу программ в меню приложений", "cAddInStart", "[setup]"), this);
    AddLinkToStartCBx->setObjectName("AddLinkToStartCBx");
    AddLinkToDeskTopCBx = new QCheckBox(QText("Добавить ярлык на Рабочий стол", "cAddDesktop", "[setup]"), this);
    AddLinkToDeskTopCBx->setObjectName("AddLinkToDeskTopCBx");
    AddLinkToQuickLaunchCBx =
        new QCheckBox(QText("Добавить ярлык на панель \"Быстрый Запуск\"", "cAddQuickLaunch", "[setup]"), this);
    AddLinkToQuickLaunchCBx->setObjectName("AddLinkToQuickLaunchCBx");
    AddLinkToStartCBx->setChecked(choices & 0x1);
    AddLinkToDeskTopCBx->setChecked(choices & 0x2);
    // The desktops of Linux have no Quick Launch folder.
    AddLinkToQuickLaunchCBx->setChecked(false);
    // The box is still created, so the loops and Choices() can use all three pointers without a
    // null test; being hidden keeps AllBtnClick from ticking it.
    AddLinkToQuickLaunchCBx->hide();
    for (QCheckBox* box : {AddLinkToStartCBx, AddLinkToDeskTopCBx, AddLinkToQuickLaunchCBx}) column->addWidget(box);
    AllBtn = Button(QText("Выбрать все", "cSelectAll", "[setup]"), "AllBtn", this);
    NoneBtn = Button(QText("Снять все", "cDeselectAll", "[setup]"), "NoneBtn", this);
    column->addLayout(AllAndNone(AllBtn, NoneBtn));
    connect(AllBtn, &QPushButton::clicked, this, &TLinkBoxes::AllBtnClick);
    connect(NoneBtn, &QPushButton::clicked, this, &TLinkBoxes::NoneBtnClick);
}

uint8_t TLinkBoxes::Choices() const {
    return (AddLinkToStartCBx->isChecked() ? 0x1 : 0) | (AddLinkToDeskTopCBx->isChecked() ? 0x2 : 0) |
           (AddLinkToQuickLaunchCBx->isChecked() ? 0x4 : 0);
}

void TLinkBoxes::AllBtnClick() {
    for (QCheckBox* box : {AddLinkToStartCBx, AddLinkToDeskTopCBx, AddLinkToQuickLaunchCBx})
        if (!box->isHidden()) box->setChecked(true);
}

void TLinkBoxes::NoneBtnClick() {
    for (QCheckBox* box : {AddLinkToStartCBx, AddLinkToDeskTopCBx, AddLinkToQuickLaunchCBx}) box->setChecked(false);
}

// The product name is moved into the member, so code in this body has to read productName_ and not
// the parameter.
TGroupChooser::TGroupChooser(const std::string& group, std::string productName, QWidget* parent)
    : QWidget(parent), productName_(std::move(productName)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    PathEdit = new QLineEdit(QString::fromStdString(group), this);
    PathEdit->setObjectName("PathEdit");
    GroupLbx = new QListWidget(this);
    GroupLbx->setObjectName("GroupLbx");
    GroupLbx->setSortingEnabled(true);
    for (const std::string& name : ListProgramGroups()) GroupLbx->addItem(QString::fromStdString(name));
    column->addWidget(PathEdit);
    column->addWidget(GroupLbx, 1);
    // Reacts to mouse clicks; moving through the list with the keyboard leaves the name in
    // PathEdit alone.
    connect(GroupLbx, &QListWidget::itemClicked, this, &TGroupChooser::GroupLbxClick);
}

// Returns the text as it stands in the edit, untrimmed and possibly empty.
std::string TGroupChooser::Group() const { return PathEdit->text().toStdString(); }

// Replaces the whole name instead of adding to it, so clicking one group after another does not
// nest them. With the product MovraFax, a click on Office gives "Office\MovraFax".
void TGroupChooser::GroupLbxClick(QListWidgetItem* item) {
    if (item) PathEdit->setText(item->text() + "\\" + QString::fromStdString(productName_));
}

}  // namespace kxinstall

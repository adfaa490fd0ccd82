/*
 * Builds the frame of the dialog and leads the ways of leaving it through one question. The close
 * button and Escape end up in closeEvent and reject, which call the derived class's CancelBtnClick
 * as long as ending_ is false. EndWizard sets ending_, and from then on both let the dialog go.
 * Back and Next are only made and placed here; their clicks are not connected.
 */
#include "install/common/wizard_window.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "install/common/installer_texts.h"
#include "install/common/wizard_picture.h"

namespace kxinstall {
namespace {

constexpr int kWidth = 499;
constexpr int kHeight = 348;
constexpr int kPanelHeight = 34;

QPushButton* PanelButton(const char* name, int x, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    // The top is 348 - 34 + 5 = 319, so a button ends at 342, inside the panel.
    button->setGeometry(x, kHeight - kPanelHeight + 5, 110, 23);
    return button;
}

}  // namespace

TWizardWindow::TWizardWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("TWizardDlg");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFixedSize(kWidth, kHeight);
    setFont(InterfaceFont());
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(0, 0, 164, kHeight - kPanelHeight);
    Image1->setPixmap(WizardPicture(164, kHeight - kPanelHeight));
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setGeometry(0, kHeight - kPanelHeight, kWidth, 2);
    CancelBtn = PanelButton("CancelBtn", 135, this);
    BackBtn = PanelButton("BackBtn", 275, this);
    NextBtn = PanelButton("NextBtn", 387, this);
    NextBtn->setDefault(true);
    // The virtual call happens at the click, when the derived object is complete.
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
}

void TWizardWindow::EndWizard(QWidget* page, int result) {
    // Set before done(), so that a close or reject from here on does not ask again.
    ending_ = true;
    if (page) page->hide();
    done(result);
}

void TWizardWindow::closeEvent(QCloseEvent* event) {
    if (ending_) {
        event->accept();
        return;
    }
    // Ignored first, so the window stays while the question is open; the answer ends it through
    // EndWizard.
    event->ignore();
    CancelBtnClick();
}

void TWizardWindow::reject() {
    if (ending_) QDialog::reject();
    else CancelBtnClick();
}

}  // namespace kxinstall

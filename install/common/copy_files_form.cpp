/*
 * A small fixed-size window that shows the progress of a copy run by its caller. SetStatus and
 * SetFile change a label and repaint at once, because a caller busy copying does not return to the
 * event loop. The window can be closed by the user only while mayClose is set.
 */
#include "install/common/copy_files_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

#include "client/common/paths.h"
#include "install/common/installer_texts.h"
#include "install/common/wizard_picture.h"

namespace kxinstall {

TCopyFilesForm::TCopyFilesForm(QWidget* parent) : QDialog(parent) {
    setObjectName("TCopyFilesForm");
    setWindowTitle("Copy Files");
    // CustomizeWindowHint drops the default title bar buttons, so only the title remains.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setFont(InterfaceFont());
    setFixedSize(361, 100);
    auto* grid = new QGridLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    // Plain text keeps Qt from reading characters such as < in a text as markup.
    Label1->setTextFormat(Qt::PlainText);
    Image = new QLabel(this);
    Image->setObjectName("Image");
    Image->setFixedSize(48, 48);
    Image->setPixmap(SuiteIcon(48));
    Label2 = new QLabel(this);
    Label2->setObjectName("Label2");
    Label2->setWordWrap(true);
    Label2->setTextFormat(Qt::PlainText);
    Label3 = new QLabel(this);
    Label3->setObjectName("Label3");
    Label3->setTextFormat(Qt::PlainText);
    Label3->hide();
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(Image, 1, 0, 2, 1);
    grid->addWidget(Label2, 1, 1);
    grid->addWidget(Label3, 2, 1);
    grid->addWidget(ProgressBar, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
}

void TCopyFilesForm::SetStatus(const QString& text) {
    Label2->setText(text);
    Repaint();
}

void TCopyFilesForm::SetFile(const std::string& path) {
    Label3->setText(QString::fromStdString(FitFileName(path, Label3->width() > 0 ? Label3->width() : 280)));
    Repaint();
}

void TCopyFilesForm::Repaint() {
    // Lets pending paint events through but holds back clicks and keys, so the user cannot trigger
    // anything in the middle of a copy step.
    if (isVisible()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

std::string TCopyFilesForm::FitFileName(const std::string& path, int width) const {
    const QFontMetrics metrics(Label3->font());
    const int measured = metrics.horizontalAdvance(QString::fromStdString(path + "WW"));
    if (measured <= width || measured <= 0) return path;
    // Scales the length by the average character width: 60 bytes measuring 400 pixels in a width
    // of 280 give 280 * 60 / 400 = 42. The "WW" above adds some margin, and the 64-bit product
    // cannot overflow for long paths.
    return kx::ShortenPath(path, static_cast<size_t>(static_cast<int64_t>(width) * static_cast<int64_t>(path.size()) / measured));
}

void TCopyFilesForm::closeEvent(QCloseEvent* event) {
    if (mayClose) event->accept();
    else event->ignore();
}

// Escape comes here without passing closeEvent, so the check is needed in both.
void TCopyFilesForm::reject() {
    if (mayClose) QDialog::reject();
}

}  // namespace kxinstall

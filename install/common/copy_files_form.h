// TCopyFilesForm: the progress window of the installer and the uninstaller: a status text beside
// the suite's picture, the file at work and a bar of the bytes copied (or the entries done). It
// refuses to close until its run lets it.
#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QProgressBar;

namespace kxinstall {

class TCopyFilesForm : public QDialog {
public:
    explicit TCopyFilesForm(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Image = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QProgressBar* ProgressBar = nullptr;

    bool mayClose = false;  // the copy-window-may-close flag

    void SetStatus(const QString& text);
    // The file line: the path fitted to the label's width.
    void SetFile(const std::string& path);
    void Repaint();

    // The path shortened until it and "WW" fit `width` pixels. The label shows plain text, so an
    // "&" needs no doubling.
    std::string FitFileName(const std::string& path, int width) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
};

}  // namespace kxinstall

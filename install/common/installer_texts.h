// The texts of the installer and the uninstaller: the language file of the LangINI unit, looked
// up by key and section header ("[setup]") with the built-in Russian text, and the message boxes
// whose captions and buttons speak the chosen language.
#pragma once

#include <QFont>
#include <QString>

#include <string>
#include <string_view>

#include "client/common/lang_ini.h"

namespace kxinstall {

// The language file of the run; the built-in texts until one is loaded.
kx::TLangFile& InstallerLang();
// Loads `path` as the language, or the built-in texts for an empty path.
void LoadInstallerLanguage(const std::string& path);

std::string Text(std::string_view def, std::string_view key, std::string_view header);
inline QString QText(std::string_view def, std::string_view key, std::string_view header) {
    return QString::fromStdString(Text(def, key, header));
}
// The text with its one "%s" filled.
std::string Format(std::string_view text, std::string_view value);

// Message box kinds (BoxCaptionText) and button sets of the installer's boxes.
enum TBoxType { kBoxWarning = 0, kBoxConfirm = 1, kBoxError = 2, kBoxInformation = 3 };
enum TBoxButtons { kButtonsOk, kButtonsYesNo, kButtonsYesNoRetry, kButtonsOkCancel };
std::string BoxCaptionText(int index);
std::string ButtonCaptionText(int index);

// ShowMessageBox: the box with the language's caption and buttons; the modal result of the
// button pressed (kx::mrOk, mrCancel, mrYes, mrNo, mrRetry).
int ShowMessageBox(const std::string& text, TBoxType type, TBoxButtons buttons);

// The interface font of the installer's windows (the system's newest: "Segoe UI"'s twin).
QFont InterfaceFont();
// The bold 15-pixel title of a page.
QFont TitleFont();

}  // namespace kxinstall

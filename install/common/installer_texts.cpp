/*
 * Supplies the wizards' texts, message boxes and fonts. Every text goes through Text, which asks
 * the single language object held by InstallerLang, so LoadInstallerLanguage changes what later
 * calls return. Strings already handed out are copies and keep the old language, so a window must
 * fetch its texts again after a change. ShowMessageBox builds its caption and buttons from the
 * same lookups at the moment it is called.
 */
#include "install/common/installer_texts.h"

#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"

namespace kxinstall {

kx::TLangFile& InstallerLang() {
    // Built on the first call and kept for the whole run. The initializer loads an empty path, so
    // Text can be used before any language is chosen.
    static kx::TLangFile lang = [] {
        kx::TLangFile file(kx::TLangFile::Build::Programs);
        file.LoadLangFile({});
        return file;
    }();
    return lang;
}

void LoadInstallerLanguage(const std::string& path) {
    InstallerLang().FreeLangFile();
    InstallerLang().LoadLangFile(path);
}

std::string Text(std::string_view def, std::string_view key, std::string_view header) {
    return InstallerLang().GetLangStringBySection(def, key, header);
}

std::string Format(std::string_view text, std::string_view value) { return kx::ReplacePercentS(text, {value}); }

std::string BoxCaptionText(int index) {
    switch (index) {
        case kBoxWarning: return Text("Предупреждение", "cSound6", "[movrafax]");
        case kBoxConfirm: return Text("Подтверждение", "cConfirm", "[movrafax]");
        case kBoxError: return Text("Ошибка", "cError", "[movrafax]");
        default: return Text("Информация", "cInformation", "[common]");
    }
}

// Indexes 0 to 2 carry "&", which marks the first letter as the shortcut in Qt captions; 4 to 6
// are the same words without it. An index outside 0 to 7 gives the retry caption, which is how 8
// reaches it.
std::string ButtonCaptionText(int index) {
    switch (index) {
        case 0: return "&" + Text("Да", "cYes", "[common]");
        case 1: return "&" + Text("Нет", "cNo", "[common]");
        case 2: return "&" + Text("OK", "cOk", "[common]");
        case 3: return Text("Отмена", "cCancel", "[common]");
        case 4: return Text("Да", "cYes", "[common]");
        case 5: return Text("Нет", "cNo", "[common]");
        case 6: return Text("OK", "cOk", "[common]");
        case 7: return Text("Отмена", "cCancel", "[common]");
        default: return Text("Повторить", "cRetry", "[setup]");
    }
}

int ShowMessageBox(const std::string& text, TBoxType type, TBoxButtons buttons) {
    // Indexed by TBoxType, so the order must follow that enum: kBoxError is 2 and picks
    // kx::mdError.
    static constexpr int kKinds[] = {kx::mdWarning, kx::mdConfirmation, kx::mdError, kx::mdInformation};
    kx::TMessageBoxRequest request{BoxCaptionText(type), text, kKinds[type], {}};
    switch (buttons) {
        case kButtonsOk: request.buttons = {{kx::mrOk, ButtonCaptionText(2)}}; break;
        case kButtonsYesNo: request.buttons = {{kx::mrYes, ButtonCaptionText(0)}, {kx::mrNo, ButtonCaptionText(1)}}; break;
        case kButtonsYesNoRetry:
            request.buttons = {{kx::mrYes, ButtonCaptionText(0)}, {kx::mrNo, ButtonCaptionText(1)},
                               {kx::mrRetry, ButtonCaptionText(8)}};
            break;
        case kButtonsOkCancel: request.buttons = {{kx::mrOk, ButtonCaptionText(2)}, {kx::mrCancel, ButtonCaptionText(3)}}; break;
    }
    return kx::ShowMessageBoxEx(request);
}

QFont InterfaceFont() {
    QFont font(QString::fromStdString(kx::GetUIFontName(6)));
    font.setPointSize(9);
    return font;
}

QFont TitleFont() {
    QFont font(QStringLiteral("Tahoma"));
    // A pixel size does not follow the screen's resolution setting, unlike the point size of
    // InterfaceFont.
    font.setPixelSize(15);
    font.setBold(true);
    return font;
}

}  // namespace kxinstall

// The keyboard path to the main window's menus: every menu title and command of the window's own
// gets a letter of its text, one per menu, underlined and reached with Alt (Alt+F, Alt+Ф), and F10
// opens the first menu. Entries the application tree adds (documents, programs) keep their texts.
#pragma once

#include <QString>

class QMenuBar;
class QWidget;

namespace movrafax {

// `text` with its accelerator on the first letter or digit not in `used` (lower case), which gets
// it; markers of an earlier call are dropped, a literal ampersand stays one.
QString WithAccelerator(const QString& text, QString& used);
// Gives the bar's titles and the window's own commands their accelerators, the titles none of the
// letters the window takes with Alt itself (`reserved`); run again after the texts change.
void SetMenuAccelerators(QMenuBar* bar, const QString& reserved);
// The front panel's own Alt keys: automatic reception, demonstration mode, the time mark and
// synchronous replay.
inline constexpr const char* kFrontPanelAltLetters = "adsv";
// F10 on `window` opens the bar's first menu.
void InstallMenuKey(QWidget* window, QMenuBar* bar);

}  // namespace movrafax

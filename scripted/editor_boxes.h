// The services every window of the script editor shares: its message boxes (captions and buttons
// in the user's language), the help topics, the window font, and the key filters of its numeric
// and touch-tone fields. Tests put doubles in place of the boxes and the help viewer.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <string_view>

#include "scripted/editor_texts.h"

class QLineEdit;
class QWidget;

namespace scripted {

// A language text for a caption.
inline QString Tx(std::string_view def, std::string_view key, std::string_view header) {
  return QString::fromStdString(Text(def, key, header));
}

enum TBoxKind { bkWarning = 0, bkError = 1, bkInformation = 2, bkConfirmation = 3 };
inline constexpr int kButtonYes = 1, kButtonNo = 2, kButtonOk = 4, kButtonCancel = 8;
// Modal results.
inline constexpr int kResultOk = 1, kResultCancel = 2, kResultYes = 6, kResultNo = 7;

// The titles of the four kinds of box: 0 warning, 1 confirmation, 2 error, 3 information.
std::string DialogTitle(int index);
// The button texts: 0 and 4 yes, 1 and 5 no, 2 and 6 OK, 3 and 7 cancel; 0 to 2 with their hot key.
std::string ButtonCaption(int index);

struct TBoxRequest {
  std::string caption;
  std::string text;
  TBoxKind kind = bkError;
  int buttons = kButtonOk;
};
using TBoxDouble = std::function<int(const TBoxRequest&)>;
// The double that answers in place of the user; an empty one brings the real boxes back.
TBoxDouble SetBoxDouble(TBoxDouble answer);

// Every message of the editor goes through here; the box's modal result.
int ShowMessageBox(const std::string& text, TBoxKind kind, int buttons);
inline void ShowError(const std::string& text) { ShowMessageBox(text, bkError, kButtonOk); }
// "Файл <path> не найден".
void ShowFileNotFound(const std::string& path);

// Opens the help at a topic: a context number ("168") or a topic name ("scr_play").
std::function<void(const std::string& topic)>& HelpTopicOpener();
void OpenHelpTopic(const std::string& topic);

// The file dialogs. The filter is written "Name (*.x, *.y)|*.x;*.y|..." and the default extension
// "*.x".
struct TFileDialogRequest {
  bool save = false;
  std::string folder;
  std::string fileName;
  std::string filter;
  std::string defaultExt;
};
using TFileDialogDouble = std::function<std::string(const TFileDialogRequest&)>;
TFileDialogDouble SetFileDialogDouble(TFileDialogDouble answer);
// The chosen full path; empty when cancelled. Saving asks before a file is overwritten.
std::string ChooseFile(QWidget* owner, const TFileDialogRequest& request);
// The filter as Qt's file dialog takes it: "Name (*.x *.y);;...".
QString QtFileFilter(std::string_view filter);

// The font the editor's windows are drawn in.
QString WindowFontName();

// The keys a field lets through; any other key leaves it read-only until the next allowed one,
// so that nothing else can be typed.
enum class TKeyFilterKind {
  Numeric,  // digits without Shift, Ctrl or Alt; Backspace and Delete
  Dtmf,     // and the keypad "*", and with Shift alone the "!", "#" and "*" of the keys 1, 3, 8
  Keypad,   // the touch-tone keys a caller has: as Dtmf, less the "!"
};
bool KeyAllowed(TKeyFilterKind kind, int key, Qt::KeyboardModifiers modifiers);
void InstallKeyFilter(QLineEdit* edit, TKeyFilterKind kind);

}  // namespace scripted

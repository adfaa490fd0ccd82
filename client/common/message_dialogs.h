// The programs' message boxes: warning, error, information and the yes-or-no question, each after
// the message-box event sound, centred on the main form when there is one. Tests put a double in
// place of the real box and answer for the user.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace kx {

enum TMsgDlgKind { mdWarning = 0, mdError = 1, mdInformation = 2, mdConfirmation = 3 };

// Modal results the boxes give.
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrRetry = 4;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;

// The form the boxes are centred on; none: the screen's centre.
extern QWidget* MainForm;
// True while a box is shown (the main window holds back what would cover it).
extern bool MessageBoxShown;

// Plays event sound 6, shows the box and returns its modal result: OK for kinds 0-2, Yes or No for
// kind 3; 1 when no box can be shown (no application).
int ShowMsgDlg(const std::string& text, int kind);
inline int ShowErrorMsg(const std::string& text) { return ShowMsgDlg(text, mdError); }
inline int ShowWarningMsg(const std::string& text) { return ShowMsgDlg(text, mdWarning); }
inline int ShowInfoMsg(const std::string& text) { return ShowMsgDlg(text, mdInformation); }
// 6 for Yes, 7 for No.
inline int AskYesNo(const std::string& text) { return ShowMsgDlg(text, mdConfirmation); }
// ShowMsgDlg under a caption of the caller's (a program whose boxes name their kind).
int ShowCaptionedMsgDlg(const std::string& caption, const std::string& text, int kind);

// A button of a box of its own set: the modal result it gives and its caption.
struct TMessageBoxButton {
  int result = mrOk;
  std::string caption;
};

// What a double sees of a box, and answers with a modal result in place of the user.
struct TMessageBoxRequest {
  std::string caption;
  std::string text;
  int kind = mdWarning;
  std::vector<TMessageBoxButton> buttons;  // empty: the kind's own (OK, or Yes and No)
};
// A box with the request's caption and buttons (the first is the default; Escape and the close
// box give the last): the result of the button pressed. Without a sound, as the installer's are.
int ShowMessageBoxEx(const TMessageBoxRequest& request);
using TMessageBoxDouble = std::function<int(const TMessageBoxRequest&)>;
// Returns the double it replaces; an empty function brings back the real boxes.
TMessageBoxDouble SetMessageBoxDouble(TMessageBoxDouble answer);

// The units without windows (user_message.h) tell the user through these boxes from now on.
void InstallMessageBoxSinks();

}  // namespace kx

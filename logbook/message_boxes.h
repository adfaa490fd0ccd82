// The log book window's message boxes: the shared boxes under a caption that names their kind
// ("Предупреждение", "Подтверждение", "Ошибка", "Информация"), with buttons in the user's
// language.
#pragma once

#include <string>

#include "client/common/message_dialogs.h"
#include "logbook/record_texts.h"

namespace logbook {

inline int LogBookMsgDlg(const std::string& text, int kind) {
  int captionKind = 0;
  switch (kind) {
    case kx::mdConfirmation: captionKind = 1; break;
    case kx::mdError: captionKind = 2; break;
    case kx::mdInformation: captionKind = 3; break;
    default: captionKind = 0; break;
  }
  return kx::ShowCaptionedMsgDlg(DialogCaptionText(captionKind), text, kind);
}
inline int LogBookWarning(const std::string& text) { return LogBookMsgDlg(text, kx::mdWarning); }
inline int LogBookError(const std::string& text) { return LogBookMsgDlg(text, kx::mdError); }
inline int LogBookInformation(const std::string& text) { return LogBookMsgDlg(text, kx::mdInformation); }
inline bool LogBookAsk(const std::string& text) { return LogBookMsgDlg(text, kx::mdConfirmation) == kx::mrYes; }

}  // namespace logbook

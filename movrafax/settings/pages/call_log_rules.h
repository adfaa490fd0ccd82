// UpdateCallLogPages: what the call registration pages offer for the current chip. Listening on
// the line needs the voice functions; the hang-up guard, the Caller ID request and the local
// phone's own detection exist only on some chips.
#pragma once

class QWidget;

namespace movrafax {

// `dialog` holds the pages; `voice` says whether the voice functions are used.
void UpdateCallLogPages(QWidget* dialog, bool voice);

}  // namespace movrafax

// The pages of how the line answers (reception, voice, Caller ID, speech, call registration),
// created for the dialog in the order they load and store, and tied to one another where one
// page's rules or values depend on another's.
#pragma once

#include <vector>

#include "movrafax/settings/pages/line_page.h"
#include "movrafax/settings/pages/snoop_mode.h"
#include "movrafax/settings/pages/voice_detect_page.h"

namespace movrafax {

struct TLinePages {
  std::vector<TSettingsPage*> pages;
  // The recognition page follows the voice functions the user switches on or off.
  TVoiceDetectPage* voiceDetect = nullptr;
};

// `context` gets the Caller ID kind from the page that chooses it.
TLinePages CreateLinePages(TPageContext& context, TSnoopMode& snoopMode, QWidget* parent);

}  // namespace movrafax

// Help of the main window: which help page a request opens. The pages are opened by the desktop's
// viewer (xdg-open), through the opener the suite's forms share.
#pragma once

#include <stdint.h>

#include <string>

namespace movrafax {

inline constexpr uint16_t kHelpContextPopup = 8;  // a control's "what is this" request

// Help pages the settings dialog opens by itself.
inline constexpr int kHelpVoiceDevices = 108;       // which device of the modem a call goes through
inline constexpr int kHelpCallRegistration = 210;   // call registration on a line shared with telephones

struct THelpRoute {
  bool handled = false;  // the default help call is suppressed
  int context = 0;       // the page of the help to show
  std::string topic;     // ... or the named topic
};
// The routing of ApplicationHelp: the pop-up requests of a few controls show their page as
// ordinary help; 900-902 jump to the speech topics; anything else is the default call.
THelpRoute RouteHelp(uint16_t command, int context);

// Opens the page of a request (the default call opens `context` as it stands). Always true.
bool ApplicationHelp(uint16_t command, int context);

}  // namespace movrafax

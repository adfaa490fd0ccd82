/*
 * Turns a help request into a page number and hands it to the opener shared by the suite's forms.
 * ApplicationHelp passes on just the route's context; the handled flag and the topic go no
 * further.
 */
#include "movrafax/main_help.h"

#include "client/common/gen_tips_box.h"

namespace movrafax {

THelpRoute RouteHelp(uint16_t command, int context) {
  THelpRoute route;
  switch (context) {
    case 196:
    case 210:
    case 212:
    case 215:
    case 217:
    case 231:
      if (command == kHelpContextPopup) {
        route.handled = true;
        route.context = context;
      }
      break;
    // The speech contexts route the same way for every command, and their context stays 0.
    case 900: route = {true, 0, "mid_TTSCallerInfo"}; break;
    case 901: route = {true, 0, "mid_TTSViaModem"}; break;
    case 902: route = {true, 0, "mid_UseTextAsVoice"}; break;
    default: break;
  }
  if (!route.handled) route.context = context;
  return route;
}

bool ApplicationHelp(uint16_t command, int context) {
  const THelpRoute route = RouteHelp(command, context);
  // The desktop's viewer knows neither context numbers nor topics: the help opens at its start.
  kx::TGenTipsBox::HelpOpener()(route.context);
  return true;
}

}  // namespace movrafax

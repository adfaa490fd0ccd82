#include "kxdrv32/core/engine_hooks.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/line_window.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/settings/engine_log.h"

// Telephony calls and lines are served by the telephony stand-in when it is there; without it a
// line has none to close.
TelephonyCloseCalls gTelephonyClose;

void ClosePortAndLine(LineContext* ctx, int what) {
  if (ModemDemoLine(ctx)) return;
  if (what & kCloseCallAndPort) {
    if (gTelephonyClose.dropCall) gTelephonyClose.dropCall(ctx, (what & kCloseTapiLine) != 0);
    if (ctx->modem.port) {
      if (ModemFullProtocol(ctx)) LogText(ctx, "Close Port");
      CloseModemPort(ctx);
    }
  }
  if ((what & kCloseTapiLine) && gTelephonyClose.closeLine) gTelephonyClose.closeLine(ctx);
  if (LineRecord* record = ctx->statusRecord) record->lamps &= ~(kLampTransmit | kLampReceive);
}

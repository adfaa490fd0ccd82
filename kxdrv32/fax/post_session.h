// The wait after a fax session while the user keeps the line: DTMF digits may still be sent and
// the call broken off by hand.
#pragma once

#include "kxdrv32/fax/fax_call.h"

namespace fax {

// Keeps the line while its record asks to wait for commands (at most 10 minutes), dialling the
// digits the user leaves. Returns `result`; the session's result and error command are as they
// were before the wait.
int WaitPostSessionCommands(FaxCall& call, int result);

}  // namespace fax

// The wait after a fax session while the user keeps the line: DTMF digits may still be sent and
// the call broken off by hand. And the answering script's say over the line after the session.
#pragma once

#include "kxdrv32/fax/fax_call.h"

namespace fax {

// Keeps the line while its record asks to wait for commands (at most 10 minutes), dialling the
// digits the user leaves. Returns `result`; the session's result and error command are as they
// were before the wait.
int WaitPostSessionCommands(FaxCall& call, int result);

// An answering script runs the call and goes on with it after the session: once the wait above
// returned `kept`, a call that went well, reached no fax or broke off stays up for the script.
bool ScriptGoesOn(FaxCall& call, int kept);

}  // namespace fax

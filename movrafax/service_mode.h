// The engine as the system's service: setting the service up is an administrator's action, asked
// of the suite's privileged helper; the main program runs the engine that way from its next start.
#pragma once

namespace movrafax {

// Asks the helper to install the engine's service, started at boot with `atBoot`, else on demand.
// True when it was done; otherwise the user has been told why (not allowed, not confirmed, the
// helper missing or failing).
bool WT_RequestServiceMode(bool atBoot);

}  // namespace movrafax

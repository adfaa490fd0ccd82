// The engine as the system's service KxDrv32 ("MovraFax Engine"): a systemd unit that starts
// "kxdrv32 /&service". The service runs without a display and without any window on a desktop,
// tells the service manager when its lines are served, and stops in order on SIGTERM: every
// line's job is ended, its log and log-book records written, before the process ends. A desktop
// start while the service is set up hands its command line to the running service engine.
#pragma once

#include <string_view>

// True for the command line of the service manager's start.
bool IsServiceStart(std::string_view commandLine);

// The service branch of the process entry: 2 this process ran as the service and has stopped;
// -1 it was started as the service but could not serve; 0 the service engine runs and takes the
// caller's command line; otherwise the result of installing and starting the service.
int RunAsService(std::string_view commandLine);

// Fills the engine's service calls (gService).
void InstallServiceCalls();

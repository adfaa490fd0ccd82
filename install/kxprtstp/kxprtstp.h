// kxprtstp: the fax printer's install library. On Linux the fax printer is the CUPS queue
// MovraFax (the suite's PPD, the rastertomovrafax filter and the movrafax: backend); the library
// adds and removes it through the CUPS administration commands and writes every step to
// kxprtstp.log. It never reads, sets or resets the default printer. The privileged helper
// kxelevation calls it; nobody else needs administrator rights for it.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KX_EXPORT __attribute__((visibility("default")))

// Adds the queue (replacing an older one of the name): 1 when the scheduler lists it afterwards,
// else 0. `parentWindow` is not used (nothing is shown).
KX_EXPORT int32_t PrinterInstallExEx(uint32_t parentWindow);
// Removes the queue: 1 when it is gone afterwards (or was never there), else 0.
KX_EXPORT int32_t PrinterDeleteEx(void);
// PrinterDeleteEx, then PrinterInstallExEx.
KX_EXPORT int32_t PrinterReInstall(void);

// The system services of the installer, each logged in kxprtstp.log.
// 1 when the process runs with root's rights (effective user 0) or as a member of the group sudo,
// else 0.
KX_EXPORT int32_t IsAdministrator(void);
// 0: there is no 32-bit emulation to detect.
KX_EXPORT int32_t IsWow64(void);
// Gives a folder the suite's access and no more: the service's data folder 3770 with the group
// movrafax (the group when it exists; root only), any other folder of the caller 0700. Never
// world-writable. 1 when done, else 0 (a missing folder, another's, a link).
KX_EXPORT int32_t GrantPermissions(const char* folder);
// Registry virtualisation has no meaning here: logs the key and returns.
KX_EXPORT void DisableVirtualize(const char* key);

#ifdef __cplusplus
}  // extern "C"
#endif

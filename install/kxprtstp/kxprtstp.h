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

#ifdef __cplusplus
}  // extern "C"
#endif

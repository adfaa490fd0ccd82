// The main program's link to the engine: each line's shared record "MovraFax_MMF<n>" attached
// and released, the window the engine posts to written into it, and the few commands of the main
// window itself. Every command goes through the one command sender (settings_store.h).
#pragma once

#include <stdint.h>

namespace movrafax {

// The page-view scale of the commands (the skin's scale; fixed until skins come).
inline constexpr int kDefaultViewScale = 5;

// Attaches line `line` when the engine has made its record, writing `mainWindow` where the engine
// posts its notices. True when the line is attached now.
bool OpenEngineRecord(int line, uint32_t mainWindow);
// Releases every attached line (the engine no longer reaches the window); with `endEngine`, " /e"
// is sent to the current line first.
void StopEngineAndDetach(bool endEngine);
// " /e" to the current line's engine in the records of the mode it was started in (the stored mode
// may already be the other, whose command would start an engine of that mode), then every line
// released.
void StopEngineOfModeAndDetach(bool serviceWide);
// " /g<scale>" to line 1: the engine starts with it when none runs.
void SendInitialViewCommand(int scale);
// The plain close: the engine is ended unless [MovraDrv] AlwaysInMemory keeps it.
void DetachOnClose();

}  // namespace movrafax

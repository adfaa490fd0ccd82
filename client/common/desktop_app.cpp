#include "client/common/desktop_app.h"

#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/wave_threads.h"

namespace kx {

TDesktopUnits::TDesktopUnits() : pump_(std::make_unique<platform::MessagePump>()) {
  UseSuiteDataAccess();
  InstallMessageBoxSinks();
  BindWaveExports();
}

}  // namespace kx

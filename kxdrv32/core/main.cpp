// kxdrv32: the engine process.
#include "kxdrv32/core/desktop/desktop_view.h"
#include "kxdrv32/core/run_loop.h"
#include "kxdrv32/core/service_mode.h"

int main(int argc, char** argv) {
  // The desktop part is made ready only once the engine knows it runs on a desktop with a display.
  OfferDesktopView(argc, argv);
  InstallServiceCalls();
  int exitCode = WinMain(CommandLineFromArguments(argc, argv));
  CloseDesktopView();
  return exitCode;
}

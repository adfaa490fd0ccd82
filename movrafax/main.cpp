// movrafax: the main program. One instance per user: a second start hands its arguments to the
// first, brings it to the front and ends.
#include <QApplication>

#include <string>
#include <vector>

#include "client/common/desktop_app.h"
#include "client/common/paths.h"
#include "client/common/product_names.h"
#include "movrafax/handover.h"
#include "movrafax/main_window.h"
#include "movrafax/settings/param_dialog.h"
#include "platform/lock/named_mutex.h"
#include "platform/msg/message_ids.h"
#include "platform/msg/msg.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  platform::SingleInstanceLock instance;
  if (!instance.Acquire("movrafax")) {
    kx::InitSuitePaths();
    if (!arguments.empty() && !movrafax::WriteHandover(arguments)) return 2;
    if (platform::WindowId first = platform::FindWindow("TKXForm1", kx::kProductTitle)) {
      if (!arguments.empty()) platform::PostMessage(first, movrafax::HandoverMessage(), 0, 0);
      platform::PostMessage(first, platform::WM_ACTIVATE, 1, 0);
    }
    return 0;
  }
  QApplication application(argc, argv);
  kx::TDesktopUnits units;
  movrafax::TKXForm1::OpenSettingsDialog = &movrafax::ShowSettingsDialog;
  movrafax::TKXForm1 form;
  if (!form.FormCreate(arguments)) return 1;
  form.show();
  return application.exec();
}

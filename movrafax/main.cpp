// movrafax: the main program. One instance per user: a second start brings the first to the front
// and ends.
#include <QApplication>

#include "client/common/desktop_app.h"
#include "client/common/product_names.h"
#include "movrafax/main_window.h"
#include "platform/lock/named_mutex.h"
#include "platform/msg/message_ids.h"
#include "platform/msg/msg.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  kx::TDesktopUnits units;
  platform::SingleInstanceLock instance;
  if (!instance.Acquire("movrafax")) {
    if (platform::WindowId first = platform::FindWindow("TKXForm1", kx::kProductTitle))
      platform::PostMessage(first, platform::WM_ACTIVATE, 1, 0);
    return 0;
  }
  movrafax::TKXForm1 form;
  if (!form.FormCreate()) return 1;
  form.show();
  return application.exec();
}

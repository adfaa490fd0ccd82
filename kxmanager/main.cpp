// kxmanager: the message manager.
#include <QApplication>

#include <string>
#include <vector>

#include "client/common/desktop_app.h"
#include "kxmanager/manager_main_form.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  QApplication application(argc, argv);
  kx::TDesktopUnits units;
  auto form = std::make_unique<kxmanager::TManagerMainForm>();
  if (!form->FormCreate(arguments)) return 1;
  form->show();
  const int code = application.exec();
  form.reset();
  return code;
}

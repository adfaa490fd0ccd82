// kxmanager: the message manager.
#include <QApplication>

#include <string>
#include <vector>

#include "client/common/desktop_app.h"
#include "client/common/help_switch.h"
#include "kxmanager/manager_main_form.h"

// The manual page lists the same switches.
constexpr std::string_view kUsage = R"kxusage(Usage: kxmanager [FILE]
The fax suite's message manager: the received and sent faxes and voice messages, their folders,
printing, export and forwarding.

  FILE           open the fax or message file FILE
  --help         print this text and end
)kxusage";

// Answers a help request before QApplication exists, so that no display is needed for it, then
// runs the form in Qt's event loop and returns the loop's code. A false FormCreate ends the
// program with 1 and no window shown.
int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (kx::PrintHelpWhenAsked(arguments, kUsage)) return 0;
  QApplication application(argc, argv);
  kx::TDesktopUnits units;
  auto form = std::make_unique<kxmanager::TManagerMainForm>();
  if (!form->FormCreate(arguments)) return 1;
  form->show();
  const int code = application.exec();
  // The form goes while the application object that its widgets need still exists.
  form.reset();
  return code;
}

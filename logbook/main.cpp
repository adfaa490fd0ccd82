// logbook: the log book viewer. With [Report] RunOneTime (the default) a second start brings the
// running window forward, on the journal shown last, and ends.
#include <QApplication>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "client/common/desktop_app.h"
#include "client/common/help_switch.h"
#include "client/common/ini_file.h"
#include "client/common/paths.h"
#include "logbook/library_binding.h"
#include "logbook/logbook_messages.h"
#include "logbook/main_window_lb.h"
#include "platform/binder/binder.h"
#include "platform/msg/msg.h"

namespace {

// The running instance's window; it may still be making it, so it is looked for a little while.
platform::WindowId RunningWindow() {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (platform::WindowId window = platform::FindWindow(logbook::kLogBookWindowClass)) return window;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return 0;
}

// Another instance of this program runs: its window is told to come forward. False when no
// window of it can be reached (another user's desktop, say): then this one opens its own.
bool HandOverToRunningInstance() {
  kx::InitSuitePaths();
  const std::string dataPath = kx::IsDirectory(kx::DataPath) ? kx::DataPath : kx::ProgramPath;
  if (!kx::TIniFile(dataPath + "movrafax.ini").ReadBool("Report", "RunOneTime", true)) return false;
  const std::string self = platform::ProgramFolder() + "/logbook";
  if (logbook::OtherInstance(kx::ProgramPath, self) == 0) return false;
  const platform::WindowId running = RunningWindow();
  if (!running) return false;
  platform::PostMessage(running, logbook::WM_LOGBOOK_ACTIVATE, 0, 0);
  platform::SetForegroundWindow(running);
  return true;
}

}  // namespace

// The manual page lists the same switches.
constexpr std::string_view kUsage = R"kxusage(Usage: movrafax-logbook
The fax suite's log book viewer: every session the engine held, with its marks and the commands to
send again, forward or view.

  --help         print this text and end
)kxusage";

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (kx::PrintHelpWhenAsked(arguments, kUsage)) return 0;
  if (HandOverToRunningInstance()) return 0;
  QApplication application(argc, argv);
  kx::TDesktopUnits units;
  auto form = std::make_unique<logbook::TMainWindowLB>();
  if (!form->FormCreate(arguments)) return 1;
  form->show();
  const int code = application.exec();
  form.reset();
  return code;
}

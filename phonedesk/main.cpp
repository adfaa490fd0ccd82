// phonedesk: the phone book. One window per user: a second start brings the running window to
// the front, handing it the book file it was started with, and ends.
#include <QApplication>

#include <filesystem>
#include <string>
#include <vector>

#include "client/common/desktop_app.h"
#include "client/common/help_switch.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "phonedesk/main_form.h"
#include "phonedesk/start_arguments.h"
#include "platform/msg/msg.h"

namespace {

// The running window of this user, with exactly this start's caption.
platform::WindowId RunningWindow(const std::string& caption) {
  for (platform::WindowId window : platform::FindWindows(phonedesk::kWindowClass, caption))
    if (platform::GetWindowText(window) == caption) return window;
  return 0;
}

}  // namespace

// The manual page lists the same switches.
constexpr std::string_view kUsage = R"kxusage(Usage: movrafax-phonedesk [BOOK | CODE]
The fax suite's phone book.

  BOOK           open the phone book file BOOK
  CODE           start for another program: 8 to pick addressees for the send wizard, 9 or 99 for the schedule
  --help         print this text and end
)kxusage";

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (kx::PrintHelpWhenAsked(arguments, kUsage)) return 0;
  const phonedesk::TStartArguments start =
      phonedesk::ParseStartArguments(arguments, [](const std::string& path) { return kx::FileExists(path); });
  kx::InitSuitePaths();
  kx::MainIni = std::make_unique<kx::TIniFile>(kx::DataPath + "movrafax.ini");
  kx::InitLanguage(*kx::MainIni, kx::DataPath);
  if (kx::ReadIniBool("Spr", "sTwoPhonebook", true)) {
    if (const platform::WindowId running = RunningWindow(phonedesk::Tfm1::Caption())) {
      if (!start.bookFile.empty()) {
        std::error_code error;
        const std::string book = std::filesystem::absolute(start.bookFile, error).string();
        kx::MainIni->WriteString("Spr", "ToPhonedesk", error ? start.bookFile : book);
        platform::PostMessage(running, phonedesk::WM_OPEN_BOOK_REQUEST, 0, 0);
      } else {
        platform::PostMessage(running, phonedesk::WM_RESTORE_INSTANCE, 0, 0);
      }
      platform::SetForegroundWindow(running);
      return 0;
    }
  }
  QApplication application(argc, argv);
  kx::TDesktopUnits units;
  auto form = std::make_unique<phonedesk::Tfm1>();
  if (!form->FormCreate(start)) return 1;
  form->show();
  const int code = application.exec();
  form.reset();
  return code;
}

// movrafax: the main program. One instance per user: a second start hands its arguments to the
// first, brings it to the front and ends.
#include <QApplication>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "client/common/desktop_app.h"
#include "client/common/ini_file.h"
#include "client/common/lang_unit.h"
#include "client/common/message_files.h"
#include "client/common/paths.h"
#include "client/common/product_names.h"
#include "movrafax/command_line_help.h"
#include "movrafax/document_printing.h"
#include "movrafax/handover.h"
#include "movrafax/main_window.h"
#include "movrafax/splash_window.h"
#include "movrafax/send_wizard/send_dialog.h"
#include "movrafax/settings/param_dialog.h"
#include "platform/binder/binder.h"
#include "platform/lock/named_mutex.h"
#include "platform/msg/message_ids.h"
#include "platform/msg/msg.h"
#include "platform/signals/signals.h"

namespace {

constexpr int kStopWatchMs = 100;

// Only a send is checked, with the user's language and kxcore32 to read its document.
std::string CommandLineSendFault(const std::vector<std::string>& arguments) {
  if (!movrafax::IsSendCommand(arguments)) return {};
  kx::InitSuitePaths();
  kx::InitLanguage(kx::TIniFile(kx::DataPath + "movrafax.ini"), kx::DataPath);
  static platform::SharedLibrary core;
  if (core.Load(platform::ProgramFolder() + "/" + platform::SharedLibraryFileName("kxcore32")))
    kx::BindDocumentExports(core);
  return movrafax::SendSwitchFault(arguments);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (movrafax::IsHelpRequest(arguments)) {
    std::fputs(movrafax::CommandLineHelp().c_str(), stdout);
    return 0;
  }
  // A send from the command line that cannot go says so here, where its caller sees it, and ends
  // with 2; a running window still gets it and shows its own box for the document.
  const std::string fault = CommandLineSendFault(arguments);
  if (!fault.empty()) std::fprintf(stderr, "movrafax: %s\n", fault.c_str());
  platform::SingleInstanceLock instance;
  if (!instance.Acquire("movrafax")) {
    kx::InitSuitePaths();
    if (!arguments.empty() && !movrafax::WriteHandover(arguments)) return 2;
    if (platform::WindowId first = platform::FindWindow("TKXForm1", kx::kProductTitle)) {
      if (!arguments.empty()) platform::PostMessage(first, movrafax::HandoverMessage(), 0, 0);
      platform::PostMessage(first, platform::WM_ACTIVATE, 1, 0);
    }
    return fault.empty() ? 0 : 2;
  }
  if (!fault.empty()) return 2;
  QApplication application(argc, argv);
  // The end of the desktop session (SIGTERM, SIGHUP) closes the window as its close command does:
  // the line is released, the engine told and the shared blocks removed. Caught from here on, so
  // that a stop during the start-up still reaches the engine once the window stands.
  static int32_t stopWord = 0;
  platform::StopOnTerminate(&stopWord);
  kx::TDesktopUnits units;
  movrafax::TKXForm1::OpenSettingsDialog = &movrafax::ShowSettingsDialog;
  auto* splash = new movrafax::TSplashAtStart(platform::ProgramFolder(), &application);
  movrafax::TKXForm1 form;
  movrafax::TSendDialog::OpenDefaultJobSettings = [&form](QWidget* wizard) {
    movrafax::TParamDialog dialog(form, wizard);
    dialog.Execute(1);
  };
  if (movrafax::TTitleBox* box = splash->Box())
    form.OnSplashText = [box](const std::string& text) { box->SetStatusText(text); };
  if (!form.FormCreate(arguments)) return 1;
  form.OnSplashText = {};
  form.show();
  QTimer stopWatch;
  QObject::connect(&stopWatch, &QTimer::timeout, &form, [&form, &splash] {
    if (splash && splash->Tick()) {
      splash->deleteLater();
      splash = nullptr;
    }
    if (std::atomic_ref<int32_t>(stopWord).exchange(0) != 0) form.close();
  });
  stopWatch.start(kStopWatchMs);
  return application.exec();
}

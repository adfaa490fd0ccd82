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
#include "client/common/help_switch.h"
#include "client/common/ini_file.h"
#include "client/common/lang_unit.h"
#include "client/common/message_files.h"
#include "client/common/paths.h"
#include "client/common/product_names.h"
#include "client/common/program_launch.h"
#include "movrafax/document_printing.h"
#include "movrafax/handover.h"
#include "movrafax/main_window.h"
#include "movrafax/splash_window.h"
#include "movrafax/startup_steps.h"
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

// The manual page lists the same switches.
constexpr std::string_view kUsage = R"kxusage(Usage: movrafax [FILE | START FORM] [SWITCH...]
The fax suite's main program: its lines, keys and send wizard. One instance runs for each user: a
second start hands its command line to the first and ends.

Start forms:
  FILE           send FILE (a document that is no fax or message file is printed to the fax printer first)
  /D             start in the demonstration mode
  /S             open the send wizard for the last addressee
  /S1            send again to the last addressee
  /S2            send the last document again
  /> [PAGE]      forward the last fax, from page PAGE
Switches (names in any case; a switch text may also come from a running program):
  /A             take the call on the current line now
  /A0            automatic answering as it was last
  /A1[+|-]       automatic answering on (off with -); /AUTO is the same
  /A1:RINGS      answer after RINGS rings (1 to 100)
  /AON[+|-]      the caller ID answer part on or off; /CID is the same
  /AAC           hand a call off: C is - (never), 1, 2, D or F
  /AS[-]         the automatic scheduling mode on or off
  /B             break the current line's session
  /C:TEXT        the company of the addressee
  /CONCL[+|-]    the concluding reply on or off
  /CONCL:FILE    the concluding reply's sound file
  /CLOSE         close the program; the engine stops unless it stays in memory
  /E:FILE        run the switch lines of FILE (a file of the user's that nobody else may write)
  /F:FILE        the document to send
  /GR[+|-]       the greeting answer part on or off
  /GR:FILE       the greeting's sound file
  /GRFX[+|-]     the fax greeting on or off
  /GRFX:FILE     the fax greeting's sound file
  /GRVM[+|-]     the voice greeting on or off
  /GRVM:FILE     the voice greeting's sound file
  /H             minimise the window
  /INIT:TEXT     the modem's initialisation string
  /MS[-]         the mode of sending into an established connection on or off
  /N1:TEXT       the first of four name parts of the addressee (/N2:, /N3:, /N4: the others)
  /PFL:FILE      restore the settings profile FILE
  /POLL[+|-]     polling on or off
  /POLL:FILE     the document that a polling caller receives
  /R[-]          receive a fax now; the program closes after it (stays with -)
  /RINGS:N       answer after N rings
  /RECON         start recording from the line
  /RECOFF        stop recording from the line
  /REC[+|-]      the record-message answer part on or off
  /SM            send the /F: document to the /T: number, asking first
  /SA            send the /F: document to the /T: number at once
  /SCRPT:FILE    the line's answering script
  /SOUND[+|-]    a sound after each send on or off
  /SPEAKAON[+|-] speak the caller's number on or off; /SPEAKCID is the same
  /T:NUMBER      the number to send to
  /TD:NUMBER     dial NUMBER for a voice call
  /U[+|-|0|1|2|3] close: + or 1 stopping the engine, - or 0 leaving it running, 2 or 3 receive when ready
  --help         print this text and end
  -h             the same as --help
  /?             the same as --help
)kxusage";

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (kx::PrintHelpWhenAsked(arguments, kUsage)) return 0;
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
  movrafax::FaxPrinterInstaller = [] { kx::RunProgram(movrafax::FaxPrinterInstallCommand(), kx::kShowNormal); };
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

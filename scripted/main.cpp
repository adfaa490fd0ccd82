// scripted: the script editor. With [ScriptEd] JustOne a second start hands its file to the
// editor already running and ends.
#include <QApplication>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/common/desktop_app.h"
#include "client/common/help_switch.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/product_names.h"
#include "client/common/program_launch.h"
#include "platform/binder/binder.h"
#include "scripted/editor_texts.h"
#include "scripted/main_form.h"

// The manual page lists the same switches.
constexpr std::string_view kUsage = R"kxusage(Usage: movrafax-scripted [FILE [LINE]]
The fax suite's editor of answering scripts.

  FILE           open the answering script FILE
  LINE           with FILE: go to line LINE
  --help         print this text and end
)kxusage";

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  // Help is answered before the suite's paths and settings are set up, so it does not depend on
  // them.
  if (kx::PrintHelpWhenAsked(arguments, kUsage)) return 0;
  kx::InitSuitePaths();
  kx::MainIni = std::make_unique<kx::TIniFile>(kx::DataPath + "movrafax.ini");
  scripted::TEditorStart start = scripted::ParseEditorArguments(arguments);
  std::error_code error;
  // The path is made absolute here because the editor already running may have another working
  // directory; a/../b.kxa under /work becomes /work/b.kxa. With no file given it stays an empty
  // string.
  if (!start.file.empty()) start.file = std::filesystem::absolute(start.file, error).lexically_normal().string();

  if (kx::ReadIniBool("ScriptEd", "JustOne", false)) {
    if (const kx::TWindowId running = kx::FindAppWindow(scripted::kEditorWindowClass, kx::kProductTitle)) {
      if (!start.file.empty()) {
        // The name goes into the ini before the message is posted, since ReopenScript() reads it
        // from there when the message arrives.
        kx::MainIni->WriteString("ScriptEd", "ReOpen", start.file);
        platform::PostMessage(running, scripted::WM_REOPEN_SCRIPT, 0, 0);
      }
      platform::SetForegroundWindow(running);
      return 0;
    }
  }

  // Created once it is clear that this start stays; one that hands over has already ended above.
  QApplication application(argc, argv);
  kx::TDesktopUnits units;
  std::filesystem::create_directories(kx::ResolvePathNoCase(kx::DataPath, "Service"), error);
  // Must come before the form, whose constructor sets its captions from the loaded texts.
  scripted::LoadSuiteLanguage();
  // kxcore32 tells the version class the window font follows; it stays loaded.
  static platform::SharedLibrary kxcore32;
  if (kxcore32.Load(kx::ProgramPath + platform::SharedLibraryFileName("kxcore32")))
    kx::WinVersion = kx::WinVersionOf(kxcore32);

  auto form = std::make_unique<scripted::TScriptEdMainForm>(start);
  kx::MainForm = form.get();
  form->show();
  const int code = application.exec();
  // The global pointer is cleared before the window it points to is destroyed, and the window goes
  // while the QApplication still exists.
  kx::MainForm = nullptr;
  form.reset();
  return code;
}

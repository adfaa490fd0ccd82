// kxprint: windowless; prints the print jobs waiting in the data folder's Spool folder and ends.
#include <QApplication>

#include <cstdio>
#include <memory>

#include "client/common/help_switch.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "kxmanager/manager_libraries.h"
#include "kxmanager/print_spool.h"

constexpr std::string_view kUsage = R"kxusage(Usage: kxprint
Prints the fax print jobs the suite leaves in the Spool folder of its data folder, each on its
printer, and ends. The suite starts it; it takes no arguments.

  --help         print this text and end
)kxusage";

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (kx::PrintHelpWhenAsked(arguments, kUsage)) return 0;
  // It opens no window and may run where there is no display, as under the engine's service.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  kx::UseSuiteDataAccess();
  kx::InitSuitePaths();
  kx::MainIni = std::make_unique<kx::TIniFile>(kx::DataPath + "movrafax.ini");
  const kxmanager::TBindResult bound = kxmanager::BindManagerLibraries(kx::ProgramPath);
  for (const std::string& report : bound.reports) std::fprintf(stderr, "kxprint: cannot load %s\n", report.c_str());
  if (!bound.canRun) return 1;
  const kxmanager::TSpoolRun run = kxmanager::RunPrintSpool(kx::DataPath);
  kxmanager::FreeManagerLibraries();
  return run.waiting > 0 ? 2 : 0;
}

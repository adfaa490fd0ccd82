#include "logbook/notices.h"

#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/program_launch.h"
#include "shared_records/line_record.h"
#include "logbook/library_binding.h"
#include "logbook/logbook_messages.h"
#include "platform/msg/msg.h"

namespace logbook {

bool PostToMainProgram(const std::string& programTitle, uint32_t message, uint64_t wParam, bool activate) {
  const platform::WindowId window = kx::FindAppWindow(kMainProgramWindowClass, programTitle);
  if (!window) return false;
  platform::PostMessage(window, message, wParam, 0);
  if (activate) platform::SetForegroundWindow(window);
  return true;
}

bool TryOpenInRunningManager(const std::string& path, bool voice) {
  const platform::WindowId window = platform::FindWindow(kManagerWindowClass);
  if (!window) return false;
  if (kx::MainIni) kx::MainIni->WriteString("View", "OpenFile", path);
  platform::PostMessage(window, WM_OPEN_VIEW_FILE, voice ? 1 : 0, 0);
  platform::SetForegroundWindow(window);
  return true;
}

int OpenInManager(const std::string& programFolder, const std::string& path, bool voice) {
  if (TryOpenInRunningManager(path, voice)) return 0;
  std::vector<std::string> argv = {kx::IncludeTrailingBackslash(programFolder) + "kxmanager", path};
  if (voice) argv.push_back("/s");
  return kx::RunProgram(argv, kx::kShowNormal);
}

bool ClearEngineBlink() {
  if (!Exports.KXOpenFileMapping || !Exports.KXCloseFileMapping) return false;
  void* view = nullptr;
  const uint32_t mapping = Exports.KXOpenFileMapping(LineRecordName(1, false).c_str(), &view);
  if (!mapping) return false;
  const platform::WindowId engine = view ? static_cast<const LineRecord*>(view)->engineWindow : 0;
  const bool posted = engine != 0 && platform::IsWindow(engine) &&
                      platform::PostMessage(engine, WM_CLEAR_NEW_BLINK, 0, 0);
  Exports.KXCloseFileMapping(mapping);
  return posted;
}

}  // namespace logbook

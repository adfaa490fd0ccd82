#include "movrafax/engine_autostart.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "client/common/paths.h"
#include "client/common/program_launch.h"
#include "client/common/record_file.h"
#include "movrafax/library_binding.h"
#include "movrafax/program_settings.h"
#include "platform/service/systemd_service.h"

namespace movrafax {

namespace fs = std::filesystem;

namespace {

constexpr int kServiceAtBoot = 2, kServiceOnDemand = 3;

// Blanks and the characters the Exec key reserves are escaped, so any program folder works.
std::string ExecQuoted(const std::string& path) {
  std::string out = "\"";
  for (char c : path) {
    // The key's string escape doubles the backslash of the quoting rule.
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += "\\\\";
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string StartupShortcutFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  const std::string folder = config && *config ? config : std::string(home ? home : "") + "/.config";
  return folder + "/autostart/MovraDrv.desktop";
}

bool WT_StartupShortcut(int mode) {
  const std::string file = StartupShortcutFile();
  std::error_code error;
  const std::string engine = fs::absolute(kx::ProgramPath + "kxdrv32", error).lexically_normal().string();
  if (mode == 3) {
    // Only this installation's entry: another installation's engine keeps its own.
    std::string text;
    if (!kx::ReadWholeFile(file, text) || text.find("\nExec=" + ExecQuoted(engine) + "\n") == std::string::npos)
      return true;
    return fs::remove(file, error);
  }
  if (mode != 2) return true;
  std::ostringstream entry;
  entry << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=MovraDrv\n"
        << "Comment=Fax and voice engine\n"
        << "Exec=" << ExecQuoted(engine) << "\n"
        << "Terminal=false\n"
        << "NoDisplay=true\n"
        << "X-GNOME-Autostart-enabled=true\n";
  fs::create_directories(fs::path(file).parent_path(), error);
  return kx::ReplaceFileAtomically(file, entry.str());
}

void WT_ApplyEngineAutostart() {
  if (!Settings.ServiceMode) {
    WT_StartupShortcut(Settings.AutoRun ? 2 : 3);
    return;
  }
  if (platform::CanManageServices()) {
    if (Core.ChangeKXServiceConfig)
      Core.ChangeKXServiceConfig("KxDrv32", Settings.AutoRun ? kServiceAtBoot : kServiceOnDemand, 0, 0, 0);
    return;
  }
  // A start type that is already the one wanted asks for no administrator's password.
  if (platform::QueryServiceStartType("KxDrv32") == (Settings.AutoRun ? kServiceAtBoot : kServiceOnDemand)) return;
  // Without the right to change services the privileged helper does it, once the user agrees.
  kx::RunProgram(ServiceStartTypeCommand(Settings.AutoRun), kx::kShowNormal);
}

std::vector<std::string> ServiceStartTypeCommand(bool atBoot) {
  return {"pkexec", kx::ProgramPath + "kxelevation", "service-start-type", atBoot ? "auto" : "demand"};
}

std::string WT_GetAppPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return "";
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    const std::string file = folder + "/" + name;
    std::error_code error;
    if (fs::is_regular_file(file, error) && access(file.c_str(), X_OK) == 0) return file;
  }
  return "";
}

}  // namespace movrafax

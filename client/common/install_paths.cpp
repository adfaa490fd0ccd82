// The folders of the installation, through the registry stand-in.
#include "client/common/ini_file.h"
#include "client/common/paths.h"
#include "platform/binder/binder.h"
#include "platform/paths/data_access.h"
#include "platform/registry/registry.h"

namespace kx {

// The suite's path getters below read through this wrapper, where an empty string means that no
// folder is set.
std::string ReadRegString(std::string_view keyPath, std::string_view valueName) {
  return platform::ReadRegString(keyPath, valueName);
}

bool WriteRegString(std::string_view keyPath, std::string_view valueName, std::string_view text) {
  // The stand-in has no keys without values: making only the key has nothing to do.
  if (valueName.empty()) return true;
  return platform::WriteRegString(keyPath, valueName, text);
}

std::string GetProgramPath() {
  std::string path = ReadRegString(kSuiteRegistryKey, "Path");
  // An empty path stays empty instead of becoming a lone separator, because SuiteProgramFolder
  // tests for it to choose its fallback.
  return path.empty() ? path : IncludeTrailingBackslash(path);
}

std::string GetDataPath() {
  std::string path = ReadRegString(kSuiteRegistryKey, "DataPath");
  return path.empty() ? path : IncludeTrailingBackslash(path);
}

std::string GetMessagePath() { return GetDataPath(); }

std::string SuiteProgramFolder() {
  std::string path = GetProgramPath();
  return path.empty() ? IncludeTrailingBackslash(platform::ProgramFolder()) : path;
}

// Unlike GetDataPath, this falls back to the platform's data folder when the registry names none.
std::string SuiteDataFolder() {
  std::string path = GetDataPath();
  return path.empty() ? IncludeTrailingBackslash(platform::GetMovraFolders(false).data) : path;
}

// Fills the globals that the language and library code read, so it belongs before InitLanguage.
// MessagePath copies DataPath and therefore comes last.
void InitSuitePaths() {
  ProgramPath = SuiteProgramFolder();
  DataPath = SuiteDataFolder();
  MessagePath = DataPath;
}

void UseSuiteDataAccess() { platform::UseDataAccess(platform::DataFolderAccess(SuiteDataFolder())); }

// A library that is not loaded and one without the export give the same value; a real version is
// cut to its low 16 bits.
uint16_t WinVersionOf(const platform::SharedLibrary& kxcore32) {
  if (!kxcore32.loaded()) return kWinVersionUnbound;
  auto* getVerEx = kxcore32.Bind<GetVerExFn>("GetVerEx");
  return getVerEx ? static_cast<uint16_t>(getVerEx()) : kWinVersionUnbound;
}

bool IsServiceMode(uint16_t winVersion, const TIniFile* settings) {
  // The null test comes first, so `settings` may be null. A missing NTService reads as 1, which
  // gives false.
  return settings && winVersion > 2 && settings->ReadInteger("MovraDrv", "NTService", 1) == 3;
}

}  // namespace kx

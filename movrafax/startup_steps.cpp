#include "movrafax/startup_steps.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "client/common/ini_file.h"
#include "client/common/paths.h"
#include "client/common/printers.h"
#include "client/common/product_names.h"
#include "client/common/text_utils.h"
#include "platform/shm/shared_memory.h"

namespace movrafax {

bool FaxPrinterAvailable = false;

namespace {

constexpr const char* kMainMappingName = "MovraFax_mainMMF";
constexpr size_t kMainMappingSize = 404;

platform::SharedMemory& MainMapping() {
  static platform::SharedMemory mapping;
  return mapping;
}

}  // namespace

std::string ResolveDataFolder(const std::string& programFolder, const std::string& registryDataFolder) {
  const std::string mainIni = programFolder + "main.ini";
  if (!kx::FileExists(mainIni)) return registryDataFolder;
  std::string folder = kx::TIniFile(mainIni).ReadString("Path", "DataPath", "");
  folder = folder.empty() ? programFolder : kx::IncludeTrailingBackslash(folder);
  if (folder != registryDataFolder) kx::WriteRegString(kx::kSuiteRegistryKey, "DataPath", folder);
  return folder;
}

bool OpenMainMapping(uint32_t window) {
  platform::SharedMemory& mapping = MainMapping();
  int error = 0;
  if (mapping.Create(kMainMappingName, kMainMappingSize, &error)) {
    std::memcpy(mapping.data(), &window, sizeof window);
    return true;
  }
  return error == EEXIST;
}

void CloseMainMapping() { MainMapping() = platform::SharedMemory(); }

uint32_t MainMappingWindow() {
  platform::SharedMemory reader;
  if (!reader.Open(kMainMappingName) || reader.size() < sizeof(uint32_t)) return 0;
  uint32_t window = 0;
  std::memcpy(&window, reader.data(), sizeof window);
  return window;
}

bool FaxPrinterInstalled() {
  std::vector<std::string> printers;
  kx::ListPrinters(printers);
  return std::find(printers.begin(), printers.end(), std::string(kx::kFaxPrinterQueue)) != printers.end();
}

}  // namespace movrafax

/*
 * Holds separate steps of the program's start: settling the data folder, publishing the main
 * window's number in shared memory, offering to install the fax printer, and refreshing stored
 * settings. The mapping is kept in one static object, which OpenMainMapping fills and
 * CloseMainMapping empties, while MainMappingWindow reads it by name through an object of its own.
 * FaxPrinterAvailable must have its value before WT_OfferFaxPrinter runs.
 */
#include "movrafax/startup_steps.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "client/common/date_time.h"
#include "client/common/ini_file.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/printers.h"
#include "client/common/product_names.h"
#include "client/common/text_utils.h"
#include "movrafax/library_binding.h"
#include "movrafax/settings_store.h"
#include "movrafax/state_records.h"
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

// When main.ini exists it wins over the registry, and an empty DataPath means the program folder.
// The result is written back if it differs as text, so a registry value lacking the trailing
// separator is rewritten too. `programFolder` must end in a separator.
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
  // A name already taken counts as success, but the window number is not written, so the first
  // holder's stays readable.
  return error == EEXIST;
}

void CloseMainMapping() { MainMapping() = platform::SharedMemory(); }

uint32_t MainMappingWindow() {
  platform::SharedMemory reader;
  // 0 stands for no mapping, or one too small to hold a number.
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

std::vector<std::string> FaxPrinterInstallCommand() {
  // Separate arguments, so a program path with spaces needs no quoting; pkexec asks for the higher
  // rights.
  return {"pkexec", kx::ProgramPath + "kxelevation", "printer-reinstall"};
}

void WT_OfferFaxPrinter(const std::function<void(const std::string&)>& splash) {
  // A user who answered No once is not asked at every start again.
  if (FaxPrinterAvailable || !FaxPrinterInstaller || !kx::ReadIniBool("History", "AskPrinterInstall", true)) return;
  splash(kx::GetLangConst("Установка \"виртуального принтера\"...", "cPrinterInstall", kx::lsSetup));
  const std::string question = kx::ReplacePercentS(
      kx::GetLangConst("Виртуальный принтер %s не установлен. Установить?", "mesNoKXPrinter", kx::lsMovraFax),
      {std::string(kx::kFaxPrinterQueue)});
  if (kx::AskYesNo(question) == kx::mrYes)
    FaxPrinterInstaller();
  else
    Guarded("FormCreate", [] { SaveBool("History", "AskPrinterInstall", false); });
}

namespace {

// The version text `read` gives for `file`, empty when it gives none.
std::string VersionOf(int32_t (*read)(char*), const std::string& file) {
  // The buffer works both ways: the file name goes in and the version text comes back over it. It
  // must fit the longer of the two, and the zero fill ends the name.
  std::vector<char> buffer(std::max(file.size() + 1, size_t{KX_VERSION_TEXT_BYTES}), '\0');
  std::memcpy(buffer.data(), file.data(), file.size());
  return read(buffer.data()) ? std::string(buffer.data()) : std::string();
}

}  // namespace

// The test for the movrafax.exe key must run before the loop at the end, which writes that key;
// otherwise the old FormColor would never be removed.
void WT_WriteStartupConstants() {
  // The first start after an update from an older version, which wrote no version of this
  // program: its window colour gives way to the new skin's.
  if (kx::ReadIniBool("History", "NewVersion", false) && !kx::MainIni->ValueExists("History", "movrafax.exe") &&
      kx::MainIni->ValueExists("History", "FormColor"))
    kx::MainIni->DeleteKey("History", "FormColor");
  SaveString("History", "Version", "6.1");
  SaveBool("User", "Client", false);
  const kx::TFormatSettings& formats = kx::UserFormats();
  SaveString("Send", "HeaderDateFormat", formats.ShortDateFormat);
  SaveString("Send", "HeaderTimeFormat", formats.TimeFormat);
  SaveInt("View", "BtnAlign", 0);
  if (kx::MainIni->ValueExists("Server", "Server")) kx::MainIni->DeleteKey("Server", "Server");
  SaveInt("User", "NLines", LineCount);
  SaveString("Report", "ArcName", kx::GetLangConst("Архив", "cArcLB", kx::lsLogBook));
  for (int line = 1; line <= LineCount; ++line) {
    const std::string snoop = "Snoop" + std::to_string(line);
    if (!kx::MainIni->ValueExists(snoop, "SnoopSpeakAon")) continue;
    // The value moves to its new key and the old one is deleted, so a later start cannot overwrite
    // a newer SpeakAon.
    SaveInt(snoop, "SpeakAon", kx::ReadIniInteger(snoop, "SnoopSpeakAon", 1));
    kx::MainIni->DeleteKey(snoop, "SnoopSpeakAon");
  }
  if (Client.GetProductVersion)
    if (const std::string version = VersionOf(Client.GetProductVersion, kx::ProgramPath + "movrafax"); !version.empty())
      SaveString("History", "ProductVersion", version);
  // The library may lack this function. A program that yields no version keeps its stored entry,
  // and the key gets \".exe\" though the file asked about has none.
  if (Client.GetFileVersion)
    for (const char* program : {"movrafax", "kxmanager", "logbook", "phonedesk", "scripted"})
      if (const std::string version = VersionOf(Client.GetFileVersion, kx::ProgramPath + program); !version.empty())
        SaveString("History", std::string(program) + ".exe", version);
}

}  // namespace movrafax

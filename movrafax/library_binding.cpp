/*
 * Loads the suite's shared libraries and fills the Core and Client tables with the addresses of
 * their functions. WT_BindCore has to run before WT_BindLibraries, which looks at Core to decide
 * whether the cover preview can work and finishes with WT_BindKxlib. A library that does not load
 * makes the binder return false, but a missing single export does not, so code that calls through
 * a table has to test the pointer first. WT_FreeLibraries returns everything to the unbound state.
 */
#include "movrafax/library_binding.h"

#include <array>

#include "client/common/lang_unit.h"
#include "client/common/message_files.h"
#include "client/common/message_dialogs.h"
#include "client/common/text_utils.h"
#include "platform/codepage/codepage.h"

namespace movrafax {

using kx::lsMovraFax;

// Default-constructed tables are the unbound state, to which WT_FreeLibraries returns them.
TCoreExports Core;
TClientExports Client;
bool CoverPreviewAvailable = false;

namespace {

using Export = platform::SharedLibrary::Export;
using platform::SharedLibrary;

// The lowest version WT_BindKxlib accepts: 500 passes, 499 is refused.
constexpr int32_t kKxlibMinimumVersion = 500;

// Kept for the whole run, because the addresses in Core and Client are good only while their
// library stays loaded.
SharedLibrary gCore, gCovpg, gCommon, gTtable, gKxlib;

std::string Folder(const std::string& programFolder) {
  // "/opt/fax" gets its slash and "/opt/fax/" stays as it is. An empty folder stays empty too, so
  // the bare file name is what gets loaded.
  return programFolder.empty() || programFolder.back() == '/' ? programFolder : programFolder + "/";
}

bool LoadFrom(SharedLibrary& library, const std::string& programFolder, const char* name) {
  return library.Load(Folder(programFolder) + platform::SharedLibraryFileName(name));
}

}  // namespace

std::string CoreLibraryFile() { return platform::SharedLibraryFileName("kxcore32"); }

void ShowLoadError(const std::string& file) {
  kx::ShowErrorMsg(kx::ReplacePercentS(kx::GetLangConst("Ошибка при загрузке %s", "msgLoadError", lsMovraFax),
                                       {file}));
}

bool WT_BindCore(const std::string& programFolder) {
  // Unlike the other binders this one shows no message; a caller can do so with ShowLoadError and
  // CoreLibraryFile.
  if (!LoadFrom(gCore, programFolder, "kxcore32")) return false;
  TCoreExports& c = Core;
  // The texts are the names the library exports, so spellings such as aTraslateNumberEx must stay
  // exactly as they are or the slot is not found.
  const Export exports[] = {
      SharedLibrary::Slot("GetFaxInfo", c.GetFaxInfo),
      SharedLibrary::Slot("BlindDrawFaxPage", c.BlindDrawFaxPage),
      SharedLibrary::Slot("GlueFaxs", c.GlueFaxs),
      SharedLibrary::Slot("GlueFaxsExEx", c.GlueFaxsExEx),
      SharedLibrary::Slot("GetDescription", c.GetDescription),
      SharedLibrary::Slot("SetDescription", c.SetDescription),
      SharedLibrary::Slot("VoiceFileTime", c.VoiceFileTime),
      SharedLibrary::Slot("GetVerEx", c.GetVerEx),
      SharedLibrary::Slot("PlayingWav", c.PlayingWav),
      SharedLibrary::Slot("RecindingWav", c.RecindingWav),
      SharedLibrary::Slot("aOpenTAPI", c.aOpenTAPI),
      SharedLibrary::Slot("aCloseTAPI", c.aCloseTAPI),
      SharedLibrary::Slot("GetNumTAPILines", c.GetNumTAPILines),
      SharedLibrary::Slot("aGetLinesInfo", c.aGetLinesInfo),
      SharedLibrary::Slot("aGetTAPICaps", c.aGetTAPICaps),
      SharedLibrary::Slot("aTraslateNumberEx", c.aTraslateNumberEx),
      SharedLibrary::Slot("TestComs", c.TestComs),
      SharedLibrary::Slot("GetChipParam", c.GetChipParam),
      SharedLibrary::Slot("GetMapiProfiles", c.GetMapiProfiles),
      SharedLibrary::Slot("TestProcessExec", c.TestProcessExec),
      SharedLibrary::Slot("ChangeKXServiceConfig", c.ChangeKXServiceConfig),
      SharedLibrary::Slot("SendMailOutlookDialog", c.SendMailOutlookDialog),
      SharedLibrary::Slot("EnumRasEntries", c.EnumRasEntries),
      SharedLibrary::Slot("HBitmapMash", c.HBitmapMash),
      SharedLibrary::Slot("CreateNeedBitmap", c.CreateNeedBitmap),
      SharedLibrary::Slot("Tiff2Pdf", c.Tiff2Pdf),
      SharedLibrary::Slot("HBitmapRotate", c.HBitmapRotate),
      SharedLibrary::Slot("AddHeader2Fax", c.AddHeader2Fax),
      SharedLibrary::Slot("PutInSheduleEx", c.PutInSheduleEx),
      SharedLibrary::Slot("GetCoverTags", c.GetCoverTags),
      SharedLibrary::Slot("KXOpenFileMapping", c.KXOpenFileMapping),
      SharedLibrary::Slot("KXCloseFileMapping", c.KXCloseFileMapping),
  };
  gCore.BindAll(exports);
  // The shared units' file kinds and page counts read documents through the same library.
  kx::BindDocumentExports(gCore);
  return true;
}

bool WT_BindLibraries(const std::string& programFolder) {
  TClientExports& c = Client;
  struct TLibrary {
    SharedLibrary* library;
    const char* name;
    std::vector<Export> exports;
  };
  // Libraries load in this order, and each entry keeps its exports beside the library they come
  // from. A new function needs a field in TClientExports and a slot here.
  const TLibrary libraries[] = {
      {&gCovpg, "kxcovpg", {SharedLibrary::Slot("CoverPageToHBITMAPExEx", c.CoverPageToHBITMAPExEx)}},
      {&gCommon,
       "kxcommon",
       {SharedLibrary::Slot("ClearNewAttrEx", c.ClearNewAttrEx), SharedLibrary::Slot("GetAreaCodes", c.GetAreaCodes),
        SharedLibrary::Slot("GetFileVersion", c.GetFileVersion),
        SharedLibrary::Slot("GetProductVersion", c.GetProductVersion), SharedLibrary::Slot("PrintCard", c.PrintCard)}},
      {&gTtable,
       "kxttable",
       {SharedLibrary::Slot("Set_time_tabl", c.Set_time_tabl), SharedLibrary::Slot("get_spis_graph", c.get_spis_graph),
        SharedLibrary::Slot("Get_size_spis", c.Get_size_spis)}},
  };
  for (const TLibrary& entry : libraries) {
    // The first failure ends the binding. Libraries handled before it stay loaded and bound until
    // WT_FreeLibraries.
    if (!LoadFrom(*entry.library, programFolder, entry.name)) {
      ShowLoadError(platform::SharedLibraryFileName(entry.name));
      return false;
    }
    entry.library->BindAll(entry.exports);
  }
  // The preview needs both functions: one renders the page, the other scales it down. The flag is
  // set only after the libraries above have loaded, so an early return leaves its former value.
  CoverPreviewAvailable = Client.CoverPageToHBITMAPExEx && Core.HBitmapMash;
  return WT_BindKxlib(programFolder);
}

bool WT_BindKxlib(const std::string& programFolder) {
  std::string file = platform::SharedLibraryFileName("kxlib");
  if (!LoadFrom(gKxlib, programFolder, "kxlib")) {
    ShowLoadError(file);
    return false;
  }
  const Export exports[] = {SharedLibrary::Slot("GetDLLVersion", Client.GetDLLVersion),
                            SharedLibrary::Slot("DefineErrorMessage", Client.DefineErrorMessage)};
  gKxlib.BindAll(exports);
  // A library without GetDLLVersion counts as version 0 and is reported as old.
  int32_t version = Client.GetDLLVersion ? Client.GetDLLVersion() : 0;
  if (version < kKxlibMinimumVersion) {
    kx::ShowErrorMsg(
        kx::ReplacePercentS(kx::GetLangConst("Старая версия %s", "mesOldVersion", lsMovraFax), {file}));
    // The library stays loaded and its two pointers stay set after this refusal; only the result
    // tells the caller not to go on.
    return false;
  }
  return true;
}

std::string WT_ErrorText(int32_t code) {
  if (!Client.DefineErrorMessage) return {};
  // Room for a length byte and 255 characters, so a length read from one byte cannot reach past
  // the end. Zeroed, it reads as an empty text if the call writes nothing.
  std::array<uint8_t, 256> buffer{};
  // The code is cut to 16 bits and sign-extended: 5 stays 5, while 65535 becomes -1 and is passed
  // as 4294967295.
  Client.DefineErrorMessage(static_cast<uint32_t>(static_cast<int16_t>(code)), buffer.data(), 255, 0, kx::IsRussian ? 1 : 0);
  return platform::Cp1251ToUtf8(std::string_view(reinterpret_cast<const char*>(buffer.data() + 1), buffer[0]));
}

void WT_FreeLibraries() {
  // The tables are cleared before the unloading, so no pointer in them refers to a library that is
  // gone. DocumentExports is included because WT_BindCore bound it to gCore.
  Core = TCoreExports();
  Client = TClientExports();
  kx::DocumentExports = kx::TDocumentExports();
  CoverPreviewAvailable = false;
  // The reverse of the loading order, with the core library last.
  for (SharedLibrary* library : {&gKxlib, &gTtable, &gCommon, &gCovpg, &gCore}) library->Unload();
}

}  // namespace movrafax

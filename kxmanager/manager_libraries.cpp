/*
 * Fills the global Exports with function pointers found by name in five shared libraries and keeps
 * those libraries loaded in file-level handles. BindManagerLibraries goes through them in a fixed
 * order, collects a report for each reported gap and returns early where the program cannot go on.
 * A slot that was not reached or not found is null, so callers must test the optional ones.
 * FreeManagerLibraries undoes it all, after which no export may be called.
 */
#include "kxmanager/manager_libraries.h"

#include "platform/binder/binder.h"

namespace kxmanager {

TManagerExports Exports;

namespace {

using platform::SharedLibrary;

SharedLibrary gCore, gCommon, gOpen, gKxlib, gCovpg;

// One export: the name it is bound by, the name its report gives, and its slot.
struct TExportSlot {
  const char* name;
  const char* reportName;
  void** slot;
};

// Keeps the address of the caller's pointer, seen as a void**, so that BindReported can fill
// pointers of different function types in one loop. The pointer must outlive the slot.
template <typename Function>
TExportSlot Slot(const char* name, Function*& pointer, const char* reportName = nullptr) {
  return {name, reportName ? reportName : name, reinterpret_cast<void**>(&pointer)};
}

// Adds a slash only where one is lacking: "/opt/kx" becomes "/opt/kx/". An empty folder stays
// empty, as a slash there would name the root.
std::string Folder(const std::string& programFolder) {
  return programFolder.empty() || programFolder.back() == '/' ? programFolder : programFolder + "/";
}

bool Load(SharedLibrary& library, const std::string& programFolder, const char* name) {
  return library.Load(Folder(programFolder) + platform::SharedLibraryFileName(name));
}

// Binds every slot; the missing ones are reported in order. True when none is missing.
bool BindReported(const SharedLibrary& library, const char* name, const std::vector<TExportSlot>& slots,
                  std::vector<std::string>& reports) {
  bool all = true;
  for (const TExportSlot& s : slots) {
    *s.slot = library.Symbol(s.name);
    // The loop goes on after a gap, so one start reports all the missing exports of a library
    // together.
    if (!*s.slot) {
      reports.push_back(platform::SharedLibraryFileName(name) + "." + s.reportName);
      all = false;
    }
  }
  return all;
}

}  // namespace

TBindResult BindManagerLibraries(const std::string& programFolder) {
  TBindResult result;
  std::vector<std::string>& reports = result.reports;
  TManagerExports& e = Exports;
  // Clears what an earlier call may have bound, so an early return leaves no old pointers behind.
  e = TManagerExports();

  if (!Load(gCore, programFolder, "kxcore32")) {
    reports.push_back(platform::SharedLibraryFileName("kxcore32"));
    return result;
  }
  const std::vector<TExportSlot> core = {
      Slot("GetVerEx", e.GetVerEx, "GetVer"),
      Slot("GetFaxInfo", e.GetFaxInfo),
      Slot("BlindFaxRotate", e.BlindFaxRotate),
      Slot("ExportGrp", e.ExportGrp),
      Slot("VoiceFileTime", e.VoiceFileTime),
      Slot("PlayingWav", e.PlayingWav),
      Slot("GetDescription", e.GetDescription),
      Slot("SetDescription", e.SetDescription),
      Slot("GetChipParam", e.GetChipParam),
      Slot("GlueFaxsExEx", e.GlueFaxsExEx),
      Slot("SendMailOutlookDialog", e.SendMailOutlookDialog),
      Slot("StretchBitmap", e.StretchBitmap),
      Slot("HBitmapMash", e.HBitmapMash),
      Slot("HBitmapRotate", e.HBitmapRotate),
      Slot("HBitmapDraw", e.HBitmapDraw),
      Slot("HBitmapFaxPageLoad", e.HBitmapFaxPageLoad),
      Slot("CreateNeedBitmap", e.CreateNeedBitmap),
      Slot("ConvertBitmap", e.ConvertBitmap),
      Slot("TransparentHBitmap", e.TransparentHBitmap),
      Slot("StretchHBitmap2HBitmap", e.StretchHBitmap2HBitmap),
      Slot("GetPdfPageInfo", e.GetPdfPageInfo),
      Slot("GetTiffPageInfo", e.GetTiffPageInfo),
  };
  const bool coreComplete = BindReported(gCore, "kxcore32", core, reports);
  // Bound outside the slot list, so its absence is neither reported nor counted in coreComplete.
  e.Tiff2Pdf = gCore.Bind<std::remove_pointer_t<decltype(e.Tiff2Pdf)>>("Tiff2Pdf");
  if (!coreComplete) return result;

  // A failed load is reported but the start goes on; an export missing from a loaded kxcommon
  // stays null without a report.
  if (Load(gCommon, programFolder, "kxcommon")) {
    e.ClearNewAttrEx = gCommon.Bind<std::remove_pointer_t<decltype(e.ClearNewAttrEx)>>("ClearNewAttrEx");
    e.SetNewAttr = gCommon.Bind<std::remove_pointer_t<decltype(e.SetNewAttr)>>("SetNewAttr");
  } else {
    reports.push_back(platform::SharedLibraryFileName("kxcommon"));
  }

  if (!Load(gOpen, programFolder, "kxopen")) {
    reports.push_back(platform::SharedLibraryFileName("kxopen"));
    return result;
  }
  if (!BindReported(gOpen, "kxopen", {Slot("ExecuteOpenDlg", e.ExecuteOpenDlg)}, reports)) return result;

  if (!Load(gKxlib, programFolder, "kxlib")) {
    reports.push_back(platform::SharedLibraryFileName("kxlib"));
    return result;
  }
  if (!BindReported(gKxlib, "kxlib", {Slot("DefineErrorMessageEx", e.DefineErrorMessageEx)}, reports)) return result;

  if (!Load(gCovpg, programFolder, "kxcovpg")) {
    reports.push_back(platform::SharedLibraryFileName("kxcovpg"));
    return result;
  }
  const std::vector<TExportSlot> covpg = {
      Slot("CoverPageToHBITMAPExEx", e.CoverPageToHBITMAPExEx, "CoverPageToHBITMAPEx"),
      Slot("GetOldCPIFD", e.GetOldCPIFD),
      Slot("GetOldCPIFDCount", e.GetOldCPIFDCount),
  };
  if (!BindReported(gCovpg, "kxcovpg", covpg, reports)) return result;
  // Only this path, past all the required libraries, sets canRun.
  result.canRun = true;
  return result;
}

void FreeManagerLibraries() {
  // The pointers are cleared before the unloading, so none is left pointing into code that is
  // gone.
  Exports = TManagerExports();
  for (SharedLibrary* library : {&gCore, &gCommon, &gOpen, &gCovpg, &gKxlib}) library->Unload();
}

}  // namespace kxmanager

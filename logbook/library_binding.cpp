#include "logbook/library_binding.h"

#include "client/common/message_files.h"
#include "platform/binder/binder.h"

namespace logbook {

TLogBookExports Exports;

namespace {

using platform::SharedLibrary;

SharedLibrary gNetcl, gCore, gKxlib, gCommon, gCovpg, gUsers, gServ, gAbon;

std::string FileOf(const std::string& programFolder, const char* name) {
  return kx::IncludeTrailingBackslash(programFolder) + platform::SharedLibraryFileName(name);
}

// Loads the library and binds every export it has; its file name goes to the reports when it
// does not load.
void Bind(SharedLibrary& library, const std::string& programFolder, const char* name,
          std::initializer_list<SharedLibrary::Export> exports, std::vector<std::string>& reports) {
  if (!library.Load(FileOf(programFolder, name))) {
    reports.push_back(platform::SharedLibraryFileName(name));
    return;
  }
  library.BindAll(std::span<const SharedLibrary::Export>(exports.begin(), exports.size()));
}

}  // namespace

std::vector<std::string> BindLogBookLibraries(const std::string& programFolder, bool clientMode, bool serverMode) {
  TLogBookExports& e = Exports;
  e = TLogBookExports();
  std::vector<std::string> reports;
  using S = SharedLibrary;
  if (clientMode)
    Bind(gNetcl, programFolder, "kxnetcl",
         {S::Slot("KXGetLogBookEx", e.KXGetLogBookEx), S::Slot("KXUpDateLogBookEx", e.KXUpDateLogBookEx),
          S::Slot("KXGetFaxFromLogBook", e.KXGetFaxFromLogBook), S::Slot("KXGetLogBooksList", e.KXGetLogBooksList),
          S::Slot("KXGetUsersInfo", e.KXGetUsersInfo), S::Slot("KXDelRecLogBookEx", e.KXDelRecLogBookEx)},
         reports);
  Bind(gCore, programFolder, "kxcore32",
       {S::Slot("GetFaxInfo", e.GetFaxInfo), S::Slot("GetDescription", e.GetDescription),
        S::Slot("SetDescription", e.SetDescription), S::Slot("SendMailOutlookDialog", e.SendMailOutlookDialog),
        S::Slot("StretchBitmap", e.StretchBitmap), S::Slot("GetVerEx", e.GetVerEx), S::Slot("GlueFaxsExEx", e.GlueFaxsExEx),
        S::Slot("Tiff2Pdf", e.Tiff2Pdf), S::Slot("AddHeader2Fax", e.AddHeader2Fax),
        S::Slot("KXOpenFileMapping", e.KXOpenFileMapping), S::Slot("KXCloseFileMapping", e.KXCloseFileMapping)},
       reports);
  if (gCore.loaded()) kx::BindDocumentExports(gCore);
  Bind(gKxlib, programFolder, "kxlib", {S::Slot("DefineErrorMessageEx", e.DefineErrorMessageEx)}, reports);
  Bind(gCommon, programFolder, "kxcommon",
       {S::Slot("SetNewAttr", e.SetNewAttr), S::Slot("PrintCard", e.PrintCard), S::Slot("TrashLogBook", e.TrashLogBook)},
       reports);
  Bind(gCovpg, programFolder, "kxcovpg", {S::Slot("CoverPageToHBITMAPExEx", e.CoverPageToHBITMAPExEx)}, reports);
  if (clientMode || serverMode)
    Bind(gUsers, programFolder, "kxusers",
         {S::Slot("GetUserList", e.GetUserList), S::Slot("GetUsersCount", e.GetUsersCount),
          S::Slot("GetUsersListWithoutGroup", e.GetUsersListWithoutGroup), S::Slot("GetGroupsCount", e.GetGroupsCount),
          S::Slot("GetGroupsList", e.GetGroupsList)},
         reports);
  if (serverMode)
    Bind(gServ, programFolder, "kxserv",
         {S::Slot("AddUserIDToMapFileEx", e.AddUserIDToMapFileEx),
          S::Slot("AddUserIDListToMapFileEx", e.AddUserIDListToMapFileEx)},
         reports);
  return reports;
}

void FreeLogBookLibraries() {
  Exports = TLogBookExports();
  kx::DocumentExports = kx::TDocumentExports();
  for (SharedLibrary* library : {&gNetcl, &gCore, &gKxlib, &gCommon, &gCovpg, &gUsers, &gServ, &gAbon}) library->Unload();
}

decltype(&::Set_Abonent) AbonentDialog(const std::string& programFolder) {
  if (!Exports.Set_Abonent && !gAbon.loaded() && gAbon.Load(FileOf(programFolder, "kxabon")))
    Exports.Set_Abonent = gAbon.Bind<decltype(::Set_Abonent)>("Set_Abonent");
  return Exports.Set_Abonent;
}

int32_t OtherInstance(const std::string& programFolder, const std::string& ownPath) {
  SharedLibrary core;
  if (!core.Load(FileOf(programFolder, "kxcore32"))) return 0;
  auto* test = core.Bind<decltype(::TestProcessExec)>("TestProcessExec");
  return test ? test(1, ownPath.substr(0, 260).c_str()) : 0;
}

}  // namespace logbook

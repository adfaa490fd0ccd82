// The libraries the log book window binds by export name at creation, from the program folder:
// the network client library kxnetcl in client mode, kxcore32, kxlib, kxcommon, kxcovpg, the user
// library kxusers in the network modes and the server library kxserv in server mode. A library
// that does not load is named in the reports (the window warns of each) and all its exports stay
// unbound; every caller checks its export. The network edition's libraries are not part of this
// suite, so in the network modes they are reported and their calls skipped.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "client/kxabon/kxabon.h"
#include "client/kxcommon/kxcommon.h"
#include "client/kxcovpg/kxcovpg.h"
#include "client/kxlib/kxlib.h"
#include "shared_records/logbook_record.h"
#include "client/common/paths.h"
#include "kxcore32/kxcore32.h"
#include "logbook/network_records.h"

namespace logbook {

// The network edition's exports as the calling Parts fix them.
using KXGetLogBookExFn = int32_t(ServerConnectionBlock* block, void* progress, char* fileName);
using KXGetFaxFromLogBookFn = int32_t(ServerConnectionBlock* block, void* progress, char* fileName, int32_t number);
using KXUpDateLogBookExFn = int32_t(ServerConnectionBlock* block, TLogRecord* record, const char* logBookName);
using KXDelRecLogBookExFn = int32_t(ServerConnectionBlock* block, const int32_t* serials, int32_t count,
                                    const char* logBookName);
using KXListFn = int32_t(ServerConnectionBlock* block, void* list);
using GetUsersCountFn = int32_t();
using GetUserListFn = int32_t(void* users);
using GetUsersListWithoutGroupFn = int32_t(void* users, void* groups);
using GetGroupsListFn = int32_t(void* groups);
using AddUserIDToMapFileExFn = int32_t(int32_t owner, int32_t reserved, int32_t archive);
using AddUserIDListToMapFileExFn = int32_t(const void* owners, int32_t archive);

#define KX_POINTER(name) decltype(&::name) name = nullptr

struct TLogBookExports {
  // kxnetcl
  KXGetLogBookExFn* KXGetLogBookEx = nullptr;
  KXUpDateLogBookExFn* KXUpDateLogBookEx = nullptr;
  KXGetFaxFromLogBookFn* KXGetFaxFromLogBook = nullptr;
  KXListFn* KXGetLogBooksList = nullptr;
  KXListFn* KXGetUsersInfo = nullptr;
  KXDelRecLogBookExFn* KXDelRecLogBookEx = nullptr;
  // kxcore32
  KX_POINTER(GetFaxInfo);
  KX_POINTER(GetDescription);
  KX_POINTER(SetDescription);
  KX_POINTER(SendMailOutlookDialog);
  KX_POINTER(StretchBitmap);
  kx::GetVerExFn* GetVerEx = nullptr;
  KX_POINTER(GlueFaxsExEx);
  KX_POINTER(Tiff2Pdf);
  KX_POINTER(AddHeader2Fax);
  KX_POINTER(KXOpenFileMapping);
  KX_POINTER(KXCloseFileMapping);
  // kxlib
  KX_POINTER(DefineErrorMessageEx);
  // kxcommon
  KX_POINTER(SetNewAttr);
  KX_POINTER(PrintCard);
  KX_POINTER(TrashLogBook);
  // kxcovpg
  KX_POINTER(CoverPageToHBITMAPExEx);
  // kxabon, loaded at its first use
  KX_POINTER(Set_Abonent);
  // kxusers
  GetUserListFn* GetUserList = nullptr;
  GetUsersCountFn* GetUsersCount = nullptr;
  GetUsersListWithoutGroupFn* GetUsersListWithoutGroup = nullptr;
  GetUsersCountFn* GetGroupsCount = nullptr;
  GetGroupsListFn* GetGroupsList = nullptr;
  // kxserv
  AddUserIDToMapFileExFn* AddUserIDToMapFileEx = nullptr;
  AddUserIDListToMapFileExFn* AddUserIDListToMapFileEx = nullptr;
};

#undef KX_POINTER

extern TLogBookExports Exports;

// Loads and binds in the window's order; the file names of the libraries that did not load.
std::vector<std::string> BindLogBookLibraries(const std::string& programFolder, bool clientMode, bool serverMode);
void FreeLogBookLibraries();
// kxabon's subscriber dialog, loaded from the program folder when first asked for; null when the
// library or its export is missing.
decltype(&::Set_Abonent) AbonentDialog(const std::string& programFolder);

// kxcore32's TestProcessExec of the program's own path, the library loaded for the one call: the
// process id of another instance, 0 when none runs or the library or export is missing.
int32_t OtherInstance(const std::string& programFolder, const std::string& ownPath);

}  // namespace logbook

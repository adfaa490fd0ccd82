// The libraries the main program loads from the program folder at start-up, and the exports it
// binds from them by name. A library that cannot be loaded ends the program (its caller shows why);
// a missing export leaves its pointer null, and every caller tests it and skips the call.
#pragma once

#include <stdint.h>

#include <string>

#include "client/kxcommon/kxcommon.h"
#include "client/kxcovpg/kxcovpg.h"
#include "client/kxlib/kxlib.h"
#include "client/kxttable/kxttable.h"
#include "kxcore32/kxcore32.h"
#include "platform/binder/binder.h"

namespace movrafax {

#define KX_POINTER(name) decltype(&::name) name = nullptr

struct TCoreExports {
  KX_POINTER(GetFaxInfo);
  KX_POINTER(BlindDrawFaxPage);
  KX_POINTER(GlueFaxs);
  KX_POINTER(GlueFaxsExEx);
  KX_POINTER(GetDescription);
  KX_POINTER(SetDescription);
  KX_POINTER(VoiceFileTime);
  KX_POINTER(GetVerEx);
  KX_POINTER(PlayingWav);
  KX_POINTER(RecindingWav);
  KX_POINTER(aOpenTAPI);
  KX_POINTER(aCloseTAPI);
  KX_POINTER(GetNumTAPILines);
  KX_POINTER(aGetLinesInfo);
  KX_POINTER(aGetTAPICaps);
  KX_POINTER(aTraslateNumberEx);
  KX_POINTER(TestComs);
  KX_POINTER(GetChipParam);
  KX_POINTER(GetMapiProfiles);
  KX_POINTER(TestProcessExec);
  KX_POINTER(ChangeKXServiceConfig);
  KX_POINTER(SendMailOutlookDialog);
  KX_POINTER(EnumRasEntries);
  KX_POINTER(HBitmapMash);
  KX_POINTER(CreateNeedBitmap);
  KX_POINTER(Tiff2Pdf);
  KX_POINTER(HBitmapRotate);
  KX_POINTER(AddHeader2Fax);
  KX_POINTER(PutInSheduleEx);
  KX_POINTER(GetCoverTags);
  KX_POINTER(KXOpenFileMapping);
  // Its counterpart: unmapping a view is a call of the library here, not of the system.
  KX_POINTER(KXCloseFileMapping);
};

// kxcommon's area-code chooser: (x, y, country, area) -> nonzero when the user chose.
using GetAreaCodesFn = int32_t(int32_t x, int32_t y, int32_t* country, int32_t* area);

struct TClientExports {
  KX_POINTER(CoverPageToHBITMAPExEx);
  KX_POINTER(ClearNewAttrEx);
  GetAreaCodesFn* GetAreaCodes = nullptr;
  KX_POINTER(GetFileVersion);
  KX_POINTER(GetProductVersion);
  KX_POINTER(PrintCard);
  KX_POINTER(Set_time_tabl);
  KX_POINTER(get_spis_graph);
  KX_POINTER(Get_size_spis);
  KX_POINTER(GetDLLVersion);
  KX_POINTER(DefineErrorMessage);
};

#undef KX_POINTER

extern TCoreExports Core;
extern TClientExports Client;
// Both the cover-page renderer and kxcore32's bitmap scaler are bound.
extern bool CoverPreviewAvailable;

// The library files, as the error boxes name them.
std::string CoreLibraryFile();

// Loads kxcore32 from `programFolder` and binds its exports; false when it cannot be loaded (the
// caller says so: the language file is not open yet).
bool WT_BindCore(const std::string& programFolder);
// kxcovpg, kxcommon and kxttable in this order, then kxlib; false at the first that cannot be
// loaded, after its error box. An old kxlib is reported too and also gives false.
bool WT_BindLibraries(const std::string& programFolder);
// True when kxlib was loaded and is new enough.
bool WT_BindKxlib(const std::string& programFolder);
// The text of an engine or library result code; empty without kxlib's DefineErrorMessage.
std::string WT_ErrorText(int32_t code);
// The error box of a library that cannot be loaded ("Ошибка при загрузке <file>").
void ShowLoadError(const std::string& file);
// All libraries freed and every pointer null again.
void WT_FreeLibraries();

}  // namespace movrafax

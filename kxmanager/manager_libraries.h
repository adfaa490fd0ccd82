// The libraries the manager loads from the program folder at start-up and the exports it binds
// from them by name, in the order of its start: kxcore32 (required, 22 exports reported when
// missing and Tiff2Pdf optional), kxcommon (optional), kxopen, kxlib and kxcovpg (required). The
// network edition's libraries and the picture converter are not part of this suite: their
// features stay off without a word.
#pragma once

#include <string>
#include <vector>

#include "client/kxcommon/kxcommon.h"
#include "client/kxcovpg/kxcovpg.h"
#include "client/kxlib/kxlib.h"
#include "client/common/library_calls.h"
#include "client/common/paths.h"
#include "kxcore32/kxcore32.h"

namespace kxmanager {

#define KX_POINTER(name) decltype(&::name) name = nullptr

struct TManagerExports {
  kx::GetVerExFn* GetVerEx = nullptr;
  KX_POINTER(GetFaxInfo);
  KX_POINTER(BlindFaxRotate);
  KX_POINTER(ExportGrp);
  KX_POINTER(VoiceFileTime);
  KX_POINTER(PlayingWav);
  KX_POINTER(GetDescription);
  KX_POINTER(SetDescription);
  KX_POINTER(GetChipParam);
  KX_POINTER(GlueFaxsExEx);
  KX_POINTER(SendMailOutlookDialog);
  KX_POINTER(StretchBitmap);
  KX_POINTER(HBitmapMash);
  KX_POINTER(HBitmapRotate);
  KX_POINTER(HBitmapDraw);
  KX_POINTER(HBitmapFaxPageLoad);
  KX_POINTER(CreateNeedBitmap);
  KX_POINTER(ConvertBitmap);
  KX_POINTER(TransparentHBitmap);
  KX_POINTER(StretchHBitmap2HBitmap);
  KX_POINTER(GetPdfPageInfo);
  KX_POINTER(GetTiffPageInfo);
  KX_POINTER(Tiff2Pdf);
  KX_POINTER(ClearNewAttrEx);
  KX_POINTER(SetNewAttr);
  kx::ExecuteOpenDlgFn* ExecuteOpenDlg = nullptr;
  KX_POINTER(DefineErrorMessageEx);
  KX_POINTER(CoverPageToHBITMAPExEx);
  KX_POINTER(GetOldCPIFD);
  KX_POINTER(GetOldCPIFDCount);
};

#undef KX_POINTER

extern TManagerExports Exports;

// What binding found: the reports to show (the load-error texts' arguments, such as
// "libkxopen.so" or "libkxcore32.so.GetVer"), and whether the program can go on.
struct TBindResult {
  std::vector<std::string> reports;
  bool canRun = false;
};

// Loads and binds everything from `programFolder`, stopping where a required library fails as
// the start-up does. The libraries stay loaded until FreeManagerLibraries.
TBindResult BindManagerLibraries(const std::string& programFolder);
void FreeManagerLibraries();

}  // namespace kxmanager

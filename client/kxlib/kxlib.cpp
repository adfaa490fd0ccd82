// The library frame: what kxlib sets up when a process first calls it, and the exports.
#include "client/kxlib/kxlib.h"

#include <memory>

#include "client/common/export_guard.h"
#include "client/common/ini_file.h"
#include "client/common/lang_ini.h"
#include "client/common/lang_unit.h"
#include "client/common/message_files.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "client/kxlib/error_texts.h"
#include "client/kxlib/event_plugins.h"
#include "client/kxlib/log_book_writer.h"
#include "client/kxlib/report_writer.h"
#include "platform/binder/binder.h"
#include "platform/msg/msg.h"
#include "platform/paths/data_folders.h"

namespace kx {

namespace {

// The state behind the exports, one object per process. The writer holds plain pointers to
// settings_ and plugins_, so both must outlive it.
class TKxLib {
 public:
  TKxLib();
  ~TKxLib();

  TReportWriter& Writer() { return *writer_; }
  const TLangFile& Lang() const { return lang_; }

 private:
  std::string programPath_;
  std::string dataPath_;
  std::unique_ptr<TIniFile> settings_;
  platform::SharedLibrary kxcore32_;
  // Keeps this value when kxcore32 cannot be loaded; the library works on without it.
  uint16_t winVersion_ = kWinVersionUnbound;
  uint32_t newMessageNotice_ = 0;
  TLangFile lang_ {TLangFile::Build::Programs};
  // Declared after what they use: they end first.
  TEventPlugins plugins_;
  std::unique_ptr<TReportWriter> writer_;
};

// The order matters: the folders lead to the settings, the settings choose the language file, and
// the writer is built last from all of them.
TKxLib::TKxLib() {
  programPath_ = SuiteProgramFolder();
  dataPath_ = SuiteDataFolder();
  settings_ = std::make_unique<TIniFile>(dataPath_ + "movrafax.ini");

  // A missing or unreadable language file is not reported: its texts show as "?" + key.
  lang_.LoadLangFile(ChosenLanguageFile(*settings_, dataPath_, programPath_));

  if (kxcore32_.Load(programPath_ + platform::SharedLibraryFileName("kxcore32"))) {
    BindDocumentExports(kxcore32_);
    winVersion_ = WinVersionOf(kxcore32_);
  }
  newMessageNotice_ = platform::RegisterWindowMessage("KXFillNewMessageListMes");

  TReportPlace place;
  place.programPath = programPath_;
  place.dataPath = dataPath_;
  place.settings = settings_.get();
  place.winVersion = winVersion_;
  place.newMessageNotice = newMessageNotice_;
  place.plugins = &plugins_;
  writer_ = std::make_unique<TReportWriter>(std::move(place));
}

// The writer goes first because it can start plug-ins; then their threads are joined.
// DocumentExports is cleared while kxcore32_ is still loaded, since the members are destroyed
// after this body, so no pointer into that library is left behind.
TKxLib::~TKxLib() {
  writer_.reset();
  plugins_.WaitForAll();
  DocumentExports = TDocumentExports {};
  lang_.FreeLangFile();
}

// Built on the first call; C++ makes this safe against several threads arriving at once. If the
// constructor throws, the next call tries again.
TKxLib& Library() {
  static TKxLib library;
  return library;
}

// Returns -1 when the value was written, and 0 for a null path or a failed write. A trailing
// backslash is dropped before storing.
int32_t StoreRegistryPath(const char* valueName, const char* path) {
  if (!path) return 0;
  return WriteRegString(kSuiteRegistryKey, valueName, ExcludeTrailingBackslash(path)) ? -1 : 0;
}

}  // namespace

}  // namespace kx

using namespace kx;

KX_EXPORT int32_t WriteReport(TLogRecord* record) {
  return GuardedExport("kxlib", "WriteReport", kReportWriteFailed, [&] {
    return record ? Library().Writer().WriteReport(*record) : kReportWriteFailed;
  });
}

KX_EXPORT void DefineErrorMessageEx(uint32_t code, uint8_t* buffer, int32_t maximum) {
  // The 0 is there because the guard returns a value; it is dropped, and the result travels in
  // `buffer`.
  GuardedExport("kxlib", "DefineErrorMessageEx", 0, [&] {
    StoreErrorMessage(ErrorMessageText(Library().Lang(), code), buffer, maximum);
    return 0;
  });
}

// The last two parameters are accepted and ignored.
KX_EXPORT void DefineErrorMessage(uint32_t code, uint8_t* buffer, int32_t maximum, int32_t, int32_t) {
  DefineErrorMessageEx(code, buffer, maximum);
}

KX_EXPORT int32_t GetDLLVersion(void) { return KXLIB_VERSION; }

KX_EXPORT int32_t ChangeMainPath(const char* path) {
  return GuardedExport("kxlib", "ChangeMainPath", int32_t{0}, [&] {
    // Builds the library object before the registry changes. Its folders are read in the
    // constructor alone, so the new path does not alter an object that already exists.
    Library();
    return StoreRegistryPath("Path", path);
  });
}

KX_EXPORT int32_t ChangeDataPath(const char* path) {
  return GuardedExport("kxlib", "ChangeDataPath", int32_t{0}, [&] {
    Library();
    return StoreRegistryPath("DataPath", path);
  });
}

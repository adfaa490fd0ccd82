// The library frame: what kxopen sets up when a program first calls it, and the exports.
#include "client/kxopen/kxopen.h"

#include <QApplication>

#include <memory>
#include <mutex>

#include "client/common/export_guard.h"
#include "client/common/ini_file.h"
#include "client/common/lang_ini.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "client/common/tips_box.h"
#include "client/common/window_helpers.h"
#include "platform/binder/binder.h"
#include "platform/codepage/codepage.h"
#include "platform/msg/msg.h"

namespace kx {

namespace {

class TKxOpen {
 public:
  TKxOpen() {
    programPath_ = SuiteProgramFolder();
    dataPath_ = SuiteDataFolder();
    settings_ = std::make_unique<TIniFile>(dataPath_ + "movrafax.ini");
    const std::string language = settings_->ReadString("User", "Language", "Russian");
    lang_.LoadLangFile(SameText(language, "Russian") ? std::string() : dataPath_ + language + ".lng");
    platform::SharedLibrary kxcore32;
    if (kxcore32.Load(programPath_ + platform::SharedLibraryFileName("kxcore32"))) winVersion_ = WinVersionOf(kxcore32);
  }
  ~TKxOpen() { lang_.FreeLangFile(); }

  TIniFile& Settings() { return *settings_; }
  const TLangFile& Lang() const { return lang_; }
  uint16_t WinVersion() const { return winVersion_; }

 private:
  std::string programPath_;
  std::string dataPath_;
  std::unique_ptr<TIniFile> settings_;
  TLangFile lang_ {TLangFile::Build::KxOpen};
  uint16_t winVersion_ = kWinVersionUnbound;
};

TKxOpen& Library() {
  static TKxOpen library;
  return library;
}

// The suite's programs open their help at the context when they get this broadcast.
void BroadcastHelpContext(int context) {
  platform::BroadcastMessage(platform::RegisterWindowMessage("KXOpenHelpFile"), static_cast<uint64_t>(context), 0,
                             1000);
}

}  // namespace

}  // namespace kx

using namespace kx;

KX_EXPORT int32_t ShowWarningTipEx(int32_t kind, int32_t x, int32_t y, const char* text) {
  return GuardedExport("kxopen", "ShowWarningTipEx", int32_t{TTipsBox::mrCancel}, [&] {
    if (!QApplication::instance()) return int32_t{TTipsBox::mrCancel};
    TKxOpen& library = Library();
    TTipsBox box;
    box.SetupKxOpen(kind, platform::Cp1251ToUtf8(text ? text : ""), library.Lang(),
                    GetUIFontName(library.WinVersion()));
    box.onHelp = BroadcastHelpContext;
    CentreFormAt(&box, x, y);
    const int result = box.exec();
    box.StoreResult(library.Settings(), result, 2, 4);
    return int32_t{result};
  });
}

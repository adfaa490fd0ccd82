// The library frame: what kxopen sets up when a program first calls it, and the exports.
#include "client/kxopen/kxopen.h"

#include <QApplication>

#include <memory>
#include <mutex>

#include <algorithm>
#include <cstring>

#include "client/common/export_guard.h"
#include "client/common/ini_file.h"
#include "client/common/lang_ini.h"
#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "client/common/tips_box.h"
#include "client/common/wave_threads.h"
#include "client/common/window_helpers.h"
#include "client/kxcovpg/kxcovpg.h"
#include "client/kxopen/document_classes.h"
#include "client/kxopen/open_fax_dlg.h"
#include "kxcore32/kxcore32.h"
#include "platform/binder/binder.h"
#include "platform/codepage/codepage.h"
#include "platform/msg/msg.h"
#include "platform/paths/data_folders.h"

namespace kx {

namespace {

// State shared by the exports, built once by Library(). Construction never fails over a library
// that does not load: its name goes to missing_ and the user is told later, when the open dialog
// is wanted.
class TKxOpen {
 public:
  TKxOpen() {
    // The order matters from here on: the ini file, the language file and both libraries are
    // located through these paths, and the language file is chosen from the settings.
    InitSuitePaths();
    programPath_ = ProgramPath;
    dataPath_ = DataPath;
    settings_ = std::make_unique<TIniFile>(dataPath_ + "movrafax.ini");
    lang_.LoadLangFile(ChosenLanguageFile(*settings_, dataPath_, programPath_));
    spokenTextFiles_ = IsTTSTestOn(settings_.get());
    if (kxcore32_.Load(programPath_ + platform::SharedLibraryFileName("kxcore32"))) {
      winVersion_ = WinVersionOf(kxcore32_);
      exports_.GetFaxInfo = kxcore32_.Bind<decltype(::GetFaxInfo)>("GetFaxInfo");
      exports_.HBitmapMash = kxcore32_.Bind<decltype(::HBitmapMash)>("HBitmapMash");
    } else {
      missing_.push_back(platform::SharedLibraryFileName("kxcore32"));
    }
    // Set in both cases, to kWinVersionUnbound when kxcore32 did not load. The kx:: is needed
    // because inside the class the plain name means the member function WinVersion().
    kx::WinVersion = winVersion_;
    if (kxcovpg_.Load(programPath_ + platform::SharedLibraryFileName("kxcovpg"))) {
      exports_.CoverPageToHBITMAPExEx = reinterpret_cast<decltype(exports_.CoverPageToHBITMAPExEx)>(
          kxcovpg_.Bind<decltype(::CoverPageToHBITMAPExEx)>("CoverPageToHBITMAPExEx"));
    } else {
      missing_.push_back(platform::SharedLibraryFileName("kxcovpg"));
    }
    BindWaveExports();
  }
  ~TKxOpen() { lang_.FreeLangFile(); }

  TIniFile& Settings() { return *settings_; }
  const TLangFile& Lang() const { return lang_; }
  uint16_t WinVersion() const { return winVersion_; }
  const TOpenDialogExports& Exports() const { return exports_; }
  const std::string& MessageFolder() const { return dataPath_; }

  // What the open dialog reads for one showing.
  TOpenDialogPlace OpenDialogPlace() {
    // The place points into this object for texts and settings, which holds because the one
    // TKxOpen lives until the program ends.
    TOpenDialogPlace place;
    place.lang = &lang_;
    place.settings = settings_.get();
    place.dataPath = dataPath_;
    place.messagePath = dataPath_;
    place.spokenTextFiles = spokenTextFiles_;
    // The applications folders are scanned here, once for each showing, and the lambda owns the
    // resulting set. The dialog's questions then cost only a lookup, and a newly installed
    // application counts from the next showing.
    place.hasFileClass = [documents = DocumentExtensionsWithApplication()](std::string_view extension) {
      return documents.count(std::string(extension)) > 0;
    };
    return place;
  }
  TOpenFaxDlg::TSpeech Speech() const { return {programPath_, settings_->ReadInteger("User", "ActiveLine", 1)}; }

  // A library the dialog needs that could not be loaded is told once, when the dialog is first
  // wanted (not while the library itself loads).
  void ReportMissingLibraries() {
    for (const std::string& file : missing_)
      ShowErrorMsg(ReplacePercentS(lang_.GetLangStringBySection("Ошибка при загрузке %s", "msgLoadError", "[movrafax]"),
                                   {file}));
    // Emptying the list is what keeps later showings silent.
    missing_.clear();
  }

 private:
  std::string programPath_;
  std::string dataPath_;
  std::unique_ptr<TIniFile> settings_;
  TLangFile lang_ {TLangFile::Build::KxOpen};
  uint16_t winVersion_ = kWinVersionUnbound;
  bool spokenTextFiles_ = false;
  // Held as members because the function pointers in exports_ lead into these libraries and are
  // used at each showing.
  platform::SharedLibrary kxcore32_;
  platform::SharedLibrary kxcovpg_;
  TOpenDialogExports exports_;
  std::vector<std::string> missing_;
};

TKxOpen& Library() {
  // Built at the first call and not while the library loads; C++ lets only one thread do it while
  // others wait.
  static TKxOpen library;
  return library;
}

// The suite's programs open their help at the context when they get this broadcast.
void BroadcastHelpContext(int context) {
  // Programs that register the same message name get the same number, so sender and receiver need
  // to agree on the string only.
  platform::BroadcastMessage(platform::RegisterWindowMessage("KXOpenHelpFile"), static_cast<uint64_t>(context), 0,
                             1000);
}

// The open dialog started at `given` (Windows-1251, as the callers pass names); the chosen name
// in Windows-1251 when it has fewer than `capacity` bytes. 0 when nothing was chosen.
int32_t RunOpenDialog(const std::string& given, size_t capacity, int32_t kind, std::string& chosen) {
  // Checked before Library() is touched, since neither the missing library messages nor the dialog
  // can be shown without a QApplication.
  if (!QApplication::instance() || capacity == 0) return 0;
  TKxOpen& library = Library();
  library.ReportMissingLibraries();
  TOpenFaxDlg dialog(kind, platform::Cp1251ToUtf8(given), library.OpenDialogPlace(), library.Exports(),
                     library.Speech(), QApplication::activeWindow());
  dialog.setFont(QFont(QString::fromStdString(GetUIFontName(library.WinVersion()))));
  if (dialog.exec() != QDialog::Accepted || dialog.FileName().empty()) return 0;
  size_t lost = 0;
  // The capacity counts a closing zero or length byte too: with 10, a name of 9 bytes passes and
  // one of 10 is refused.
  chosen = platform::Utf8ToCp1251(dialog.FileName(), '?', &lost);
  // A cut or altered name would name another file: the caller gets nothing instead.
  if (lost > 0 || chosen.size() >= capacity) {
    ShowWarningMsg(ReplacePercentS(library.Lang().GetLangStringBySection(
                                       "Имя файла не может быть передано программе: %s", "cErFileName", "[movrafax]"),
                                   {dialog.FileName()}));
    chosen.clear();
    return 0;
  }
  return 1;
}

}  // namespace

}  // namespace kx

using namespace kx;

// The buffer of `size` bytes is both input and output: it brings the starting name and takes the
// chosen one, zero-terminated. When the result is 0 it is left as it was.
KX_EXPORT int32_t ExecuteOpenDlg(uint32_t /*owner*/, char* fileName, int32_t size, int32_t kind) {
  return GuardedExport("kxopen", "ExecuteOpenDlg", int32_t{0}, [&] {
    if (!fileName || size <= 0) return int32_t{0};
    std::string chosen;
    // strnlen stops at `size`, so a buffer filled to its end without a zero is not read past.
    if (!RunOpenDialog(std::string(fileName, strnlen(fileName, size_t(size))), size_t(size), kind, chosen)) return int32_t{0};
    // The closing zero fits, because RunOpenDialog refuses names of `size` bytes or more.
    std::memcpy(fileName, chosen.c_str(), chosen.size() + 1);
    return int32_t{1};
  });
}

// The name travels as a length byte followed by the text, with no closing zero, so `maxLength`
// counts characters without that byte.
KX_EXPORT int32_t OF_Execute(uint8_t* fileName, int32_t maxLength, const char* startFolder, int32_t /*unused1*/,
                             int32_t /*unused2*/, int32_t kind) {
  return GuardedExport("kxopen", "OF_Execute", int32_t{0}, [&] {
    if (!fileName) return int32_t{0};
    const std::string given(reinterpret_cast<const char*>(fileName + 1), fileName[0]);
    const std::string start = platform::Utf8ToCp1251(OfExecuteStart(
        platform::Cp1251ToUtf8(given), platform::Cp1251ToUtf8(startFolder ? startFolder : ""), Library().MessageFolder()));
    // A length byte cannot tell more than 255. The added 1 suits the strict comparison in
    // RunOpenDialog: a maxLength of 80 gives 81, so 80 characters still pass, while 0 gives 1,
    // which no chosen name fits.
    const size_t capacity = std::min<size_t>(size_t(std::clamp(maxLength, 0, 255)), 260) + 1;
    std::string chosen;
    // Cut after the conversion to Windows-1251, where a character is one byte, so none is split.
    if (!RunOpenDialog(start.substr(0, 260), capacity, kind, chosen)) return int32_t{0};
    fileName[0] = static_cast<uint8_t>(chosen.size());
    std::memcpy(fileName + 1, chosen.data(), chosen.size());
    return int32_t{1};
  });
}

// Without a QApplication the answer is the same as for a cancelled box. A null text is shown as an
// empty one.
KX_EXPORT int32_t ShowWarningTipEx(int32_t kind, int32_t x, int32_t y, const char* text) {
  return GuardedExport("kxopen", "ShowWarningTipEx", int32_t{TTipsBox::mrCancel}, [&] {
    if (!QApplication::instance()) return int32_t{TTipsBox::mrCancel};
    TKxOpen& library = Library();
    TTipsBox box;
    box.SetupKxOpen(kind, platform::Cp1251ToUtf8(text ? text : ""), library.Lang(),
                    GetUIFontName(library.WinVersion()));
    // Must be set before exec(), which returns only when the box is closed.
    box.onHelp = BroadcastHelpContext;
    CentreFormAt(&box, x, y);
    const int result = box.exec();
    box.StoreResult(library.Settings(), result, 2, 4);
    return int32_t{result};
  });
}

// The library frame: what kxcommon sets up when a process first calls it, and the exports.
#include "client/kxcommon/kxcommon.h"

#include <QApplication>

#include <cstring>
#include <memory>
#include <mutex>

#include "client/common/export_guard.h"
#include "client/common/ini_file.h"
#include "client/common/lang_ini.h"
#include "client/common/lang_unit.h"
#include "client/common/log_book_file.h"
#include "client/common/paths.h"
#include "client/common/printers.h"
#include "client/common/text_utils.h"
#include "client/common/user_message.h"
#include "client/common/window_helpers.h"
#include "client/common/version_info.h"
#include "client/common/engine_command.h"
#include "client/common/library_calls.h"
#include "client/kxcommon/about_box.h"
#include "client/kxcommon/aon_dialog.h"
#include "client/kxcommon/card_printer.h"
#include "client/kxcommon/log_book_trash.h"
#include "client/kxcommon/new_message_marks.h"
#include "client/kxcommon/phonebook_search.h"
#include "client/kxcommon/print_card.h"
#include "client/kxcommon/print_handoff.h"
#include "client/kxcommon/region_box.h"
#include "client/kxcommon/version_texts.h"
#include "platform/binder/binder.h"
#include "platform/codepage/codepage.h"
#include "platform/lock/named_mutex.h"
#include "platform/msg/msg.h"
#include "platform/process/process.h"
#include "platform/paths/data_folders.h"

KX_VERSION_INFO(KX_FILE_VERSION, KX_PRODUCT_VERSION)

namespace kx {

namespace {

// Signatures of the exports bound from the other libraries.
using GetConsoleProcessIdFn = uint32_t(const char* program);
using ExecAsCurrentUserFn = uint32_t(const char* commandLine, int32_t showMode);
using KXChangeNewAttrFn = void(TLogRecord* record, int32_t serial);
using KXSetNewAttrFn = void(TLogRecord* record, int32_t serial, int32_t newValue);
using AddNewAttrParToMapFileFn = void(int32_t userId, int32_t serial);
// kxlib's error texts: a length byte and the Windows-1251 characters.
using DefineErrorMessageExFn = void(uint32_t code, uint8_t* buffer, int32_t maximum);

constexpr const char* kDefaultUrl = "https://movrafax.example";
constexpr const char* kDefaultMailTo = "support@movrafax.example";

// The state one process shares among the exports. The constructor reads folders, roles and most
// texts once; the ...Place, ...Settings and Product methods then pack them into a plain struct for
// the feature being called, so the feature code needs no access to this class. Values fetched
// through settings_ inside those methods, such as KeepDays, FilterMode and MailTo, are asked for
// at each call instead.
class TKxCommon {
 public:
  TKxCommon();
  ~TKxCommon();

  TSearchSettings SearchSettings() const;
  TMarkPlace MarkPlace() const;
  TPrintPlace PrintPlace() const;
  TTrashPlace TrashPlace() const;
  TTrashSettings TrashSettings() const;
  TCardPlace CardPlace() const;
  TProductState Product() const;
  const TLangFile& Lang() const { return lang_; }
  const std::string& ProgramFolder() const { return programPath_; }
  const std::string& DataFolder() const { return dataPath_; }
  TIniFile& Settings() const { return *settings_; }
  uint16_t WinVersion() const { return winVersion_; }

  TNewAttrThread& ClearThread() { return *clearThread_; }
  TNewAttrThread& SetThread() { return *setThread_; }

 private:
  bool underInstaller_ = false;
  std::string programPath_;
  std::string dataPath_;
  std::unique_ptr<TIniFile> settings_;
  bool isClient_ = false;
  bool isServer_ = false;
  int32_t userId_ = 0;
  std::string curArchive_;
  bool international_ = false;
  std::string title_;
  std::string version_;
  std::string url_;
  std::string region_;
  uint16_t winVersion_ = kWinVersionUnbound;
  uint32_t beginMessage_ = 0;
  uint32_t endMessage_ = 0;
  TLangFile lang_ {TLangFile::Build::Programs};

  // The function pointers below are usable only while these two objects keep their libraries
  // loaded. A pointer stays null when its library or export is absent, so it is tested before it
  // is handed on.
  platform::SharedLibrary kxcore32_;
  platform::SharedLibrary network_;
  GetConsoleProcessIdFn* getConsoleProcessId_ = nullptr;
  ExecAsCurrentUserFn* execAsCurrentUser_ = nullptr;
  KXChangeNewAttrFn* changeNewAttr_ = nullptr;
  KXSetNewAttrFn* setNewAttr_ = nullptr;
  AddNewAttrParToMapFileFn* addNewAttrParToMapFile_ = nullptr;

  // Declared after the libraries and settings that their MarkPlace callback draws on. Members are
  // destroyed in reverse order, so the workers would go first even without the explicit resets in
  // the destructor.
  std::unique_ptr<TNewAttrThread> clearThread_;
  std::unique_ptr<TNewAttrThread> setThread_;
};

// The installer holds this while it runs; the libraries then keep to its folder and leave the
// network libraries alone.
bool InstallerRunning() {
  platform::NamedMutex atom;
  // The zero wait turns taking the lock into a test: a timeout means somebody else holds it. Every
  // other result counts as no installer running.
  return atom.Acquire("MovraFaxSetupAtom", 0) == platform::LockResult::kTimedOut;
}

// The steps depend on each other: the folders locate the ini file, the ini file gives the roles,
// the roles choose the network library, and the language choice needs both the settings and the
// folders. The worker threads come last because their callback reads nearly all of it.
TKxCommon::TKxCommon() {
  underInstaller_ = InstallerRunning();
  // File names are appended to these folder strings directly, as in dataPath_ + "movrafax.ini", so
  // both have to end with a separator.
  programPath_ = underInstaller_ ? IncludeTrailingBackslash(platform::ProgramFolder()) : SuiteProgramFolder();
  dataPath_ = SuiteDataFolder();
  // The shared units this library calls (the one-call loaders) look here.
  ProgramPath = programPath_;
  DataPath = dataPath_;
  MessagePath = dataPath_;

  settings_ = std::make_unique<TIniFile>(dataPath_ + "movrafax.ini");
  isClient_ = settings_->ReadBool("User", "Client", false);
  isServer_ = settings_->SectionExists("Server") && settings_->ReadBool("Server", "Server", false);
  // A client with no UserID in the settings gets -1, while any other role gets 0, so the two cases
  // stay distinguishable.
  userId_ = isClient_ ? settings_->ReadInteger("Server", "UserID", -1) : 0;
  curArchive_ = settings_->ReadString("Report", "CurArchive", "");
  international_ = settings_->ReadBool("History", "International", false);
  title_ = settings_->ReadString("History", "Title", "MovraFax");
  // The default depends on the role read just above: a network client or server without a Version
  // entry gets "2.0", a standalone installation "6.1".
  version_ = settings_->ReadString("History", "Version", isClient_ || isServer_ ? "2.0" : "6.1");
  url_ = settings_->ReadString("History", "URL", kDefaultUrl);
  region_ = settings_->ReadString("User", "Region", "");

  // The network libraries are outside components; without them their calls are skipped.
  if (!underInstaller_) {
    // The client role is tried first. With both roles set, the server library is loaded only if
    // the client one fails to load, so the client and server callbacks are never bound together.
    if (isClient_ && network_.Load(platform::SharedLibraryFileName("kxnetcl"))) {
      changeNewAttr_ = network_.Bind<KXChangeNewAttrFn>("KXChangeNewAttr");
      setNewAttr_ = network_.Bind<KXSetNewAttrFn>("KXSetNewAttr");
    } else if (isServer_ && network_.Load(platform::SharedLibraryFileName("kxserv"))) {
      addNewAttrParToMapFile_ = network_.Bind<AddNewAttrParToMapFileFn>("AddNewAttrParToMapFile");
    }
  }
  // If this load fails, winVersion_ keeps kWinVersionUnbound and both function pointers stay null;
  // construction goes on regardless.
  if (kxcore32_.Load(programPath_ + platform::SharedLibraryFileName("kxcore32"))) {
    winVersion_ = WinVersionOf(kxcore32_);
    getConsoleProcessId_ = kxcore32_.Bind<GetConsoleProcessIdFn>("GetConsoleProcessId");
    execAsCurrentUser_ = kxcore32_.Bind<ExecAsCurrentUserFn>("ExecAsCurrentUser");
  }
  // Registering the same name yields the same message id in every program, which is how other
  // processes recognise these broadcasts.
  beginMessage_ = platform::RegisterWindowMessage("KXChangeNewAttrMesBegin");
  endMessage_ = platform::RegisterWindowMessage("KXChangeNewAttrMesEnd");

  lang_.LoadLangFile(ChosenLanguageFile(*settings_, dataPath_, programPath_));

  // The callback captures `this` and builds a MarkPlace whenever it is called, so this object must
  // stay at one address and outlive both workers. Library() ensures the first by keeping it in a
  // static, the destructor the second by resetting the workers first.
  clearThread_ = std::make_unique<TNewAttrThread>("TClearNewAttrExThread", [this] { return MarkPlace(); });
  setThread_ = std::make_unique<TNewAttrThread>("TSetNewAttrThread", [this] { return MarkPlace(); });
}

TKxCommon::~TKxCommon() {
  // Both workers finish what they were asked before the library goes.
  clearThread_.reset();
  setThread_.reset();
  lang_.FreeLangFile();
}

TSearchSettings TKxCommon::SearchSettings() const {
  TSearchSettings s;
  s.dataPath = dataPath_;
  s.country = settings_->ReadString("User", "Country", "");
  s.region = region_;
  s.filterMode = settings_->ReadInteger("Voice", "FilterMode", 0);
  s.international = international_;
  s.isServer = isServer_;
  return s;
}

// Returns a struct filled with copies of the folder, archive and role values, so its user does not
// reach back into this object for them. The lambdas given to the two workers call this as well as
// any code in the class.
TMarkPlace TKxCommon::MarkPlace() const {
  TMarkPlace p;
  p.dataPath = dataPath_;
  p.curArchive = curArchive_;
  p.isClient = isClient_;
  p.isServer = isServer_;
  p.networkRole = isClient_ || isServer_;
  p.userId = userId_;
  p.lockGlobal = IsServiceMode(winVersion_, settings_.get());
  p.beginMessage = beginMessage_;
  p.endMessage = endMessage_;
  p.broadcast = [](uint32_t message, uint64_t wParam, int64_t lParam) {
    // Id 0 stands for a message that could not be registered, so nothing is sent for it.
    if (message != 0) platform::BroadcastMessage(message, wParam, lParam, 1000);
  };
  // Assigned only when bound; otherwise the field keeps the default TMarkPlace gives it.
  if (changeNewAttr_) p.changeNewAttr = changeNewAttr_;
  if (setNewAttr_) p.setNewAttr = setNewAttr_;
  if (addNewAttrParToMapFile_) p.addNewAttrParToMapFile = addNewAttrParToMapFile_;
  return p;
}

TPrintPlace TKxCommon::PrintPlace() const {
  TPrintPlace p;
  p.programPath = programPath_;
  p.dataPath = dataPath_;
  p.winVersion = winVersion_;
  p.settings = settings_.get();
  if (getConsoleProcessId_) p.getConsoleProcessId = getConsoleProcessId_;
  if (execAsCurrentUser_) p.execAsCurrentUser = execAsCurrentUser_;
  // StartDetached reports success as 0, which is turned into true here.
  p.start = [](const std::string& program) { return platform::StartDetached({program}) == 0; };
  return p;
}

TTrashPlace TKxCommon::TrashPlace() const {
  TTrashPlace p;
  p.dataPath = dataPath_;
  p.lockGlobal = IsServiceMode(winVersion_, settings_.get());
  // The date is taken once per call, so a whole trash run measures age from the same day even if
  // it passes midnight.
  p.today = Today();
  return p;
}

TTrashSettings TKxCommon::TrashSettings() const {
  TTrashSettings s;
  // Without a setting, records are kept 3650 days, about ten years.
  s.keepDays = settings_->ReadInteger("Report", "KeepDays", 3650);
  s.arcName = settings_->ReadString("Report", "ArcName", "");
  s.arcRecFiles = settings_->ReadBool("Report", "ArcRecFiles", false);
  s.recPath = settings_->ReadString("Receive1", "RecPath", "");
  return s;
}

// Gathers texts and callbacks for one report card. The settings and language pointers refer to
// members of this object, so the returned struct must not outlive it.
TCardPlace TKxCommon::CardPlace() const {
  TCardPlace p;
  p.dataPath = dataPath_;
  p.settings = settings_.get();
  p.lang = &lang_;
  p.title = title_;
  p.version = version_;
  p.url = url_;
  p.formats = UserFormats();
  p.listPrinters = [] {
    std::vector<std::string> printers;
    ListPrinters(printers);
    return printers;
  };
  // The two functions of card_printer.h fit these callbacks as they are, which keeps CUPS behind
  // the struct.
  p.pageOf = CupsCardPage;
  p.print = CupsPrintFile;
  // kxlib and kxcovpg are loaded for each card and let go after it.
  const std::string programPath = programPath_;
  // The result has three forms: nullopt when kxlib cannot be loaded, an empty string when it loads
  // but lacks the export, and otherwise the converted text. Callers can therefore tell a missing
  // library from a missing text. The folder is captured by value, so the callback does not depend
  // on this object.
  p.resultText = [programPath](uint16_t result) -> std::optional<std::string> {
    platform::SharedLibrary kxlib;
    if (!kxlib.Load(programPath + platform::SharedLibraryFileName("kxlib"))) return std::nullopt;
    auto* define = kxlib.Bind<DefineErrorMessageExFn>("DefineErrorMessageEx");
    if (!define) return std::string();
    // One length byte plus at most 255 characters fill the 256 bytes exactly. Since text[0] cannot
    // exceed 255, reading that many from text + 1 stays inside the array. Zeroing it first means a
    // call that writes nothing yields an empty string.
    uint8_t text[256] = {};
    define(result, text, 255);
    // The bytes 3, 'a', 'b', 'c' give "abc"; the length byte itself is skipped.
    return platform::Cp1251ToUtf8(std::string(reinterpret_cast<const char*>(text + 1), text[0]));
  };
  p.firstPage = [programPath](const std::string& document, const TCoverFieldValues& values) {
    return RenderCardFirstPage(programPath, document, values);
  };
  return p;
}

TProductState TKxCommon::Product() const {
  TProductState p;
  p.title = title_;
  p.version = version_;
  p.isClient = isClient_;
  p.isServer = isServer_;
  p.url = url_;
  p.mailTo = settings_->ReadString("History", "MailTo", kDefaultMailTo);
  return p;
}

// The version text of `item` of the file named in `buffer`, written over it.
int32_t VersionIntoBuffer(char* buffer, std::string_view item) {
  if (!buffer) return 0;
  // The buffer is both input and output, so the path must be read completely before anything is
  // copied over it. On failure the function returns before writing, and the path survives.
  const std::optional<std::string> text = ReadVersionText(buffer, item);
  if (!text) return 0;
  // Leaves room for the NUL: of an 80-character version text the first 63 characters are copied.
  const size_t length = std::min(text->size(), size_t{KX_VERSION_TEXT_BYTES} - 1);
  std::memcpy(buffer, text->data(), length);
  buffer[length] = '\0';
  return -1;
}

TKxCommon& Library() {
  // Built by the first export that needs it, once even when several threads arrive together, and
  // destroyed at process exit. SearchPhoneInPhonebook and the two version exports do not use it,
  // so they work without reading any settings.
  static TKxCommon library;
  return library;
}

}  // namespace

}  // namespace kx

using namespace kx;

KX_EXPORT int32_t SearchAbonent(const char* number, char* bookPath, TAbonRecord* entry, int32_t listMode) {
  return GuardedExport("kxcommon", "SearchAbonent", int32_t{-1}, [&] {
    // Checked before the search so that the outputs are left untouched on a null argument.
    if (!number || !bookPath || !entry) return int32_t{-1};
    std::string path = bookPath;
    int32_t result = SearchAbonentIn(Library().SearchSettings(), number, path, *entry, listMode);
    // The caller's buffer takes 255 bytes and a NUL. When the path is longer, the loop below steps
    // back while the first byte left out is a UTF-8 continuation byte, so no character is split: a
    // two-byte letter at offsets 254 and 255 is dropped whole and 254 bytes are copied. A path
    // that fits skips the loop.
    size_t length = std::min<size_t>(path.size(), 255);
    while (length < path.size() && length > 0 && (static_cast<unsigned char>(path[length]) & 0xC0) == 0x80) --length;
    std::memcpy(bookPath, path.data(), length);
    bookPath[length] = '\0';
    return result;
  });
}

KX_EXPORT int32_t SearchPhoneInPhonebook(const char* number, const char* bookPath, const TAbonRecord* entry) {
  return GuardedExport("kxcommon", "SearchPhoneInPhonebook", int32_t{-1}, [&] {
    // Only the book path is checked here. A null `number` is valid and is passed on, as it selects
    // the search by `entry`.
    if (!bookPath) return int32_t{-1};
    return SearchPhoneInBook(number, bookPath, entry);
  });
}

KX_EXPORT void ClearNewAttrEx(const char* fileName, int32_t serial) {
  GuardedExport("kxcommon", "ClearNewAttrEx", 0, [&] {
    // Clearing and setting use separate workers, so nothing here fixes the order between a
    // ClearNewAttrEx and a SetNewAttr made close together. A null name becomes an empty one, which
    // selects the change by serial.
    Library().ClearThread().Enqueue({TMarkRequest::Kind::Clear, fileName ? fileName : "", serial, 0});
    return 0;
  });
}

KX_EXPORT void SetNewAttr(const char* fileName, int32_t serial, int32_t newValue) {
  GuardedExport("kxcommon", "SetNewAttr", 0, [&] {
    Library().SetThread().Enqueue({TMarkRequest::Kind::Set, fileName ? fileName : "", serial, newValue});
    // GuardedExport returns a value of its fallback's type, so the void exports give it a dummy 0.
    return 0;
  });
}

KX_EXPORT int32_t TrashLogBook(void) {
  return GuardedExport("kxcommon", "TrashLogBook", int32_t{0}, [&] {
    std::string error;
    int32_t result = TrashLogBookIn(Library().TrashPlace(), Library().TrashSettings(), &error);
    // The message depends on the error text alone, not on the result, so a run that returns -1 for
    // archived records can still report a problem.
    if (!error.empty()) ShowUserError("TrashLogBook", error);
    return result;
  });
}

KX_EXPORT int32_t PrintFaxPage(const char* document, int32_t page) {
  return GuardedExport("kxcommon", "PrintFaxPage", int32_t{0}, [&] {
    // A null document is passed on as an empty string, so the code behind it never sees a null
    // pointer.
    return PrintFaxPageIn(Library().PrintPlace(), document ? document : "", page);
  });
}

KX_EXPORT int32_t PrintFaxPageEx(const char* document, int32_t page, const char* text, int32_t value) {
  return GuardedExport("kxcommon", "PrintFaxPageEx", int32_t{0}, [&] {
    return PrintFaxPageExIn(Library().PrintPlace(), document ? document : "", page, text ? text : "", value);
  });
}

KX_EXPORT int32_t OpenPrintRecFax(TLogRecord record) {
  // The fallback is -1 because that is this export's normal answer; a caller sees the same value
  // even if the body fails.
  return GuardedExport("kxcommon", "OpenPrintRecFax", int32_t{-1}, [&] { return OpenPrintRecFaxIn(Library().PrintPlace(), record); });
}

KX_EXPORT int32_t PrintCard(TLogRecord record) {
  return GuardedExport("kxcommon", "PrintCard", int32_t{0}, [&] { return PrintCardIn(Library().CardPlace(), record); });
}

KX_EXPORT int32_t GetFileVersion(char* buffer) {
  return GuardedExport("kxcommon", "GetFileVersion", int32_t{0}, [&] { return VersionIntoBuffer(buffer, "FileVersion"); });
}

KX_EXPORT int32_t GetProductVersion(char* buffer) {
  return GuardedExport("kxcommon", "GetProductVersion", int32_t{0},
                       [&] { return VersionIntoBuffer(buffer, "ProductVersion"); });
}

KX_EXPORT int32_t AboutC(int32_t kind, int32_t x, int32_t y) {
  return GuardedExport("kxcommon", "AboutC", int32_t{0}, [&] {
    // Qt widgets cannot be created without a QApplication. Testing this before Library() also
    // means that such a call does not set the library up.
    if (!QApplication::instance()) return int32_t{0};
    TKxCommon& library = Library();
    TAboutBox box(kind, library.Product(), library.Lang(), GetUIFontName(library.WinVersion()),
                  library.ProgramFolder(), QApplication::applicationFilePath().toStdString());
    // Placed before exec(), which does not return until the box is closed.
    CentreFormAt(&box, x, y);
    box.exec();
    return int32_t{0};
  });
}

KX_EXPORT int32_t GetAreaCodes(int32_t x, int32_t y, int32_t* country, int32_t* area) {
  return GuardedExport("kxcommon", "GetAreaCodes", int32_t{0}, [&] {
    if (!QApplication::instance() || !country || !area) return int32_t{0};
    TKxCommon& library = Library();
    // A non-zero value from the caller wins over the setting: 7 on entry opens the chooser on 7,
    // while 0 falls back to [User] Country.
    const int32_t start = *country != 0 ? *country : library.Settings().ReadInteger("User", "Country", 0);
    TRegionBox box(library.DataFolder(), start, library.Lang(), GetUIFontName(library.WinVersion()));
    CentreFormAt(&box, x, y);
    if (box.exec() != QDialog::Accepted) return int32_t{0};
    // Each output is written only if that part was chosen, so after a confirmation with just a
    // country `*area` still holds what the caller put there. Callers should initialise both.
    if (box.HasCountry()) *country = box.Country();
    if (box.HasArea()) *area = box.Area();
    return int32_t{-1};
  });
}

namespace kx {
namespace {

// The Caller ID window of the call, in the caller's process and GUI thread.
uint32_t ShowCallerWindow(const char* number, const char* bookPath, const TAbonRecord* record, int32_t line,
                          int32_t direction, int32_t ringType) {
  // Shared by the three AONDlgShow exports. It fills a TAonPlace with callbacks and a TAonCall
  // with the call's data, then leaves the window to ShowAonDialog, whose id it returns.
  if (!QApplication::instance()) return 0;
  TKxCommon& library = Library();
  TAonPlace place;
  place.lang = &library.Lang();
  place.settings = &library.Settings();
  place.dataPath = library.DataFolder();
  place.winVersion = library.WinVersion();
  place.lineState = [](int n) { return EngineLineState(n); };
  // The window stays open after this function returns, so its callbacks capture copies of the
  // locals, never references to them. The settings pointer captured further down is fine to keep
  // because it belongs to the static library object.
  const std::string programPath = library.ProgramFolder();
  // Fixed when the window opens: commands sent from it keep using the language state of that
  // moment.
  const bool russian = library.Lang().IsBuiltInLanguage();
  place.sendEngineCommand = [programPath, russian](int n, const std::string& command) {
    SendEngineCommand(n, command, programPath, russian, nullptr, nullptr);
  };
  TIniFile* settings = &library.Settings();
  place.setAbonent = [settings](int x, int y, TAbonRecord& entry, const std::string& book) {
    return CallSetAbonent(x, y, &entry, 0, *settings, book, -1);
  };
  TAonCall call;
  // Null texts become empty strings, and a null record leaves call.record as TAonCall initialises
  // it.
  call.number = number ? number : "";
  call.bookPath = bookPath ? bookPath : "";
  if (record) call.record = *record;
  call.line = line;
  call.direction = direction;
  call.ringType = ringType;
  return ShowAonDialog(place, call);
}

}  // namespace
}  // namespace kx

// The shorter forms fill in zeros: direction 0 is an incoming call, and ringType 0 lies outside
// 1..4, so no ring type is shown.
KX_EXPORT uint32_t AONDlgShow(const char* number, const char* bookPath, const TAbonRecord* record, int32_t line) {
  return GuardedExport("kxcommon", "AONDlgShow", uint32_t{0},
                       [&] { return ShowCallerWindow(number, bookPath, record, line, 0, 0); });
}

KX_EXPORT uint32_t AONDlgShowEx(const char* number, const char* bookPath, const TAbonRecord* record, int32_t line,
                                int32_t direction) {
  return GuardedExport("kxcommon", "AONDlgShowEx", uint32_t{0},
                       [&] { return ShowCallerWindow(number, bookPath, record, line, direction, 0); });
}

// The complete form, passing every argument through unchanged. Behaviour common to all three
// exports belongs in ShowCallerWindow, since the shorter two differ from this one only in their
// fixed zeros.
KX_EXPORT uint32_t AONDlgShowExEx(const char* number, const char* bookPath, const TAbonRecord* record, int32_t line,
                                  int32_t direction, int32_t ringType) {
  return GuardedExport("kxcommon", "AONDlgShowExEx", uint32_t{0},
                       [&] { return ShowCallerWindow(number, bookPath, record, line, direction, ringType); });
}

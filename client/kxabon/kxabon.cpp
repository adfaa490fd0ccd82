// The library frame: the installation's folders and roles, refreshed by every export, the
// notices to the phone book window and the network server, and the exports.
#include "client/kxabon/kxabon.h"

#include <cstring>
#include <memory>
#include <span>

#include <QApplication>

#include "client/common/export_guard.h"
#include "client/common/ini_file.h"
#include "client/common/lang_ini.h"
#include "client/common/lang_unit.h"
#include "client/common/library_calls.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/short_string.h"
#include "client/common/text_utils.h"
#include "client/common/user_message.h"
#include "client/common/window_helpers.h"
#include "client/kxabon/abon_dlg.h"
#include "client/kxabon/book_files.h"
#include "client/kxcommon/kxcommon.h"
#include "platform/codepage/codepage.h"
#include "platform/binder/binder.h"
#include "platform/msg/msg.h"
#include "platform/paths/data_folders.h"

namespace kx {

namespace {

// Its wParam tells the receiver which export ran: Create_NewBook posts 0 and DelRecBook posts 1.
// The number is agreed with the receiving window, so it can't be changed on this side alone.
constexpr uint32_t WM_PHONEBOOKS_CHANGED = platform::WM_USER + 800;

// Built anew for each export call, so a change in movrafax.ini takes effect at the next call
// without a restart. It owns the open settings file, and the dialog borrows a raw pointer to that,
// so the state must outlive the dialog.
struct TAbonState {
  std::string programPath;
  TBookPlace place;
  std::string title;
  bool isClient = false;
  bool isServer = false;
  std::unique_ptr<TIniFile> settings;
};

// The order of the steps matters: the data folder gives the path of the settings file, and the
// title, the roles, the region and the language are then read from that file.
TAbonState RefreshState() {
  TAbonState state;
  state.programPath = SuiteProgramFolder();
  state.place.dataPath = SuiteDataFolder();
  // Loaded here just to learn the version number, which later picks the dialog's font and goes
  // into the headers of new books.
  platform::SharedLibrary kxcore32;
  kxcore32.Load(state.programPath + platform::SharedLibraryFileName("kxcore32"));
  state.place.winVersion = WinVersionOf(kxcore32);
  state.settings = std::make_unique<TIniFile>(state.place.dataPath + "movrafax.ini");
  state.title = state.settings->ReadString("History", "Title", "MovraFax");
  state.isClient = state.settings->ReadBool("User", "Client", false);
  state.isServer = state.settings->ReadBool("Server", "Server", false);
  state.place.region = state.settings->ReadString("User", "region", "");
  state.place.country = state.settings->ReadString("User", "country", "");
  // An empty language file name stands for Russian. The flag decides, among other things, whether
  // a fresh one-touch list sends its first entry to record 4.
  state.place.russian = ChosenLanguageFile(*state.settings, state.place.dataPath, state.programPath).empty();
  return state;
}

// Tells the phone book program (its main window, class TFm1) that the global books changed.
void NotifyPhonedesk(const TAbonState& state, uint64_t wParam) {
  // The window is looked up by class and by the title from the settings. With no such window
  // nothing is sent, and posting does not wait for the receiver to handle the message.
  if (platform::WindowId window = platform::FindWindow("TFm1", state.title))
    platform::PostMessage(window, WM_PHONEBOOKS_CHANGED, wParam, 0);
}

// The book path, when it names a service list that does not exist yet, gets it made; the record
// index a new entry then goes to (the one-touch list moves it), else `index`.
int32_t MakeMissingServiceList(const std::string& book, int32_t index, const TAbonState& state) {
  const std::string folder = ServiceBooksFolder(state.place.dataPath);
  // At most one list can match, so the first match ends the search. If onetouch.bkx is missing and
  // the program is in Russian, CreateServiceList gives 4 and a caller's index of 1 becomes 4.
  // Where it gives -1, the caller's index stays. A failure is shown to the user, and the function
  // still returns an index.
  for (const char* list : {kOneTouchList, kBlackList, kWhiteList, kRedList}) {
    if (!SameText(book, folder + list) || FileExists(book)) continue;
    std::string error;
    const int64_t moved = CreateServiceList(book, state.place, &error);
    if (!error.empty()) ShowErrorMsg(error);
    return moved >= 0 ? static_cast<int32_t>(moved) : index;
  }
  return index;
}

// The dialog's outside calls, bound for one showing from the program folder: the schedule graphs,
// the area code chooser of kxcommon and the open dialog of kxopen.
struct TAbonCalls {
  // The function pointers in `place` lead into this library, so the two are kept in one object.
  // Declared first, it is destroyed after `place`.
  platform::SharedLibrary graphs;
  TAbonDlgPlace place;
};

void BindAbonCalls(TAbonCalls& calls, const TAbonState& state) {
  // Clients and servers take the network version of the graph library, a standalone program the
  // local one. When the load fails, the graph fields are left as they were.
  if (calls.graphs.Load(state.programPath + platform::SharedLibraryFileName(state.isClient || state.isServer ? "kxtabnet"
                                                                                                            : "kxttable"))) {
    TGraphExports& g = calls.place.graphs;
    // The function type is taken from the field itself, so a changed declaration in TGraphExports
    // changes the bind with it.
    g.Set_time_tabl = calls.graphs.Bind<std::remove_pointer_t<decltype(g.Set_time_tabl)>>("Set_time_tabl");
    // Both libraries export this function as "Get_size_spis", but the network one goes into a
    // field of its own. One of the two fields is bound, never both.
    if (state.isClient || state.isServer)
      g.Get_size_spis_net = calls.graphs.Bind<std::remove_pointer_t<decltype(g.Get_size_spis_net)>>("Get_size_spis");
    else
      g.Get_size_spis = calls.graphs.Bind<std::remove_pointer_t<decltype(g.Get_size_spis)>>("Get_size_spis");
    g.get_spis_graph = calls.graphs.Bind<std::remove_pointer_t<decltype(g.get_spis_graph)>>("get_spis_graph");
    g.get_spis_Clgraph = calls.graphs.Bind<std::remove_pointer_t<decltype(g.get_spis_Clgraph)>>("get_spis_Clgraph");
  }
  calls.place.networkClient = state.isClient;
  const std::string programPath = state.programPath;
  // The folder is captured by value, so the call does not depend on `state`. The library is loaded
  // for each use of the chooser, and a missing library or function gives false, the same answer as
  // a cancelled choice.
  calls.place.getAreaCodes = [programPath](int32_t x, int32_t y, int32_t& country, int32_t& area) {
    platform::SharedLibrary kxcommon;
    if (!kxcommon.Load(programPath + platform::SharedLibraryFileName("kxcommon"))) return false;
    auto* chooser = kxcommon.Bind<std::remove_pointer_t<GetAreaCodesProc>>("GetAreaCodes");
    return chooser && chooser(x, y, &country, &area) != 0;
  };
  calls.place.chooseFile = [](std::string& file) { return CallExecuteOpenDlg(0, file, 255, 4) != 0; };
}

}  // namespace

}  // namespace kx

using namespace kx;

KX_EXPORT int32_t Set_Abonent(int32_t x, int32_t y, TAbonRecord* record, uint8_t mode, const uint8_t* bookPath,
                              int32_t recordIndex) {
  return GuardedExport("kxabon", "Set_Abonent", int32_t{0}, [&] {
    // A dialog can't exist without a QApplication, so a caller without one gets 0. The mode is
    // unsigned, so checking its upper end is enough.
    if (!record || !bookPath || !QApplication::instance() || mode > kAbonNewNetwork) return int32_t{0};
    TAbonState state = RefreshState();
    InitSuitePaths();
    InstallMessageBoxSinks();
    TLangFile lang(TLangFile::Build::Programs);
    lang.LoadLangFile(ChosenLanguageFile(*state.settings, state.place.dataPath, state.programPath));
    const std::string book = platform::Cp1251ToUtf8(ShortStringText(bookPath, 256));
    // Must come before the header is read, since it may create the book. It also moves
    // `recordIndex`, which the write at the end uses.
    recordIndex = MakeMissingServiceList(book, recordIndex, state);

    // A protected book shows and takes records only once its password was given.
    TBookHeader header {};
    // The order of the conditions matters: the header has to be read before IsProtectedBook looks
    // at it, and the prompt comes last, so an unprotected book never shows it.
    if (FileExists(book) && ReadBookRecord(book, 0, &header) && IsProtectedBook(header) &&
        !AskBookPassword(book, PasswordCheckOf(header), lang)) {
      lang.FreeLangFile();
      return int32_t{0};
    }

    // An edit is written in place only over the record the caller showed.
    const TAbonRecord shown = *record;
    // Execute changes `*record`, which is why the copy above is taken first. New records have no
    // stored counterpart to compare with, so for them no expected record is passed to the write.
    const bool editing = mode == kAbonEdit || mode == kAbonEditOnly;
    TAbonCalls calls;
    calls.place.lang = &lang;
    calls.place.settings = state.settings.get();
    BindAbonCalls(calls, state);
    int32_t result = 0;
    {
      // The inner block destroys the dialog before the language file, which it uses through
      // `calls.place`, is freed.
      TAbonDlg dialog(calls.place, QApplication::activeWindow());
      dialog.setFont(QFont(QString::fromStdString(GetUIFontName(state.place.winVersion))));
      // Follows the font, which changes the size the dialog needs, and comes before the centring,
      // which needs the final size.
      dialog.adjustSize();
      CentreFormAt(&dialog, x, y);
      result = dialog.Execute(*record, mode);
    }
    if (result == kAbonWriteAt || result == kAbonAppend) {
      std::string error;
      bool changed = false;
      // The dialog's result is handed on, so kAbonAppend adds a record even when `recordIndex`
      // names an existing one. A negative position means that the write failed.
      if (WriteBookRecord(*record, book, recordIndex, result, &error, editing ? &shown : nullptr, &changed) < 0) {
        ShowErrorMsg(changed ? lang.GetLangStringBySection("Запись изменена другой программой и не сохранена",
                                                           "cRecChanged", "[phonebook]")
                             : error.empty() ? book : error);
        // The caller reads 0 as nothing written, so a failed write must not return the dialog's
        // own result.
        result = 0;
      }
    }
    lang.FreeLangFile();
    return result;
  });
}

KX_EXPORT void UpdatePhoneBook(const char* fileName, int32_t global) {
  GuardedExport("kxabon", "UpdatePhoneBook", 0, [&] {
    if (!fileName) return 0;
    TAbonState state = RefreshState();
    std::string error;
    if (!ApplyTransferFile(fileName, global != 0, state.place, &error)) {
      // A transfer file that is not there is passed over in silence; the user is told when the
      // file exists and could not be applied.
      if (FileExists(fileName)) ShowUserError("UpdatePhoneBook", error);
      return 0;
    }
    if (global && state.isServer) {
      SignalServerBooksChanged();
      state.settings->WriteString("Spr", "S_Globspr", ExtractFileName(fileName));
    }
    return 0;
  });
}

KX_EXPORT int32_t Create_NewBook(const char* name, int32_t global) {
  return GuardedExport("kxabon", "Create_NewBook", int32_t{0}, [&] {
    if (!name) return int32_t{0};
    TAbonState state = RefreshState();
    std::string error;
    bool created = CreateNewBook(name, global != 0, state.place, &error);
    // Error text and result are judged apart, so an error is shown even when the book exists and
    // the call reports success.
    if (!error.empty()) ShowUserError("Create_NewBook", error);
    if (global && state.isServer) {
      SignalServerBooksChanged();
      NotifyPhonedesk(state, 0);
    }
    // Success is -1, so callers must test for non-zero and not for 1.
    return created ? int32_t{-1} : int32_t{0};
  });
}

KX_EXPORT int32_t DelRecBook(const char* name, const TIdPair* pairs, int32_t count, int32_t global) {
  return GuardedExport("kxabon", "DelRecBook", int32_t{-1}, [&] {
    if (!name) return int32_t{-1};
    TAbonState state = RefreshState();
    std::string path = DeleteTargetPath(name, global != 0, state.place);
    int32_t result = -1;
    if (count > 0 && pairs) {
      // The cast relies on the check that `count` is above 0: a negative count would turn into a
      // huge size.
      result = DeleteBookRecords(path, std::span<const TIdPair>(pairs, static_cast<size_t>(count)));
      // The phone book window hears of a deletion after the book was rewritten; a result of -1
      // posts nothing.
      if (result != -1 && global && state.isServer) NotifyPhonedesk(state, 1);
    }
    if (global && state.isServer) {
      SignalServerBooksChanged();
      state.settings->WriteString("Spr", "S_Globspr", path);
    }
    return result;
  });
}

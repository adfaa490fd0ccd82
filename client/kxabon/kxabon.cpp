// The library frame: the installation's folders and roles, refreshed by every export, the
// notices to the phone book window and the network server, and the exports.
#include "client/kxabon/kxabon.h"

#include <cstring>
#include <memory>
#include <span>

#include "client/common/export_guard.h"
#include "client/common/ini_file.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "client/common/user_message.h"
#include "client/kxabon/book_files.h"
#include "platform/binder/binder.h"
#include "platform/msg/msg.h"
#include "platform/shm/shared_memory.h"

namespace kx {

namespace {

constexpr uint32_t WM_PHONEBOOKS_CHANGED = platform::WM_USER + 800;
constexpr size_t kServerBookChangedOffset = 2572;

struct TAbonState {
  std::string programPath;
  TBookPlace place;
  std::string title;
  bool isClient = false;
  bool isServer = false;
  std::unique_ptr<TIniFile> settings;
};

TAbonState RefreshState() {
  TAbonState state;
  state.programPath = SuiteProgramFolder();
  state.place.dataPath = SuiteDataFolder();
  platform::SharedLibrary kxcore32;
  kxcore32.Load(state.programPath + platform::SharedLibraryFileName("kxcore32"));
  state.place.winVersion = WinVersionOf(kxcore32);
  state.settings = std::make_unique<TIniFile>(state.place.dataPath + "movrafax.ini");
  state.title = state.settings->ReadString("History", "Title", "MovraFax");
  state.isClient = state.settings->ReadBool("User", "Client", false);
  state.isServer = state.settings->ReadBool("Server", "Server", false);
  state.place.region = state.settings->ReadString("User", "region", "");
  state.place.country = state.settings->ReadString("User", "country", "");
  state.place.russian = SameText(state.settings->ReadString("User", "Language", "Russian"), "Russian");
  return state;
}

// Tells the phone book program (its main window, class Tfm1) that the global books changed.
void NotifyPhonedesk(const TAbonState& state, uint64_t wParam) {
  if (platform::WindowId window = platform::FindWindow("Tfm1", state.title))
    platform::PostMessage(window, WM_PHONEBOOKS_CHANGED, wParam, 0);
}

// Tells the network server, through its shared record, that a global book changed.
void NotifyBookServer() {
  platform::SharedMemory record;
  if (!record.Open("KXServerMapFile") || record.size() < kServerBookChangedOffset + sizeof(int32_t)) return;
  int32_t changed = -1;
  std::memcpy(static_cast<char*>(record.data()) + kServerBookChangedOffset, &changed, sizeof changed);
}

}  // namespace

}  // namespace kx

using namespace kx;

KX_EXPORT void UpdatePhoneBook(const char* fileName, int32_t global) {
  GuardedExport("kxabon", "UpdatePhoneBook", 0, [&] {
    if (!fileName) return 0;
    TAbonState state = RefreshState();
    std::string error;
    if (!ApplyTransferFile(fileName, global != 0, state.place, &error)) {
      if (FileExists(fileName)) ShowUserError("UpdatePhoneBook", error);
      return 0;
    }
    if (global && state.isServer) {
      NotifyBookServer();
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
    if (!error.empty()) ShowUserError("Create_NewBook", error);
    if (global && state.isServer) {
      NotifyBookServer();
      NotifyPhonedesk(state, 0);
    }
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
      result = DeleteBookRecords(path, std::span<const TIdPair>(pairs, static_cast<size_t>(count)));
      if (result != -1 && global && state.isServer) NotifyPhonedesk(state, 1);
    }
    if (global && state.isServer) {
      NotifyBookServer();
      state.settings->WriteString("Spr", "S_Globspr", path);
    }
    return result;
  });
}

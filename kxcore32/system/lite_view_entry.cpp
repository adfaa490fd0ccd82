// LiteFaxViewDlg: the viewer's windows live in a library of their own, loaded from the program
// folder on the first call and kept for the process's life.
#include <mutex>

#include "kxcore32/kxcore32.h"
#include "platform/binder/binder.h"

namespace {

using TOpen = uint32_t(uint32_t owner, const char* command, uint32_t style, uint32_t toolbarFlags);

TOpen* BoundViewer() {
  static std::once_flag once;
  static TOpen* open = nullptr;
  std::call_once(once, [] {
    // Never unloaded: its widgets' classes and statics must outlive every viewer.
    static platform::SharedLibrary library;
    if (!library.Load(platform::SharedLibraryFileName("kxlview"))) return;
    open = library.Bind<TOpen>("KxLiteViewOpen");
    if (open) platform::KeepLibraryLoaded(reinterpret_cast<const void*>(open));
  });
  return open;
}

}  // namespace

KX_EXPORT uint32_t LiteFaxViewDlg(uint32_t owner, const char* command, uint32_t style, uint32_t toolbarFlags) {
  TOpen* open = BoundViewer();
  return open ? open(owner, command, style, toolbarFlags) : 0;
}

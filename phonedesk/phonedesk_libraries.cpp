/*
 * Loads two libraries from the program folder and fills the entry pointers by export name; a
 * failure to load one does not stop the other.
 */
#include "phonedesk/phonedesk_libraries.h"

#include <type_traits>

namespace phonedesk {

void TPhonedeskLibraries::Bind(const std::string& programFolder) {
  // No separator is added here, so programFolder must end with one.
  if (kxcore32.Load(programFolder + platform::SharedLibraryFileName("kxcore32")))
    GetVerEx = kxcore32.Bind<kx::GetVerExFn>("GetVerEx");
  if (kxabon.Load(programFolder + platform::SharedLibraryFileName("kxabon"))) {
    Set_Abonent = kxabon.Bind<std::remove_pointer_t<Set_AbonentProc>>("Set_Abonent");
    DelRecBook = kxabon.Bind<std::remove_pointer_t<DelRecBookProc>>("DelRecBook");
    Create_NewBook = kxabon.Bind<std::remove_pointer_t<Create_NewBookProc>>("Create_NewBook");
    UpdatePhoneBook = kxabon.Bind<std::remove_pointer_t<UpdatePhoneBookProc>>("UpdatePhoneBook");
  }
}

uint16_t TPhonedeskLibraries::WinVersion() const {
  // Tested on each call, so the unbound class is also the answer before Bind has run.
  return GetVerEx ? static_cast<uint16_t>(GetVerEx()) : kx::kWinVersionUnbound;
}

}  // namespace phonedesk

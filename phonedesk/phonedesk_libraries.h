// The libraries the phone book binds at start from the program folder: kxcore32 (the version
// class of the list fonts) and kxabon (the record dialog, record deletion, new books, transfer
// files). A missing library or export leaves its entry empty; the features that use it do
// nothing. kxcommon's About box is loaded for each call.
#pragma once

#include <string>

#include "client/common/paths.h"
#include "client/kxabon/kxabon.h"
#include "platform/binder/binder.h"

namespace phonedesk {

struct TPhonedeskLibraries {
  platform::SharedLibrary kxcore32, kxabon;
  kx::GetVerExFn* GetVerEx = nullptr;
  Set_AbonentProc Set_Abonent = nullptr;
  DelRecBookProc DelRecBook = nullptr;
  Create_NewBookProc Create_NewBook = nullptr;
  UpdatePhoneBookProc UpdatePhoneBook = nullptr;

  void Bind(const std::string& programFolder);
  // The version class kxcore32 reports; 3 without it.
  uint16_t WinVersion() const;
};

}  // namespace phonedesk

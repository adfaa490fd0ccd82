// libkxwab.so loaded by name as an importing program would: every export answers "not
// available" and leaves a caller's record cleared.
#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

#include "client/kxwab/kxwab.h"
#include "platform/binder/binder.h"

namespace {

// The header's typedefs are pointers to functions, while the library's Bind takes the function
// type itself, so the pointer is stripped here: LogOnProc becomes int32_t(const char*).
template <class Proc>
auto* Bind(platform::SharedLibrary& library, const char* name) {
  return library.Bind<std::remove_pointer_t<Proc>>(name);
}

TEST(KxWabLibrary, NoAddressBookIsAvailableAndNothingClaimsSuccess) {
  platform::SharedLibrary library;
  std::string error;
  ASSERT_TRUE(library.Load(KX_KXWAB, &error)) << error;
  auto* logOn = Bind<LogOnProc>(library, "LogOn");
  auto* logOff = Bind<LogOffProc>(library, "LogOff");
  auto* rows = Bind<GetAddressBookRowsProc>(library, "GetAddressBookRows");
  auto* details = Bind<DetailsRowProc>(library, "DetailsRow");
  auto* newDialog = Bind<ShowNewDialogProc>(library, "ShowNewDialog");
  auto* remove = Bind<DeleteEntryProc>(library, "DeleteEntry");
  auto* country = Bind<GetCountryCodeProc>(library, "GetCountryCode");
  ASSERT_TRUE(logOn && logOff && rows && details && newDialog && remove && country);

  EXPECT_EQ(logOn(nullptr), KX_E_FAIL);
  EXPECT_EQ(logOn("/home/user/contacts.wab"), KX_E_FAIL);
  WabRowRecord record;
  // A nonzero pattern, so that the zeros checked below can only come from the call. Only the first
  // pass starts from it; later passes see a record that is already cleared.
  std::memset(&record, 0x5A, sizeof record);
  for (int32_t row : {0, 2, 3, -1}) {
    EXPECT_EQ(rows(&record, row), KX_E_FAIL) << row;
    EXPECT_EQ(record.Company[0], 0);
    EXPECT_EQ(record.PrimaryFax[0], 0);
    EXPECT_EQ(record.DistributionList, 0);
    EXPECT_EQ(record.CountryCode, 0);
    EXPECT_EQ(record.Reserved2[1], 0);
    EXPECT_EQ(details(0, row), KX_E_FAIL);
    EXPECT_EQ(remove(row), KX_E_FAIL);
  }
  // A null record must give the same failure, without the clearing.
  EXPECT_EQ(rows(nullptr, 0), KX_E_FAIL);
  EXPECT_EQ(newDialog(0), KX_E_INVALIDARG);
  EXPECT_EQ(country("Germany"), 0);
  EXPECT_EQ(country(nullptr), 0);
  // No log-on has succeeded before this, and the second call follows a first: neither changes the
  // answer.
  EXPECT_EQ(logOff(), 1);
  EXPECT_EQ(logOff(), 1);
}

}  // namespace

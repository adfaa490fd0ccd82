// The address book exports on a system without a desktop address book service: the library never
// logs on, so each export takes its "not logged on" path.
#include "client/kxwab/kxwab.h"

#include <cstring>

KX_EXPORT int32_t LogOn(const char* /*fileName*/) {
  // No address book library to load: a failure, never reported as success.
  return KX_E_FAIL;
}

KX_EXPORT int32_t LogOff(void) { return 1; }

KX_EXPORT int32_t GetAddressBookRows(WabRowRecord* record, int32_t /*row*/) {
  if (record) std::memset(record, 0, sizeof *record);
  return KX_E_FAIL;
}

KX_EXPORT int32_t DetailsRow(uint32_t /*window*/, int32_t /*row*/) { return KX_E_FAIL; }

KX_EXPORT int32_t ShowNewDialog(uint32_t /*window*/) { return KX_E_INVALIDARG; }

KX_EXPORT int32_t DeleteEntry(int32_t /*row*/) { return KX_E_FAIL; }

KX_EXPORT int32_t GetCountryCode(const char* /*countryName*/) { return 0; }

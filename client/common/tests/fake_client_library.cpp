// A stand-in for the client libraries the one-call loaders bind (kxopen, kxabon): each export
// writes what it was given to the file KX_FAKE_CALL_FILE names (the loaders free the library after
// each call), so the tests see what passes.
#include <stdint.h>

#include <cstdio>
#include <cstring>

#include "shared_records/book_records.h"

#include <cstdlib>

namespace {

char gLastCall[512];

void Record() {
  if (const char* file = std::getenv("KX_FAKE_CALL_FILE"))
    if (FILE* out = std::fopen(file, "w")) {
      std::fputs(gLastCall, out);
      std::fclose(out);
    }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t ShowWarningTipEx(int32_t kind, int32_t x, int32_t y, const char* text) {
  std::snprintf(gLastCall, sizeof gLastCall, "tip %d %d %d %s", kind, x, y, text);
  Record();
  return 6;
}

__attribute__((visibility("default"))) int32_t ExecuteOpenDlg(uint32_t owner, char* fileName, int32_t size, int32_t kind) {
  std::snprintf(gLastCall, sizeof gLastCall, "open %u %d %d %s", owner, size, kind, fileName);
  Record();
  std::snprintf(fileName, static_cast<size_t>(size), "/data/In/f0000012.tif");
  return 1;
}

__attribute__((visibility("default"))) int32_t Set_Abonent(int32_t x, int32_t y, TAbonRecord* record, uint8_t mode,
                                                           const uint8_t* bookPath, int32_t recordIndex) {
  std::snprintf(gLastCall, sizeof gLastCall, "abonent %d %d %d %d %.*s %d", x, y, record != nullptr, mode, bookPath[0],
                reinterpret_cast<const char*>(bookPath + 1), recordIndex);
  Record();
  return 1;
}

}  // extern "C"

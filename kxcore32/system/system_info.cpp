// The library's version text and the system's version class. The suite behaves as on the newest
// system the design knows, so the version functions answer as Vista and later would.
#include "kxcore32/kxcore32.h"

namespace {

constexpr const char kVersionText[] = "Voice, Color KXCORE32 07.07.2008.";
constexpr int32_t kVersionNt5OrLater = 3;
constexpr int32_t kVersionExVistaOrLater = 6;

}  // namespace

KX_EXPORT const char* GetKxcoreInfo(void) { return kVersionText; }

KX_EXPORT int32_t GetVer(void) { return kVersionNt5OrLater; }

KX_EXPORT int32_t GetVerEx(void) { return kVersionExVistaOrLater; }

KX_EXPORT int32_t IsWow64(void) { return 0; }

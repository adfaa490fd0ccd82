// The log book library's one export the engine binds at start-up. It writes nothing and says so.
#include "shared_records/logbook_record.h"
#include "platform/binder/exports.h"

KX_EXPORT int32_t WriteReport(TLogRecord* record) {
  (void)record;
  return -1;
}

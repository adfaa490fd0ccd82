// The record an event plug-in receives after every logged session: the session's log record and
// a reference of the engine. A plug-in is a shared library in the Plugins folder of the data
// folder that exports
//   extern "C" void AfterSession(TSessionRecord record);
// called once per session, by value, from a thread of its own.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "shared_records/logbook_record.h"

#pragma pack(push, 1)

struct TSessionRecord {
  // The logged record, except that Comment is a NUL-terminated text from offset 558 (no length
  // byte) and an empty Description of a .tif file holds the document's description.
  TLogRecord Log;
  // The engine's handle of the e-mail task the session queued, meaningful only inside the engine;
  // 0 when none.
  uint32_t EmailTaskRef;
};

#pragma pack(pop)

static_assert(sizeof(TSessionRecord) == 816);
static_assert(offsetof(TSessionRecord, EmailTaskRef) == 812);

using AfterSessionFn = void(TSessionRecord record);

// Moving log book records older than the keep period into an archive log book beside it, and,
// when asked, their received message files into an archive folder.
//
// The lock is held only to read the log book and, later, to write the archive and replace the log
// book in one step (temporary file renamed over it): message files are moved in between, without
// it, so the engine's session-end append never waits for file copies. Records appended or changed
// in between are kept as they are then; if the final step fails, the moved files go back.
#pragma once

#include <stdint.h>

#include <string>

#include "client/common/date_time.h"

namespace kx {

struct TTrashSettings {
  int keepDays = 3650;      // [Report] KeepDays
  std::string arcName;      // [Report] ArcName: prefix of the archive log book and folder
  bool arcRecFiles = false; // [Report] ArcRecFiles
  std::string recPath;      // [Receive1] RecPath: only files directly in it are moved
};

struct TTrashPlace {
  std::string dataPath;  // ending in "/"
  bool lockGlobal = false;
  TDateTime today = 0;   // date only
};

// -1 when records went to an archive log book, 0 otherwise (nothing old enough, no log book, no
// lock, or a failure, which `error` then describes and which leaves the log book as it was).
int32_t TrashLogBookIn(const TTrashPlace& place, const TTrashSettings& settings, std::string* error = nullptr);

}  // namespace kx

/*
 * Turns the polled connection and flags into an access level, reports a change only on a tick
 * where that level moves, and counts ticks between server checks.
 */
#include "phonedesk/network_state.h"

namespace phonedesk {

int AccessLevelOf(uint32_t flags) {
  if (flags & kAccessFull) return 3;
  if (flags & kAccessRead) return 2;
  return 0;
}

TLinkChange TClientLink::Tick(bool connected, uint32_t flags) {
  TLinkChange change;
  int level = level_;
  if (connected != connected_) {
    connected_ = connected;
    if (!connected) {
      // With the stored flags cleared, reconnecting with the same nonzero flags counts as a change
      // and brings the level back.
      level = 0;
      flags_ = 0;
    }
  }
  if (connected_ && flags != flags_) {
    flags_ = flags;
    level = AccessLevelOf(flags);
  }
  if (level != level_) {
    level_ = level;
    change.levelChanged = true;
    change.rebuildTree = true;
    change.dropGlobalLists = level < 2;
  }
  return change;
}

bool TServerWatch::Tick() {
  if (ticks_ < 12) {
    ++ticks_;
    return false;
  }
  ticks_ = 0;
  return true;
}

}  // namespace phonedesk

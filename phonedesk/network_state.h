// The phone book's side of the network edition: the network client's status record (its access
// flags and connection, published by the outside network client as "KXClientMapFile") turned
// into the access level tick by tick, and the network server's count of ticks between its checks
// of the shown global books.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace phonedesk {

inline constexpr const char* kClientStatusName = "KXClientMapFile";
// The 32-bit fields of the status record the phone book reads.
inline constexpr size_t kStatusAccessOffset = 4;
inline constexpr size_t kStatusConnectedOffset = 20;
inline constexpr size_t kStatusChangeMarkOffset = 304;
inline constexpr size_t kStatusMinimumSize = kStatusChangeMarkOffset + 4;
inline constexpr uint32_t kAccessFull = 0x1000000;
inline constexpr uint32_t kAccessRead = 0x400000;

// 3 with full access, 2 with read access, 0 without either.
int AccessLevelOf(uint32_t flags);

// What one tick of the status record changes.
struct TLinkChange {
  bool levelChanged = false;
  bool dropGlobalLists = false;  // lists showing a global book go to a local one
  bool rebuildTree = false;
};

class TClientLink {
 public:
  TLinkChange Tick(bool connected, uint32_t flags);
  int Level() const { return level_; }
  bool Connected() const { return connected_; }

 private:
  bool connected_ = false;
  uint32_t flags_ = 0;
  int level_ = 0;
};

// The server looks at the shown global books on every 13th tick.
class TServerWatch {
 public:
  // True on the tick that checks.
  bool Tick();
  void Restart() { ticks_ = 0; }

 private:
  int ticks_ = 0;
};

}  // namespace phonedesk

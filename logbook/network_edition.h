// The log book window's side of the network edition, whose components (kxnetcl, kxusers, kxserv
// and their shared records) are not part of this suite: the connection block filled from
// [Server], the client's status record (retried until it appears), the online-user map, the user
// lists' records, and the test of changed rights. Where a component is missing its calls are
// skipped, as for any unbound export.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "logbook/network_records.h"
#include "platform/shm/shared_memory.h"

namespace logbook {

// Zeroes the block and fills it from [Server]: Port (1234), IP, UserName, Password. No password
// is built in: without the key the field stays empty.
void ReadServerSettings(ServerConnectionBlock& block);

// The client's status record "KXClientMapFile", made by the network client.
class TClientStatus {
 public:
  // Maps it when it exists; true while it is mapped.
  bool TryOpen(bool global);
  void Close() { memory_.Unmap(); }
  const TClientStatusRecord* Record() const {
    return memory_.mapped() && memory_.size() >= sizeof(TClientStatusRecord)
               ? static_cast<const TClientStatusRecord*>(memory_.data())
               : nullptr;
  }
  TClientStatusRecord* MutableRecord() { return const_cast<TClientStatusRecord*>(Record()); }

 private:
  platform::SharedMemory memory_;
};

// Whether the user is among those the online-user map lists; false without the map.
bool IsUserOnline(int32_t userId, bool global = false);
// The ids the online-user map lists (none without the map).
std::vector<int32_t> OnlineUserIds(bool global = false);

// The user library's user block: a count, then 908-byte records (+0 id, +4 name, +776 the
// without-group mark).
inline constexpr size_t kUserRecordSize = 908;
int32_t UserListCount(const uint8_t* block);
// The name of the user with the id, UTF-8; empty when the list does not hold it.
std::string UserListName(const uint8_t* block, int32_t id);

// Whether the rights word changed in the masked bits, or either side is the administrator's.
bool RightsChanged(int32_t oldRights, int32_t newRights, int32_t mask);

// A "Global\" name when the engine runs as the service.
std::string GlobalObjectName(const std::string& name, bool global);

}  // namespace logbook

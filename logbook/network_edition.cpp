#include "logbook/network_edition.h"

#include <cstring>

#include "client/common/main_ini.h"
#include "client/common/short_string.h"
#include "platform/codepage/codepage.h"

namespace logbook {

void ReadServerSettings(ServerConnectionBlock& block) {
  std::memset(&block, 0, sizeof block);
  block.Port = kx::ReadIniInteger("Server", "Port", 1234);
  kx::SetFieldText(block.Address, platform::Utf8ToCp1251(kx::ReadIniString("Server", "IP", "")));
  kx::SetFieldText(block.UserName, platform::Utf8ToCp1251(kx::ReadIniString("Server", "UserName", "")));
  kx::SetFieldText(block.Password, platform::Utf8ToCp1251(kx::ReadIniString("Server", "Password", "")));
}

std::string GlobalObjectName(const std::string& name, bool global) { return global ? "Global\\" + name : name; }

bool TClientStatus::TryOpen(bool global) {
  if (Record()) return true;
  return memory_.Open(GlobalObjectName(kClientStatusMapName, global)) && Record();
}

std::vector<int32_t> OnlineUserIds(bool global) {
  platform::SharedMemory map;
  std::vector<int32_t> ids;
  if (!map.Open(GlobalObjectName(kOnlineUserMapName, global)) || map.size() < sizeof(int32_t)) return ids;
  const auto* words = static_cast<const int32_t*>(map.data());
  const size_t room = map.size() / sizeof(int32_t) - 1;
  const size_t count = words[0] < 0 ? 0 : std::min(static_cast<size_t>(words[0]), room);
  ids.assign(words + 1, words + 1 + count);
  return ids;
}

bool IsUserOnline(int32_t userId, bool global) {
  for (int32_t id : OnlineUserIds(global))
    if (id == userId) return true;
  return false;
}

int32_t UserListCount(const uint8_t* block) {
  int32_t count = 0;
  if (block) std::memcpy(&count, block, sizeof count);
  return count;
}

std::string UserListName(const uint8_t* block, int32_t id) {
  const int32_t count = UserListCount(block);
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* user = block + sizeof(int32_t) + static_cast<size_t>(i) * kUserRecordSize;
    int32_t userId = 0;
    std::memcpy(&userId, user, sizeof userId);
    if (userId != id) continue;
    const char* name = reinterpret_cast<const char*>(user + 4);
    return platform::Cp1251ToUtf8(std::string(name, strnlen(name, 256)));
  }
  return {};
}

bool RightsChanged(int32_t oldRights, int32_t newRights, int32_t mask) {
  if (oldRights == newRights) return false;
  return ((oldRights ^ newRights) & mask) != 0 || (oldRights & kRightsAll) == kRightsAll ||
         (newRights & kRightsAll) == kRightsAll;
}

}  // namespace logbook

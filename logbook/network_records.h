// The records the log book window shares with the network edition's components (the client
// library kxnetcl, the user library kxusers and the server library kxserv), which are not part of
// this suite: the connection block every client call reads and fills, the client's status record
// "KXClientMapFile" and the online-user map "Movra4NetOnLineUserMapFile". Only the fields the
// window reads are named.
#pragma once

#include <stddef.h>
#include <stdint.h>

#pragma pack(push, 1)

// Texts are Windows-1251, NUL-terminated within their fields.
struct ServerConnectionBlock {
  int32_t Port;
  char Address[256];
  char UserName[256];
  char Password[256];
  int32_t State;    // during a call: 1 connecting ... 6 authorization
  int32_t Success;  // nonzero when the last call succeeded
  int32_t Result;   // 100 success, 101 time-out, 103 access denied, 106, 109, 133
};

struct TClientStatusRecord {
  uint8_t Reserved0[4];
  int32_t Rights;         // kRights... bits
  uint8_t Reserved8[12];
  int32_t Connected;      // nonzero while the connection to the server is up
  uint8_t Reserved24[8];
  int32_t UpdateRequest;  // nonzero asks for a new fetch; the log book clears it
  uint8_t Reserved36[260];
  int32_t OwnUserId;
};

#pragma pack(pop)

static_assert(sizeof(ServerConnectionBlock) == 784);
static_assert(offsetof(ServerConnectionBlock, Address) == 4);
static_assert(offsetof(ServerConnectionBlock, UserName) == 260);
static_assert(offsetof(ServerConnectionBlock, Password) == 516);
static_assert(offsetof(ServerConnectionBlock, State) == 772);
static_assert(offsetof(ServerConnectionBlock, Success) == 776);
static_assert(offsetof(ServerConnectionBlock, Result) == 780);
static_assert(offsetof(TClientStatusRecord, Rights) == 4);
static_assert(offsetof(TClientStatusRecord, Connected) == 20);
static_assert(offsetof(TClientStatusRecord, UpdateRequest) == 32);
static_assert(offsetof(TClientStatusRecord, OwnUserId) == 296);
static_assert(sizeof(TClientStatusRecord) == 300);

namespace logbook {

inline constexpr const char* kClientStatusMapName = "KXClientMapFile";
inline constexpr const char* kOnlineUserMapName = "Movra4NetOnLineUserMapFile";

// TClientStatusRecord::Rights.
inline constexpr int32_t kRightsUserLists = 0x40;
inline constexpr int32_t kRightsDelete = 0x10080;
inline constexpr int32_t kRightsAll = 0x7FFFFFFF;

// ServerConnectionBlock::Result.
inline constexpr int32_t kServerSuccess = 100;

}  // namespace logbook

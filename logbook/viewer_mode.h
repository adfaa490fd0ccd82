// The modes of the log book window, fixed at its creation, that the record layer, the journals
// and the record texts read: single workstation, network client or network server.
#pragma once

#include <stdint.h>

#include "logbook/network_records.h"

namespace logbook {

struct TViewerMode {
  bool client = false;     // [User] Client
  bool server = false;     // [Server] Server, when the section exists
  bool multiLine = false;  // [User] NLines above 1
  bool archiveShown = false;
  bool global = false;     // the engine runs as the service: shared objects are service-wide
  // The client's status record while it is mapped (client mode); none otherwise.
  const TClientStatusRecord* clientStatus = nullptr;
  // The users' block of the user library (a count, then 908-byte records); none without one.
  const uint8_t* userList = nullptr;

  bool Network() const { return client || server; }
  int32_t OwnUserId() const { return clientStatus ? clientStatus->OwnUserId : 0; }
  int32_t Rights() const { return clientStatus ? clientStatus->Rights : 0; }
  bool ClientConnected() const { return clientStatus && clientStatus->Connected != 0; }
  // The deleted-records journal: on the server, and for a client with every right.
  bool HasDeletedJournal() const { return server || (client && Rights() == kRightsAll); }
  int UserJournalBase() const { return HasDeletedJournal() ? 9 : 8; }
};

}  // namespace logbook

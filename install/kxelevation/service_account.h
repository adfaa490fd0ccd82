// The engine's service works in a data folder of its own, shared with the suite's system group:
// the installer makes the group, the service's account and the folder (3770, the group's).
#pragma once

#include <string>

#include "install/common/install_log.h"
#include "platform/service/systemd_service.h"

namespace kxelevation {

// The system account `name` in the suite's group, with the service's data folder as its home
// (not made here); true when it exists afterwards.
bool CreateServiceUser(const std::string& name);

// The group, the account and the service's data folder (logged when made), the folder's access
// given by kxprtstp's GrantPermissions. True when all three are in place.
bool PrepareServiceAccount(kxinstall::TInstallLog* log);

}  // namespace kxelevation

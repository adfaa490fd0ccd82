// Where a named system object (mutex, shared memory) lives. The system names its objects as the
// code spells them ("KXLockLogMutex", "MovraFax_MMF1"); a "Global\" prefix asks for the object
// that the engine's service shares with every desktop user, and "Local\" or no prefix for this
// user's own. Names of two users never meet: the per-user namespace carries the user id.
//
// Service-wide namespace: the folder /run/movrafax (made by the service unit, group movrafax,
// setgid, not world-writable), objects 0660; when no such folder exists (no service installed)
// "Global\" objects fall back to this user's own namespace, kept apart from the unprefixed names.
// Per-user namespace: the private runtime folder, objects 0600.
//
// Tests: KX_NAMESPACE (letters, digits, '-', '_') replaces the user part of shared-memory names,
// so parallel test processes never collide; KX_SERVICE_RUNTIME_DIR replaces /run/movrafax.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace platform {

struct ObjectPlace {
    std::string folder;      // where the object's lock files live
    std::string fileName;    // the object's name made safe for a file name
    std::string shmName;     // the POSIX shared-memory name ("/movrafax....")
    mode_t mode = 0600;      // access for objects created there
    bool serviceWide = false;
};

// Resolves an object name. False with `error` = EINVAL for an empty name or one with a backslash
// after its prefix, or with the errno when the namespace folder is unusable.
bool ResolveObjectName(std::string_view name, ObjectPlace* place, int* error = nullptr);

}  // namespace platform

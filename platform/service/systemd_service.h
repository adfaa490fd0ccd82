// The stand-in for the service control manager: the engine's service is a systemd unit, written
// into the system's unit folder and driven with systemctl (an argument vector each time, through
// RunCommand, which tests replace). Windows start types map to the unit as follows: automatic (2)
// is an enabled unit, on demand (3) a unit that is not enabled, disabled (4) a unit that is not
// enabled and refuses to be started by hand.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum : int {
    kServiceAutoStart = 2,
    kServiceDemandStart = 3,
    kServiceDisabled = 4,
};

// Service states as the system reports them.
enum : int {
    kServiceStateUnknown = 0,  // absent, or systemd cannot be asked
    kServiceStopped = 1,
    kServiceStartPending = 2,
    kServiceStopPending = 3,
    kServiceRunning = 4,
};

struct ServiceDefinition {
    std::string name;         // the unit's name without ".service"
    std::string description;  // shown by systemctl
    std::vector<std::string> command;  // the program's absolute path and its arguments
    int startType = kServiceDemandStart;
};

// Where unit files go: KX_SYSTEMD_UNIT_DIR when set (tests), else /etc/systemd/system.
std::string SystemdUnitFolder();
std::string UnitFilePath(std::string_view name);

// The service's system user and group, which the installer makes: the users who work with the
// service are members of the group. The service runs as that user, with the group of the modem
// devices besides; its runtime folder /run/movrafax is the service-wide object namespace and its
// state folder /var/lib/movrafax the service's data folder, both of the group, setgid, closed to
// others.
inline constexpr std::string_view kServiceUser = "movrafax";
inline constexpr std::string_view kServiceGroup = "movrafax";
inline constexpr std::string_view kModemDeviceGroup = "dialout";

// The unit's text. Stopping ends the engine only, not the programs it started.
std::string ServiceUnitText(const ServiceDefinition& service);

// True when this process may write unit files (install, remove, reconfigure).
bool CanManageServices();
bool ServiceInstalled(std::string_view name);

// Writes the unit file (replaced atomically, 0644) and reloads systemd. 0 or an errno.
int WriteServiceUnit(const ServiceDefinition& service);
// Sets the start type of an installed unit, changing nothing else in it. 0 or an errno.
int SetServiceStartType(std::string_view name, int startType);
// Stops the service (waiting until it has stopped), disables it, deletes the unit file and
// reloads systemd. 0 or an errno.
int DeleteService(std::string_view name);

// systemctl <verb> <name>.service: 0, or the command's exit code (negative when it cannot run).
int Systemctl(std::string_view verb, std::string_view name);

int QueryServiceState(std::string_view name);
// The installed unit's start type as systemd reports it (kServiceAutoStart, kServiceDemandStart,
// kServiceDisabled), or 0 when it cannot be told. Needs no rights.
int QueryServiceStartType(std::string_view name);

}  // namespace platform

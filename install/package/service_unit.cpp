// kx_service_unit PROGRAM: writes to standard output the engine's service unit that runs PROGRAM,
// started on demand, as the engine's service set-up writes it; the Debian package ships it.
#include <cstdio>

#include "platform/service/systemd_service.h"

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: kx_service_unit /PATH/OF/kxdrv32\n");
        return 2;
    }
    platform::ServiceDefinition service;
    service.name = "KxDrv32";
    service.description = "MovraFax Engine";
    service.command = {argv[1], "/&service"};
    service.startType = platform::kServiceDemandStart;
    const std::string text = platform::ServiceUnitText(service);
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}

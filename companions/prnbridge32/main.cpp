// prnbridge32: turns one job of the fax printer into a fax document in the send folder and hands
// it to the main program. Windowless: it reports through its exit code and one line on standard
// error.
#include <cstdio>
#include <string>
#include <vector>

#include "client/common/paths.h"
#include "companions/prnbridge32/print_job.h"

int main(int argc, char** argv) {
    prnbridge32::JobArguments job;
    if (!prnbridge32::ParseJobArguments(std::vector<std::string>(argv + 1, argv + argc), job)) {
        std::fprintf(stderr, "usage: prnbridge32 [\\] spool-file title\n");
        return prnbridge32::kExitFailed & 0xFF;
    }
    kx::UseSuiteDataAccess();
    std::string report;
    const int code = prnbridge32::ConvertPrintJob(job, report);
    std::fprintf(stderr, "prnbridge32: %s\n", report.c_str());
    return code & 0xFF;
}

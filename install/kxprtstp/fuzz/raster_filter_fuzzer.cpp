// The fax printer's CUPS filter on the raster stream CUPS hands it: any user who may print writes
// the job, and the filter runs as that user before the print-job converter reads its output. The
// input is the raster file; the filter's program is built here as a function, its job stream
// written to nothing.
#include <cups/raster.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kxcore32/documents/fuzz/fuzz_fixture_file.h"

// The filter's messages and job stream go to /dev/null; the sanitizers' reports still reach the
// real standard error.
static FILE* gFilterOut = std::fopen("/dev/null", "w");
#undef stdout
#undef stderr
#define stdout gFilterOut
#define stderr gFilterOut
#define main RasterFilterMain
#include "install/kxprtstp/rastertomovrafax.cpp"
#undef main
#undef stdout
#undef stderr

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = kxcore32::fuzzing::FuzzFilePath(".ras");
    if (!kxcore32::fuzzing::WriteFuzzFile(path, data, size)) return 0;
    char name[] = "rastertomovrafax", job[] = "1", user[] = "fuzz", title[] = "t", copies[] = "1", options[] = "";
    char* argv[] = {name, job, user, title, copies, options, const_cast<char*>(path.c_str()), nullptr};
    // The filter, a process of one job, leaves its input open: the number it gets is closed here.
    const int input = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (input < 0) return 0;
    close(input);
    RasterFilterMain(7, argv);
    close(input);
    return 0;
}

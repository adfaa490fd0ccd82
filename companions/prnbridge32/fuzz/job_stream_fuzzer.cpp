// The job stream reader and the page coder on any bytes: the first byte chooses FullPage, the
// rest is the stream behind the magic, read in blocks as the spool file gives it. The coded
// pages go nowhere.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "companions/prnbridge32/page_coder.h"
#include "companions/prnbridge32/print_job.h"
#include "kxcore32/kxcore32.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace prnbridge32;
    if (size < 1) return 0;
    static const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::string stream = std::string(kJobMagic, kJobMagicBytes) + "\n";
    stream.append(reinterpret_cast<const char*>(data + 1), size - 1);
    auto job = std::make_unique<PrintJobState>();
    job->cod1 = &cod1;
    job->fullPage = data[0] & 1;
    job->outputFd = sink;
    StartReaderOnBytes(job->reader, stream);
    int result;
    do result = CodeFaxPage(*job);
    while (result < kJobEnd);
    if (result < kCoderFailed) WriteTiffDirectories(*job);
    return 0;
}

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
    const size_t first = std::min(stream.size(), kInputBufferBytes);
    size_t taken = first;
    StartReader(job->reader,
                [&](uint8_t* buffer, size_t wanted) -> long {
                    const size_t n = std::min(wanted, stream.size() - taken);
                    std::memcpy(buffer, stream.data() + taken, n);
                    taken += n;
                    return static_cast<long>(n);
                },
                reinterpret_cast<const uint8_t*>(stream.data()), first, kJobMagicBytes + 1);
    int result;
    do result = CodeFaxPage(*job);
    while (result < kJobEnd);
    if (result < kCoderFailed) WriteTiffDirectories(*job);
    return 0;
}

/*
 * Turns one spool file into a published fax document. ConvertPrintJob binds two functions from the
 * core library, checks the start of the job, codes pages into a temporary file until the coder
 * reports the end, then adds the directories and publishes the file under its final name. Failures
 * before publishing remove the temporary file. HandOverToMainProgram then passes the document on,
 * and the spool file is deleted only after that succeeded.
 */
#include "companions/prnbridge32/print_job.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "client/common/date_time.h"
#include "client/common/ini_file.h"
#include "client/common/paths.h"
#include "client/common/product_names.h"
#include "companions/prnbridge32/output_names.h"
#include "companions/prnbridge32/page_coder.h"
#include "platform/binder/binder.h"
#include "platform/codepage/codepage.h"
#include "platform/msg/msg.h"
#include "platform/process/process.h"

namespace prnbridge32 {
namespace {

using ConvertDtFn = uint32_t(const uint16_t* dateTime);

// With a poll of 100 ms this allows 300 rounds.
constexpr int kHandoverWaitMs = 30000;
constexpr int kHandoverPollMs = 100;

// Sole owner of a descriptor, with -1 for none; copying is barred because two owners would close
// the same number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Gives up ownership so that the caller can close the descriptor and see the result, without a
    // second close in the destructor.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Returns the byte count, 0 at the end of the input or -1 with errno set; interrupted reads are
// repeated.
long ReadSome(int fd, uint8_t* buffer, size_t size) {
    for (;;) {
        const ssize_t got = read(fd, buffer, size);
        if (got < 0 && errno == EINTR) continue;
        return static_cast<long>(got);
    }
}

// Repeats short reads until the block is full or the input ends. `failed` is only ever set, so the
// caller must start it at false; bytes read before an error are still counted.
size_t ReadBlock(int fd, uint8_t* buffer, size_t size, bool* failed) {
    size_t done = 0;
    while (done < size) {
        const long got = ReadSome(fd, buffer + done, size - done);
        if (got < 0) *failed = true;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

uint32_t JobTimeStamp(ConvertDtFn* convertDt) {
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1.
    const uint16_t words[6] = {static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
                               static_cast<uint16_t>(local.tm_mday),        static_cast<uint16_t>(local.tm_hour),
                               static_cast<uint16_t>(local.tm_min),         static_cast<uint16_t>(local.tm_sec)};
    return convertDt(words);
}

}  // namespace

bool ParseJobArguments(const std::vector<std::string>& arguments, JobArguments& job) {
    size_t next = 0;
    // Clears values from an earlier call. When false is returned, noHandover may still have been
    // set.
    job = JobArguments{};
    if (next < arguments.size() && arguments[next] == "\\") {
        job.noHandover = true;
        ++next;
    }
    if (next >= arguments.size() || arguments[next].empty()) return false;
    job.spoolFile = arguments[next++];
    if (next < arguments.size()) job.title = arguments[next];
    return true;
}

bool HandOverToMainProgram(const std::string& document, std::string& report) {
    const std::string program = platform::ProgramFolder() + "/movrafax";
    // Must be asked before the start: afterwards, a window could belong to the process just
    // started.
    const bool running = platform::FindWindow("TKXForm1", kx::kProductTitle) != 0;
    platform::Process main;
    if (const int error = main.Start({program, "2", document}); error != 0) {
        report = "cannot start " + program + ": " + std::strerror(error);
        return false;
    }
    // A running main program takes the document from the short second start, whose exit says
    // whether it was handed over; otherwise the new start is the main program, which has taken it
    // once its window is there.
    for (int waited = 0; waited < kHandoverWaitMs; waited += kHandoverPollMs) {
        int exitCode = 0;
        if (main.Wait(kHandoverPollMs, &exitCode)) {
            // An exit with 0 counts as taken, whether or not a main program was running before.
            if (exitCode == 0) return true;
            report = program + " ended with " + std::to_string(exitCode) + " without taking " + document;
            return false;
        }
        // Tested only if no window was there at the beginning, since an older window says nothing
        // about this document.
        if (!running && platform::FindWindow("TKXForm1", kx::kProductTitle) != 0) {
            main.Detach();
            return true;
        }
    }
    main.Detach();
    report = program + " did not take " + document + " within " + std::to_string(kHandoverWaitMs / 1000) + " s";
    return false;
}

int ConvertPrintJob(const JobArguments& a, std::string& report) {
    // Declared ahead of the job state so that it is destroyed after it: the job keeps a pointer to
    // cod1, which is valid only while the library is loaded.
    platform::SharedLibrary core;
    std::string error;
    if (!core.Load(platform::SharedLibraryFileName("kxcore32"), &error)) {
        report = error;
        return kExitNoCoreLibrary;
    }
    Cod1Fn* cod1 = core.Bind<Cod1Fn>("cod1", &error);
    ConvertDtFn* convertDt = core.Bind<ConvertDtFn>("Convert_DT", &error);
    if (!cod1 || !convertDt) {
        report = error;
        return kExitNoCoreLibrary;
    }
    FileDescriptor spool(open(a.spoolFile.c_str(), O_RDONLY | O_CLOEXEC));
    if (spool.get() < 0) {
        report = "cannot open " + a.spoolFile + ": " + std::strerror(errno);
        return kExitFailed;
    }

    // On the heap because the state carries its row and write buffers inside itself.
    auto job = std::make_unique<PrintJobState>();
    kx::InitSuitePaths();
    SendSettings settings = ReadSendSettings(kx::TIniFile(kx::DataPath + "movrafax.ini"), kx::DataPath);
    // A title starting with "::" gives a numbered name from the rest and skips the handover. For
    // "::Report" the name is built from "Report", while the description keeps the whole title.
    const bool plainName = a.title.starts_with("::");
    const std::string title = plainName ? a.title.substr(2) : a.title;
    if (plainName) settings.nameFormat = kNameNumbered | kNameTitle;
    job->fullPage = settings.fullPage;
    const std::string description = platform::Utf8ToCp1251(a.title);
    // Cut to 79 bytes so the last one stays 0. Windows-1251 has one byte per character, so the cut
    // cannot split one.
    std::memcpy(job->title, description.data(), std::min(description.size(), sizeof job->title - 1));

    // The job is checked before anything is created.
    static uint8_t first[kInputBufferBytes];
    bool readFailed = false;
    const size_t firstBytes = ReadBlock(spool.get(), first, sizeof first, &readFailed);
    // The length is tested before the comparison, so the 13 magic bytes are known to be there.
    if (readFailed || firstBytes < kMinJobBytes || std::memcmp(first, kJobMagic, kJobMagicBytes) != 0) {
        report = a.spoolFile + " is not a fax printer job" + (readFailed ? " (read error)" : "");
        return kExitFailed;
    }

    std::string folder, base;
    if (a.noHandover) {
        folder = kx::ExtractFilePath(a.spoolFile);
        // The folder is joined to file names with no separator added, so it must not be empty here
        // and has to end with one.
        if (folder.empty()) folder = "./";
        base = kx::ExtractFileNameNoExt(a.spoolFile);
    } else {
        folder = settings.sendPath;
        std::error_code ignored;
        // An error is ignored here because creating the temporary file below fails and reports it.
        std::filesystem::create_directories(folder, ignored);
    }
    std::string temporary = folder + ".prnbridge32-XXXXXX";
    // mkostemp replaces the X characters in `temporary` itself, so the later unlink and publish
    // calls use the real name.
    FileDescriptor output(mkostemp(temporary.data(), O_CLOEXEC));
    if (output.get() < 0) {
        report = "cannot create a file in " + folder + ": " + std::strerror(errno);
        return kExitFailed;
    }
    job->cod1 = cod1;
    job->outputFd = output.get();
    const int spoolFd = spool.get();
    // The first block has already been consumed from the descriptor, so the reader is given it
    // along with the callback for the rest. The last argument is 14, the 13 magic bytes and one
    // more.
    StartReader(job->reader, [spoolFd](uint8_t* buffer, size_t size) { return ReadSome(spoolFd, buffer, size); },
                first, firstBytes, kJobMagicBytes + 1);

    int result;
    do result = CodeFaxPage(*job);
    while (result < kJobEnd);
    // A read error is kept in the reader, apart from the coder's result, so it is checked too
    // before the directories are written.
    bool written = result < kCoderFailed && !job->reader.readFailed && WriteTiffDirectories(*job);
    // fsync and close can both report write errors that the earlier writes did not, so the file is
    // published only after both succeed.
    if (written && fsync(output.get()) != 0) {
        job->error = std::string("cannot write the fax file: ") + std::strerror(errno);
        written = false;
    }
    // close runs even after a failure, but its own error is recorded only if there was none
    // before.
    if (close(output.release()) != 0 && written) {
        job->error = std::string("cannot write the fax file: ") + std::strerror(errno);
        written = false;
    }
    if (!written) {
        unlink(temporary.c_str());
        // With no error text from the coder, what remains is a failed read of the spool file.
        report = job->error.empty() ? "cannot read " + a.spoolFile : job->error;
        return kExitFailed;
    }

    const uint32_t stamp = JobTimeStamp(convertDt);
    if (!a.noHandover) {
        const std::string date = platform::Utf8CutToChars(kx::FormatDateTime(settings.dateFormat, kx::Now()), 63);
        base = OutputBaseName(CleanTitle(title, settings), settings, date, stamp);
    }
    std::string path = PublishOutputFile(temporary, folder, base, settings.nameFormat & kNameNumbered, &error);
    // Second try under a name made from the time stamp alone, not made when that handover-free
    // mode or a name format of 0 is in use.
    if (path.empty() && !a.noHandover && settings.nameFormat != 0)
        path = PublishOutputFile(temporary, folder, StampName(stamp), false, &error);
    if (path.empty()) {
        unlink(temporary.c_str());
        report = error;
        return kExitFailed;
    }
    report = path + ": " + std::to_string(job->pageCount) + " page(s)";
    // Returns ahead of the unlink, so the spool file stays in both cases.
    if (a.noHandover || plainName) return kExitDone;
    std::string handover;
    if (!HandOverToMainProgram(path, handover)) {
        // The published document stays as well; only the exit code and the report tell of the
        // failed handover.
        report += "; " + handover + "; the job stays in " + a.spoolFile;
        return kExitFailed;
    }
    unlink(a.spoolFile.c_str());
    return kExitDone;
}

}  // namespace prnbridge32

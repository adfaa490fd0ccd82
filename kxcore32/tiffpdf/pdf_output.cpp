#include "kxcore32/tiffpdf/pdf_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kxcore32/system/file_io.h"

namespace kxcore32::pdf {
namespace {

constexpr size_t kBufferBytes = size_t{256} << 10;

}  // namespace

PdfOutput::~PdfOutput() {
    if (fd_ >= 0) close(fd_);
}

bool PdfOutput::Create(const char* path, int source) {
    if (!path || !*path) return false;
    struct stat existing {}, input {};
    if (source >= 0 && stat(path, &existing) == 0 && fstat(source, &input) == 0 && existing.st_dev == input.st_dev &&
        existing.st_ino == input.st_ino) {
        return false;
    }
    fd_ = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) return false;
    struct stat st {};
    regularFile_ = fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    path_ = path;
    buffer_.reserve(kBufferBytes);
    return true;
}

void PdfOutput::Drain() {
    if (!buffer_.empty() && !failed_ && !WriteAll(fd_, buffer_.data(), buffer_.size())) failed_ = true;
    buffer_.clear();
    StartWriteback();
}

// The PDF goes to the disk while it is being written, a quarter megabyte at a time, so that the
// disk works while the pages are read and the closing fsync waits only for the last of it: a fax
// of twenty pages is a megabyte or two.
void PdfOutput::StartWriteback() {
    constexpr uint64_t kWritebackBytes = 256 << 10;
    const uint64_t inFile = written_ - buffer_.size();
    if (!regularFile_ || failed_ || inFile - writebackFrom_ < kWritebackBytes) return;
    sync_file_range(fd_, off_t(writebackFrom_), off_t(inFile - writebackFrom_), SYNC_FILE_RANGE_WRITE);
    writebackFrom_ = inFile;
}

void PdfOutput::Write(const void* bytes, size_t size) {
    written_ += size;
    if (failed_) return;
    if (buffer_.size() + size > kBufferBytes) Drain();
    if (size >= kBufferBytes) {
        if (!failed_ && !WriteAll(fd_, bytes, size)) failed_ = true;
        return;
    }
    const auto* p = static_cast<const uint8_t*>(bytes);
    buffer_.insert(buffer_.end(), p, p + size);
}

void PdfOutput::Write(std::string_view text) { Write(text.data(), text.size()); }

void PdfOutput::Printf(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Every format the writer uses is a short line of numbers and names.
    if (n < 0 || size_t(n) >= sizeof text) {
        failed_ = true;
        return;
    }
    Write(text, size_t(n));
}

uint32_t PdfOutput::BeginObject() {
    // The table was sized from the objects counted in advance; one more means the count was wrong
    // and the cross-reference table would not match.
    if (offsets_.size() >= expected_) failed_ = true;
    offsets_.push_back(written_);
    uint32_t number = uint32_t(offsets_.size());
    Printf("%u 0 obj\r", number);
    return number;
}

uint32_t PdfOutput::WriteStreamObject(std::string_view dictionary, const void* data, size_t size) {
    uint32_t number = BeginObject();
    Write("<< \r");
    Write(dictionary);
    Write(" >>\r");
    Write("stream\r\n");
    Write(data, size);
    Write("\rendstream\r");
    EndObject();
    return number;
}

uint32_t PdfOutput::WriteStreamObject(std::string_view dictionary, int source, uint64_t offset, uint64_t size,
                                      bool* sourceEnded) {
    uint32_t number = BeginObject();
    Write("<< \r");
    Write(dictionary);
    Write(" >>\r");
    Write("stream\r\n");
    *sourceEnded = !CopyFrom(source, offset, size);
    Write("\rendstream\r");
    EndObject();
    return number;
}

// Inside the kernel where the two files allow it: coded pages that go into the PDF unchanged never
// pass through this process. Elsewhere (another file system on an old kernel, a device) through
// the buffer. False when the source ended early or could not be read.
bool PdfOutput::CopyFrom(int source, uint64_t offset, uint64_t size) {
    written_ += size;
    Drain();
    if (failed_) return true;
    off_t from = off_t(offset);
    uint64_t left = size;
    while (left > 0) {
        const ssize_t n = copy_file_range(source, &from, fd_, nullptr, size_t(left), 0);
        if (n > 0) {
            left -= uint64_t(n);
        } else if (n == 0) {
            return false;
        } else if (errno != EINTR) {
            break;
        }
    }
    if (left == 0) StartWriteback();
    while (left > 0 && !failed_) {
        const size_t chunk = size_t(std::min<uint64_t>(left, kBufferBytes));
        buffer_.resize(chunk);
        const int64_t got = ReadAt(source, int64_t(from), buffer_.data(), chunk);
        if (got <= 0) {
            buffer_.clear();
            return false;
        }
        buffer_.resize(size_t(got));
        from += off_t(got);
        left -= uint64_t(got);
        Drain();
    }
    return true;
}

bool PdfOutput::Finish() {
    Drain();
    if (fd_ < 0) return false;
    // The engine deletes the received TIFF once the PDF is written: the PDF must be on the disk.
    if (!failed_ && fsync(fd_) != 0 && regularFile_) failed_ = true;
    if (close(fd_) != 0) failed_ = true;
    fd_ = -1;
    return !failed_;
}

void PdfOutput::Discard() {
    buffer_.clear();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (regularFile_ && !path_.empty()) unlink(path_.c_str());
}

}  // namespace kxcore32::pdf

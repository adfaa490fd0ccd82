// The PDF writer's output: a file written front to back through a buffer, every byte counted (the
// object offsets come from that count) and every write checked, so that a full disk or a short
// write ends the conversion with an error instead of a truncated file reported as written.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace kxcore32::pdf {

class PdfOutput {
public:
    PdfOutput() = default;
    ~PdfOutput();
    PdfOutput(const PdfOutput&) = delete;
    PdfOutput& operator=(const PdfOutput&) = delete;

    // Creates (or empties) the file; false when it cannot be created, or when it is the file
    // open as `source` (the input must survive a caller's mistake).
    bool Create(const char* path, int source = -1);
    // Writes what is buffered and makes the file durable; false when any write failed.
    bool Finish();
    // After a failure: closes the file and removes it when it is a regular file the call made
    // (a device such as /dev/full stays).
    void Discard();

    void Write(std::string_view text);
    void Write(const void* bytes, size_t size);
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    uint64_t Offset() const { return written_; }
    bool Failed() const { return failed_; }

    // Objects, numbered from 1 in the order they are begun. `expected` sizes the offset table.
    void ReserveObjects(uint32_t expected) { offsets_.reserve(expected); expected_ = expected; }
    uint32_t BeginObject();
    void EndObject() { Write("endobj\r"); }
    uint32_t ObjectCount() const { return uint32_t(offsets_.size()); }
    uint32_t ExpectedObjects() const { return expected_; }
    uint32_t NextObject() const { return ObjectCount() + 1; }
    const std::vector<uint64_t>& Offsets() const { return offsets_; }

    // A whole stream object: "<< \r", the dictionary entries, " >>\r", the data.
    uint32_t WriteStreamObject(std::string_view dictionary, const void* data, size_t size);
    // The same with `size` bytes of the file open as `source`, from `offset` on, as the data;
    // `*sourceEnded` when the source held fewer.
    uint32_t WriteStreamObject(std::string_view dictionary, int source, uint64_t offset, uint64_t size,
                               bool* sourceEnded);

private:
    void Drain();
    bool CopyFrom(int source, uint64_t offset, uint64_t size);
    void StartWriteback();

    int fd_ = -1;
    bool regularFile_ = false;
    bool failed_ = false;
    uint64_t written_ = 0;
    uint64_t writebackFrom_ = 0;  // the file's bytes before it are on their way to the disk
    std::string path_;
    std::vector<uint8_t> buffer_;
    std::vector<uint64_t> offsets_;
    uint32_t expected_ = 0;
};

}  // namespace kxcore32::pdf

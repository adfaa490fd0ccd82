// Named shared memory by the system's names ("MovraFax_MMF1", "MovraFax_View1",
// "MovraFax_MMFossil3", "MovraFax_mainMMF", "CoverPageMappedFile3"; "Global\" selects the
// service-wide namespace, see platform/lock/object_names.h). POSIX shared memory, created for the
// owning user only (0600; 0660 for the service group in the service-wide namespace).
//
// A block lives, as a Windows mapping does, while some process maps it: every mapping holds a
// shared lock on the block's lock file, which the kernel drops when the process dies. A block
// whose users all died (a crashed creator, nobody else attached) counts as absent: Open fails and
// Create replaces it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

class SharedMemory {
public:
    SharedMemory() = default;
    ~SharedMemory() { Unmap(); }
    SharedMemory(SharedMemory&& other) noexcept;
    SharedMemory& operator=(SharedMemory&& other) noexcept;
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    // Creates the block with `size` zero bytes and maps it. EEXIST while a block of that name is
    // in use. Whatever this object mapped before is unmapped first; so for Open and OpenOrCreate.
    bool Create(std::string_view name, size_t size, int* error = nullptr);
    // Maps an existing block whole. ENOENT when none is in use; EACCES when the object found
    // belongs to another user or is open to others (not one of ours).
    bool Open(std::string_view name, int* error = nullptr);
    // Open, or Create when there is none, in one step; `created` says which.
    bool OpenOrCreate(std::string_view name, size_t size, bool* created = nullptr, int* error = nullptr);

    // Unmaps; the last user's unmap removes the block.
    void Unmap();

    bool mapped() const { return data_ != nullptr; }
    void* data() const { return data_; }
    size_t size() const { return size_; }

private:
    enum class Mode { kCreate, kOpen, kOpenOrCreate };
    bool Map(std::string_view name, size_t size, Mode mode, bool* created, int* error);

    void* data_ = nullptr;
    size_t size_ = 0;
    int lockFd_ = -1;  // the block's lock file; its shared lock marks this mapping as a user
    std::string shmName_;
};

// True while some process maps the named block.
bool SharedMemoryInUse(std::string_view name);

}  // namespace platform

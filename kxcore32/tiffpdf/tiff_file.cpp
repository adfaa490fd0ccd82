/*
 * Opens libtiff handles on a path, on bytes in memory or on a descriptor behind a small read
 * cache. Every opener takes its settings from Options, which sends the handle's messages to the
 * caller's TiffMessages and caps single allocations. The memory and cached forms pass their own
 * I/O procedures through OpenTiffClient, with their state as the client handle; OpenTiff leaves
 * the I/O to libtiff. The cached state belongs to the handle once opening succeeds, whereas a
 * MemoryTiffFile stays the caller's.
 */
#include "kxcore32/tiffpdf/tiff_file.h"

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "kxcore32/system/file_io.h"

namespace kxcore32 {
namespace {

// Turns libtiff's text into flags, since the wording is all that tells one kind of damage from
// another. Flags are only ever set here, so they add up until Clear(). The nonzero result tells
// libtiff that the message is dealt with, which keeps it from the global handler and stderr.
int OnError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    auto* messages = static_cast<TiffMessages*>(user);
    char text[512];
    vsnprintf(text, sizeof text, format, args);
    ++messages->errors;
    messages->lastError = std::string(module ? module : "") + ": " + text;
    if (std::strstr(text, "Bad code word")) messages->badFaxLine = true;
    return 1;
}

int OnWarning(TIFF*, void* user, const char* module, const char* format, va_list args) {
    auto* messages = static_cast<TiffMessages*>(user);
    char text[512];
    vsnprintf(text, sizeof text, format, args);
    // The lengths cover the whole phrase: EOL and EOF differ only in the 13th character.
    if (std::strncmp(text, "Premature EOL", 13) == 0) messages->prematureEol = true;
    if (std::strncmp(text, "Line length mismatch", 20) == 0) messages->badFaxLine = true;
    if (std::strncmp(text, "Premature EOF", 13) == 0) messages->faxDataEnded = true;
    // libjpeg's "Premature end of JPEG file" and "Corrupt JPEG data", passed on by libtiff.
    if (std::strstr(text, "Premature end of JPEG") || std::strstr(text, "Corrupt JPEG")) {
        messages->jpegBrokeOff = true;
    }
    (void)module;
    return 1;
}

struct OptionsDeleter {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// The options may be freed as soon as the open call returns, because libtiff copies them; the
// `messages` pointer inside is kept for the handle's life.
std::unique_ptr<TIFFOpenOptions, OptionsDeleter> Options(TiffMessages* messages) {
    std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnError, messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnWarning, messages);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kTiffMaxSingleAllocation);
    return options;
}

// Zero means no mapping, so libtiff fetches everything through the read procedure.
int NoMap(thandle_t, void**, toff_t*) { return 0; }
void NoUnmap(thandle_t, void*, toff_t) {}

tmsize_t MemoryRead(thandle_t handle, void* data, tmsize_t count) {
    auto* file = static_cast<MemoryTiffFile*>(handle);
    // A seek may leave the position past the end; that reads as 0 bytes instead of wrapping
    // around.
    uint64_t left = file->bytes.size() > file->position ? file->bytes.size() - file->position : 0;
    uint64_t n = std::min<uint64_t>(uint64_t(count), left);
    if (n) std::memcpy(data, file->bytes.data() + file->position, size_t(n));
    file->position += n;
    return tmsize_t(n);
}
tmsize_t MemoryWrite(thandle_t handle, void* data, tmsize_t count) {
    auto* file = static_cast<MemoryTiffFile*>(handle);
    // Grows only as far as needed: 20 bytes at position 90 of 100 make 110. A gap left by seeking
    // past the end is filled with zeros.
    if (file->position + uint64_t(count) > file->bytes.size()) file->bytes.resize(size_t(file->position + uint64_t(count)));
    std::memcpy(file->bytes.data() + file->position, data, size_t(count));
    file->position += uint64_t(count);
    return count;
}
toff_t MemorySeek(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryTiffFile*>(handle);
    uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file->position : file->bytes.size();
    // The offset is unsigned, so a step backwards arrives as a huge value and the sum wraps to the
    // right place.
    file->position = base + offset;
    return file->position;
}
// Nothing to release: the caller owns the bytes and can read them after the close.
int MemoryClose(thandle_t) { return 0; }
toff_t MemorySize(thandle_t handle) { return static_cast<MemoryTiffFile*>(handle)->bytes.size(); }

// A directory's pieces lie together, mostly after its start and a little before it.
constexpr size_t kCacheBytes = 8192;
constexpr uint64_t kCacheLead = 1024;

// The cache holds the file's bytes from cacheStart up to cacheStart + cacheBytes; cacheBytes 0
// means it is empty.
struct CachedTiffFile {
    UniqueFd fd;
    uint64_t size = 0;
    uint64_t position = 0;
    uint64_t cacheStart = 0;
    size_t cacheBytes = 0;
    uint8_t cache[kCacheBytes];
};

tmsize_t CachedRead(thandle_t handle, void* data, tmsize_t count) {
    auto* file = static_cast<CachedTiffFile*>(handle);
    auto* out = static_cast<uint8_t*>(data);
    size_t left = count > 0 ? size_t(count) : 0;
    size_t done = 0;
    while (left > 0) {
        if (file->position >= file->cacheStart && file->position < file->cacheStart + file->cacheBytes) {
            const size_t at = size_t(file->position - file->cacheStart);
            const size_t n = std::min(left, file->cacheBytes - at);
            std::memcpy(out + done, file->cache + at, n);
            file->position += n;
            done += n;
            left -= n;
            continue;
        }
        // Big remainders bypass the cache: of 20000 bytes with 500 cached, 19500 are read straight
        // into `data`. A short read is returned as it is.
        if (left >= kCacheBytes) {
            const int64_t got = ReadAt(file->fd.Get(), int64_t(file->position), out + done, left);
            if (got < 0) return done > 0 ? tmsize_t(done) : -1;
            file->position += uint64_t(got);
            return tmsize_t(done + size_t(got));
        }
        // Position 5000 loads bytes 3976 to 12167. A request for 8000 bytes gets 7168 of them from
        // this block, and the next round loads another for the remaining 832.
        const uint64_t start = file->position > kCacheLead ? file->position - kCacheLead : 0;
        const int64_t got = ReadAt(file->fd.Get(), int64_t(start), file->cache, kCacheBytes);
        // Bytes already delivered are reported first; -1 is returned only when there are none.
        if (got < 0) return done > 0 ? tmsize_t(done) : -1;
        file->cacheStart = start;
        file->cacheBytes = size_t(got);
        // Without this the loop would load the same block for ever, as no byte exists at the
        // position.
        if (file->position >= start + uint64_t(got)) break;  // past the end of the file
    }
    return tmsize_t(done);
}

tmsize_t NoWrite(thandle_t, void*, tmsize_t) { return -1; }

toff_t CachedSeek(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<CachedTiffFile*>(handle);
    const uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file->position : file->size;
    file->position = base + offset;
    return file->position;
}

int CachedClose(thandle_t handle) {
    delete static_cast<CachedTiffFile*>(handle);
    return 0;
}

toff_t CachedSize(thandle_t handle) { return static_cast<CachedTiffFile*>(handle)->size; }

}  // namespace

TiffHandle OpenMemoryTiff(MemoryTiffFile* file, const char* mode, TiffMessages* messages) {
    file->position = 0;
    // Other modes keep the bytes, so a file written through one handle can be reopened for
    // reading.
    if (mode && mode[0] == 'w') file->bytes.clear();
    return OpenTiffClient("memory", mode, file, MemoryRead, MemoryWrite, MemorySeek, MemoryClose, MemorySize,
                          messages);
}

TiffHandle OpenTiff(const char* path, const char* mode, TiffMessages* messages) {
    if (!path) return nullptr;
    auto options = Options(messages);
    return TiffHandle(TIFFOpenExt(path, mode, options.get()));
}

TiffHandle OpenTiffCached(const char* path, TiffMessages* messages) {
    if (!path) return nullptr;
    auto file = std::make_unique<CachedTiffFile>();
    file->fd = OpenForReading(path);
    // A failed open and a failed size query both end up as -1 and give a null handle.
    const int64_t size = file->fd.Valid() ? FileSize(file->fd.Get()) : -1;
    if (size < 0) return nullptr;
    file->size = uint64_t(size);
    const int fd = file->fd.Get();
    // If this fails, `file` still owns the state and frees it on return.
    TiffHandle tif = OpenTiffClient(path, "r", file.get(), CachedRead, NoWrite, CachedSeek, CachedClose, CachedSize,
                                    messages);
    // From here on the handle's close deletes the file.
    if (tif) {
        file.release();
        TIFFSetFileno(tif.get(), fd);
    }
    return tif;
}

TiffHandle OpenTiffClient(const char* name, const char* mode, thandle_t client, TIFFReadWriteProc read,
                          TIFFReadWriteProc write, TIFFSeekProc seek, TIFFCloseProc close,
                          TIFFSizeProc size, TiffMessages* messages) {
    auto options = Options(messages);
    return TiffHandle(TIFFClientOpenExt(name, mode, client, read, write, seek, close, size, NoMap,
                                        NoUnmap, options.get()));
}

}  // namespace kxcore32

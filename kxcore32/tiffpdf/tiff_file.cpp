#include "kxcore32/tiffpdf/tiff_file.h"

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>

namespace kxcore32 {
namespace {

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

std::unique_ptr<TIFFOpenOptions, OptionsDeleter> Options(TiffMessages* messages) {
    std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnError, messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnWarning, messages);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kTiffMaxSingleAllocation);
    return options;
}

int NoMap(thandle_t, void**, toff_t*) { return 0; }
void NoUnmap(thandle_t, void*, toff_t) {}

tmsize_t MemoryRead(thandle_t handle, void* data, tmsize_t count) {
    auto* file = static_cast<MemoryTiffFile*>(handle);
    uint64_t left = file->bytes.size() > file->position ? file->bytes.size() - file->position : 0;
    uint64_t n = std::min<uint64_t>(uint64_t(count), left);
    if (n) std::memcpy(data, file->bytes.data() + file->position, size_t(n));
    file->position += n;
    return tmsize_t(n);
}
tmsize_t MemoryWrite(thandle_t handle, void* data, tmsize_t count) {
    auto* file = static_cast<MemoryTiffFile*>(handle);
    if (file->position + uint64_t(count) > file->bytes.size()) file->bytes.resize(size_t(file->position + uint64_t(count)));
    std::memcpy(file->bytes.data() + file->position, data, size_t(count));
    file->position += uint64_t(count);
    return count;
}
toff_t MemorySeek(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryTiffFile*>(handle);
    uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file->position : file->bytes.size();
    file->position = base + offset;
    return file->position;
}
int MemoryClose(thandle_t) { return 0; }
toff_t MemorySize(thandle_t handle) { return static_cast<MemoryTiffFile*>(handle)->bytes.size(); }

}  // namespace

TiffHandle OpenMemoryTiff(MemoryTiffFile* file, const char* mode, TiffMessages* messages) {
    file->position = 0;
    if (mode && mode[0] == 'w') file->bytes.clear();
    return OpenTiffClient("memory", mode, file, MemoryRead, MemoryWrite, MemorySeek, MemoryClose, MemorySize,
                          messages);
}

TiffHandle OpenTiff(const char* path, const char* mode, TiffMessages* messages) {
    if (!path) return nullptr;
    auto options = Options(messages);
    return TiffHandle(TIFFOpenExt(path, mode, options.get()));
}

TiffHandle OpenTiffClient(const char* name, const char* mode, thandle_t client, TIFFReadWriteProc read,
                          TIFFReadWriteProc write, TIFFSeekProc seek, TIFFCloseProc close,
                          TIFFSizeProc size, TiffMessages* messages) {
    auto options = Options(messages);
    return TiffHandle(TIFFClientOpenExt(name, mode, client, read, write, seek, close, size, NoMap,
                                        NoUnmap, options.get()));
}

}  // namespace kxcore32

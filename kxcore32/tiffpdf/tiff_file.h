// libtiff handles whose errors and warnings come back to the call that opened them instead of
// going to stderr: the page loader learns from them which lines were damaged.
#pragma once

#include <tiffio.h>

#include <memory>
#include <string>
#include <vector>

namespace kxcore32 {

// What libtiff reported since the last Clear().
struct TiffMessages {
    int errors = 0;
    bool prematureEol = false;   // a Group 3 line ended at an EOL before its full width
    bool badFaxLine = false;     // a Group 3 line too long or with a bad code word
    bool jpegBrokeOff = false;   // the JPEG data ended early
    bool faxDataEnded = false;   // the Group 3 or 4 data ended before the page did
    std::string lastError;

    void Clear() {
        errors = 0;
        prematureEol = badFaxLine = jpegBrokeOff = faxDataEnded = false;
    }
};

struct TiffCloser {
    void operator()(TIFF* tif) const {
        if (tif) TIFFClose(tif);
    }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Largest single allocation libtiff may make for one of our handles: a damaged file must not claim
// all memory.
constexpr tmsize_t kTiffMaxSingleAllocation = tmsize_t{512} << 20;

// Opens `path` with libtiff (`mode` as TIFFOpen takes it); the messages go to `messages`, which
// must outlive the handle. Null when libtiff cannot open the file.
TiffHandle OpenTiff(const char* path, const char* mode, TiffMessages* messages);

// Opens `path` for reading through a small cache of the file's bytes instead of a memory mapping
// (a file cut short under a mapping would kill the process): the many small reads and seeks of a
// directory cost one read of the block around them, and large reads (strips, tiles) go straight
// into the caller's memory. TIFFFileno gives the file's descriptor.
TiffHandle OpenTiffCached(const char* path, TiffMessages* messages);

// The same over caller-given I/O procedures.
TiffHandle OpenTiffClient(const char* name, const char* mode, thandle_t client, TIFFReadWriteProc read,
                          TIFFReadWriteProc write, TIFFSeekProc seek, TIFFCloseProc close,
                          TIFFSizeProc size, TiffMessages* messages);

// A TIFF file in memory: libtiff's coders on data that never reaches a file.
struct MemoryTiffFile {
    std::vector<uint8_t> bytes;
    uint64_t position = 0;
};

// Opens `file` from its start (`mode` as TIFFOpen takes it; "w" empties it).
TiffHandle OpenMemoryTiff(MemoryTiffFile* file, const char* mode, TiffMessages* messages);

}  // namespace kxcore32

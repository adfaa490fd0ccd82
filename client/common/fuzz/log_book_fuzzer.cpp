// The log book reader on any file, and the order of its ring, as every program and the engine's
// start-up scan read it.
#include <cstdint>
#include <string>

#include "client/common/log_book_file.h"
#include "client/common/short_string.h"
#include "kxcore32/documents/fuzz/fuzz_fixture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kxcore32::fuzzing;
    static const std::string path = FuzzFilePath(".mlg");
    if (!WriteFuzzFile(path, data, size)) return 0;
    kx::TLogBookImage image;
    std::string error;
    if (kx::ReadLogBook(path, image, &error)) {
        for (int64_t order : kx::RingOrder(image.header, static_cast<int64_t>(image.records.size())))
            if (order < 1 || order > static_cast<int64_t>(image.records.size())) __builtin_trap();
        for (const TLogRecord& record : image.records) kx::FieldText(record.FileName);
    }
    return 0;
}

// The description text of a fax document: 80 bytes in the file's own code page, Windows-1251, at
// 12 in a .kxf and at 20 in a TIFF kind that carries the description entry. Callers give and take
// UTF-8.
#include <array>
#include <cstring>
#include <string>

#include "kxcore32/documents/fax_doc_header.h"
#include "kxcore32/documents/fax_tiff_header.h"
#include "kxcore32/documents/packed_fax_info.h"
#include "kxcore32/kxcore32.h"
#include "kxcore32/system/export_guard.h"
#include "kxcore32/system/file_io.h"
#include "kxcore32/system/file_names.h"
#include "kxcore32/tiffpdf/pdf_reader.h"
#include "platform/codepage/codepage.h"

namespace kxcore32 {
namespace {

constexpr size_t kDescriptionBytes = 80;
constexpr size_t kHeadBytes = 260;

enum class DescriptionPlace { kNone, kKxf, kTiff, kPdf };

DescriptionPlace PlaceOf(const char* path) {
    std::string extension = LowerExtension(path);
    if (extension == ".kxf") return DescriptionPlace::kKxf;
    if (extension == ".qfx" || extension == ".rec" || extension == ".tif" || extension == ".kxc") {
        return DescriptionPlace::kTiff;
    }
    if (extension == ".pdf") return DescriptionPlace::kPdf;
    return DescriptionPlace::kNone;
}

size_t FieldOffset(DescriptionPlace place) {
    return place == DescriptionPlace::kKxf ? offsetof(FaxDocHeader, description)
                                           : offsetof(FaxTiffHeader, description);
}

// Where the description lies in the first bytes of the file, or 0 when the file has none.
size_t DescriptionOffset(DescriptionPlace place, const uint8_t* head) {
    if (place == DescriptionPlace::kKxf) return offsetof(FaxDocHeader, description);
    if (std::memcmp(head, "II\x2A\x00", 4) != 0) return 0;
    if (LoadLe16(head + offsetof(FaxTiffHeader, descriptionEntry)) != 270) return 0;
    return offsetof(FaxTiffHeader, description);
}

// A PDF file's subject, read by the library's PDF reader; other PDF files have none.
int32_t PdfDescription(const char* path, char* out) {
    std::string subject;
    if (pdf::ReadOwnPdf(path, 1, nullptr, &subject) == pdf::kPdfOpenFailed) return FAX_ERR_OPEN;
    size_t size = subject.size();
    if (size > FAX_DESCRIPTION_TEXT_BYTES - 1) {
        // Cut before the character that does not fit.
        size = FAX_DESCRIPTION_TEXT_BYTES - 1;
        while (size > 0 && (uint8_t(subject[size]) & 0xC0) == 0x80) --size;
    }
    std::memcpy(out, subject.data(), size);
    return 0;
}

// Reads the first bytes of the open file into `head` and finds the description in them: 0 with
// `at` its offset (0 when the file has none), or FAX_ERR_READ.
int32_t FindDescription(const UniqueFd& file, DescriptionPlace place, std::array<uint8_t, kHeadBytes>& head,
                        size_t* at) {
    int64_t got = ReadAt(file.Get(), 0, head.data(), head.size());
    if (got < static_cast<int64_t>(FieldOffset(place) + kDescriptionBytes)) return FAX_ERR_READ;
    *at = DescriptionOffset(place, head.data());
    return 0;
}

}  // namespace
}  // namespace kxcore32

using namespace kxcore32;

KX_EXPORT int32_t GetDescription(const char* path, char* out) {
    return Guarded<int32_t>(FAX_ERR_NO_MEMORY, FAX_ERR_READ, [&]() -> int32_t {
        if (!out) return FAX_ERR_READ;
        std::memset(out, 0, FAX_DESCRIPTION_TEXT_BYTES);
        DescriptionPlace place = PlaceOf(path);
        if (place == DescriptionPlace::kNone) return 0;
        if (place == DescriptionPlace::kPdf) return PdfDescription(path, out);
        UniqueFd file = OpenForReading(path);
        if (!file.Valid()) return FAX_ERR_OPEN;
        std::array<uint8_t, kHeadBytes> head{};
        size_t at = 0;
        if (int32_t failed = FindDescription(file, place, head, &at)) return failed;
        if (at == 0) return 0;
        const char* text = reinterpret_cast<const char*>(head.data() + at);
        std::string utf8 = platform::Cp1251ToUtf8(std::string_view(text, strnlen(text, kDescriptionBytes)));
        std::memcpy(out, utf8.data(), std::min(utf8.size(), size_t{FAX_DESCRIPTION_TEXT_BYTES - 1}));
        return 0;
    });
}

KX_EXPORT int32_t SetDescription(const char* path, const char* text) {
    return Guarded<int32_t>(FAX_ERR_NO_MEMORY, FAX_ERR_READ, [&]() -> int32_t {
        DescriptionPlace place = PlaceOf(path);
        if (place == DescriptionPlace::kNone || place == DescriptionPlace::kPdf) return 0;
        UniqueFd file = OpenForReadingAndWriting(path);
        if (!file.Valid()) return FAX_ERR_OPEN;
        std::array<uint8_t, kHeadBytes> head{};
        size_t at = 0;
        if (int32_t failed = FindDescription(file, place, head, &at)) return failed;
        // A file without the description field is left as it is.
        if (at == 0) return 0;
        std::string bytes = platform::Utf8ToCp1251(text ? text : "");
        char field[kDescriptionBytes] = {};
        std::memcpy(field, bytes.data(), std::min(bytes.size(), kDescriptionBytes));
        if (!WriteAt(file.Get(), static_cast<int64_t>(at), field, sizeof field)) return FAX_ERR_READ;
        return 0;
    });
}

// Cover pages as the send wizard, the message manager and the engine read them: a .kxc template's
// records read raw and joined into fields, its memo texts, and the page rendered with its fields
// filled in (with placeholders, or with a session's values at a moment that may not exist). The
// first byte picks the page and the values; the rest is the file.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "client/common/lang_ini.h"
#include "client/kxcovpg/cover_document.h"
#include "client/kxcovpg/tests/cover_template_fixture.h"
#include "kxcore32/documents/fuzz/fuzz_fixture_file.h"
#include "platform/gdi/bitmap.h"

// fontconfig keeps what it finds for the process and never frees part of it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const std::string path = kxcore32::fuzzing::FuzzFilePath(".kxc");
    static const kx::TCoreExports core = kx::testing::LinkedCore();
    static const kx::TCoverPlaceholders placeholders = [] {
        kx::TLangFile lang{kx::TLangFile::Build::KxCovPg};
        lang.LoadLangFile("");
        return kx::CoverPlaceholders(lang);
    }();
    if (!kxcore32::fuzzing::WriteFuzzFile(path, data + 1, size - 1)) return 0;
    const uint8_t options = data[0];
    const int32_t page = 1 + (options & 1);

    const int32_t count = kx::ReadCoverRecords(core, path, page, nullptr);
    if (count > 0 && count <= COVER_TAG_MAX_RECORDS) {
        std::vector<uint8_t> bytes(COVER_TAG_BLOCK_BYTES(count));
        reinterpret_cast<CoverTagBlock*>(bytes.data())->count = uint32_t(count);
        kx::ReadCoverRecords(core, path, page, reinterpret_cast<CoverTagBlock*>(bytes.data()));
    }
    kx::TCoverFields fields = kx::LoadCoverFields(core, path, page);
    char memo[600];
    int32_t needed = 0;
    const int32_t memos = kx::CollectMemoTexts(fields, memo, sizeof memo, &needed);
    kx::PutMemoTexts(fields, memo, sizeof memo, memos);

    // A session's values; its moment from the option bits, the 30th of February among them.
    TCoverFieldValues values{};
    values.addressee = "\xc8\xe2\xe0\xed\xee\xe2";
    values.destination = "Office";
    values.sender = nullptr;
    values.ownFaxId = "+7 495 1234567";
    values.pages = uint16_t(options >> 4);
    values.currentPage = uint16_t(page);
    values.time = {uint16_t(2026 + (options & 0x80 ? 40000 : 0)), uint16_t(2 + ((options >> 2) & 1) * 11), 0,
                   uint16_t(options & 8 ? 30 : 3), 23, 59, 59, 0};
    values.remoteNumber = "5551234";
    kx::TCoverRendering rendering;
    rendering.values = options & 2 ? &values : nullptr;
    rendering.placeholders = placeholders;
    rendering.now = kx::EncodeDateTime(2026, 12, 29, 8, 15, 0);
    if (const HBITMAP bitmap = kx::RenderCoverPage(core, path, page, 0, rendering)) platform::DeleteBitmap(bitmap);
    return 0;
}

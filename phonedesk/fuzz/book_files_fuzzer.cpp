// What the phone book reads from files anyone may hand it: a .bkx book (its tests before it is
// shown, the blocks of its records unscrambled with its key, each record as a list item) and a
// delimited text file of the import (the format's guess, the records, the lines of field names,
// the stored mapping, the record each line gives). The first byte picks the reader and its
// settings; the rest is the file.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/kxabon/book_files.h"
#include "kxcore32/documents/fuzz/fuzz_fixture_file.h"
#include "phonedesk/book_store.h"
#include "phonedesk/list_items.h"
#include "phonedesk/text_exchange.h"
#include "platform/codepage/codepage.h"

namespace {

using namespace phonedesk;

void ReadBook(const uint8_t* data, size_t size, uint8_t options) {
    static const std::string folder = kxcore32::fuzzing::FuzzFolderPath(".books") + "/";
    static const std::string book = folder + "book.bkx";
    if (!kxcore32::fuzzing::WriteFuzzFile(book, data, size)) return;
    const TBookFolders folders = BookFoldersOf(folder);
    const TBookInspection inspection = InspectBook(folders, book, options & 2, 0x0A00);
    if (inspection.state != TBookState::kOpened) return;
    const std::string key = kx::BookKey(inspection.header);
    TListRules rules;
    ReadBookBlocks(book, options & 4, key, [&](const TAbonRecord& record, int32_t recordNo) {
        TAbItem item = FullItemFromRecord(record, recordNo);
        ComposeItemName(item, rules);
        for (int mode = 0; mode < 3; ++mode) FormatItemNumber(item, mode, rules);
        RecordFromItem(item);
        ExportLine(ExportFieldsOf(record), TTextFormat{});
    });
    TAbonRecord record;
    ReadPlainRecord(book, 1, key, record);
    GetOneTouchCapacity(folders, book, inspection.header);
}

void ReadText(const uint8_t* data, size_t size, uint8_t options) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (options & 2) bytes = platform::Cp866ToCp1251(bytes);
    static const char* const delimiters[] = {";", "Tab", ",", ""};
    static const char* const quotes[] = {"\"", "'", "", "\""};
    const TTextFormat stored = TextFormatOf(delimiters[(options >> 2) & 3], quotes[(options >> 4) & 3]);
    const TTextFormat format = SniffTextFormat(FirstLine(bytes), stored);
    // The export's own names, and captions as other programs write them.
    const std::array<std::string, kExportFields> names = ExportFieldsOf(TAbonRecord{});
    const std::vector<TFieldCaptions> captions = {
        {"Title", "Last name", "First name", "Middle name", "Company", "Country code", "Area code", "Fax", "Phone",
         "Notes"},
        {"\xc7\xe2\xe0\xed\xe8\xe5", "\xd4\xe0\xec\xe8\xeb\xe8\xff", "\xc8\xec\xff", "\xce\xf2\xf7\xe5\xf1\xf2\xe2\xee",
         "\xca\xee\xec\xef\xe0\xed\xe8\xff", "", "", "\xd4\xe0\xea\xf1", "\xd2\xe5\xeb\xe5\xf4\xee\xed", ""}};
    TFieldMapping mapping;
    for (int i = 0; i < kImportFields; ++i) mapping[size_t(i)] = i;
    // A mapping as the settings keep it may be given in the first line.
    TFieldMapping stored_mapping;
    if (ParseFieldMapping(std::string(FirstLine(bytes)), stored_mapping)) {
        mapping = stored_mapping;
        FieldMappingText(mapping);
    }
    const TImportDefaults defaults{"7", "495", "-"};
    TTextRecords reader(bytes, format);
    std::vector<std::string> fields;
    for (bool first = true; reader.Next(fields); first = false) {
        TFieldMapping named;
        if (first && (IsFieldNameLine(fields, names) || MatchFieldNameLine(fields, captions, -1, named))) mapping = named;
        const TAbonRecord record = ImportedRecord(fields, mapping, defaults);
        ExportLine(ExportFieldsOf(record), format);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if (data[0] & 1)
        ReadText(data + 1, size - 1, data[0]);
    else
        ReadBook(data + 1, size - 1, data[0]);
    return 0;
}

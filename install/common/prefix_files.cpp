/*
 * Looks up the built-in templates and fills them in for one prefix. FindPrefixFile gives a
 * template, ForPrefix replaces its placeholders, and EntryMimeTypes reads the types out of a menu
 * entry's text. The table is constant and static, so pointers and spans into it stay valid for the
 * whole run.
 */
#include "install/common/prefix_files.h"

#include <algorithm>
#include <cctype>

namespace kxinstall {
namespace {

// The included rows must give their values in the field order of TPrefixFile: kind, name, text.
constexpr TPrefixFile kPrefixFiles[] = {
#include "prefix_file_table.inc"
};

}  // namespace

std::span<const TPrefixFile> PrefixFiles() { return kPrefixFiles; }

const TPrefixFile* FindPrefixFile(std::string_view name) {
    for (const TPrefixFile& file : kPrefixFiles)
        if (name == file.name) return &file;
    return nullptr;
}

namespace {

// Copies the text piece by piece and goes on behind each placeholder, so an inserted value is not
// searched again in the same pass. The placeholder must not be empty, or the loop would not
// advance.
std::string Replaced(std::string_view text, std::string_view placeholder, std::string_view value) {
    std::string out;
    for (size_t start = 0;;) {
        const size_t at = text.find(placeholder, start);
        // Without a further match the length comes out huge, and substr cuts it to the rest of the
        // text.
        out += text.substr(start, at - start);
        if (at == std::string_view::npos) return out;
        out += value;
        start = at + placeholder.size();
    }
}

}  // namespace

std::string ForPrefix(std::string_view text, std::string_view prefix) {
    // A program's path in an Exec line is quoted only when the prefix needs it: some tools take
    // the line's first word for the program as it stands.
    const bool plain = std::all_of(prefix.begin(), prefix.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("/._+-").find(c) != std::string_view::npos;
    });
    // "/opt/x" turns each @KX_QUOTE@ into nothing, "/opt/my x" into a double quote.
    return Replaced(Replaced(text, "@KX_PREFIX@", prefix), "@KX_QUOTE@", plain ? "" : "\"");
}

std::vector<std::string> EntryMimeTypes(std::string_view text) {
    std::vector<std::string> types;
    const size_t line = text.find("\nMimeType=");
    if (line == std::string_view::npos) return types;
    // 10 is the length of "\nMimeType="; the line break in the search keeps a longer key that ends
    // in MimeType from matching.
    std::string_view list = text.substr(line + 10);
    list = list.substr(0, list.find('\n'));
    for (size_t start = 0; start < list.size();) {
        const size_t semicolon = list.find(';', start);
        const std::string_view type = list.substr(start, semicolon - start);
        // "a/b;c/d;" gives two types: the piece between doubled semicolons is empty and is
        // skipped.
        if (!type.empty()) types.emplace_back(type);
        if (semicolon == std::string_view::npos) break;
        start = semicolon + 1;
    }
    return types;
}

}  // namespace kxinstall

#include "install/common/prefix_files.h"

namespace kxinstall {
namespace {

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

std::string ForPrefix(std::string_view text, std::string_view prefix) {
    constexpr std::string_view kPlaceholder = "@KX_PREFIX@";
    std::string out;
    for (size_t start = 0;;) {
        const size_t at = text.find(kPlaceholder, start);
        out += text.substr(start, at - start);
        if (at == std::string_view::npos) return out;
        out += prefix;
        start = at + kPlaceholder.size();
    }
}

std::vector<std::string> EntryMimeTypes(std::string_view text) {
    std::vector<std::string> types;
    const size_t line = text.find("\nMimeType=");
    if (line == std::string_view::npos) return types;
    std::string_view list = text.substr(line + 10);
    list = list.substr(0, list.find('\n'));
    for (size_t start = 0; start < list.size();) {
        const size_t semicolon = list.find(';', start);
        const std::string_view type = list.substr(start, semicolon - start);
        if (!type.empty()) types.emplace_back(type);
        if (semicolon == std::string_view::npos) break;
        start = semicolon + 1;
    }
    return types;
}

}  // namespace kxinstall

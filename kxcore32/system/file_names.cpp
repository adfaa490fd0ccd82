#include "kxcore32/system/file_names.h"

#include <string>

namespace kxcore32 {

std::string_view FindFileExtension(std::string_view name) {
    size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(dot);
}

std::string LowerExtension(std::string_view name) {
    std::string extension(FindFileExtension(name));
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension;
}

}  // namespace kxcore32

/*
 * Builds and parses the one-line reports that pass between the helper and its callers. Only the
 * first blank, and for a copied line the second, separates fields, so a path may itself contain
 * blanks.
 */
#include "install/common/helper_protocol.h"

#include <charconv>

namespace kxinstall {

std::string HelperLine(std::string_view kind, std::string_view path, int64_t bytes) {
    std::string line(kind);
    if (bytes >= 0) line += " " + std::to_string(bytes);
    return line + " " + std::string(path);
}

THelperLine ParseHelperLine(std::string_view line) {
    THelperLine parsed;
    const size_t blank = line.find(' ');
    parsed.kind = std::string(line.substr(0, blank));
    if (blank == std::string_view::npos) return parsed;
    std::string_view rest = line.substr(blank + 1);
    if (parsed.kind == kLineCopied) {
        const size_t next = rest.find(' ');
        int64_t bytes = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.substr(0, next).size(), bytes);
        // "copied 120 /a b" gives 120 and "/a b"; "copied /a b" has no number, so bytes stays -1
        // and the path is "/a b".
        if (error == std::errc() && next != std::string_view::npos) {
            parsed.bytes = bytes;
            rest = rest.substr(next + 1);
        }
        (void)end;
    }
    parsed.path = std::string(rest);
    return parsed;
}

}  // namespace kxinstall

/*
 * Reads the setup script through platform::IniFile and turns its values into structures and lists.
 * Absent keys get defaults, and entries without a usable value are left out, so callers get no
 * empty targets or folders. Targets keep their "#\" mark here; callers test it with IsDataTarget
 * and take it off with DataTargetPath.
 */
#include "install/common/setup_script.h"

#include <algorithm>

#include "platform/ini/ini.h"

namespace kxinstall {
namespace {

// Strips blanks and tabs at both ends; a text of nothing else gives an empty string.
std::string Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// Takes off every trailing separator of either kind: "movrafax\" becomes "movrafax", and "/" alone
// becomes empty.
std::string WithoutTrailingSlash(std::string text) {
    while (!text.empty() && (text.back() == '/' || text.back() == '\\')) text.pop_back();
    return text;
}

}  // namespace

TSetupMain ReadSetupMain(const std::string& script) {
    // One snapshot serves all the reads below, so the fields come from the same state of the
    // script.
    const auto ini = platform::IniFile(script).Snapshot();
    TSetupMain main;
    main.versionNumber = ini->ReadString("main", "VersionNumber", "");
    main.productName = ini->ReadString("main", "ProductName", "");
    main.versionCode = static_cast<uint32_t>(ini->ReadInt("main", "VersionCode", 0));
    // A negative size in the script counts as no demand for space.
    main.needDiskSpace = std::max(0, ini->ReadInt("main", "NeedDiskSpace", 0));
    main.installPath = WithoutTrailingSlash(ini->ReadString("main", "InstallPath", ""));
    main.mailTo = ini->ReadString("main", "MailTo", "support@movrafax.example");
    main.homePage = ini->ReadString("main", "HomePage", "movrafax.example");
    main.tutorial = ini->ReadString("main", "Tutorial", "");
    main.language = ini->ReadString("main", "Language", "Russian");
    main.searchSubStr = ini->ReadString("main", "SearchSubStr", "kxvh6");
    main.date = ini->ReadString("main", "Date", "");
    return main;
}

std::string LicenceFileName(const std::string& script, std::string_view language) {
    return platform::IniFile(script).ReadString(language, "license", "license.txt");
}

std::string InstructionsFileName(const std::string& script, std::string_view language) {
    return platform::IniFile(script).ReadString(language, "instructions2K", "read_2k.txt");
}

// Keeps the order of the section. For "a.dll= a.dll ; sub/a.dll;" the source is a.dll and the
// targets are "a.dll" and "sub/a.dll"; the empty piece after the last semicolon is dropped.
std::vector<TCopyLine> ReadCopySection(const std::string& script, std::string_view section) {
    std::vector<TCopyLine> lines;
    for (const auto& [source, value] : platform::IniFile(script).Snapshot()->ReadSection(section)) {
        TCopyLine line{source, {}};
        size_t start = 0;
        for (;;) {
            const size_t semicolon = value.find(';', start);
            // For the last piece there is no semicolon, and substr limits the oversized length to
            // the end of the value.
            const std::string target = Trimmed(std::string_view(value).substr(start, semicolon - start));
            if (!target.empty()) line.targets.push_back(target);
            if (semicolon == std::string::npos) break;
            start = semicolon + 1;
        }
        // A line whose targets are all blank is left out, so every line returned has at least one
        // target.
        if (!line.source.empty() && !line.targets.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

// The keys play no part: just the values and their order count, and an empty value is skipped.
std::vector<std::string> ReadDirectoryList(const std::string& script) {
    std::vector<std::string> folders;
    for (const auto& [key, value] : platform::IniFile(script).Snapshot()->ReadSection("directory list"))
        if (!value.empty()) folders.push_back(value);
    return folders;
}

bool IsDataTarget(std::string_view target) { return target.find('#') != std::string_view::npos; }

std::string DataTargetPath(std::string_view target) {
    std::string path(target);
    // The search starts from the front after each removal, so a mark formed by joining the text
    // around a removed one goes too. "#\Sounds\a.wav" becomes "Sounds\a.wav"; other backslashes
    // stay.
    for (size_t at; (at = path.find(kDataTargetMark)) != std::string::npos;) path.erase(at, kDataTargetMark.size());
    return path;
}

}  // namespace kxinstall

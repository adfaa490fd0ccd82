// The setup folder's script setup.ini: its [main] section, the language sections and the copy
// and folder lists. A target of a list names a path below the program folder, or, beginning with
// "#\", below the data folder; its folders are separated by "/".
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace kxinstall {

inline constexpr std::string_view kSetupScriptName = "setup.ini";
inline constexpr std::string_view kDataTargetMark = "#\\";

// VersionCode bits.
inline constexpr uint32_t kPackageVoice = 0x01;
inline constexpr uint32_t kPackageNoSchedule = 0x02;
inline constexpr uint32_t kPackageNetwork = 0x20;

struct TSetupMain {
    std::string versionNumber;
    std::string productName;
    uint32_t versionCode = 0;
    int64_t needDiskSpace = 0;
    std::string installPath;  // without a trailing "/"
    std::string mailTo;
    std::string homePage;
    std::string tutorial;
    std::string language;  // "Russian" when absent
    std::string searchSubStr;
    std::string date;
};

TSetupMain ReadSetupMain(const std::string& script);

// The agreement's file of a language (its section's `license`, "license.txt" when absent).
std::string LicenceFileName(const std::string& script, std::string_view language);
// The instructions file name the settings record ([Setup] Instructions): the one for the newest
// system the script knows.
std::string InstructionsFileName(const std::string& script, std::string_view language);

// One line source=targets of a copy section; the targets split at ";" and trimmed.
struct TCopyLine {
    std::string source;
    std::vector<std::string> targets;
};

// The copy sections in the order they are processed, and whether each overwrites an existing
// target, and whether it saves a changed one first.
struct TCopySection {
    const char* name;
    bool onlyMissing;
    bool withBackup;
};
inline constexpr TCopySection kCopySections[] = {
    {"file list", false, false},
    {"if not exist", true, false},
    {"backup", false, true},
};

std::vector<TCopyLine> ReadCopySection(const std::string& script, std::string_view section);
// The folders of [directory list], in order.
std::vector<std::string> ReadDirectoryList(const std::string& script);

bool IsDataTarget(std::string_view target);
// The path below the data folder of a "#\" target (every "#\" taken out).
std::string DataTargetPath(std::string_view target);

}  // namespace kxinstall

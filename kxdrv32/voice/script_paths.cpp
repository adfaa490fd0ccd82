// The files an answering script names. Reading (prompts, IF fileexist) takes any path the author
// wrote; writing (RECORD, SET_GREETING, APPEND, COPY, DELETE) stays inside the data folder's
// message, greeting and script folders, so that digits or a caller's name that reach a variable
// can never aim a file verb elsewhere.
#include <algorithm>
#include <filesystem>
#include <vector>

#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/voice/script_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/data_folders.h"

namespace voice {

std::string ScriptUtf8(std::string_view cp1251Text) { return platform::Cp1251ToUtf8(cp1251Text); }

std::string ScriptPathToLinux(std::string_view path) {
    std::string p(path);
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

namespace {

std::string ReceivedFilesFolder(LineContext* ctx) {
    std::string folder = ReadSetting(ctx, [](const LineSettings& s) { return s.recPath; });
    if (folder.empty() || folder.back() == '*') return DataFolderPath(platform::kInFolderName);
    return folder;
}

bool Refuse(LineContext* ctx, std::string_view name, const char* why) {
    LogText(ctx, "Script file refused (" + std::string(why) + "): " + std::string(name));
    return false;
}

// Whether `full` lies inside one of the folders a script may write to (or, for messages sent
// away, one of the message folders).
bool InsideAllowedFolder(LineContext* ctx, const std::filesystem::path& full, bool messagesOnly) {
    namespace fs = std::filesystem;
    std::vector<std::string> folders = {DataFolderPath(platform::kInFolderName), ReceivedFilesFolder(ctx)};
    if (!messagesOnly) {
        folders.push_back(DataFolderPath(platform::kServiceFolderName));
        folders.push_back(DataFolderPath(platform::kSoundsFolderName));
    }
    const fs::path target = full.lexically_normal();
    for (const std::string& f : folders) {
        fs::path base = fs::path(f).lexically_normal();
        if (base.filename().empty()) base = base.parent_path();
        auto [b, t] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
        if (b == base.end() && t != target.end()) return true;
    }
    return false;
}

}  // namespace

std::string ResolveScriptFilePath(LineContext* ctx, std::string_view operand, ScriptPathUse use) {
    namespace fs = std::filesystem;
    const std::string name = platform::Cp1251ToUtf8(operand);
    if (use == ScriptPathUse::kFolder && (name.empty() || name == "*")) return ReceivedFilesFolder(ctx);
    if (name.empty()) return {};
    const bool bare = name.find('\\') == std::string::npos && name.find('/') == std::string::npos;
    if (use == ScriptPathUse::kRead || use == ScriptPathUse::kFolder) {
        if (bare) return DataFilePath(platform::kServiceFolderName, name);
        std::string p = ScriptPathToLinux(name);
        if (p.front() != '/') p = DataFolderPath({}) + p;
        return p;
    }
    // Files written or sent away: a bare name in the script (or message) folder, a data-folder
    // path written with '\', or a full path of the suite's own (a recorded message).
    std::string path = ScriptPathToLinux(name);
    for (const auto& part : fs::path(path))
        if (part == "..") return Refuse(ctx, name, "'..' in the name"), std::string();
    if (name.size() >= 2 && name[1] == ':') return Refuse(ctx, name, "a drive"), std::string();
    const bool messages = use == ScriptPathUse::kMessage;
    fs::path full;
    if (path.front() == '/') {
        full = path;
    } else if (name.find('/') != std::string::npos) {
        return Refuse(ctx, name, "'/' in the name"), std::string();
    } else if (bare) {
        full = messages ? fs::path(ReceivedFilesFolder(ctx)) / name
                        : fs::path(DataFilePath(platform::kServiceFolderName, name));
    } else {
        full = fs::path(DataFolderPath({})) / path;
    }
    if (!InsideAllowedFolder(ctx, full, messages))
        return Refuse(ctx, name, messages ? "not a message of this suite" : "outside the message folders"),
               std::string();
    return full.lexically_normal().string();
}

}  // namespace voice

// The install log install.ini: what an install made, so that the uninstaller removes exactly that
// and a later install finds what came before. Two of them: the helper's, root's, in the program
// folder (the files, folders and registrations outside any user's home), and the installing
// user's in the data folder (what the wizard made in the home). Sections: [main] (start, version,
// rootfolder), [file] and [folder] (key a path, value "1" made or "0" present), and one section
// per kind of registration ([menu], [mime], [mimedefault]).
//
// In [file] keys the program folder is written as "*\" and then the data folder as "#\", each
// followed by the path below it. Paths keep their case. Every write but [main]'s first deletes the
// key, so a rewritten entry moves to the end of its section.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kxinstall {

class TInstallLog {
public:
    // The folders without a trailing "/"; an empty data folder stands for none.
    TInstallLog(std::string path, std::string programFolder, std::string dataFolder = {});

    const std::string& path() const { return path_; }
    bool Exists() const;
    // Creates the file when it is missing. False with the errno in `error`.
    bool Create(int* error = nullptr);
    // Deletes the file (and its writers' lock file); true when it is gone.
    bool Remove();

    void LogBool(std::string_view section, std::string_view key, bool value);
    void LogString(std::string_view section, std::string_view key, std::string_view text);
    void LogDeleteKey(std::string_view section, std::string_view key);
    std::string ReadString(std::string_view section, std::string_view key) const;
    // [main] start: the local time now ("%X %x").
    void LogStart();

    std::vector<std::string> Keys(std::string_view section) const;
    // A key of [file] or [folder] as a path: "*\" the program folder, "#\" the data folder.
    std::string Resolve(std::string_view key) const;
    // The key a path is logged under in [file]; other sections take the path as it stands.
    std::string Abbreviate(std::string_view path) const;

private:
    std::string path_;
    std::string program_;
    std::string data_;
};

}  // namespace kxinstall

// The subfolders of the suite's data folder, each spelt one way for every library and program
// (the engine, kxcore32, the client libraries and the desktop programs), and the lookup that
// builds paths into them. On Linux "Service" and "service" are two folders, so a folder a user
// brought from Windows, or one an older build spelt another way, is found by its name in any case,
// and a file in it is found there.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kServiceFolderName = "Service";        // log book, schedule, queues
inline constexpr std::string_view kSpoolFolderName = "Spool";            // print jobs handed over
inline constexpr std::string_view kLogsFolderName = "Logs";              // line logs and traces
inline constexpr std::string_view kTempFolderName = "Temp";
inline constexpr std::string_view kStampsFolderName = "Stamps";
inline constexpr std::string_view kHeadersFolderName = "Headers";
inline constexpr std::string_view kCoverPagesFolderName = "CoverPages";
inline constexpr std::string_view kInFolderName = "In";                  // received messages
inline constexpr std::string_view kOutFolderName = "Out";
inline constexpr std::string_view kSoundsFolderName = "Sounds";
inline constexpr std::string_view kPhoneBooksFolderName = "PhoneBooks";
inline constexpr std::string_view kGlobalBooksFolderName = "GlobalBooks";  // inside PhoneBooks
inline constexpr std::string_view kPluginsFolderName = "Plugins";
inline constexpr std::string_view kImageFolderName = "Image";
inline constexpr std::string_view kSkinsFolderName = "Skins";
inline constexpr std::string_view kUpdateFolderName = "Update";

// Subfolder `name` of `parent` (with or without a trailing "/"), ending in "/": spelt as given
// when a folder of that spelling exists or no folder of the name does in any case; otherwise the
// folder as it is spelt on disk. Nothing is created.
std::string SubfolderPath(std::string_view parent, std::string_view name);

// File `file` of subfolder `name` of `parent`: in the folder spelt as given when it is there, else
// in a folder of the name spelt another way that holds it, else in SubfolderPath(parent, name).
std::string SubfolderFilePath(std::string_view parent, std::string_view name, std::string_view file);

// Makes folder `path` with whatever parents it lacks, in the modes this process creates folders
// with (UseDataAccess); a folder that exists keeps its modes, since it may be one the user chose.
// True when the folder exists afterwards.
bool MakeMissingFolders(std::string_view path);

// The language file of `language` ("English"): "<language>.lng" with the name and extension in
// any case, in the data folder where the user may keep a translation of their own, else in the
// program folder where the suite installs its own. Empty when neither holds one; a language that
// is not a plain file name has none.
std::string LanguageFilePath(std::string_view dataFolder, std::string_view programFolder, std::string_view language);

// The language of the user's locale where no language was chosen: "Russian" when the messages'
// locale (LC_ALL, else LC_MESSAGES, else LANG) is Russian, "English" for any other.
std::string LocaleLanguageName();

}  // namespace platform

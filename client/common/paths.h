// The folders of the suite and the file-name helpers every program and client library shares.
// Folder texts end in the path delimiter ("/"), as the Windows design's end in a backslash; the
// "Backslash" names are the design's.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>

namespace platform {
class SharedLibrary;
}

namespace kx {

class TIniFile;

// Filled at program or library start.
extern std::string ProgramPath;  // program folder
extern std::string DataPath;     // data folder: movrafax.ini, language files, Service/, Sounds/, Logs/
extern std::string MessagePath;  // root of In/, Out/, Stamps/, Headers/, CoverPages/; equals DataPath
// The Windows version class the design's branches test (6 = Vista and later): kxcore32's
// GetVerEx when bound, else 3.
extern uint16_t WinVersion;
inline constexpr uint16_t kWinVersionUnbound = 3;
// kxcore32's GetVerEx (version class 0-6); kxcore32.h does not declare it yet.
using GetVerExFn = int32_t();
// The version class the loaded kxcore32 reports, kWinVersionUnbound when it is not loaded or has
// no GetVerEx.
uint16_t WinVersionOf(const platform::SharedLibrary& kxcore32);

// The folders the libraries and programs work with: the registry's Path (else the folder of the
// running program, where the suite's programs and libraries sit side by side) and DataPath (else
// the user's data folder), each with a trailing delimiter.
std::string SuiteProgramFolder();
std::string SuiteDataFolder();
// Fills ProgramPath, DataPath and MessagePath with them.
void InitSuitePaths();
// From now on this process writes its files with the access of the suite's data folder: the
// user's alone, or the service's group's where the service shares its folder.
void UseSuiteDataAccess();

// Registry values Path and DataPath of the suite's key, with a trailing delimiter; empty when absent.
std::string GetProgramPath();
std::string GetDataPath();
std::string GetMessagePath();

// The registry stand-in: `keyPath` is the key's path (e.g. "SOFTWARE\\Movra\\MovraFax").
std::string ReadRegString(std::string_view keyPath, std::string_view valueName);
// With an empty value name only the key is made. False when the store cannot be written.
bool WriteRegString(std::string_view keyPath, std::string_view valueName, std::string_view text);
inline constexpr std::string_view kSuiteRegistryKey = "SOFTWARE\\Movra\\MovraFax";

// True when the settings name the engine as a service ([MovraDrv] NTService = 3, default 1) on a
// version class above 2; the log book lock then takes its service-wide name.
bool IsServiceMode(uint16_t winVersion, const TIniFile* settings);

bool IsDirectory(const std::string& path);
inline bool FolderExists(const std::string& path) { return IsDirectory(path); }
bool FileExists(const std::string& path);

// Empty stays empty; a path ending in the delimiter is unchanged; any other gets one.
std::string IncludeTrailingBackslash(std::string_view path);
// Removes one trailing delimiter.
std::string ExcludeTrailingBackslash(std::string_view path);
std::string ExtractFileName(std::string_view path);
std::string ExtractFilePath(std::string_view path);  // with its trailing delimiter
std::string ExtractFileNameNoExt(std::string_view path);
// Replaces (or adds) the extension; `ext` with its dot.
std::string ChangeFileExt(std::string_view path, std::string_view ext);
// Size of the file, 0 when there is none.
int64_t GetFileSizeByName(const std::string& name);

// For display: leading folders are dropped into "..." so the text stays shorter than `maximum`.
std::string ShortenPath(std::string_view path, size_t maximum);
// `name` itself when no such file exists, else "base (n).ext" for the first free n in 2..9999;
// empty when all of them exist.
std::string MakeUniqueFileName(const std::string& name);

// "MS Sans Serif" below 4, "Tahoma" for 4, "Segoe UI" above; fontconfig resolves each to its twin.
std::string GetUIFontName(uint16_t winVersion);
inline std::string GetUIFontName() { return GetUIFontName(WinVersion); }

// The entry of `folder` whose name equals `name` without regard to case (folders copied from
// Windows keep their own spelling), or folder + name when there is none.
std::string ResolvePathNoCase(const std::string& folder, std::string_view name);

}  // namespace kx

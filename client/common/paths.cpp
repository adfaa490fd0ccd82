#include "client/common/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

#include "client/common/text_utils.h"

namespace kx {

std::string ProgramPath;
std::string DataPath;
std::string MessagePath;
uint16_t WinVersion = kWinVersionUnbound;

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string IncludeTrailingBackslash(std::string_view path) {
  if (path.empty() || path.back() == '/') return std::string(path);
  return std::string(path) + "/";
}

std::string ExcludeTrailingBackslash(std::string_view path) {
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return std::string(path);
}

std::string ExtractFileName(std::string_view path) {
  size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtractFilePath(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ExtractFileNameNoExt(std::string_view path) {
  std::string name = ExtractFileName(path);
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return std::string(path) + std::string(ext);
  return std::string(path.substr(0, dot)) + std::string(ext);
}

int64_t GetFileSizeByName(const std::string& name) {
  struct stat st {};
  if (stat(name.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return 0;
  return st.st_size;
}

std::string ShortenPath(std::string_view path, size_t maximum) {
  if (path.find('/') == std::string_view::npos) return std::string(path);
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) {
      parts.push_back(path.substr(start));
      break;
    }
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  std::string_view last = parts.back();
  parts.pop_back();
  std::string text;
  size_t next = 0;
  while (next < parts.size() && text.size() + parts[next].size() + 1 + last.size() < maximum) {
    text.append(parts[next]);
    text.push_back('/');
    ++next;
  }
  if (next < parts.size()) text.append(".../");
  text.append(last);
  return text;
}

std::string MakeUniqueFileName(const std::string& name) {
  struct stat st {};
  if (lstat(name.c_str(), &st) != 0) return name;
  std::string folder = ExtractFilePath(name);
  std::string fileName = ExtractFileName(name);
  size_t dot = fileName.rfind('.');
  std::string base = folder + (dot == std::string::npos ? fileName : fileName.substr(0, dot));
  std::string ext = dot == std::string::npos ? std::string() : fileName.substr(dot);
  for (int n = 2; n <= 9999; ++n) {
    std::string candidate = base + " (" + std::to_string(n) + ")" + ext;
    if (lstat(candidate.c_str(), &st) != 0) return candidate;
  }
  return {};
}

std::string GetUIFontName(uint16_t winVersion) {
  if (winVersion < 4) return "MS Sans Serif";
  if (winVersion == 4) return "Tahoma";
  return "Segoe UI";
}

std::string ResolvePathNoCase(const std::string& folder, std::string_view name) {
  std::string exact = IncludeTrailingBackslash(folder) + std::string(name);
  struct stat st {};
  if (lstat(exact.c_str(), &st) == 0) return exact;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return exact;
  std::string found;
  while (dirent* entry = readdir(dir)) {
    if (SameText(entry->d_name, name)) {
      found = IncludeTrailingBackslash(folder) + entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found.empty() ? exact : found;
}

}  // namespace kx

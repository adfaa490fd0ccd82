/*
 * Passes argument lists between instances of the program as small files in a spool folder.
 * WriteHandover encodes a list and gives the file its final name only when it is complete;
 * TakeHandovers accepts that name pattern alone, so it does not pick up a half-written file. The
 * reader checks each file with IsUsersPrivateFile, removes it and splits it back into items, from
 * which HandoverDocuments picks the existing files. kx::DataPath has to be set before either side
 * runs, because the folder is built from it on each call.
 */
#include "movrafax/handover.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "client/common/paths.h"
#include "client/common/record_file.h"
#include "platform/msg/msg.h"

namespace movrafax {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "parstr-";
constexpr std::string_view kSuffix = ".tsk";

std::string SpoolFolder() { return kx::DataPath + "Spool/"; }

}  // namespace

bool IsUsersPrivateFile(const std::string& file) {
  struct stat st {};
  // lstat looks at a link itself, so a link fails the regular-file test whatever it points to.
  // Modes 0600 and 0644 pass, 0664 and 0602 do not.
  return lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

unsigned HandoverMessage() { return platform::RegisterWindowMessage("MovraFax_Handover"); }

bool WriteHandover(const std::vector<std::string>& arguments, std::string* file) {
  std::string text;
  for (const std::string& argument : arguments) {
    std::error_code error;
    fs::path path(argument);
    bool isFile = !argument.empty() && fs::is_regular_file(path, error);
    // Only names of existing files are rewritten: started in /work, "a.pdf" becomes "/work/a.pdf"
    // if it is there, and other items go through unchanged.
    text += isFile ? fs::absolute(path, error).lexically_normal().string() : argument;
    // The NUL ends an item rather than separating two, so an empty last argument survives: "2" and
    // "" are written as three bytes and read back as two items.
    text.push_back('\0');
  }
  std::error_code error;
  fs::create_directories(SpoolFolder(), error);
  // Unique per start: the pid, the time and a counter; an existing name is never reused.
  static std::atomic<int> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::string name = std::string(kPrefix) + std::to_string(getpid()) + "-" + std::to_string(now) + "-" +
                           std::to_string(counter++);
  // The leading dot and ".tmp" both miss the reader's pattern, and the shared folder keeps the
  // rename within one file system.
  const fs::path temporary = SpoolFolder() + "." + name + ".tmp";
  const fs::path target = SpoolFolder() + name + std::string(kSuffix);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    // Access is narrowed before the arguments are written, so they are not exposed under the
    // default mode.
    fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write, error);
    if (error) {
      fs::remove(temporary, error);
      return false;
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    // The flush brings out write errors such as a full disk before the file gets its final name.
    if (!out) {
      out.close();
      fs::remove(temporary, error);
      return false;
    }
  }
  if (fs::exists(target, error)) {
    fs::remove(temporary, error);
    return false;
  }
  fs::rename(temporary, target, error);
  if (error) {
    fs::remove(temporary, error);
    return false;
  }
  if (file) *file = target.string();
  return true;
}

std::vector<std::vector<std::string>> TakeHandovers() {
  std::vector<std::pair<fs::file_time_type, fs::path>> files;
  std::error_code error;
  // When the folder does not exist yet, the error overload gives an empty range and the result is
  // an empty list.
  for (const fs::directory_entry& entry : fs::directory_iterator(SpoolFolder(), error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kPrefix, 0) != 0 || !name.ends_with(kSuffix)) continue;
    files.emplace_back(entry.last_write_time(error), entry.path());
  }
  // Pairs compare by time first, and equal times fall back to the path.
  std::sort(files.begin(), files.end());
  std::vector<std::vector<std::string>> lists;
  for (const auto& [time, path] : files) {
    std::string bytes;
    // Checking and reading come before the removal, and the removal does not depend on their
    // result, so a rejected file is not met again on the next call.
    const bool ours = IsUsersPrivateFile(path.string()) && kx::ReadWholeFile(path.string(), bytes);
    fs::remove(path, error);
    if (!ours) continue;
    std::vector<std::string> arguments;
    for (size_t start = 0; start < bytes.size();) {
      size_t end = bytes.find('\0', start);
      // An item without its closing NUL runs to the end of the file.
      if (end == std::string::npos) end = bytes.size();
      arguments.push_back(bytes.substr(start, end - start));
      start = end + 1;
    }
    lists.push_back(std::move(arguments));
  }
  return lists;
}

std::vector<std::string> HandoverDocuments(const std::vector<std::string>& arguments) {
  std::vector<std::string> documents;
  for (const std::string& argument : arguments) {
    std::error_code error;
    if (!argument.empty() && fs::is_regular_file(argument, error)) documents.push_back(argument);
  }
  return documents;
}

}  // namespace movrafax

/*
 * Hands the record of a finished session to the plug-ins named in the settings. Run reads the
 * names and takes one of two ways for the whole list: a record file and a runplug process per
 * plug-in, or StartThread, whose thread goes through CallEvent1Plugin. The running threads are
 * kept in a list guarded by mutex_; StartThread adds to it and clears out ended ones, and
 * WaitForAll empties it. Refused plug-ins and caught exceptions end as lines in an error.log, not
 * as results to the caller.
 */
#include "client/kxlib/event_plugins.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>

#include "client/common/ini_file.h"
#include "client/common/paths.h"
#include "client/common/short_string.h"
#include "platform/binder/binder.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/data_folders.h"
#include "platform/paths/trusted_files.h"
#include "platform/process/process.h"

namespace kx {

namespace {

std::string PluginsFolder(const std::string& dataPath) {
  return platform::SubfolderPath(dataPath, platform::kPluginsFolderName);
}

std::string TempFolder(const std::string& dataPath) {
  return platform::SubfolderPath(dataPath, platform::kTempFolderName);
}

// The record in a new file "lbr<unique>.tmp" of the Temp folder (created when missing); its path,
// or empty when none can be written. The file is runplug's to remove.
std::string WriteRecordFile(const std::string& dataPath, const TSessionRecord& record) {
  std::string folder = TempFolder(dataPath);
  std::error_code ec;
  // The error code is not looked at: if the folder could not be made, creating the file below
  // fails and the function returns an empty path.
  std::filesystem::create_directories(folder, ec);
  std::string pattern = folder + "lbrXXXXXX.tmp";
  // The 4 is the length of ".tmp", which mkostemps leaves alone while it replaces the six X's in
  // place; afterwards `pattern` holds the real path. O_CLOEXEC keeps the descriptor out of
  // programs started meanwhile.
  int fd = mkostemps(pattern.data(), 4, O_CLOEXEC);
  if (fd < 0) return {};
  const char* bytes = reinterpret_cast<const char*>(&record);
  size_t left = sizeof record;
  while (left > 0) {
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. On failure
    // the file is removed, and no partial record stays behind.
    ssize_t n = write(fd, bytes, left);
    if (n <= 0) {
      close(fd);
      unlink(pattern.c_str());
      return {};
    }
    bytes += n;
    left -= static_cast<size_t>(n);
  }
  close(fd);
  return pattern;
}

void AppendErrorLine(const std::string& logFile, const std::string& libraryPath, const std::string& message) {
  std::ofstream log(logFile, std::ios::binary | std::ios::app);
  // In the code page of the suite's files; the texts, a system's error among them, are UTF-8.
  if (log) log << platform::Utf8ToCp1251("Error in \"" + libraryPath + "\": " + message) << "\r\n";
}

}  // namespace

std::vector<std::string> ReadEventPluginList(const TIniFile& settings, int number) {
  std::vector<std::string> names;
  std::string value = settings.ReadString("Plugins", "Event" + std::to_string(number), "");
  if (value.empty()) return names;
  size_t start = 0;
  // "a.so::b.so" gives "a.so", an empty name and "b.so".
  for (size_t colon; (colon = value.find(':', start)) != std::string::npos; start = colon + 1)
    names.push_back(value.substr(start, colon - start));
  // What follows the last colon, or the whole value when there is none.
  names.push_back(value.substr(start));
  return names;
}

bool IsSafePluginName(const std::string& name) {
  // A plain text test: a name like "a..b.so" is refused too, although it names no parent folder.
  return name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

TSessionRecord PluginSessionRecord(const TLogRecord& logged, uint32_t emailTaskRef) {
  TSessionRecord record;
  record.Log = logged;
  record.EmailTaskRef = emailTaskRef;
  // The comment's bytes move one place down over the length byte and end in a NUL.
  std::string comment = ShortStringText(&logged.CommentLength, 1 + sizeof logged.Comment);
  char* field = reinterpret_cast<char*>(&record.Log.CommentLength);
  // Treats CommentLength and Comment as one run of bytes. Clearing it first supplies the closing
  // NUL: length 3 with "abc" becomes "abc" followed by zeros. This relies on the text being no
  // longer than Comment.
  std::memset(field, 0, 1 + sizeof record.Log.Comment);
  std::memcpy(field, comment.data(), comment.size());
  return record;
}

void AppendPluginErrorLog(const std::string& libraryPath, const std::string& message) {
  AppendErrorLine(ExtractFilePath(libraryPath) + "error.log", libraryPath, message);
}

// No exception may leave this function, since it runs as the body of a std::thread, where an
// escaping exception ends the process.
void CallEvent1Plugin(const TSessionRecord& record, const std::string& pluginPath) {
  try {
    if (!FileExists(pluginPath)) return;
    // Loaded from the very file that was checked, so that none put in its place meanwhile runs.
    std::string why;
    const int fd = platform::OpenTrustedFile(pluginPath, &why);
    if (fd < 0) {
      AppendPluginErrorLog(pluginPath, "not loaded, the plug-in may not be run: " + why);
      return;
    }
    platform::SharedLibrary library;
    // The path leads to the open descriptor, so it must not be closed until Load has returned.
    const bool loaded = library.Load("/proc/self/fd/" + std::to_string(fd));
    close(fd);
    if (!loaded) return;
    if (auto* afterSession = library.Bind<AfterSessionFn>("AfterSession")) afterSession(record);
  } catch (const std::exception& e) {
    AppendPluginErrorLog(pluginPath, e.what());
  } catch (...) {
    AppendPluginErrorLog(pluginPath, "unknown exception");
  }
}

void TEventPlugins::Run(const TPluginPlace& place, const TSessionRecord& record) {
  if (!place.settings) return;
  std::vector<std::string> names = ReadEventPluginList(*place.settings, 1);
  if (names.empty()) return;
  std::string runPlug = place.programPath + kRunPlugProgram;
  // Decided once before the loop. A runplug that exists but cannot be executed also leads to the
  // threads.
  bool outOfProcess = FileExists(runPlug) && access(runPlug.c_str(), X_OK) == 0;
  std::string folder = PluginsFolder(place.dataPath);
  for (const std::string& name : names) {
    std::string pluginPath = folder + name;
    if (!IsSafePluginName(name)) {
      // Written to the plug-in folder's own log. AppendPluginErrorLog would take the folder from
      // pluginPath, which such a name can lead elsewhere.
      AppendErrorLine(folder + "error.log", pluginPath, "the plug-in name leaves the plug-in folder; it is not started");
      continue;
    }
    if (outOfProcess) {
      std::string why;
      const int fd = platform::OpenTrustedFile(pluginPath, &why);
      if (fd >= 0) {
        close(fd);
      } else if (FileExists(pluginPath)) {
        AppendPluginErrorLog(pluginPath, "not started, the plug-in may not be run: " + why);
        continue;
      }
      // One file per plug-in, because each runplug process removes the file it was given.
      std::string recordFile = WriteRecordFile(place.dataPath, record);
      if (recordFile.empty()) continue;
      platform::StartDetached({runPlug, recordFile, pluginPath});
    } else {
      StartThread(record, pluginPath);
    }
  }
}

void TEventPlugins::StartThread(const TSessionRecord& record, const std::string& pluginPath) {
  // The thread loads the plug-in and is waited for when this library ends: an unload, which
  // holds the loader's lock meanwhile, would wait for it for ever. The library stays until exit.
  platform::KeepLibraryLoaded(reinterpret_cast<const void*>(&CallEvent1Plugin));
  std::lock_guard<std::mutex> hold(mutex_);
  // Clears out ended threads at each start, so the list does not grow with every session.
  JoinFinished();
  auto done = std::make_shared<std::atomic<bool>>(false);
  // The captures are copies, because the caller's record and path may be gone before the thread
  // uses them. The flag is shared, so neither side depends on the other's lifetime.
  std::thread thread([record, pluginPath, done] {
    CallEvent1Plugin(record, pluginPath);
    done->store(true);
  });
  threads_.push_back({std::move(thread), std::move(done)});
}

// Called with mutex_ held. The join comes before the erase because destroying a joinable
// std::thread terminates the process; it is short, as the flag is the last thing a thread sets.
void TEventPlugins::JoinFinished() {
  for (auto it = threads_.begin(); it != threads_.end();) {
    if (it->done->load()) {
      it->thread.join();
      it = threads_.erase(it);
    } else {
      ++it;
    }
  }
}

void TEventPlugins::WaitForAll() {
  std::list<TCallEvent1Plugin> running;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // The list is taken over under the lock and joined without it, so a slow plug-in does not
    // block StartThread. Threads started after the swap are not waited for here.
    running.swap(threads_);
  }
  for (TCallEvent1Plugin& call : running) call.thread.join();
}

}  // namespace kx

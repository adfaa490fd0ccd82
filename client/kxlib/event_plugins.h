// The event plug-ins: after a session is logged, every library that [Plugins] Event1 lists (names
// separated by ":", each in the Plugins folder of the data folder) gets the session record. With
// the program runplug in the program folder each plug-in runs in a process of its own, started
// with the record in a temporary file; otherwise the library is loaded here and called in a
// thread of its own, and an exception it raises is written to error.log beside it.
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shared_records/session_record.h"

namespace kx {

class TIniFile;

inline constexpr const char* kRunPlugProgram = "runplug";

// The names of key Event<number> of section Plugins, in order; empty names (two colons in a row)
// included. Empty when the key is absent or empty.
std::vector<std::string> ReadEventPluginList(const TIniFile& settings, int number);

// A plug-in name stays inside the Plugins folder: no "/" and no "..".
bool IsSafePluginName(const std::string& name);

// The copy of the record the plug-ins get: Comment NUL-terminated at its length byte's place.
TSessionRecord PluginSessionRecord(const TLogRecord& logged, uint32_t emailTaskRef);

// One line `Error in "<library>": <message>` in error.log of the library's folder; nothing when
// the file cannot be written.
void AppendPluginErrorLog(const std::string& libraryPath, const std::string& message);

// Calls AfterSession of one plug-in library; a missing file, library or export does nothing, an
// exception is written to the plug-in's error log.
void CallEvent1Plugin(const TSessionRecord& record, const std::string& pluginPath);

struct TPluginPlace {
  std::string programPath;  // ending in "/"
  std::string dataPath;     // ending in "/"
  const TIniFile* settings = nullptr;
};

// The plug-in threads of this process: started per session, never waited for by the session, and
// joined before the library goes away (which, once a thread has run, is at the process's end).
class TEventPlugins {
 public:
  TEventPlugins() = default;
  TEventPlugins(const TEventPlugins&) = delete;
  TEventPlugins& operator=(const TEventPlugins&) = delete;
  ~TEventPlugins() { WaitForAll(); }

  // Starts the plug-ins of [Plugins] Event1 with `record` and returns at once.
  void Run(const TPluginPlace& place, const TSessionRecord& record);
  // Waits until every plug-in thread started so far has ended.
  void WaitForAll();

 private:
  // TCallEvent1Plugin: one plug-in call on a thread of its own.
  struct TCallEvent1Plugin {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  void StartThread(const TSessionRecord& record, const std::string& pluginPath);
  void JoinFinished();

  std::mutex mutex_;
  std::list<TCallEvent1Plugin> threads_;
};

}  // namespace kx

// The event plug-ins: the list, the record they get, in-process calls and runplug.
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "client/kxlib/event_plugins.h"
#include "client/kxlib/tests/kxlib_fixture.h"

namespace kx {
namespace {

using namespace std::chrono_literals;
using testing::ReadLines;
using testing::ReadText;
using testing::WaitFor;

class EventPlugins : public testing::KxLibFolder {
 protected:
  EventPlugins() {
    plugins_ = dataPath_ + "Plugins/";
    std::filesystem::create_directories(plugins_);
    trace_ = root_ + "/peer.trace";
    setenv("KXLIB_PEER_TRACE", trace_.c_str(), 1);
    // The environment outlives a test: without this, the exception asked for by one test would be
    // thrown in those after it in the same process.
    unsetenv("KXLIB_PEER_THROW");
  }

  void AddPlugin(const std::string& name) const { std::filesystem::create_symlink(KXLIB_FAKE_PEER, plugins_ + name); }
  void SetPlugins(const std::string& value) { Settings().WriteString("Plugins", "Event1", value); }

  // Waits for the plug-ins before returning, so that the settings passed by pointer stay alive for
  // the run and the trace of in-process plug-ins can be read at once.
  void Run(const TLogRecord& record) {
    TIniFile settings = Settings();
    TEventPlugins plugins;
    plugins.Run({programPath_, dataPath_, &settings}, PluginSessionRecord(record, 0));
    plugins.WaitForAll();
  }

  std::string plugins_;
  std::string trace_;
};

// An empty value means no plug-ins, but an empty part between or after colons is kept as an empty
// name: "mail.so:" gives two names.
TEST_F(EventPlugins, ListIsTheColonSeparatedNamesOfEvent1) {
  const struct {
    const char* value;
    std::vector<std::string> names;
  } cases[] = {
      {"", {}},
      {"mail.so", {"mail.so"}},
      {"mail.so:sms.so", {"mail.so", "sms.so"}},
      {"mail.so::sms.so", {"mail.so", "", "sms.so"}},
      {"mail.so:", {"mail.so", ""}},
  };
  for (const auto& c : cases) {
    SetPlugins(c.value);
    EXPECT_EQ(ReadEventPluginList(Settings(), 1), c.names) << c.value;
  }
  Settings().WriteString("Plugins", "Event1", "");
  Settings().WriteString("Plugins", "Event2", "other.so");
  EXPECT_TRUE(ReadEventPluginList(Settings(), 1).empty());
}

TEST_F(EventPlugins, PluginCopyHoldsTheCommentNulTerminatedWhereItsLengthWas) {
  TLogRecord record = Record("5551234");
  SetShortString(&record.CommentLength, 64, "3 rings");
  TSessionRecord copy = PluginSessionRecord(record, 7);
  // The log book keeps a length byte and then the text; the copy moves the text one byte down over
  // the length. With 7 characters the text takes bytes 0 to 6 and the NUL byte 7.
  const char* comment = reinterpret_cast<const char*>(&copy.Log.CommentLength);
  EXPECT_EQ(std::string(comment), "3 rings");
  EXPECT_EQ(comment[7], '\0');
  EXPECT_EQ(copy.EmailTaskRef, 7u);
  EXPECT_EQ(std::memcmp(&copy.Log, &record, offsetof(TLogRecord, CommentLength)), 0);
  EXPECT_EQ(std::memcmp(&copy.Log.RemoteId, &record.RemoteId, sizeof(TLogRecord) - offsetof(TLogRecord, RemoteId)), 0);
}

TEST_F(EventPlugins, InProcessPluginsRunInListOrderAndUnsafeNamesNever) {
  AddPlugin("first.so");
  AddPlugin("second.so");
  // Of the five names two run. The empty and the missing one are passed over without a word in the
  // error log; the one that climbs out of the folder is refused and logged.
  SetPlugins("first.so::missing.so:../first.so:second.so");
  TLogRecord record = Record("5551234");
  SetShortString(&record.CommentLength, 64, "3 rings");
  Run(record);
  std::vector<std::string> lines = ReadLines(trace_);
  ASSERT_EQ(lines.size(), 2u) << ReadText(trace_);
  for (const std::string& line : lines) EXPECT_EQ(line, "AfterSession 0 5551234 [] comment=3 rings ref=0");
  EXPECT_EQ(ReadText(plugins_ + "error.log"),
            "Error in \"" + plugins_ + "../first.so\": the plug-in name leaves the plug-in folder; it is not started\r\n");
}

TEST_F(EventPlugins, ExceptionOfAPluginGoesToItsErrorLogEverySession) {
  AddPlugin("failing.so");
  SetPlugins("failing.so");
  // Set after the fixture's constructor, which clears it. The text of the exception ends the error
  // line, and the second session appends its own.
  setenv("KXLIB_PEER_THROW", "1", 1);
  Run(Record("1"));
  Run(Record("2"));
  std::string line = "Error in \"" + plugins_ + "failing.so\": the plug-in failed\r\n";
  EXPECT_EQ(ReadText(plugins_ + "error.log"), line + line);
}

TEST_F(EventPlugins, WithRunPlugEachPluginGetsAProcessAndARecordFile) {
  std::string runPlug = programPath_ + "runplug";
  // A runplug in the program folder switches to one process per plug-in. This stub only notes the
  // record file's name and size and the plug-in path it was given.
  std::ofstream(runPlug) << "#!/bin/sh\n"
                            "echo \"$(basename \"$1\") $(stat -c %s \"$1\") $2\" >> '" << trace_ << "'\n";
  chmod(runPlug.c_str(), 0755);
  // absent.so has no file, yet runplug is started for it as well.
  SetPlugins("present.so:absent.so");
  AddPlugin("present.so");
  Run(Record("1"));
  ASSERT_TRUE(WaitFor([&] { return ReadLines(trace_).size() == 2; })) << ReadText(trace_);
  std::vector<std::string> started;
  for (const std::string& line : ReadLines(trace_)) {
    std::istringstream fields(line);
    std::string file, size, plugin;
    fields >> file >> size >> plugin;
    EXPECT_EQ(file.substr(0, 3), "lbr");
    EXPECT_EQ(file.substr(file.size() - 4), ".tmp");
    EXPECT_TRUE(std::filesystem::exists(dataPath_ + "Temp/" + file));
    EXPECT_EQ(size, "816");
    started.push_back(plugin);
  }
  // Two processes may append in either order.
  std::sort(started.begin(), started.end());
  EXPECT_EQ(started, (std::vector<std::string> {plugins_ + "absent.so", plugins_ + "present.so"}));
}

TEST_F(EventPlugins, PluginAnotherUserCouldHaveWrittenIsNeverRun) {
  const std::string runPlug = programPath_ + "runplug";
  const std::string plugin = plugins_ + "shared.so";
  // A copy, not a link: chmod follows links and would change the built library that the other
  // tests use.
  std::filesystem::copy_file(KXLIB_FAKE_PEER, plugin);
  chmod(plugin.c_str(), 0775);
  SetPlugins("shared.so");
  for (const bool outOfProcess : {false, true}) {
    SCOPED_TRACE(outOfProcess ? "through runplug" : "in this process");
    if (outOfProcess) {
      std::ofstream(runPlug) << "#!/bin/sh\necho \"$2\" >> '" << trace_ << "'\n";
      chmod(runPlug.c_str(), 0755);
    }
    std::filesystem::remove(plugins_ + "error.log");
    Run(Record("1"));
    // A process started by mistake would need a moment to leave its line, and there is nothing to
    // poll for when none should come.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(ReadText(trace_), "");
    EXPECT_EQ(ReadText(plugins_ + "error.log"),
              "Error in \"" + plugin + "\": not " + (outOfProcess ? "started" : "loaded") +
                  ", the plug-in may not be run: others may write it\r\n");
  }
  // Its owner closes it to others: now it runs.
  std::filesystem::remove(runPlug);
  // The same file with only the group write bit cleared: one trace line shows that the mode alone
  // held it back.
  chmod(plugin.c_str(), 0755);
  Run(Record("1"));
  EXPECT_EQ(ReadLines(trace_).size(), 1u) << ReadText(trace_);
}

}  // namespace
}  // namespace kx

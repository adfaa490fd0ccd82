// faxdemo: the engine kxdrv32 on a line whose modem is the simulated line tools/faxsim. It sends a
// document to the fax machine on that line through the engine's line record, as the main program
// does, then lets that machine call back; the engine's own line thread detects and initialises the
// modem, counts the rings, answers and receives. faxdemo shows the line as its panel would, and
// reads back the log book the engine wrote.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/common/lang_ini.h"
#include "client/common/lang_unit.h"
#include "client/common/line_status_texts.h"
#include "client/common/log_book_file.h"
#include "client/common/log_lock.h"
#include "client/common/short_string.h"
#include "client/kxlib/error_texts.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/fax/hdlc_frames.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini.h"
#include "platform/msg/msg.h"
#include "platform/paths/data_folders.h"
#include "platform/process/process.h"
#include "platform/shm/shared_memory.h"
#include "tools/faxsim/faxsim_client.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kComPort = 9;
constexpr const char* kRemoteNumber = "5551234";
constexpr const char* kCallerNumber = "5557654";
constexpr const char* kRemoteIdent = "FAXSIM REMOTE";
constexpr int kRingsToAnswer = 2;
constexpr int kEngineStartMs = 30000;
constexpr int kSessionMs = 240000;
constexpr int kPollMs = 50;

// The demo's files: everything the engine and the line keep stays in the demo's folder.
struct DemoFolders {
    explicit DemoFolders(const std::string& top)
        : top(top), data(top + "/engine"), received(top + "/received/"), runtime(top + "/run"),
          line(top + "/line"), remoteFile(top + "/remote-received.tif") {}
    std::string top, data, received, runtime, line, remoteFile;
};

std::string ProgramFolder() { return fs::read_symlink("/proc/self/exe").parent_path().string(); }

// A text field of a shared record or of the log book, in UTF-8.
template <size_t N>
std::string Field(const char (&text)[N]) {
    return platform::Cp1251ToUtf8(kx::FieldText(text));
}

// The engine finds its folders through the registry stand-in, its shared objects and locks in a
// runtime folder and namespace of the demo's own, so that an engine the user runs is not touched.
bool PrepareEnvironment(const DemoFolders& f, std::string* error) {
    std::error_code ec;
    for (const std::string& folder : {f.data, f.received}) fs::create_directories(folder, ec);
    if (ec || (mkdir(f.runtime.c_str(), 0700) != 0 && errno != EEXIST)) {
        *error = "cannot make the folders under " + f.top;
        return false;
    }
    const std::string registry = f.top + "/registry.ini";
    platform::IniFile keys(registry);
    int code = 0;
    if (!keys.Update(
            [&](platform::IniEditor& e) {
                e.WriteString("SOFTWARE\\Movra\\MovraFax", "Path", ProgramFolder());
                e.WriteString("SOFTWARE\\Movra\\MovraFax", "DataPath", f.data);
            },
            &code)) {
        *error = "cannot write " + registry;
        return false;
    }
    setenv("KX_REGISTRY_FILE", registry.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", f.runtime.c_str(), 1);
    setenv("KX_NAMESPACE", ("demo" + std::to_string(getpid())).c_str(), 1);
    unsetenv("KX_SERVICE_RUNTIME_DIR");
    // The engine runs without windows: no desktop view, however the demo was started.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    return true;
}

// Line 1 on COM9, whose device is the simulated line's pseudo-terminal; the caller's number comes
// from the modem between the rings (modem caller ID on, answered as fax).
bool WriteSettings(const DemoFolders& f, std::string* error) {
    const std::string path = f.data + "/movrafax.ini";
    platform::IniFile settings(path);
    const std::string port = std::to_string(kComPort);
    int code = 0;
    bool written = settings.Update(
        [&](platform::IniEditor& e) {
            e.WriteString("Modem1", "COMPort", port);
            e.WriteString("Modem1", "COMDevice", f.line);
            e.WriteString("Modem1", "Protocol", "1");
            e.WriteString("MovraDrv1", "FullProtocol", "1");
            e.WriteString("MovraDrv1", "pCID", "1");
            e.WriteString("User1", "phone", "MOVRAFAX DEMO");
            e.WriteString("User", "Language", kx::LanguageName);
            e.WriteString("Receive1", "AutoReceive", "0");
            e.WriteString("Receive1", "Rings", std::to_string(kRingsToAnswer));
            e.WriteString("Receive1", "RecPath", f.received);
            e.WriteString("Voice1", "AnswerMode", "96");  // fax, with caller ID
        },
        &code);
    if (!written) *error = "cannot write " + path;
    return written;
}

// The user switches automatic answering on or off: the setting, then the engine's apply command.
bool SetAutoReceive(const DemoFolders& f, bool on) {
    platform::IniFile settings(f.data + "/movrafax.ini");
    if (!settings.WriteString("Receive1", "AutoReceive", on ? "1" : "0")) return false;
    return SendCommandText(1, false, "/c") == CommandSendResult::kSent;
}

// A window of the demo's own where the engine posts the end of each session, as it does to the
// main program: its caption starts with the product title the engine checks.
class SessionEvents {
public:
    SessionEvents() {
        auto proc = [this](platform::WindowId w, uint32_t message, uint64_t wParam, int64_t lParam) {
            if (message == WM_ENGINE_EVENT) results_.push_back(static_cast<int>(wParam));
            return platform::DefWindowProc(w, message, wParam, lParam);
        };
        window_ = platform::CreateWindow("TFaxDemo", "MovraFax & Voice: faxdemo", proc);
    }
    ~SessionEvents() {
        if (window_) platform::DestroyWindow(window_);
    }
    platform::WindowId Window() const { return window_; }
    // The result of the next session that ended, once it has.
    std::optional<int> Take() {
        int exitCode = 0;
        platform::DispatchPendingMessages(&exitCode);
        if (results_.empty()) return std::nullopt;
        int code = results_.front();
        results_.erase(results_.begin());
        return code;
    }

private:
    platform::WindowId window_ = 0;
    std::vector<int> results_;
};

// The line as its panel shows it: the line state and the phase, with the page, the rate and the
// remote's number text while a fax goes.
class LinePanel {
public:
    explicit LinePanel(const LineRecord* record) : record_(record), start_(Clock::now()), shown_(Text()) {}

    void Refresh() {
        std::string text = Text();
        if (text == shown_) return;
        shown_ = text;
        if (text.empty()) return;
        const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
        std::printf("  %5.1f s  %s\n", seconds, text.c_str());
    }

private:
    std::string Text() const {
        const LineRecord& r = *record_;
        const std::string state = kx::GetLineStateText(r.lineState);
        const std::string phase = kx::GetPhaseText(r.statusCode);
        // The phase says it all when it repeats the state (the modem's initialisation).
        std::string text = phase.starts_with(state) ? phase : phase.empty() ? state : state + ": " + phase;
        if (r.statusCode == 32 || r.statusCode == 160 || r.statusCode == 36 || r.statusCode == 174) {
            text += " " + std::to_string(r.pageNumber);
            if (r.pageCount > 0 && r.statusCode < 128) text += "/" + std::to_string(r.pageCount);
            if (r.speed > 0) text += ", " + std::to_string(r.speed) + " bit/s";
        }
        const int32_t limit = r.callValues[kCallValueRingsToAnswer];
        if (r.statusCode > 384 && r.statusCode <= 499 && limit > 0) text += " of " + std::to_string(limit);
        const std::string number = Field(r.phoneNumber);
        if (!number.empty() && r.lineState == kLineStateSending) text += "  > " + number;
        if (!number.empty() && r.lineState == kLineStateReceiving) text += "  < " + number;
        return text;
    }

    const LineRecord* record_;
    Clock::time_point start_;
    std::string shown_;
};

// The running engine and its line record.
class Engine {
public:
    ~Engine() {
        if (process_.started() && process_.Running()) process_.End(3000);
    }

    bool Start(std::string* error) {
        const std::string program = ProgramFolder() + "/kxdrv32";
        if (int rc = process_.Start({program}); rc != 0) {
            *error = "cannot start " + program + ": " + std::strerror(rc);
            return false;
        }
        const auto deadline = Clock::now() + std::chrono::milliseconds(kEngineStartMs);
        while (Clock::now() < deadline) {
            if (!process_.Running()) {
                *error = "the engine ended at its start (see " + logFolder_ + ")";
                return false;
            }
            if (mapping_.Open(LineRecordName(1, false)) && Record()->engineWindow != 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        }
        *error = "the engine made no line record in time";
        return false;
    }
    void SetLogFolder(const std::string& folder) { logFolder_ = folder; }
    LineRecord* Record() const { return static_cast<LineRecord*>(mapping_.data()); }
    bool Running() { return process_.Running(); }

    // The processor time the engine's process has had so far, user and system, its ended threads
    // included; negative when it cannot be read.
    double CpuSeconds() const {
        std::FILE* stat = std::fopen(("/proc/" + std::to_string(process_.pid()) + "/stat").c_str(), "r");
        if (!stat) return -1;
        char text[1024] = {};
        const size_t length = std::fread(text, 1, sizeof text - 1, stat);
        std::fclose(stat);
        // Fields 14 and 15 (utime, stime) in clock ticks, after the command name in parentheses.
        const char* at = std::strrchr(text, ')');
        if (!at || length == 0) return -1;
        unsigned long long user = 0, system = 0;
        if (std::sscanf(at + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2) return -1;
        return double(user + system) / double(sysconf(_SC_CLK_TCK));
    }

    // Waits for the session that ends next, showing the line meanwhile: its result code, or
    // nothing when the engine ended or the time ran out.
    std::optional<int> WatchSession(SessionEvents& events) {
        LinePanel panel(Record());
        const auto deadline = Clock::now() + std::chrono::milliseconds(kSessionMs);
        while (Clock::now() < deadline && process_.Running()) {
            panel.Refresh();
            if (auto result = events.Take()) {
                panel.Refresh();
                return result;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        }
        return std::nullopt;
    }

    // The engine's exit command; its exit code, or -1 when it had to be ended.
    int Stop() {
        if (SendCommandText(1, false, "/e") == CommandSendResult::kSent) {
            int code = 0;
            if (process_.Wait(20000, &code)) return code;
        }
        process_.End(3000);
        return -1;
    }

private:
    platform::Process process_;
    platform::SharedMemory mapping_;
    std::string logFolder_;
};

std::string ResultText(int code) {
    static const kx::TLangFile texts = [] {
        kx::TLangFile lang(kx::TLangFile::Build::Programs);
        if (kx::IsRussian || !lang.LoadLangFile(ProgramFolder() + "/English.lng")) lang.LoadLangFile("");
        return lang;
    }();
    return kx::ErrorMessageText(texts, static_cast<uint32_t>(code));
}

void PrintRecord(const TLogRecord& r) {
    const bool outgoing = r.Flags & kLogFlagOutgoing;
    std::printf("  record %d: %s, line %u, %04u-%02u-%02u %02u:%02u:%02u, %u:%02u min\n", r.Serial,
                outgoing ? "sent" : "received", r.Line, r.Start.Year, r.Start.Month, r.Start.Day, r.Start.Hour,
                r.Start.Minute, r.Start.Second, r.DurationMin, r.DurationSec);
    std::printf("    %s %s, remote \"%s\"\n", outgoing ? "to" : "from", Field(r.Phone).c_str(),
                fax::TrimmedStationId(Field(r.RemoteId)).c_str());
    std::printf("    %u page(s) at %u bit/s, %s resolution; result %u: %s\n", r.Pages, r.Speed,
                r.Resolution ? "fine" : "standard", r.Result, ResultText(r.Result).c_str());
    if (r.FileName[0]) std::printf("    file %s\n", Field(r.FileName).c_str());
}

// The log book as the engine wrote it, read under its lock as every reader does.
std::vector<TLogRecord> ReadLogRecords(const std::string& dataFolder, std::string* error) {
    auto lock = kx::LockLogBook(false, kx::kLogLockWaitMs, error);
    if (!lock) return {};
    kx::TLogBookImage image;
    if (!kx::ReadLogBook(kx::LogBookPath(dataFolder), image, error)) return {};
    std::vector<TLogRecord> records;
    for (int64_t number : kx::RingOrder(image.header, static_cast<int64_t>(image.records.size())))
        records.push_back(image.records[static_cast<size_t>(number - 1)]);
    return records;
}

int Fail(const std::string& what) {
    std::fprintf(stderr, "faxdemo: %s\n", what.c_str());
    return 1;
}

std::string PagesOf(const faxsim::RemoteResult& remote, const char* key) { return std::to_string(remote.Number(key)); }

int Run(const std::string& document, const DemoFolders& f, int rate) {
    std::string error;
    if (!PrepareEnvironment(f, &error) || !WriteSettings(f, &error)) return Fail(error);

    // The fax machine answers the first call: it receives what the engine sends.
    faxsim::BenchProcess answering;
    if (!answering.Start({"--mode", "answer", "--rx", f.remoteFile, "--ident", kRemoteIdent, "--max-rate",
                          std::to_string(rate), "--link", f.line, "--timeout", "300"},
                         &error))
        return Fail("the simulated line did not start: " + error);

    Engine engine;
    const std::string logs = platform::SubfolderPath(f.data, platform::kLogsFolderName);
    engine.SetLogFolder(logs);
    const auto engineStart = Clock::now();
    if (!engine.Start(&error)) return Fail(error);
    const double startCpu = engine.CpuSeconds();
    std::printf("The engine runs line 1 on COM%d, the simulated line %s (data folder %s)\n", kComPort, f.line.c_str(),
                f.data.c_str());
    SessionEvents events;
    engine.Record()->mainWindow = events.Window();

    std::printf("\nSending %s to the fax machine at %s (at most %d bit/s)\n", document.c_str(), kRemoteNumber, rate);
    if (SendCommandText(1, false, "/s:" + QuoteCommandArgument(document) + " /t:" + kRemoteNumber) !=
        CommandSendResult::kSent)
        return Fail("the send command did not reach the engine");
    std::optional<int> sent = engine.WatchSession(events);
    if (!sent) return Fail("the send did not end in time");
    const double sentCpu = engine.CpuSeconds();
    std::printf("Result %d: %s\n", *sent, ResultText(*sent).c_str());
    auto remote = answering.WaitResult(30000);
    if (remote)
        std::printf("The fax machine at %s says: %s; it received %s page(s) at %d bit/s, kept in %s\n", kRemoteNumber,
                    remote->Text("text").c_str(), PagesOf(*remote, "pages_rx").c_str(), remote->Number("rate"),
                    f.remoteFile.c_str());
    answering.WaitExit(20000);

    // Then that machine calls back and sends the same document; the engine answers by itself.
    faxsim::BenchProcess calling;
    if (!calling.Start({"--mode", "call", "--tx", document, "--ident", kRemoteIdent, "--model", "class1-cid",
                        "--caller-id", kCallerNumber,
                        "--link", f.line, "--timeout", "300"},
                       &error))
        return Fail("the simulated line did not start: " + error);
    std::printf("\nAutomatic answering on after %d rings: the fax machine at %s calls and sends %s\n", kRingsToAnswer,
                kCallerNumber, document.c_str());
    if (!SetAutoReceive(f, true)) return Fail("automatic answering could not be switched on");
    std::optional<int> received = engine.WatchSession(events);
    if (!received) return Fail("the reception did not end in time");
    std::printf("Result %d: %s\n", *received, ResultText(*received).c_str());
    auto caller = calling.WaitResult(30000);
    if (caller)
        std::printf("The fax machine at %s says: %s; it sent %s page(s) at %d bit/s\n", kCallerNumber,
                    caller->Text("text").c_str(), PagesOf(*caller, "pages_tx").c_str(), caller->Number("rate"));

    SetAutoReceive(f, false);
    // The engine's share of the processor over the line time, before its end.
    const double lineSeconds = std::chrono::duration<double>(Clock::now() - engineStart).count();
    const double totalCpu = engine.CpuSeconds();
    if (totalCpu >= 0)
        std::printf("\nThe engine's processor time: %.2f s in %.1f s of line time (%.3f %%): %.2f s to its line "
                    "record, %.2f s for the send, %.2f s for the wait and the reception\n",
                    totalCpu, lineSeconds, 100 * totalCpu / lineSeconds, startCpu, sentCpu - startCpu, totalCpu - sentCpu);
    const int stopped = engine.Stop();
    calling.WaitExit(20000);
    std::printf("\nThe engine stopped (exit code %d); its line log is in %s\n", stopped, logs.c_str());

    std::vector<TLogRecord> records = ReadLogRecords(f.data, &error);
    std::printf("Log book %s: %zu record(s)\n", kx::LogBookPath(f.data).c_str(), records.size());
    if (!error.empty()) std::printf("  the log book cannot be read: %s\n", error.c_str());
    for (const TLogRecord& record : records) PrintRecord(record);
    for (const TLogRecord& record : records)
        if (!(record.Flags & kLogFlagOutgoing) && record.FileName[0])
            std::printf("Received file: %s\n", Field(record.FileName).c_str());

    const bool remoteDone = remote && remote->Number("completion") == 0 && caller && caller->Number("completion") == 0;
    return *sent == 0 && *received == 0 && remoteDone && stopped == 0 ? 0 : 1;
}

// The engine's cost while nothing happens: its line waits for calls that do not come, and its
// processor time over `seconds` of that wait is what it costs an idle desktop.
int RunIdle(const DemoFolders& f, int seconds) {
    std::string error;
    if (!PrepareEnvironment(f, &error) || !WriteSettings(f, &error)) return Fail(error);
    // The fax machine holds the line's modem and waits for a call the engine never makes.
    faxsim::BenchProcess line;
    if (!line.Start({"--mode", "answer", "--rx", f.remoteFile, "--ident", kRemoteIdent, "--link", f.line,
                     "--timeout", std::to_string(seconds + 120)},
                    &error))
        return Fail("the simulated line did not start: " + error);
    Engine engine;
    engine.SetLogFolder(platform::SubfolderPath(f.data, platform::kLogsFolderName));
    if (!engine.Start(&error)) return Fail(error);
    if (!SetAutoReceive(f, true)) return Fail("automatic answering could not be switched on");
    const auto setUpEnd = Clock::now() + std::chrono::milliseconds(kEngineStartMs);
    while (engine.Record()->lineState != kLineStateWaiting) {
        if (Clock::now() > setUpEnd || !engine.Running()) return Fail("the line did not come to wait for calls");
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    // The modem's set-up ends with the state: its last answers are not the wait's.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double before = engine.CpuSeconds();
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double waited = std::chrono::duration<double>(Clock::now() - start).count();
    const double used = engine.CpuSeconds() - before;
    const bool waiting = engine.Record()->lineState == kLineStateWaiting;
    if (before >= 0)
        std::printf("The engine's processor time while its line waited for calls: %.3f s in %.1f s (%.3f %%)\n",
                    used, waited, 100 * used / waited);
    SetAutoReceive(f, false);
    const int stopped = engine.Stop();
    line.Kill();
    return before >= 0 && waiting && stopped == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "--idle") {
        char* end = nullptr;
        const long seconds = std::strtol(argv[2], &end, 10);
        std::error_code ec;
        const std::string folder = fs::absolute(argv[3], ec).string();
        if (*end != '\0' || seconds < 1 || seconds > 3600) return Fail(std::string("no number of seconds: ") + argv[2]);
        if (ec || !fs::is_directory(folder)) return Fail(std::string("no folder ") + argv[3]);
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        kx::LanguageName = kx::LocaleIsRussian() ? "Russian" : "English";
        kx::SetLanguageFlags();
        return RunIdle(DemoFolders(folder), static_cast<int>(seconds));
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: faxdemo DOCUMENT.tif FOLDER [MAX-RATE]\n"
                             "       faxdemo --idle SECONDS FOLDER\n"
                             "Runs the engine on a simulated line: it sends the document to the fax machine on\n"
                             "the line, then that machine calls back and the engine receives the document into\n"
                             "FOLDER, where the engine's data folder with its log book is kept too.\n"
                             "With --idle, the engine's line waits for calls that do not come, and the demo\n"
                             "prints the engine's processor time over SECONDS of that wait.\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::error_code ec;
    const std::string document = fs::absolute(argv[1], ec).string();
    if (ec || !fs::is_regular_file(document)) return Fail(std::string("no document ") + argv[1]);
    const std::string folder = fs::absolute(argv[2], ec).string();
    if (ec || !fs::is_directory(folder)) return Fail(std::string("no folder ") + argv[2]);
    char* end = nullptr;
    const long rate = argc > 3 ? std::strtol(argv[3], &end, 10) : 14400;
    if (argc > 3 && (*end != '\0' || (rate != 4800 && rate != 9600 && rate != 14400)))
        return Fail(std::string("the rate is 4800, 9600 or 14400: ") + argv[3]);
    // The demo speaks the language of the user's locale, as the desktop programs do, and so does
    // the engine it starts (its header line and texts).
    kx::LanguageName = kx::LocaleIsRussian() ? "Russian" : "English";
    kx::SetLanguageFlags();
    if (!kx::IsRussian) kx::OpenLanguageFile(ProgramFolder() + "/English.lng");
    return Run(document, DemoFolders(folder), static_cast<int>(rate));
}

// The terminal end of the faxsim bench, for tests: start the bench, open its line as an engine
// would, drive the Class 1 modem, and read what the remote fax machine reported.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace faxsim {

// One RESULT line of the bench, by key ("completion", "pages_rx", "far_ident", ...).
struct RemoteResult {
    std::map<std::string, std::string> values;
    int Number(const std::string& key) const;
    std::string Text(const std::string& key) const;
};

// A frame the remote received ("rx") or sent ("tx"), as its T.30 engine saw it.
struct RemoteFrame {
    std::string direction;
    std::string name;
    std::vector<uint8_t> bytes;
};

RemoteResult ParseResultLine(const std::string& line);

// A running faxsim program.
class BenchProcess {
public:
    BenchProcess() = default;
    BenchProcess(const BenchProcess&) = delete;
    BenchProcess& operator=(const BenchProcess&) = delete;
    ~BenchProcess();

    // Starts faxsim with these options and waits for its line to be ready (with --pair, for both
    // of its ends).
    bool Start(const std::vector<std::string>& options, std::string* error);
    // Starts faxsim with these options and waits for nothing: the reference mode has no line.
    bool Spawn(const std::vector<std::string>& options, std::string* error);
    const std::string& Pty() const { return pty_; }
    // The pair mode's second end (PEER), where the other engine opens its port.
    const std::string& Peer() const { return peer_; }

    // Waits for the remote's result (of the call after `callsBefore` others); nothing when none
    // came in time.
    std::optional<RemoteResult> WaitResult(int timeoutMs, size_t callsBefore = 0);
    // Waits for a report line that begins with `prefix` (the one after `before` others so begun).
    std::optional<std::string> WaitReport(const std::string& prefix, int timeoutMs, size_t before = 0);
    // Waits for the program to end; its exit status, or -1 when it did not end in time.
    int WaitExit(int timeoutMs);
    // Ends the program at once, as a modem pulled out ends: the line's terminal side hangs up.
    void Kill();
    std::vector<std::string> ReportLines();
    std::vector<RemoteFrame> Frames();

private:
    void ReadReports();

    pid_t pid_ = -1;
    int out_ = -1;
    std::string pty_;
    std::string peer_;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    bool ended_ = false;
};

// The engine's side of the line: the pseudo-terminal opened raw, like a serial port.
class Terminal {
public:
    Terminal() = default;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    ~Terminal();

    bool Open(const std::string& path);
    // Closes the port, as an engine that ends or drops DTR does.
    void Close();
    // XON/XOFF from the modem stop and restart our output (only while sending data: in received
    // data the two bytes are data).
    void SetSoftwareFlow(bool on);
    bool Write(std::string_view bytes);
    // The next byte, or -1 after the time-out.
    int ReadByte(int timeoutMs);
    // The next non-empty response line, without CR/LF and flow-control bytes.
    std::optional<std::string> ReadLine(int timeoutMs);
    // Sends a command line and reads up to its final result (OK, ERROR, CONNECT, NO CARRIER,
    // BUSY, NO DIALTONE, NO ANSWER, +FCERROR); all lines read, the final one last; empty when
    // no final result came in time.
    std::vector<std::string> Command(std::string_view command, int timeoutMs);
    // Reads one line as a final result of a command already sent.
    std::optional<std::string> ReadFinal(int timeoutMs, std::vector<std::string>* lines = nullptr);
    // The data bytes of one HDLC frame after CONNECT up to DLE ETX, DLE codes undone (with the
    // two octets the modem puts after the frame).
    std::optional<std::vector<uint8_t>> ReadFrameData(int timeoutMs);
    // Data with every DLE doubled, then DLE ETX.
    bool WriteData(const std::vector<uint8_t>& data);

private:
    int fd_ = -1;
};

// A TIFF of fax pages (1728 pixels wide, T.4 one-dimensional, fine rows) with a pattern of bars.
bool WriteTestPages(const std::string& path, int pages, int rows);

// Page data as they go to the modem: every DLE doubled.
std::string Shielded(const std::vector<uint8_t>& data);

// A folder for one test's files, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

bool IsFinalResult(std::string_view line);

}  // namespace faxsim

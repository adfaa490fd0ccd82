/*
 * Runs the faxsim program as a child process and plays the terminal end of its pseudo-terminal. A
 * reader thread turns the child's standard output into report lines under a mutex, and the waiting
 * calls scan that growing list, so a report that came early is still found. Commands, answers and
 * page data take another path, over the pseudo-terminal, where a deadline is set once per call and
 * shared by the reads inside it. The child is spawned first, and the port is then opened on the
 * path it reported.
 */
#include "tools/faxsim/faxsim_client.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

extern char** environ;

namespace faxsim {
namespace {

using Clock = std::chrono::steady_clock;
constexpr uint8_t kDle = 0x10, kEtx = 0x03, kSub = 0x1A, kXon = 0x11, kXoff = 0x13;

// The result is never negative, which poll would take as waiting for ever; a deadline already
// past, or less than 1 ms away, gives 0.
int Remaining(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

// A missing key gives -9999, which cannot be mistaken for a reported completion=-1; a value that
// does not begin with a number reads as 0.
int RemoteResult::Number(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? -9999 : std::atoi(it->second.c_str());
}

std::string RemoteResult::Text(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

// Skips the first word and splits the rest: RESULT ecm=1 text="no fax" gives ecm the value 1 and
// text the value no fax. A key that comes twice keeps its last value, and a line without a blank
// gives no values.
RemoteResult ParseResultLine(const std::string& line) {
    RemoteResult result;
    size_t i = line.find(' ');
    while (i != std::string::npos && i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t eq = line.find('=', i);
        if (eq == std::string::npos) break;
        std::string key = line.substr(i, eq - i);
        std::string value;
        i = eq + 1;
        if (i < line.size() && line[i] == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                // A backslash makes the next character literal, so an escaped quote does not end
                // the value.
                if (line[i] == '\\' && i + 1 < line.size()) ++i;
                value += line[i];
            }
            ++i;
        } else {
            size_t end = line.find(' ', i);
            value = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
            // After the last value this is npos, which ends the outer loop.
            i = end;
        }
        result.values[key] = value;
    }
    return result;
}

// The child gets 5 s to end on SIGTERM before SIGKILL. It must be gone before the join, since the
// reader leaves its loop when the pipe's writing end closes, and out_ stays open until the thread
// has stopped reading it.
BenchProcess::~BenchProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        WaitExit(5000);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    if (reader_.joinable()) reader_.join();
    if (out_ >= 0) close(out_);
}

bool BenchProcess::Start(const std::vector<std::string>& options, std::string* error) {
    if (!Spawn(options, error)) return false;
    auto path = [this, error](const std::string& prefix, std::string* into) {
        auto line = WaitReport(prefix, 10000);
        if (line) *into = line->substr(prefix.size());
        else if (error) *error = "faxsim reported no " + prefix + "line";
        return line.has_value();
    };
    if (!path("PTY ", &pty_)) return false;
    // Without --pair no PEER line is awaited; waiting for one would use up the 10 s and fail the
    // start.
    return std::find(options.begin(), options.end(), "--pair") == options.end() || path("PEER ", &peer_);
}

bool BenchProcess::Spawn(const std::vector<std::string>& options, std::string* error) {
    int pipefd[2];
    // Close-on-exec keeps both pipe ends out of the child, apart from the copy that dup2 makes its
    // standard output.
    if (pipe2(pipefd, O_CLOEXEC) != 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDOUT_FILENO);
    std::vector<std::string> args{KX_FAXSIM_PROGRAM};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its writing end, or the reader would not see the end of the stream
    // when the child has gone.
    close(pipefd[1]);
    out_ = pipefd[0];
    if (rc != 0) {
        // Keeps the destructor and Kill from signalling a process that never started.
        pid_ = -1;
        if (error) *error = std::string("cannot start faxsim: ") + std::strerror(rc);
        return false;
    }
    reader_ = std::thread([this] { ReadReports(); });
    return true;
}

void BenchProcess::ReadReports() {
    std::string pending;
    char buf[4096];
    for (;;) {
        ssize_t got = read(out_, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        pending.append(buf, static_cast<size_t>(got));
        size_t nl;
        // Locked only after the blocking read, so that others can scan the list while no output
        // comes. A chunk may end inside a line: its unfinished tail stays in pending and the next
        // read completes it.
        std::lock_guard lock(mutex_);
        while ((nl = pending.find('\n')) != std::string::npos) {
            lines_.push_back(pending.substr(0, nl));
            pending.erase(0, nl + 1);
        }
        changed_.notify_all();
    }
    std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
}

// Counts matches from the start of the list at each wake-up: with before = 1 the first matching
// line is skipped and the second returned. Lines are not used up, so a repeated call finds the
// same one.
std::optional<std::string> BenchProcess::WaitReport(const std::string& prefix, int timeoutMs, size_t before) {
    std::unique_lock lock(mutex_);
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        size_t seen = 0;
        for (const std::string& line : lines_)
            if (line.rfind(prefix, 0) == 0 && seen++ == before) return line;
        // Tested after the scan, so that the last lines the child wrote are still found once it
        // has ended.
        if (ended_) return std::nullopt;
        if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) return std::nullopt;
    }
}

std::optional<RemoteResult> BenchProcess::WaitResult(int timeoutMs, size_t callsBefore) {
    auto line = WaitReport("RESULT ", timeoutMs, callsBefore);
    if (!line) return std::nullopt;
    return ParseResultLine(*line);
}

int BenchProcess::WaitExit(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // waitpid has reaped the child, so its number may now belong to another process and
            // must not be signalled.
            pid_ = -1;
            // A death by signal gives 128 plus the signal's number, such as 143 for SIGTERM (15).
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (Clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void BenchProcess::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::vector<std::string> BenchProcess::ReportLines() {
    std::lock_guard lock(mutex_);
    return lines_;
}

// Works on a copy of the reports. FRAME rx DCS ff 13 gives direction rx, name DCS and the bytes
// 0xff and 0x13; text that does not begin as a hexadecimal number makes stoul throw.
std::vector<RemoteFrame> BenchProcess::Frames() {
    std::vector<RemoteFrame> frames;
    for (const std::string& line : ReportLines()) {
        if (line.rfind("FRAME ", 0) != 0) continue;
        std::istringstream in(line.substr(6));
        RemoteFrame frame;
        in >> frame.direction >> frame.name;
        std::string hex;
        while (in >> hex) frame.bytes.push_back(static_cast<uint8_t>(std::stoul(hex, nullptr, 16)));
        frames.push_back(std::move(frame));
    }
    return frames;
}

Terminal::~Terminal() {
    if (fd_ >= 0) close(fd_);
}

bool Terminal::Open(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return false;
    termios tio{};
    tcgetattr(fd_, &tio);
    cfmakeraw(&tio);
    // With both values 0 a read returns at once, with or without a byte; ReadByte leaves the
    // waiting to poll.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    return tcsetattr(fd_, TCSANOW, &tio) == 0;
}

void Terminal::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

void Terminal::SetSoftwareFlow(bool on) {
    termios tio{};
    tcgetattr(fd_, &tio);
    if (on) tio.c_iflag |= IXON;
    else tio.c_iflag &= ~IXON;
    tcsetattr(fd_, TCSANOW, &tio);
}

bool Terminal::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t put = write(fd_, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno == EAGAIN) {
            pollfd pfd{fd_, POLLOUT, 0};
            poll(&pfd, 1, 100);
            continue;
        }
        if (put <= 0) return false;
        // A write may take only part of the bytes, so the loop goes on with the rest.
        bytes.remove_prefix(static_cast<size_t>(put));
    }
    return true;
}

// Reads before looking at the clock, so a time-out of 0 still fetches a waiting byte. Nothing is
// read ahead: the data after a CONNECT line stay in the port for ReadFrameData.
int Terminal::ReadByte(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        uint8_t c;
        ssize_t got = read(fd_, &c, 1);
        if (got == 1) return c;
        pollfd pfd{fd_, POLLIN, 0};
        int left = Remaining(deadline);
        if (left == 0) return -1;
        poll(&pfd, 1, left);
    }
}

std::optional<std::string> Terminal::ReadLine(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    for (;;) {
        int c = ReadByte(Remaining(deadline));
        if (c < 0) return std::nullopt;
        // Lines end with LF: after "CONNECT\r\n" the next byte is the first of the data.
        if (c == '\n') {
            // The CR LF that a modem puts before an answer makes an empty line, which is skipped.
            if (!line.empty()) return line;
            continue;
        }
        if (c == '\r' || c == kXon || c == kXoff) continue;
        line += static_cast<char>(c);
    }
}

// CONNECT also counts with text after a blank, such as CONNECT 9600; the other results must match
// in full.
bool IsFinalResult(std::string_view line) {
    static constexpr std::string_view kFinal[] = {"OK",         "ERROR",     "CONNECT",  "NO CARRIER",
                                                  "BUSY",       "NO DIALTONE", "NO ANSWER", "+FCERROR"};
    for (std::string_view final : kFinal)
        if (line == final || (final == "CONNECT" && line.rfind("CONNECT ", 0) == 0)) return true;
    return false;
}

std::optional<std::string> Terminal::ReadFinal(int timeoutMs, std::vector<std::string>* lines) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto line = ReadLine(Remaining(deadline));
        if (!line) return std::nullopt;
        if (lines) lines->push_back(*line);
        if (IsFinalResult(*line)) return line;
    }
}

std::vector<std::string> Terminal::Command(std::string_view command, int timeoutMs) {
    std::vector<std::string> lines;
    if (!Write(std::string(command) + "\r")) return {};
    // Lines read before a time-out are dropped, so a non-empty answer is sure to end with a final
    // result.
    if (!ReadFinal(timeoutMs, &lines)) return {};
    return lines;
}

std::optional<std::vector<uint8_t>> Terminal::ReadFrameData(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<uint8_t> data;
    for (;;) {
        int c = ReadByte(Remaining(deadline));
        if (c < 0) return std::nullopt;
        if (c != kDle) {
            data.push_back(static_cast<uint8_t>(c));
            continue;
        }
        c = ReadByte(Remaining(deadline));
        if (c < 0) return std::nullopt;
        if (c == kEtx) return data;
        if (c == kDle) data.push_back(kDle);
        // DLE SUB stands for two data bytes 0x10; a code not tested here adds nothing to the data.
        if (c == kSub) data.insert(data.end(), {kDle, kDle});
    }
}

// The bytes 01 10 03 become 01 10 10 03, so a data byte 03 after a DLE does not read as the end
// mark DLE ETX.
std::string Shielded(const std::vector<uint8_t>& data) {
    std::string out;
    for (uint8_t b : data) {
        out += static_cast<char>(b);
        if (b == kDle) out += static_cast<char>(kDle);
    }
    return out;
}

bool Terminal::WriteData(const std::vector<uint8_t>& data) {
    std::string out = Shielded(data);
    out += static_cast<char>(kDle);
    out += static_cast<char>(kEtx);
    return Write(out);
}

bool WriteTestPages(const std::string& path, int pages, int rows) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return false;
    // 1728 pixels of one bit each fill 216 bytes.
    std::vector<uint8_t> row(216);
    for (int page = 0; page < pages; ++page) {
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 1728);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, rows);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
        TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, 0);
        TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, 204.0f);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, 196.0f);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows);
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, page, pages);
        for (int y = 0; y < rows; ++y) {
            // Draws blocks 64 pixels wide and 16 rows high, every third one black. On page 0 row 0
            // has bytes 0 to 7 black and 8 to 23 white; from row 16 on, bytes 16 to 23 are black.
            // The page number shifts the pattern, so neighbouring pages differ.
            for (size_t x = 0; x < row.size(); ++x)
                row[x] = ((y / 16 + x / 8 + page) % 3 == 0) ? 0xFF : 0x00;
            if (TIFFWriteScanline(tif, row.data(), y, 0) < 0) {
                TIFFClose(tif);
                return false;
            }
        }
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    return true;
}

TempFolder::TempFolder() {
    std::string base = std::filesystem::temp_directory_path() / "faxsim-XXXXXX";
    std::vector<char> name(base.begin(), base.end());
    // mkdtemp writes the chosen name over the XXXXXX, so it needs a writable array that ends with
    // a zero byte.
    name.push_back('\0');
    if (mkdtemp(name.data())) path_ = name.data();
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // An empty path means that no folder was made. The error_code form does not throw on a file
    // system error, which matters in a destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace faxsim

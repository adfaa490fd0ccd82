// One end of the simulated line as its terminal sees it: a pseudo-terminal (the engine's COM port)
// with a fax modem behind it. The port carries the bytes both ways, holds the terminal off (CTS,
// XON/XOFF) while the modem's buffer is full, answers the identification queries from the model,
// and feeds spandsp's T.31 modem in the portions it digests. The line behind the modem (who rings,
// who answers, the audio) is the bench's.
#pragma once

#include <poll.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/faxsim/class2_modem.h"
#include "tools/faxsim/line_clock.h"
#include "tools/modemsim/model.h"

struct at_state_s;
struct t31_state_s;

namespace faxsim {

struct PortOptions {
    std::string link;                         // a symbolic link to make to the pseudo-terminal
    const modemsim::Model* model = nullptr;   // identification answers and the caller-ID switch
    bool xonXoff = true;                      // send XOFF/XON to the terminal when the modem holds off
    int txBuffer = 0;                         // bytes the modem takes ahead of the line (0: its own hold-off only)
    std::string errorOn;                      // the first command line so begun gets ERROR
    std::string name;                         // the end's name in report lines ("" for the only one)
    bool log = false;                         // spandsp's T.31 log on stderr
};

// What the port's modem asks of the line and of the bench around it.
struct PortLine {
    std::function<void(const char* number)> dial;
    std::function<void()> answer;
    std::function<void()> hangUp;
    std::function<void(const std::string& line)> report;
    // The terminal wrote something; `first`: the first time since the line waited for it.
    std::function<void(bool first)> heard;
    // A command line (without its CR) the bench answers itself before the modem sees it (the
    // voice front): true when it did.
    std::function<bool(const std::string& line)> command;
    // Input the bench takes itself (what the voice front plays): true when it took some.
    std::function<bool(std::string& input)> data;
};

class ModemPort {
public:
    ModemPort(PortOptions options, PortLine line);
    ~ModemPort();
    ModemPort(const ModemPort&) = delete;
    ModemPort& operator=(const ModemPort&) = delete;

    // The pseudo-terminal, raw from the start, held open until a terminal has opened it.
    bool Open();
    // The modem behind it: spandsp's T.31, or a Class 2 / 2.0 modem of the bench's.
    bool StartClassOne();
    void UseClassTwo(std::unique_ptr<Class2Modem> modem);

    const std::string& Path() const { return path_; }
    t31_state_s* Modem() const { return modem_; }

    // What to wait for on the terminal's side, and serving it once the wait is over (0: no event).
    pollfd PollFd() const;
    void Serve(short revents, int64_t lineSamples);
    // Input held back can go on (after a block of line time: the modem may have changed mode).
    void Feed(int64_t lineSamples);
    void Flush();
    void Send(const std::string& bytes) { toTerminal_ += bytes; }

    // The terminal closed its end; whether it has written nothing this long and has nothing to
    // read; whether it also was told nothing this long.
    bool Gone() const { return gone_; }
    bool QuietFor(Clock::duration span, Clock::time_point now) const;
    bool IdleFor(Clock::duration span, Clock::time_point now) const;
    // Between calls: the line is held open for a terminal that closed its end to open it again.
    void AwaitTerminal(Clock::time_point now);
    // What a terminal that closed its end left unread, and the rest of what it wrote, go with it.
    void Forget();

    // A line of text from the modem (caller ID), as a modem shows it.
    void Info(const std::string& text);
    // The exchange's caller-ID lines, shown when the terminal switched caller ID on: whether they were.
    bool TellCallerId(const std::string& number);

    // From now on the modem's transmit buffer stays full: the terminal is held off for good.
    void Stall() { stalled_ = true; }
    // Counted before each block the modem sends.
    void CountUnderrun();
    int Holds() const { return holds_; }
    int Underruns() const { return underruns_; }

private:
    void WaitTerminalRead();
    static int AtTx(at_state_s*, void* user, const uint8_t* buf, size_t len);
    static int ModemControl(t31_state_s*, void* user, int op, const char* num);
    void ReadTerminal();
    void FeedClassOne(int64_t lineSamples);
    bool AnswerLine(const std::string& line);
    void Echo(const std::string& line);
    // Bytes taken from the terminal and not yet on the line: those waiting to be fed to the modem
    // and those in its own transmit buffer.
    size_t Buffered() const;
    // Room left in the transmit buffer of --tx-buffer (unlimited without it).
    size_t BufferRoom() const;
    // XOFF or XON to the terminal when the modem's hold or the buffer's fill changed.
    void UpdateHoldOff();

    PortOptions options_;
    PortLine line_;
    t31_state_s* modem_ = nullptr;
    std::unique_ptr<Class2Modem> class2_;

    int master_ = -1;
    int heldSlave_ = -1;  // keeps the line open until the terminal has opened its end
    std::string path_;
    bool seen_ = false;
    bool gone_ = false;
    Clock::time_point lastInput_ = Clock::now();
    Clock::time_point lastOutput_ = Clock::now();
    std::string fromTerminal_;
    std::string toTerminal_;
    bool dleInData_ = false;         // a DLE ended the last data chunk fed
    bool awaitModemAnswer_ = false;  // data ended with DLE ETX: hold input until the modem answers
    int64_t awaitSince_ = 0;
    bool modemHolding_ = false;      // the modem's transmit buffer is full (CTS off)
    bool heldOff_ = false;           // the terminal was last told XOFF
    int holds_ = 0;                  // times the terminal was held off
    // Times the modem ran out of page data the terminal had not ended (non-ECM data only), and
    // whether it is out of data now.
    int underruns_ = 0;
    bool underrunning_ = false;
    bool pageDataOpen_ = false;      // the terminal began high-speed data and has not ended it
    bool stalled_ = false;
    bool errorGiven_ = false;
    bool callerIdOn_ = false;        // the terminal switched the modem's caller-ID report on
};

// What a bench does on its line, for RunLine.
struct LineSteps {
    // A signal or the wall-time limit ends the run.
    std::function<void()> stop;
    // Before each step: false ends the run.
    std::function<bool(Clock::time_point now)> goOn;
    // One block of line time, the modems' audio joined.
    std::function<void()> block;
};

// Runs the line: a block of line time whenever one is due on the clock of this speed, the ports'
// terminals served in between. Returns the exit status: 3 after the wall-time limit, else 0.
int RunLine(const std::vector<ModemPort*>& ports, double speed, int timeoutSeconds, const int64_t& lineSamples,
            const LineSteps& steps);

}  // namespace faxsim

// A simulated telephone line with a real fax machine on it. The near end is a Class 1 fax modem
// (spandsp's T.31) behind a pseudo-terminal, which the engine opens as its COM port; the far end
// is spandsp's T.30 fax terminal. Their audio is joined sample for sample on one line clock.
// In the reference mode the near end is a second T.30 fax terminal, so a call shows what two
// fax machines achieve on the same line. In the pair mode both ends are Class 1 modems behind
// pseudo-terminals, so that two engines can call each other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace modemsim {
struct Model;
}

namespace faxsim {

enum class BenchMode {
    Answer,  // the remote answers the engine's call and receives
    Call,    // the remote rings the engine and sends
};

enum class DialResult { Connect, Busy, NoAnswer, NoDialtone };

struct BenchOptions {
    BenchMode mode = BenchMode::Answer;
    std::string txFile;              // what the remote sends (call mode)
    std::string rxFile;              // where the remote keeps what it receives (answer mode)
    bool ecm = false;                // the remote offers and accepts ECM
    bool ecm64 = false;              // the remote sends ECM frames of 64 octets
    int receiverNotReady = 0;        // the remote answers this many PPS with RNR
    int hitMs = 0;                   // noise hits of this length spoil page data (0 none) ...
    int hitFromMs = 1000;            // ... from this far into each high-speed signal, every second
    int maxRate = 14400;             // the highest rate of the remote's modems
    int lineCap = 0;                 // rates above this are spoilt on the line; 0 none
    std::optional<float> noiseDbm0;  // white noise while a signal is on the line
    std::string ident = "FAXSIM";    // the remote's station id
    double speed = 1.0;              // line clock: this many times faster than real time
    std::string link;                // a symbolic link to make to the pseudo-terminal
    bool pair = false;               // the far end is a second Class 1 modem behind a pseudo-terminal
    std::string peerLink;            // a symbolic link to make to the pair mode's second one
    std::string model = "class1";    // identification answers: a modemsim model or model file
    DialResult dialResult = DialResult::Connect;
    int answerDelayMs = 1000;        // line time from dialling to the remote answering
    int rings = 10;                  // rings before the remote gives up (call mode)
    int calls = 1;                   // calls the line takes, one after another, before it ends
    std::string callerId;            // the number the exchange tells between the first two rings
    int timeoutSeconds = 120;        // wall time after which the bench gives up
    bool xonXoff = true;             // send XOFF/XON to the terminal when the modem holds off
    int txBuffer = 0;                // the modem takes at most this many bytes ahead of the line
                                     // (0: as many as come), holding off at 3/4 and going on at 1/4
    bool silent = false;             // the call connects, but no fax machine is on the line
    bool refuse = false;             // the remote takes the call and refuses it in phase B (DCN)
    int cutMs = -1;                  // the line goes dead this far into the first page's signal
    int stallMs = -1;                // from this far into it the modem takes no more data
    std::string errorOn;             // the modem answers ERROR to the first command line so begun
    int verbose = 0;                 // spandsp's own log on stderr: 1 T.30, 2 also T.31
    int seed = 0;                    // another seed gives other noise on the line
    bool reference = false;          // the near end is a fax terminal sending txFile; no pseudo-terminal
    std::string faxClass = "1";      // the modem's fax class: "1" (spandsp's T.31), "2" or "2.0"
                                     // (a modem that runs T.30 itself, driven with AT+F commands)
    bool voice = false;              // a voice modem's front: voice class (+FCLASS=8) takes the call on
                                     // the line select, plays what the terminal sends into the void,
                                     // and reports the remote's calling tone as DLE c
    // Call mode with the voice front: the caller's fax machine waits without a document until the
    // terminal sends a fax on the voice call (ATD), and then receives it.
    bool callerReceives = false;
};

// Runs one call on the line and prints the report lines on standard output. Returns the exit
// status of the program: 0 after a call the remote completed (whatever its result), 3 when the
// wall-time limit ended it, 1 when the line could not be set up. With `pair`, it runs the pair
// mode's line.
int RunBench(const BenchOptions& options);

// The pair mode: both ends of the line are Class 1 modems behind pseudo-terminals; either may
// dial the other. Returns the exit status as RunBench does.
int RunPairLine(const BenchOptions& options);

// What the RESULT line at the end of a call says.
struct CallResult {
    int completion = -1;  // the remote's T.30 completion code; -1: no fax call
    std::string text;
    int pagesTx = 0;
    int pagesRx = 0;
    int rate = 0;
    bool ecm = false;
    std::string farIdent;
    std::string localIdent;
    int holds = 0;      // times the modem held the terminal off
    int underruns = 0;  // times page data the terminal had not ended ran out in the modem
};

std::string ResultLine(const CallResult& result);
// A report line on standard output, at once: the tests read them as they come.
void ReportLine(const std::string& line);

struct PortOptions;
// The options of a modem port on the line: `link` the pseudo-terminal's link, `name` the end's
// name in report lines, `log` spandsp's T.31 log.
PortOptions PortOptionsOf(const BenchOptions& options, const modemsim::Model* model, const std::string& link,
                          const std::string& name, bool log);

// A caller's number the bench can put in a caller-ID line: 1 to 20 digits, '+', '-' or blanks.
bool CallerIdFits(std::string_view number);

}  // namespace faxsim

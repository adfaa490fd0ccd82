// faxsim: a telephone line with a real fax machine on it, for tests and demonstrations.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <unistd.h>

#include "tools/faxsim/bench.h"

namespace {

// Goes to standard output for --help and to standard error after an unknown option. The defaults
// named here are plain text, not taken from BenchOptions, so a changed default has to be changed
// here too.
const char kUsage[] =
    "usage: faxsim [options]\n"
    "A pseudo-terminal with a fax modem behind it, on a line to a fax machine.\n"
    "  --class 1|2|2.0      the modem's fax class (default 1): 1 is a Class 1 modem (spandsp's\n"
    "                       T.31); 2 (EIA-592, AT+FCLASS=2) and 2.0 (T.32, AT+FCLASS=2.0) are a modem\n"
    "                       that runs T.30 itself (spandsp's), driven with AT+F commands, page data\n"
    "                       DLE-shielded (2: +FDCC, +FDIS, +FLID, +FET, +FPTS, +FHNG; 2.0: +FCC,\n"
    "                       +FIS, +FLI, DLE , / DLE . , +FPS, +FHS). AT+FCLASS=? lists 0 and the class\n"
    "  --mode answer|call   answer: the remote answers a call (ATD) and receives (default);\n"
    "                       call: the remote rings (RING; the first ring 1 s after the terminal\n"
    "                       went quiet) and sends --tx once answered (ATA)\n"
    "  --tx FILE            TIFF the remote sends; answering, the remote offers it to be polled\n"
    "  --rx FILE            TIFF the remote writes what it receives to (default: a temporary file)\n"
    "  --ecm                the remote offers and accepts error correction\n"
    "  --ecm64              as --ecm, and the remote sends frames of 64 octets\n"
    "  --rnr N              the remote receiver answers N partial page signals with RNR\n"
    "  --max-rate BPS       the remote's fastest modem: 4800 V.27ter, 9600 V.29, 14400 V.17 (default)\n"
    "  --line-cap BPS       a noise burst spoils every training above BPS (TCF fails)\n"
    "  --noise DBM0         white noise at this level while a signal is on the line\n"
    "  --hits MS            loud noise hits of MS ms every second in each high-speed signal\n"
    "                       but the training check, so page data lose frames or lines\n"
    "  --hits-from MS       the first hit this far into the signal (default 1000)\n"
    "  --ident TEXT         the remote's station id (default FAXSIM)\n"
    "  --speed N            run the line clock N times faster than real time (default 1)\n"
    "  --link PATH          also make PATH a symbolic link to the pseudo-terminal\n"
    "  --model NAME|FILE    the modemsim model the identification queries and the caller-ID\n"
    "                       switch answer from (class1; class2 or class20 with --class 2 or 2.0)\n"
    "  --dial-result R      connect (default), busy, no-answer, no-dialtone\n"
    "  --answer-delay MS    line time from dialling to the remote answering (default 1000)\n"
    "  --rings N            rings before the remote gives up in the call mode (default 10)\n"
    "  --calls N            the line takes N calls, one after another, before the bench ends\n"
    "                       (default 1); it waits for a terminal that closed its end between them\n"
    "  --caller-id NUMBER   call mode: the caller-ID lines (DATE, TIME, NMBR) between the first\n"
    "                       two rings, once the terminal switched the model's caller ID on\n"
    "                       (a model with caller ID: class1-cid, #CID=1 or +VCID=1)\n"
    "  --timeout S          give up after S seconds of wall time (default 120)\n"
    "  --no-xonxoff         do not send XOFF/XON when the modem holds the terminal off\n"
    "  --tx-buffer BYTES    the modem's transmit buffer: it takes no more than BYTES ahead of\n"
    "                       the line, sends XOFF at 3/4 full and XON at 1/4 (default: no limit)\n"
    "  --silent             the call connects, but no fax machine is on the line\n"
    "  --voice              a voice modem's front: voice class, the call taken on +VLS, what is\n"
    "                       played dropped, the remote's calling tone reported as DLE c\n"
    "  --caller-receives    call mode with --voice: the caller has no document; once the terminal\n"
    "                       sends a fax on the voice call (ATD) the caller's fax machine receives\n"
    "  --refuse             the remote fax refuses the call in phase B with DCN\n"
    "  --cut MS             the line goes dead (both ways, for good) MS ms into the first\n"
    "                       high-speed signal that is not a training check (a page)\n"
    "  --stall MS           MS ms into that signal the modem's transmit buffer stays full: once\n"
    "                       the terminal sends data (a page, a frame) the modem holds it off (XOFF)\n"
    "                       and takes nothing more\n"
    "  --error-on TEXT      the modem answers ERROR to the first command line beginning with\n"
    "                       TEXT (as typed, e.g. AT+FTM=146)\n"
    "  --verbose [N]        spandsp's log on stderr (1 the remote, 2 also the modem)\n"
    "  --seed N             other noise: the line's noise generators start from seed N (default 0)\n"
    "  --reference          no pseudo-terminal and no modem: a second fax machine sends --tx to\n"
    "                       the remote over the same line (its noise, cap and rates), at once\n"
    "  --pair               no fax machine: the far end is a second Class 1 modem behind a second\n"
    "                       pseudo-terminal (PEER), so that two engines call each other. Either end\n"
    "                       dials (ATD); the other rings (RING 1 s later, then every 6 s, up to\n"
    "                       --rings; --caller-id as in the call mode) and answers (ATA), or the\n"
    "                       caller gets NO ANSWER; a dial while a call is on gets BUSY. A hang-up\n"
    "                       (ATH, or a terminal closing its end) ends the call for both: the other\n"
    "                       modem goes on hook (NO CARRIER). Goes with --speed, --noise, --seed,\n"
    "                       --model, --link, --peer-link, --rings, --calls, --caller-id,\n"
    "                       --timeout, --no-xonxoff, --tx-buffer, --error-on and --verbose (both\n"
    "                       modems' log) only\n"
    "  --peer-link PATH     with --pair: also make PATH a symbolic link to the second one\n"
    "Report lines on standard output:\n"
    "  PTY <path>                   (not in the reference mode)\n"
    "  PEER <path>                  the second end's pseudo-terminal (the pair mode)\n"
    "  CALL dialled <number> | connected | ringing <n> | caller-id <number> | answered | hangup | ...\n"
    "  FRAME rx|tx <name> <bytes>   a frame the remote received or sent, without FCS\n"
    "  RESULT completion=<T.30 code> text=\"...\" pages_tx=<n> pages_rx=<n> rate=<bit/s>\n"
    "         ecm=<0|1> far_ident=\"...\" local_ident=\"...\" holds=<n> underruns=<n>   (completion -1:\n"
    "         no fax call; holds: times the modem held the terminal off; underruns: times page\n"
    "         data the terminal had not ended ran out in the modem)\n"
    "         the pair mode: completion=-1 and the PTY end's holds and underruns, then\n"
    "         peer_holds=<n> peer_underruns=<n>; CALL lines name the end: dialled <number> by\n"
    "         pty|peer, answered by pty|peer, hangup|line dropped by pty|peer, busy for pty|peer\n";

// What the pair mode has no use for: a fax machine's part, or the modem of another kind.
const std::set<std::string> kNotWithPair = {
    "--mode",      "--tx",       "--rx",          "--ecm",          "--ecm64",      "--rnr",
    "--max-rate",  "--ident",    "--reference",   "--voice",        "--caller-receives",
    "--silent",    "--refuse",   "--dial-result", "--answer-delay", "--line-cap",   "--hits",
    "--hits-from", "--cut",      "--stall",
};

// Accepts the text only if strtod used all of it: "9600" and "1e3" pass, "12x" and an empty text
// do not. The value is written even when the result is false, so callers must test the result
// first.
bool ParseNumber(const char* text, double* value) {
    char* end = nullptr;
    *value = std::strtod(text, &end);
    return end && end != text && *end == '\0';
}

}  // namespace

// Reads the options in one pass, then checks the ones that depend on each other, fills in the
// model and the receive file, and runs the bench. A usage error ends with status 2 before the
// bench starts; otherwise the status is what RunBench returned.
int main(int argc, char** argv) {
    faxsim::BenchOptions options;
    // Stays empty when the user named the receive file or the pair mode has none; only a name made
    // up below is stored here and deleted at the end.
    std::string tempRx;
    // Tells a model the user named from the default in the options, so that the choice made from
    // --class further down does not replace it.
    bool modelGiven = false;
    // Holds the option names as typed, without their values, since those are stepped over in the
    // loop. The --pair check reads it after the loop, so it does not matter whether --pair comes
    // first or last.
    std::set<std::string> given;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        given.insert(arg);
        // Takes the next argument and moves i past it, so it must be called just once for each
        // option. It does not look at the text: in --tx --ecm the file name is --ecm, and error
        // correction stays as it was.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "faxsim: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        // Gives a double for every numeric option. The options with whole numbers cast it, which
        // cuts the fraction off: --rings 2.9 means 2.
        auto number = [&]() {
            double n = 0;
            const char* text = value();
            if (!ParseNumber(text, &n)) {
                std::fprintf(stderr, "faxsim: %s: not a number: %s\n", arg.c_str(), text);
                std::exit(2);
            }
            return n;
        };
        // Options act in the order given, and the last of two equal ones wins. Two of them set a
        // second switch as well: --ecm64 also turns on ecm, and --caller-receives also turns on
        // voice.
        if (arg == "--mode") {
            std::string mode = value();
            if (mode == "answer") options.mode = faxsim::BenchMode::Answer;
            else if (mode == "call") options.mode = faxsim::BenchMode::Call;
            else { std::fprintf(stderr, "faxsim: unknown mode %s\n", mode.c_str()); return 2; }
        } else if (arg == "--class") {
            // The class is kept as text, because 2 and 2.0 are different dialects that would be
            // the same number.
            std::string c = value();
            if (c != "1" && c != "2" && c != "2.0") {
                std::fprintf(stderr, "faxsim: --class must be 1, 2 or 2.0: %s\n", c.c_str());
                return 2;
            }
            options.faxClass = c;
        } else if (arg == "--tx") options.txFile = value();
        else if (arg == "--rx") options.rxFile = value();
        else if (arg == "--ecm") options.ecm = true;
        else if (arg == "--ecm64") options.ecm = options.ecm64 = true;
        else if (arg == "--rnr") options.receiverNotReady = static_cast<int>(number());
        else if (arg == "--hits") options.hitMs = static_cast<int>(number());
        else if (arg == "--hits-from") options.hitFromMs = static_cast<int>(number());
        else if (arg == "--max-rate") options.maxRate = static_cast<int>(number());
        else if (arg == "--line-cap") options.lineCap = static_cast<int>(number());
        else if (arg == "--noise") options.noiseDbm0 = static_cast<float>(number());
        else if (arg == "--ident") options.ident = value();
        else if (arg == "--speed") options.speed = number();
        else if (arg == "--link") options.link = value();
        else if (arg == "--pair") options.pair = true;
        else if (arg == "--peer-link") options.peerLink = value();
        else if (arg == "--model") {
            options.model = value();
            modelGiven = true;
        }
        else if (arg == "--reference") options.reference = true;
        else if (arg == "--seed") options.seed = static_cast<int>(number());
        else if (arg == "--answer-delay") options.answerDelayMs = static_cast<int>(number());
        else if (arg == "--rings") options.rings = static_cast<int>(number());
        else if (arg == "--calls") options.calls = static_cast<int>(number());
        else if (arg == "--caller-id") {
            options.callerId = value();
            // Tested while parsing, so that an unfit number is refused before any line or modem
            // exists.
            if (!faxsim::CallerIdFits(options.callerId)) {
                std::fprintf(stderr, "faxsim: --caller-id: 1 to 20 digits, '+', '-' or blanks: %s\n",
                             options.callerId.c_str());
                return 2;
            }
        }
        else if (arg == "--timeout") options.timeoutSeconds = static_cast<int>(number());
        else if (arg == "--no-xonxoff") options.xonXoff = false;
        else if (arg == "--tx-buffer") options.txBuffer = static_cast<int>(number());
        else if (arg == "--silent") options.silent = true;
        else if (arg == "--voice") options.voice = true;
        else if (arg == "--caller-receives") options.callerReceives = options.voice = true;
        else if (arg == "--refuse") options.refuse = true;
        else if (arg == "--cut") options.cutMs = static_cast<int>(number());
        else if (arg == "--stall") options.stallMs = static_cast<int>(number());
        else if (arg == "--error-on") options.errorOn = value();
        else if (arg == "--verbose") {
            options.verbose = 1;
            // The level is optional, so the next argument is taken only if it begins with a digit:
            // --verbose 2 gives 2, while --verbose --ecm gives 1 and leaves --ecm to the next
            // round of the loop.
            if (i + 1 < argc && argv[i + 1][0] >= '0' && argv[i + 1][0] <= '9') options.verbose = std::atoi(argv[++i]);
        } else if (arg == "--dial-result") {
            std::string r = value();
            if (r == "connect") options.dialResult = faxsim::DialResult::Connect;
            else if (r == "busy") options.dialResult = faxsim::DialResult::Busy;
            else if (r == "no-answer") options.dialResult = faxsim::DialResult::NoAnswer;
            else if (r == "no-dialtone") options.dialResult = faxsim::DialResult::NoDialtone;
            else { std::fprintf(stderr, "faxsim: unknown dial result %s\n", r.c_str()); return 2; }
        } else if (arg == "--help" || arg == "-h") {
            // Takes effect as soon as it is reached: a bad option before it still ends with status
            // 2, and what follows it is not looked at.
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "faxsim: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    // These checks need the whole command line, so they come after the loop.
    if (options.pair) {
        // The set is sorted, so the option named in the message is the first by name, not the
        // first typed: with --tx a.tif --ecm --pair it is --ecm.
        for (const std::string& option : given) {
            // Being given is what counts, not the value: --hits 0 is refused just like --hits 50.
            // A new option that concerns the fax machine has to be added to kNotWithPair to be
            // refused here.
            if (kNotWithPair.count(option)) {
                std::fprintf(stderr, "faxsim: %s does not go with --pair: no fax machine is on the line\n",
                             option.c_str());
                return 2;
            }
        }
        // Judged by value, unlike the options in the set, so an explicit --class 1 is accepted
        // with --pair.
        if (options.faxClass != "1") {
            std::fprintf(stderr, "faxsim: --pair joins two Class 1 modems (no --class %s)\n",
                         options.faxClass.c_str());
            return 2;
        }
    } else if (!options.peerLink.empty()) {
        // Without --pair there is no second pseudo-terminal for the link to point to.
        std::fprintf(stderr, "faxsim: --peer-link goes with --pair\n");
        return 2;
    }
    // A modem of the class asked for answers the identification queries, unless another is named.
    if (!modelGiven && options.faxClass != "1") options.model = options.faxClass == "2" ? "class2" : "class20";
    // Both limits are themselves allowed: 0.1 runs the line clock at a tenth of real time, 64 at
    // 64 times real time.
    if (options.speed < 0.1 || options.speed > 64) {
        std::fprintf(stderr, "faxsim: --speed must lie between 0.1 and 64\n");
        return 2;
    }
    // 0 means no limit, so it passes, while 1 to 255 and negative sizes are refused. At the
    // smallest size, 256, the marks named in the usage text lie at 192 bytes for XOFF and 64 for
    // XON.
    if (options.txBuffer < 0 || (options.txBuffer > 0 && options.txBuffer < 256)) {
        std::fprintf(stderr, "faxsim: --tx-buffer must be 0 or at least 256 bytes\n");
        return 2;
    }
    // The pair mode has no fax machine that would write a received document, so it gets no file.
    if (options.rxFile.empty() && !options.pair) {
        const char* tmp = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp. The process id keeps benches that run at
        // the same time apart: process 4321 gets /tmp/faxsim-rx-4321.tif.
        tempRx = std::string(tmp && *tmp ? tmp : "/tmp") + "/faxsim-rx-" + std::to_string(getpid()) + ".tif";
        // From here on the bench is given a path just as if --rx had named it; only tempRx
        // remembers the difference.
        options.rxFile = tempRx;
    }
    int status = faxsim::RunBench(options);
    // Runs whatever the status was, and touches only the file named here; a file given with --rx
    // stays. If the bench wrote no file, unlink fails and its result is ignored.
    if (!tempRx.empty()) unlink(tempRx.c_str());
    return status;
}

#include "tools/faxsim/class2_modem.h"

#define SPANDSP_EXPOSE_INTERNAL_STRUCTURES
#include <spandsp.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include "tools/faxsim/identification.h"

namespace faxsim {
namespace {

constexpr uint8_t kDle = 0x10, kEtx = 0x03, kXon = 0x11, kDc2 = 0x12, kCan = 0x18;
constexpr int kSampleRate = 8000;

// spandsp keeps the T.30 states to itself; these two are the page transfer's (non-ECM
// transmit and receive) in its state list.
constexpr int kT30StateReceivingPage = 10;
constexpr int kT30StatePageReceived = 11;
constexpr int kT30StateSendingPage = 19;

// The session parameters VR,BR,WD,LN,DF,EC,BF,ST: the highest value each may take here, and
// what a new modem starts with. No ECM and no file transfer: page data cross the port as T.4
// lines, as the line carries them.
constexpr std::array<int, 8> kParamMax{1, 5, 2, 2, 1, 2, 1, 7};
constexpr std::array<int, 8> kParamDefault{1, 5, 0, 2, 0, 0, 0, 0};
using SessionParams = std::array<int, 8>;

enum class Pending { None, Dial, Answer, PageStart, PageData, PageDrain, PageEnd, Receive, FinalHangUp };
enum class Stage { B, C, D };

// A frame's FIF bit (T.30 numbering from 1).
bool Bit(const uint8_t* frame, int len, int n) {
    const int byte = 3 + (n - 1) / 8;
    return byte < len && (frame[byte] & (1 << ((n - 1) % 8)));
}

// A station id as it arrives: 20 characters, the last one first.
std::string IdentOf(const uint8_t* frame, int len) {
    std::string id;
    for (int i = std::min(len, 23) - 1; i >= 3; --i) id += static_cast<char>(frame[i]);
    const size_t first = id.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    id = id.substr(first, id.find_last_not_of(' ') - first + 1);
    for (char& c : id)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E || c == '"') c = '?';
    return id;
}

std::string Upper(std::string_view text) {
    std::string out;
    for (char c : text) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Hang-up causes as both dialects number them (Class 2 prints them in decimal, Class 2.0 the same
// digits in hexadecimal, with 100 and up as A0 and up).
namespace hangup {
constexpr int kNormal = 0, kRingWithoutHandshake = 1, kAborted = 2, kNoAnswer = 11;
constexpr int kTxPhaseB = 20, kRemoteCannot = 21, kDcsNoResponse = 25, kTrainFailed = 27, kBadResponseB = 28;
constexpr int kTxPhaseC = 40, kTxPhaseD = 50, kMpsNoResponse = 52, kMpsBadResponse = 53, kEopNoResponse = 54;
constexpr int kEomNoResponse = 56;
constexpr int kRxPhaseB = 70, kRxNoPage = 73, kRxPhaseC = 90, kRxNoEol = 91, kRxPhaseD = 100, kRxBadCommand = 102;
}  // namespace hangup

}  // namespace

std::string OfferedClasses(FaxDialect dialect) { return dialect == FaxDialect::Class2 ? "0,2" : "0,2.0"; }

std::string SessionParameters(FaxDialect dialect, const uint8_t* frame, int len, bool dcs) {
    SessionParams p{};
    p[0] = Bit(frame, len, 15) ? 1 : 0;
    const int rate = len >= 5 ? frame[4] & 0x3C : 0;
    if (dcs) {
        switch (rate) {
            case 0x08: p[1] = 1; break;
            case 0x0C: case 0x2C: p[1] = 2; break;
            case 0x04: case 0x24: p[1] = 3; break;
            case 0x28: p[1] = 4; break;
            case 0x20: p[1] = 5; break;
            default: p[1] = 0; break;
        }
    } else {
        // What the receiver can take: V.17 up to 14400, V.29 up to 9600, V.27 ter 4800 or 2400.
        if ((rate & 0x2C) == 0x2C) p[1] = 5;
        else if (rate & 0x04) p[1] = 3;
        else if (rate & 0x08) p[1] = 1;
        else p[1] = 0;
    }
    p[2] = Bit(frame, len, 17) ? 1 : (Bit(frame, len, 18) ? 2 : 0);
    p[3] = Bit(frame, len, 20) ? 2 : (Bit(frame, len, 19) ? 1 : 0);
    p[4] = Bit(frame, len, 16) ? 1 : 0;
    if (Bit(frame, len, 24) && Bit(frame, len, 31)) p[4] = 3;
    if (Bit(frame, len, 24) && Bit(frame, len, 27)) p[5] = (dcs && Bit(frame, len, 28)) ? 2 : 1;
    p[6] = 0;
    // Minimum scan line time, bits 21-23.
    static constexpr int kScan[8] = {5, 1, 3, 4, 7, 6, 2, 0};
    const int st = (Bit(frame, len, 21) ? 1 : 0) | (Bit(frame, len, 22) ? 2 : 0) | (Bit(frame, len, 23) ? 4 : 0);
    p[7] = kScan[st];
    std::string out;
    for (size_t i = 0; i < p.size(); ++i) {
        char field[8];
        std::snprintf(field, sizeof field, dialect == FaxDialect::Class20 ? "%X" : "%d", p[i]);
        if (i) out += ',';
        out += field;
    }
    return out;
}

struct Class2Modem::Impl {
    Impl(const Class2Options& o, Class2Line l) : options(o), line(std::move(l)) {}
    ~Impl() { FreeFax(); }

    Class2Options options;
    Class2Line line;
    bool class20() const { return options.dialect == FaxDialect::Class20; }

    // Terminal side.
    std::string out;       // ready for the terminal
    std::string held;      // received page data and what follows it, until the terminal's DC2
    bool awaitDc2 = false;
    bool echo = true, verbose = true, quiet = false;
    std::string fclass = "0";
    bool errorGiven = false;
    std::map<int, int> sRegisters{{0, 0}, {7, 50}};

    // Parameters the terminal set.
    SessionParams caps = kParamDefault;     // +FCC / +FDCC
    SessionParams session = kParamDefault;  // +FIS / +FDIS
    std::string localId, pollingId;
    std::map<std::string, std::vector<int>> values;  // the other numeric parameters, by Class 2.0 name

    // The call.
    fax_state_t* fax = nullptr;
    t30_state_t* t30 = nullptr;
    bool calling = false;
    bool sending = false;     // this end sends the pages (calling and not polling)
    bool retire = false;      // the call is over: free the fax terminal outside its callbacks
    int64_t retireAt = 0;
    int64_t samples = 0;
    Pending pending = Pending::None;
    Stage stage = Stage::B;
    bool inCall = false;      // off hook on a call
    bool ringing = false;
    int rings = 0;
    bool faxConnected = false;  // +FCON / +FCO told
    bool callOver = false;      // the T.30 session ended; hangupCode says how
    int hangupCode = 0;
    bool hangupTold = false;
    bool aborted = false;       // +FK / +FKS
    bool quietEnd = false;      // ATH: no reports
    std::string remoteId;
    std::vector<uint8_t> dcs;   // the DCS of the session
    bool dcsTold = false;
    int lastStatus = 1;         // the remote's answer to the last page (1 MCF ... 5 PIP)
    std::string tempTx, tempRx;
    t30_set_handler_t* t30SetTx = nullptr;
    void* t30SetTxUser = nullptr;
    t30_set_handler_t* t30SetRx = nullptr;
    void* t30SetRxUser = nullptr;

    // Sending a page: the terminal's bits, in line order, and how far they may go out yet.
    bool pageReady = false;      // the T.30 engine is in (or about to start) a page's transfer
    std::vector<uint8_t> bits;
    size_t bitsOut = 0;
    size_t bitsFree = 0;         // bits before the latest EOL: no line is cut by fill
    size_t zeroRun = 0, zeroRunStart = 0;
    bool dataDle = false;
    bool pageEnded = false;      // the terminal ended the page's data
    int postPage = -1;           // 0 MPS, 1 EOM, 2 EOP; -1 not yet said

    // Receiving a page.
    bool pageOpen = false;       // page data are coming off the line
    bool connectTold = false;    // CONNECT given for the current +FDR
    std::string early;           // page output made before the terminal's +FDR
    uint8_t acc = 0;
    int accBits = 0;
    int rxPostPage = -1;
    std::vector<uint8_t> heldPostPage;  // the sender's post-page message, until the terminal's +FDR
    int verdict = 1;                    // the page's answer: 1 MCF, 2 RTN, 3 RTP (+FPS= / +FPTS= sets it)
    int rowsInPage = 0;
    int rxZeros = 0;
    bool earlyDone = false;      // `early` holds the page's whole answer, up to its OK
    bool hangUpOnRetire = false; // the modem itself ends the call once its T.30 is done

    // Output.
    void Put(const std::string& bytes) { (awaitDc2 ? held : out) += bytes; }
    void Info(const std::string& text) {
        if (quiet) return;
        Put(verbose ? "\r\n" + text + "\r\n" : text + "\r\n");
    }
    void Final(const std::string& result) {
        if (quiet) return;
        static const std::map<std::string, int> kCodes{{"OK", 0},         {"CONNECT", 1},    {"RING", 2},
                                                       {"NO CARRIER", 3}, {"ERROR", 4},      {"NO DIALTONE", 6},
                                                       {"BUSY", 7},       {"NO ANSWER", 8}};
        if (verbose) Put("\r\n" + result + "\r\n");
        else Put(std::to_string(kCodes.count(result) ? kCodes.at(result) : 4) + "\r");
    }

    std::string Name(const char* old, const char* t32) const { return class20() ? t32 : old; }
    std::string HangupText(int code) const {
        char text[24];
        if (class20()) std::snprintf(text, sizeof text, "+FHS:%02X", code < 100 ? (code / 10) * 16 + code % 10 : 0xA0 + code - 100);
        else std::snprintf(text, sizeof text, "+FHNG:%d", code);
        return text;
    }
    std::string Number(int value) const {
        char text[16];
        std::snprintf(text, sizeof text, class20() ? "%X" : "%d", value);
        return text;
    }
    std::string Params(const SessionParams& p) const {
        std::string text;
        for (size_t i = 0; i < p.size(); ++i) text += (i ? "," : "") + Number(p[i]);
        return text;
    }
    int Value(const std::string& name, size_t index = 0, int fallback = 0) const {
        auto it = values.find(name);
        return it != values.end() && index < it->second.size() ? it->second[index] : fallback;
    }
    // Page data bit order: Class 2 modems deliver received data with the first bit in the most
    // significant place and take data to send with it in the least; Class 2.0 keeps the line's
    // order both ways. +FBO/+FBOR bit 0 reverses page data.
    bool SendMsbFirst() const { return (Value("FBO") & 1) != 0; }
    bool ReceiveMsbFirst() const { return ((Value("FBO") & 1) != 0) != !class20(); }

    // ---- the terminal's bytes ----
    void Input(std::string& input) {
        while (!input.empty()) {
            if (pending == Pending::PageData) {
                input.erase(0, PageBytes(input));
                continue;
            }
            if (awaitDc2) {
                // Received data wait for the terminal's go-ahead.
                const uint8_t c = static_cast<uint8_t>(input[0]);
                input.erase(0, 1);
                if (c == kDc2 || (!class20() && c == kXon)) {
                    awaitDc2 = false;
                    out += held;
                    held.clear();
                }
                continue;
            }
            if (pending == Pending::Receive && connectTold) {
                // While page data flow, the terminal's bytes are flow control; CAN stops the page.
                if (static_cast<uint8_t>(input[0]) == kCan) Abort();
                input.erase(0, 1);
                continue;
            }
            const size_t end = input.find_first_of("\r");
            if (end == std::string::npos) {
                if (input.size() > 512) input.clear();  // no command is this long
                return;
            }
            std::string lineText = input.substr(0, end);
            input.erase(0, end + 1);
            // Bytes left from data or flow control before the command do not belong to it.
            const size_t at = Upper(lineText).find("AT");
            if (at == std::string::npos) continue;
            if (echo) Put(lineText.substr(at) + "\r");
            if (pending == Pending::Dial || pending == Pending::Answer) {
                // A command while the call is set up cancels it, as a modem's keystroke abort does.
                HangUp();
                pending = Pending::None;
                Final("NO CARRIER");
            }
            Command(lineText.substr(at));
        }
    }

    // Page data to send: DLE codes undone, bits queued; returns the bytes used.
    size_t PageBytes(const std::string& input) {
        size_t i = 0;
        for (; i < input.size() && pending == Pending::PageData; ++i) {
            const uint8_t c = static_cast<uint8_t>(input[i]);
            if (!dataDle) {
                if (c == kDle) dataDle = true;
                else QueueByte(c);
                continue;
            }
            dataDle = false;
            switch (c) {
                case kDle: QueueByte(kDle); break;
                case 0x1A: QueueByte(kDle); QueueByte(kDle); break;  // DLE SUB: two DLEs
                case kEtx: EndPageData(-1); break;
                case ',': if (class20()) EndPageData(0); break;
                case ';': if (class20()) EndPageData(1); break;
                case '.': if (class20()) EndPageData(2); break;
                default: break;  // other DLE pairs carry nothing here
            }
        }
        return i;
    }

    void QueueByte(uint8_t byte) {
        for (int k = 0; k < 8; ++k) {
            const int bit = SendMsbFirst() ? (byte >> (7 - k)) & 1 : (byte >> k) & 1;
            bits.push_back(static_cast<uint8_t>(bit));
            if (bit == 0) {
                if (zeroRun++ == 0) zeroRunStart = bits.size() - 1;
            } else {
                if (zeroRun >= 11) bitsFree = std::max(bitsFree, zeroRunStart);
                zeroRun = 0;
            }
        }
    }

    void EndPageData(int postPageMessage) {
        pageEnded = true;
        bitsFree = bits.size();
        stage = Stage::D;
        if (postPageMessage < 0) {
            // Class 2: OK once the data are on the line; the post-page message follows with +FET.
            pending = Pending::PageDrain;
        } else {
            postPage = postPageMessage;
            pending = Pending::PageEnd;
        }
    }

    // ---- commands ----
    void Command(const std::string& text) {
        if (!options.errorOn.empty() && !errorGiven && text.rfind(options.errorOn, 0) == 0) {
            errorGiven = true;
            line.report("CALL error-on " + text);
            Final("ERROR");
            return;
        }
        const std::string u = Upper(text);
        // Class 2 asks for the maker, model and revision by its own names.
        static const std::map<std::string, std::string> kClass2Queries{
            {"AT+FMFR?", "AT+FMI?"}, {"AT+FMDL?", "AT+FMM?"}, {"AT+FREV?", "AT+FMR?"}};
        std::string query = text;
        if (auto it = kClass2Queries.find(u); it != kClass2Queries.end() && !class20()) query = it->second;
        if (u.find("+FCLASS=?") == std::string::npos) {
            if (auto answer = AnswerIdentificationQuery(*options.model, query, fclass)) {
                for (const std::string& l : answer->lines) Info(l);
                if (!answer->result.empty()) Final(answer->result);
                return;
            }
        }
        size_t i = 2;
        std::optional<std::string> result = "OK";
        while (i < u.size() && result && *result == "OK") {
            const char c = u[i];
            if (c == ' ' || c == ';') { ++i; continue; }
            if (c == '+') {
                size_t end = i;
                bool quoted = false;
                while (end < u.size() && (quoted || u[end] != ';')) {
                    if (u[end] == '"') quoted = !quoted;
                    ++end;
                }
                // The original case for quoted texts (station ids).
                result = Extended(u.substr(i + 1, end - i - 1), text.substr(i + 1, end - i - 1));
                i = end;
                continue;
            }
            // No voice: the '#' family of the voice modems (AT#CLS, AT#VLS and the rest) is refused,
            // as a Class 2 modem without voice refuses it, but for the model's own caller-ID switch.
            if (c == '#') {
                result = CallerIdSwitchValue(*options.model, text) ? "OK" : "ERROR";
                break;
            }
            if (c == 'D') { result = Dial(text.substr(i + 1)); break; }
            if (c == 'A') { result = Answer(); break; }
            if (c == 'S') {
                size_t j = i + 1;
                int reg = 0;
                while (j < u.size() && std::isdigit(static_cast<unsigned char>(u[j]))) reg = reg * 10 + (u[j++] - '0');
                if (j < u.size() && u[j] == '?') {
                    char v[8];
                    std::snprintf(v, sizeof v, "%03d", sRegisters[reg]);
                    Info(v);
                    ++j;
                } else if (j < u.size() && u[j] == '=') {
                    int v = 0;
                    ++j;
                    while (j < u.size() && std::isdigit(static_cast<unsigned char>(u[j]))) v = v * 10 + (u[j++] - '0');
                    sRegisters[reg] = v;
                }
                i = j;
                continue;
            }
            // A basic command: a letter (or & or \ and a letter) and its number.
            size_t j = i + 1;
            if ((c == '&' || c == '\\') && j < u.size()) ++j;
            int n = 0;
            while (j < u.size() && std::isdigit(static_cast<unsigned char>(u[j]))) n = n * 10 + (u[j++] - '0');
            switch (c) {
                case 'E': echo = n != 0; break;
                case 'V': verbose = n != 0; break;
                case 'Q': quiet = n != 0; break;
                case 'H': HangUp(); break;
                case 'Z': Reset(); break;
                case 'O': result = "NO CARRIER"; break;
                case '&':
                    if (u[i + 1] == 'F') Reset();
                    break;
                default: break;  // speaker, dialling and flow-control settings: nothing to do here
            }
            i = j;
        }
        if (result && !result->empty()) Final(*result);
    }

    void Reset() {
        HangUp();
        echo = verbose = true;
        quiet = false;
        fclass = "0";
        caps = session = kParamDefault;
        localId.clear();
        pollingId.clear();
        values.clear();
        sRegisters = {{0, 0}, {7, 50}};
    }

    bool FaxClassOn() const { return fclass == (class20() ? "2.0" : "2"); }

    // One extended command without its '+'; an empty result when the command answers later.
    std::optional<std::string> Extended(const std::string& u, const std::string& original) {
        size_t nameEnd = 0;
        while (nameEnd < u.size() && (std::isalnum(static_cast<unsigned char>(u[nameEnd])))) ++nameEnd;
        std::string name = u.substr(0, nameEnd);
        std::string rest = u.substr(nameEnd);
        if (name == "FCLASS") {
            if (rest == "=?") { Info(OfferedClasses(options.dialect)); return "OK"; }
            if (rest == "?") { Info(fclass); return "OK"; }
            if (rest.rfind('=', 0) == 0) {
                std::string v = rest.substr(1);
                if (v == "0" || v == (class20() ? "2.0" : "2")) { fclass = v; return "OK"; }
            }
            return "ERROR";
        }
        // The serial port's settings (+IFC flow control, +IPR rate, +ICF framing) are the
        // pseudo-terminal's: taken and nothing else.
        if (!name.empty() && name[0] == 'I') return rest.find('?') != std::string::npos ? "ERROR" : "OK";
        if (name.empty() || name[0] != 'F' || !FaxClassOn()) return "ERROR";
        // Each parameter by its Class 2.0 name; the Class 2 names map onto them.
        static const std::map<std::string, std::string> kClass2Names{
            {"FDCC", "FCC"}, {"FDIS", "FIS"}, {"FDCS", "FCS"}, {"FLID", "FLI"}, {"FPTS", "FPS"},
            {"FBOR", "FBO"}, {"FMINSP", "FMS"}, {"FLPL", "FLP"}, {"FSPL", "FSP"}, {"FCIG", "FPI"},
            {"FAXERR", "FHS"}, {"FPHCTO", "FCT"}};
        static const std::map<std::string, std::string> kClass20Names{{"FKS", "FK"}};
        if (class20()) {
            if (kClass2Names.count(name) && name != "FK") return "ERROR";
            if (auto it = kClass20Names.find(name); it != kClass20Names.end()) name = it->second;
        } else {
            if (auto it = kClass2Names.find(name); it != kClass2Names.end()) name = it->second;
            else if (name == "FCC" || name == "FIS" || name == "FCS" || name == "FLI" || name == "FPS" ||
                     name == "FBO" || name == "FMS" || name == "FKS" || name == "FHS")
                return "ERROR";
        }
        if (name == "FIP") {
            // Back to the parameters a new modem starts with.
            caps = session = kParamDefault;
            localId.clear();
            pollingId.clear();
            values.clear();
            return "OK";
        }
        if (name == "FDT") return PageStart();
        if (name == "FDR") return Receive();
        if (name == "FK") {
            // The command is what waits now: the hang-up is told, then its OK.
            pending = Pending::None;
            return Abort();
        }
        if (name == "FET") {
            // Class 2: the post-page message after the page's data.
            if (rest.size() < 2 || rest[0] != '=' || !std::isdigit(static_cast<unsigned char>(rest[1]))) return "ERROR";
            const int message = rest[1] - '0';
            if (message > 2) return "ERROR";
            if (!pageEnded || postPage >= 0 || !fax || pending == Pending::PageDrain) return "ERROR";
            postPage = message;
            pending = Pending::PageEnd;
            return std::string();
        }
        if (name == "FCC" || name == "FIS") return Compound(name == "FCC" ? caps : session, rest);
        if (name == "FCS") {
            if (rest != "?") return "ERROR";
            Info(dcs.empty() ? Params(kParamDefault) : SessionParameters(options.dialect, dcs.data(), static_cast<int>(dcs.size()), true));
            return "OK";
        }
        if (name == "FLI" || name == "FPI") return Ident(name == "FLI" ? localId : pollingId, rest, original.substr(nameEnd));
        if (name == "FHS") {
            if (rest != "?") return "ERROR";
            Info(HangupText(hangupCode).substr(class20() ? 5 : 6));
            return "OK";
        }
        auto result = Simple(name, rest);
        // The terminal's verdict on the page received.
        if (name == "FPS" && result == "OK" && rest[0] == '=' && !heldPostPage.empty()) verdict = values["FPS"][0];
        return result;
    }

    // The numeric parameters that only take a setting: their ranges.
    std::optional<std::string> Simple(const std::string& name, const std::string& rest) {
        struct Range {
            const char* text;
            std::vector<int> max;
            std::vector<int> init;
        };
        static const std::map<std::string, Range> kRanges{
            {"FBO", {"(0-3)", {3}, {0}}},
            {"FCR", {"(0,1)", {1}, {1}}},
            {"FCQ", {"(0-2),(0-2)", {2, 2}, {1, 0}}},
            {"FAA", {"(0,1)", {1}, {0}}},
            {"FAE", {"(0,1)", {1}, {0}}},
            {"FMS", {"(0-5)", {5}, {0}}},
            {"FNR", {"(0,1),(0,1),(0,1),(0,1)", {1, 1, 1, 1}, {0, 0, 0, 0}}},
            {"FIE", {"(0,1)", {1}, {0}}},
            {"FLO", {"(0-2)", {2}, {1}}},
            {"FLP", {"(0,1)", {1}, {0}}},
            {"FSP", {"(0,1)", {1}, {0}}},
            {"FPS", {"(1-5)", {5}, {1}}},
            {"FCT", {"(0-FF)", {255}, {30}}},
            {"FRQ", {"(0-64),(0-FF)", {100, 255}, {0, 0}}},
            {"FBU", {"(0,1)", {1}, {0}}},
            {"FAP", {"(0,1),(0,1),(0,1)", {1, 1, 1}, {0, 0, 0}}},
            {"FEA", {"(0,1)", {1}, {0}}},
            {"FIT", {"(0-FF),(0,1)", {255, 1}, {0, 0}}},
            {"FPP", {"(0,1)", {1}, {0}}},
            {"FBUG", {"(0,1)", {1}, {0}}},
            {"FTBC", {"(0-3)", {3}, {0}}},
            {"FREL", {"(0,1)", {1}, {0}}},
            {"FECM", {"(0)", {0}, {0}}},
        };
        auto range = kRanges.find(name);
        if (range == kRanges.end()) return "ERROR";
        if (rest == "=?") {
            Info(range->second.text);
            return "OK";
        }
        if (rest == "?") {
            std::vector<int> v = values.count(name) ? values[name] : range->second.init;
            if (name == "FPS") v = {lastStatus};
            std::string text;
            for (size_t i = 0; i < v.size(); ++i) text += (i ? "," : "") + Number(v[i]);
            Info(text);
            return "OK";
        }
        if (rest.empty() || rest[0] != '=') return "ERROR";
        std::vector<int> v = values.count(name) ? values[name] : range->second.init;
        auto parsed = ParseNumbers(rest.substr(1), v);
        if (!parsed || parsed->size() > range->second.max.size()) return "ERROR";
        for (size_t i = 0; i < parsed->size(); ++i)
            if ((*parsed)[i] < 0 || (*parsed)[i] > range->second.max[i]) return "ERROR";
        values[name] = *parsed;
        return "OK";
    }

    // "a,b,,d": numbers (hexadecimal in Class 2.0), an empty field keeping what `current` has.
    std::optional<std::vector<int>> ParseNumbers(const std::string& text, std::vector<int> current) const {
        std::vector<int> out;
        size_t i = 0;
        for (size_t field = 0;; ++field) {
            size_t end = text.find(',', i);
            std::string piece = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
            if (piece.empty()) {
                out.push_back(field < current.size() ? current[field] : 0);
            } else {
                char* stop = nullptr;
                long v = std::strtol(piece.c_str(), &stop, class20() ? 16 : 10);
                if (!stop || *stop != '\0') return std::nullopt;
                out.push_back(static_cast<int>(v));
            }
            if (end == std::string::npos) break;
            i = end + 1;
        }
        // Fields not given keep their values.
        for (size_t k = out.size(); k < current.size(); ++k) out.push_back(current[k]);
        return out;
    }

    std::optional<std::string> Compound(SessionParams& p, const std::string& rest) {
        if (rest == "=?") {
            std::string text;
            for (size_t i = 0; i < kParamMax.size(); ++i)
                text += std::string(i ? "," : "") + "(0-" + Number(kParamMax[i]) + ")";
            Info(text);
            return "OK";
        }
        if (rest == "?") {
            Info(Params(p));
            return "OK";
        }
        if (rest.empty() || rest[0] != '=') return "ERROR";
        auto parsed = ParseNumbers(rest.substr(1), std::vector<int>(p.begin(), p.end()));
        if (!parsed || parsed->size() > p.size()) return "ERROR";
        for (size_t i = 0; i < parsed->size(); ++i)
            if ((*parsed)[i] < 0 || (*parsed)[i] > kParamMax[i]) return "ERROR";
        std::copy(parsed->begin(), parsed->end(), p.begin());
        // The session may not ask for more than the modem was told it has.
        if (&p == &caps)
            for (size_t i = 0; i < p.size(); ++i) session[i] = std::min(session[i], caps[i]);
        return "OK";
    }

    std::optional<std::string> Ident(std::string& id, const std::string& rest, const std::string& original) {
        if (rest == "=?") { Info("(20-7E)"); return "OK"; }
        if (rest == "?") { Info("\"" + id + "\""); return "OK"; }
        if (rest.empty() || rest[0] != '=') return "ERROR";
        std::string v = original.substr(1);
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.size() > 20) return "ERROR";
        for (char c : v)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return "ERROR";
        id = v;
        return "OK";
    }

    // ---- the call ----
    std::optional<std::string> Dial(const std::string& dialString) {
        if (inCall) return "ERROR";
        std::string number;
        for (char c : dialString)
            if (std::isdigit(static_cast<unsigned char>(c)) || c == '*' || c == '#' || c == '+') number += c;
        ResetCall();
        inCall = true;
        calling = true;
        sending = Value("FSP") == 0;  // +FSP=1 / +FSPL=1: the call polls the remote
        pending = Pending::Dial;
        line.dial(number);
        return std::string();
    }

    std::optional<std::string> Answer() {
        if (inCall && !ringing) return "ERROR";
        if (!line.answer()) {
            inCall = false;
            return "NO CARRIER";
        }
        ResetCall();
        ringing = false;
        inCall = true;
        calling = false;
        sending = false;
        pending = Pending::Answer;
        if (FaxClassOn()) StartFax();
        return std::string();
    }

    void HangUp() {
        const bool offHook = inCall || hangUpOnRetire;
        quietEnd = true;
        if (fax && !callOver) t30_terminate(t30);
        hangUpOnRetire = false;
        if (offHook) line.hangUp();
        EndCall();
    }

    void EndCall() {
        inCall = false;
        ringing = false;
        if (fax) {
            retire = true;
            retireAt = samples;
        }
    }

    void ResetCall() {
        faxConnected = callOver = hangupTold = aborted = quietEnd = false;
        hangupCode = 0;
        remoteId.clear();
        dcs.clear();
        dcsTold = false;
        stage = Stage::B;
        pageReady = false;
        ResetSendPage();
        pageOpen = connectTold = false;
        early.clear();
        earlyDone = false;
        rxPostPage = -1;
        heldPostPage.clear();
        awaitDc2 = false;
        out += held;
        held.clear();
    }

    void ResetSendPage() {
        bits.clear();
        bitsOut = bitsFree = zeroRun = zeroRunStart = 0;
        dataDle = false;
        pageEnded = false;
        postPage = -1;
    }

    void Event(LineEvent event) {
        switch (event) {
            case LineEvent::Ring:
                if (inCall && !ringing) break;
                ringing = true;
                inCall = true;
                ++rings;
                Final("RING");
                if (sRegisters[0] > 0 && rings >= sRegisters[0] && pending == Pending::None) {
                    if (auto r = Answer(); r && !r->empty()) Final(*r);
                }
                break;
            case LineEvent::Connected:
                if (pending == Pending::Dial && calling && !fax) {
                    if (FaxClassOn()) StartFax();
                    else Final("CONNECT");
                }
                break;
            case LineEvent::Busy:
            case LineEvent::NoAnswer:
            case LineEvent::NoDialtone:
                if (pending == Pending::Dial) {
                    pending = Pending::None;
                    inCall = false;
                    Final(event == LineEvent::Busy ? "BUSY" : event == LineEvent::NoAnswer ? "NO ANSWER" : "NO DIALTONE");
                }
                break;
            case LineEvent::Dropped:
                if (ringing && !fax) {
                    ringing = inCall = false;
                    rings = 0;
                }
                if (fax && !callOver) t30_terminate(t30);
                break;
        }
    }

    // The modem's T.30 for this call, with the terminal's parameters.
    void StartFax() {
        fax = fax_init(nullptr, calling ? 1 : 0);
        t30 = fax_get_t30_state(fax);
        const SessionParams& p = session;
        // A polling call names itself with the polling id, when one was given.
        const std::string& id = calling && !sending && !pollingId.empty() ? pollingId : localId;
        t30_set_tx_ident(t30, id.c_str());
        int modems = T30_SUPPORT_V27TER;
        if (p[1] >= 2) modems |= T30_SUPPORT_V29;
        if (p[1] >= 4) modems |= T30_SUPPORT_V17;
        t30_set_supported_modems(t30, modems);
        t30_set_ecm_capability(t30, 0);
        t30_set_supported_compressions(t30, p[4] >= 1 ? T30_SUPPORT_T4_1D_COMPRESSION | T30_SUPPORT_T4_2D_COMPRESSION
                                                      : T30_SUPPORT_T4_1D_COMPRESSION);
        int resolutions = T30_SUPPORT_STANDARD_RESOLUTION;
        if (p[0] & 1) resolutions |= T30_SUPPORT_FINE_RESOLUTION;
        t30_set_supported_resolutions(t30, resolutions);
        t30_set_phase_e_handler(t30, PhaseE, this);
        t30_set_document_handler(t30, Document, this);
        t30_set_real_time_frame_handler(t30, RealTimeFrame, this);
        // Page data go between the terminal and the line modems, around the T.30 engine's own.
        t30SetTx = t30->set_tx_type_handler;
        t30SetTxUser = t30->set_tx_type_user_data;
        t30->set_tx_type_handler = SetTxType;
        t30->set_tx_type_user_data = this;
        t30SetRx = t30->set_rx_type_handler;
        t30SetRxUser = t30->set_rx_type_user_data;
        t30->set_rx_type_handler = SetRxType;
        t30->set_rx_type_user_data = this;
        const std::string base = options.scratchDir + "/faxsim-class2-" + std::to_string(getpid());
        if (sending) {
            tempTx = base + "-tx.tif";
            if (WriteBlankPage(tempTx, (p[0] & 1) != 0)) t30_set_tx_file(t30, tempTx.c_str(), -1, -1);
        } else {
            tempRx = base + "-rx.tif";
            t30_set_rx_file(t30, tempRx.c_str(), -1);
        }
        fax_set_transmit_on_idle(fax, 1);
        if (options.verbose >= 1) {
            const int level = SPAN_LOG_SHOW_SEVERITY | SPAN_LOG_SHOW_PROTOCOL | SPAN_LOG_FLOW;
            span_log_set_level(fax_get_logging_state(fax), level);
            span_log_set_tag(fax_get_logging_state(fax), "modem");
            span_log_set_level(t30_get_logging_state(t30), level);
            span_log_set_tag(t30_get_logging_state(t30), "modem");
        }
    }

    // What the T.30 engine opens to learn the page format; the pages themselves come from the terminal.
    static bool WriteBlankPage(const std::string& path, bool fine) {
        TIFF* tif = TIFFOpen(path.c_str(), "w");
        if (!tif) return false;
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 1728);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 4);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 4);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, 204.0f);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, fine ? 196.0f : 98.0f);
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, 0, 1);
        std::vector<uint8_t> row(1728 / 8, 0);
        bool ok = true;
        for (int r = 0; r < 4 && ok; ++r) ok = TIFFWriteScanline(tif, row.data(), r, 0) >= 0;
        TIFFWriteDirectory(tif);
        TIFFClose(tif);
        return ok;
    }

    void FreeFax() {
        if (fax) fax_free(fax);
        fax = nullptr;
        t30 = nullptr;
        retire = false;
        if (!tempTx.empty()) unlink(tempTx.c_str());
        if (!tempRx.empty()) unlink(tempRx.c_str());
        tempTx.clear();
        tempRx.clear();
    }

    // ---- page commands ----
    std::optional<std::string> PageStart() {
        if (!fax || !sending) return "ERROR";
        if (callOver) {
            TellHangup();
            return "ERROR";
        }
        ResetSendPage();
        pending = Pending::PageStart;
        if (pageReady) BeginSendPage();
        return std::string();
    }

    void BeginSendPage() {
        if (!dcsTold && !dcs.empty()) {
            Info(Name("+FDCS:", "+FCS:") + SessionParameters(options.dialect, dcs.data(), static_cast<int>(dcs.size()), true));
            dcsTold = true;
        }
        stage = Stage::C;
        pending = Pending::PageData;
        Final("CONNECT");
        // Ready for data.
        out += static_cast<char>(kXon);
    }

    std::optional<std::string> Receive() {
        if (!fax || sending) return "ERROR";
        if (callOver) {
            TellHangup();
            return hangupCode == hangup::kNormal ? "OK" : "ERROR";
        }
        pending = Pending::Receive;
        connectTold = false;
        const bool answering = !heldPostPage.empty();
        AnswerPostPage();
        if (answering && rxPostPage == 2 && verdict != 2) {
            // After the last page only the end of the call is to come.
            pending = Pending::FinalHangUp;
            return std::string();
        }
        if (pageOpen || !early.empty()) TellConnect();
        return std::string();
    }

    void TellConnect() {
        connectTold = true;
        Final("CONNECT");
        awaitDc2 = true;
        Put(early);
        early.clear();
        if (earlyDone) pending = Pending::None;
        earlyDone = false;
    }

    // +FK / +FKS, or CAN in received page data: the session ends now. A command still waiting
    // (the +FDR of a CAN) gets its final result as the call ends.
    std::optional<std::string> Abort() {
        if (fax && !callOver) {
            aborted = true;
            t30_terminate(t30);
        }
        return "OK";
    }

    void TellHangup() {
        if (hangupTold) return;
        hangupTold = true;
        Info(HangupText(hangupCode));
    }

    // ---- events of the modem's T.30 ----
    static void RealTimeFrame(t30_state_t*, void* user, int incoming, const uint8_t* msg, int len) {
        static_cast<Impl*>(user)->Frame(incoming != 0, msg, len);
    }

    void Frame(bool incoming, const uint8_t* msg, int len) {
        if (len < 3) return;
        const uint8_t exact = msg[2];
        const uint8_t fcf = exact & 0xFE;
        if (incoming && !faxConnected) {
            faxConnected = true;
            Info(Name("+FCON", "+FCO"));
        }
        if (incoming) {
            if (exact == T30_CSI || fcf == T30_TSI) {
                remoteId = IdentOf(msg, len);
                Info(Name(exact == T30_CSI ? "+FCSI:" : "+FTSI:", exact == T30_CSI ? "+FCI:" : "+FTI:") +
                     "\"" + std::string(20 - std::min<size_t>(20, remoteId.size()), ' ') + remoteId + "\"");
            } else if (exact == T30_DIS && calling) {
                Info(Name("+FDIS:", "+FIS:") + SessionParameters(options.dialect, msg, len, false));
                // The remote has a document to be polled.
                if (Bit(msg, len, 9)) Info(Name("+FPOLL", "+FPO"));
                if (pending == Pending::Dial) {
                    pending = Pending::None;
                    Final("OK");
                }
            } else if (fcf == T30_DCS && !sending) {
                dcs.assign(msg, msg + len);
                dcsTold = false;
            } else if (fcf == T30_CFR && sending) {
                pageReady = true;
                if (pending == Pending::PageStart) BeginSendPage();
            } else if (sending && (fcf == T30_MCF || fcf == T30_RTN || fcf == T30_RTP || fcf == T30_PIN || fcf == T30_PIP)) {
                PageAnswered(fcf);
            } else if (!sending && (fcf == T30_MPS || fcf == T30_EOM || fcf == T30_EOP)) {
                rxPostPage = fcf == T30_MPS ? 0 : fcf == T30_EOM ? 1 : 2;
            }
        } else {
            if (fcf == T30_DCS && sending) {
                dcs.assign(msg, msg + len);
                dcsTold = false;
                pageReady = false;
            } else if (fcf == T30_CFR && !sending) {
                TrainedToReceive();
            } else if (!sending && (fcf == T30_MCF || fcf == T30_RTN || fcf == T30_RTP)) {
                stage = fcf == T30_MCF && rxPostPage == 2 ? Stage::D : Stage::B;
            }
        }
    }

    // The remote's answer to the page just sent.
    void PageAnswered(uint8_t fcf) {
        lastStatus = fcf == T30_MCF ? 1 : fcf == T30_RTN ? 2 : fcf == T30_RTP ? 3 : fcf == T30_PIN ? 4 : 5;
        // After MCF to MPS the next page follows at once; after RTN or RTP a new training comes first.
        pageReady = fcf == T30_MCF && postPage == 0;
        const int message = postPage;
        if (pending != Pending::PageEnd) return;
        Info(Name("+FPTS:", "+FPS:") + std::to_string(lastStatus));
        if (message == 2 && (lastStatus == 1 || lastStatus == 3)) {
            // The last page went through: the call ends, and the end is the command's answer.
            pending = Pending::FinalHangUp;
            if (callOver) Finish();
            return;
        }
        pending = Pending::None;
        stage = Stage::B;
        Final("OK");
    }

    void TrainedToReceive() {
        if (dcs.empty()) return;
        const std::string report = Name("+FDCS:", "+FCS:") + SessionParameters(options.dialect, dcs.data(), static_cast<int>(dcs.size()), true);
        stage = Stage::C;
        if (pending == Pending::Answer) {
            Info(report);
            dcsTold = true;
            pending = Pending::None;
            Final("OK");
        } else if (!dcsTold) {
            Info(report);
            dcsTold = true;
        }
    }

    // The sender's post-page message: the page's report, the message, and the +FDR's end go to the
    // terminal; the message itself waits for the terminal's next +FDR, which answers it with the
    // terminal's verdict on the page (+FPS= / +FPTS=) or the modem's own.
    void HoldPostPage(const uint8_t* msg, int len) {
        heldPostPage.assign(msg, msg + len);
        const uint8_t fcf = msg[2] & 0xFE;
        rxPostPage = fcf == T30_MPS ? 0 : fcf == T30_EOM ? 1 : 2;
        t30_stats_t stats{};
        t30_get_transfer_statistics(t30, &stats);
        // The T.30 engine's own measure: a twentieth of the rows bad is a poor page, three
        // twentieths a bad one.
        const int rows = std::max(rowsInPage, 0);
        verdict = rows == 0 ? 2 : stats.bad_rows * 20 < rows ? 1 : stats.bad_rows * 20 < rows * 3 ? 3 : 2;
        std::string report = "\r\n" + Name("+FPTS:", "+FPS:") + std::to_string(verdict) + "," + std::to_string(rows) + "," +
                             std::to_string(stats.bad_rows) + "," + std::to_string(stats.longest_bad_row_run) + ",0\r\n";
        report += "\r\n+FET:" + std::to_string(rxPostPage) + "\r\n";
        report += "\r\nOK\r\n";
        if (!verbose) report = "0\r";
        if (pending == Pending::Receive && connectTold) {
            Put(report);
            pending = Pending::None;
        } else {
            early += report;  // told after the terminal's +FDR comes
            earlyDone = true;
        }
    }

    void AnswerPostPage() {
        if (heldPostPage.empty() || !t30) return;
        // The T.30 engine judges the page by its bad rows: they are made to say the verdict.
        t30_stats_t stats{};
        t30_get_transfer_statistics(t30, &stats);
        int& bad = t30->t4.rx.t4_t6_rx.bad_rows;
        if (verdict == 1) bad = 0;
        else if (verdict == 3) bad = std::max(stats.length, 1) / 10 + 1;
        else bad = std::max(stats.length, 1) * 2;
        std::vector<uint8_t> frame;
        frame.swap(heldPostPage);
        t30_hdlc_accept(t30, frame.data(), static_cast<int>(frame.size()), 1);
    }

    static void HdlcAccept(void* user, const uint8_t* msg, int len, int ok) {
        Impl& m = *static_cast<Impl*>(user);
        const int state = m.t30->state;
        if (!m.sending && ok && len >= 3 && (state == kT30StateReceivingPage || state == kT30StatePageReceived)) {
            const uint8_t fcf = msg[2] & 0xFE;
            if (fcf == T30_MPS || fcf == T30_EOM || fcf == T30_EOP) {
                // A repeat of the message while it waits is the same message.
                if (m.heldPostPage.empty()) m.HoldPostPage(msg, len);
                return;
            }
        }
        t30_hdlc_accept(m.t30, msg, len, ok);
    }

    static void PhaseE(t30_state_t*, void* user, int completion) { static_cast<Impl*>(user)->CallEnded(completion); }

    void CallEnded(int completion) {
        callOver = true;
        hangupCode = HangupCode(completion);
        if (pageOpen) EndReceivedPage();
        if (!quietEnd) {
            if (pending == Pending::FinalHangUp || pending == Pending::PageEnd || pending == Pending::PageStart ||
                pending == Pending::PageData || pending == Pending::PageDrain || pending == Pending::Dial ||
                pending == Pending::Answer ||
                pending == Pending::Receive) {
                Finish();
            } else {
                TellHangup();
            }
        }
        // On hook a moment later, when the last frame is off the line.
        hangUpOnRetire = inCall;
        EndCall();
        retireAt = samples + kSampleRate / 2;
    }

    void Finish() {
        if (awaitDc2) {
            awaitDc2 = false;
            out += held;
            held.clear();
        }
        TellHangup();
        const bool ok = hangupCode == hangup::kNormal;
        pending = Pending::None;
        Final(ok ? "OK" : "ERROR");
    }

    int HangupCode(int completion) const {
        using namespace hangup;
        if (aborted) return kAborted;
        switch (completion) {
            case T30_ERR_OK: return kNormal;
            case T30_ERR_CEDTONE: case T30_ERR_T0_EXPIRED: case T30_ERR_T1_EXPIRED:
                return calling ? kNoAnswer : kRingWithoutHandshake;
            case T30_ERR_CANNOT_TRAIN: return kTrainFailed;
            case T30_ERR_INCOMPATIBLE: case T30_ERR_RX_INCAPABLE: case T30_ERR_TX_INCAPABLE:
            case T30_ERR_NORESSUPPORT: case T30_ERR_NOSIZESUPPORT: return kRemoteCannot;
            case T30_ERR_TX_BADDCS: return kBadResponseB;
            case T30_ERR_TX_PHBDEAD: case T30_ERR_RETRYDCN: return kDcsNoResponse;
            case T30_ERR_TX_GOTDCN: case T30_ERR_TX_NODIS: return kTxPhaseB;
            case T30_ERR_TX_BADPG: return kTxPhaseD;
            case T30_ERR_TX_INVALRSP: return kMpsBadResponse;
            case T30_ERR_TX_PHDDEAD: return postPage == 2 ? kEopNoResponse : postPage == 1 ? kEomNoResponse : kMpsNoResponse;
            case T30_ERR_RX_NOCARRIER: case T30_ERR_RX_DCNDATA: return kRxPhaseC;
            case T30_ERR_RX_NOEOL: return kRxNoEol;
            case T30_ERR_RX_NOFAX: case T30_ERR_RX_T2EXPFAX: case T30_ERR_RX_T2EXPMPS: return kRxNoPage;
            case T30_ERR_RX_INVALCMD: return kRxBadCommand;
            case T30_ERR_RX_T2EXP: case T30_ERR_RX_DCNWHY: case T30_ERR_RX_GOTDCS: return kRxPhaseB;
            case T30_ERR_RX_T2EXPDCN: case T30_ERR_RX_T2EXPD: case T30_ERR_RX_DCNFAX: case T30_ERR_RX_DCNPHD:
            case T30_ERR_RX_DCNRRD: case T30_ERR_RX_DCNNORTN: case T30_ERR_RX_T2EXPRR: return kRxPhaseD;
            default: break;
        }
        if (sending) return stage == Stage::B ? kTxPhaseB : stage == Stage::C ? kTxPhaseC : kTxPhaseD;
        return stage == Stage::B ? kRxPhaseB : stage == Stage::C ? kRxPhaseC : kRxPhaseD;
    }

    static int Document(t30_state_t*, void* user, int) {
        // Another document follows on this call when the terminal ended the page with EOM.
        return static_cast<Impl*>(user)->postPage == 1 ? 1 : 0;
    }

    // ---- page data around the T.30 engine ----
    static void SetTxType(void* user, int type, int bitRate, int shortTrain, int useHdlc) {
        Impl& m = *static_cast<Impl*>(user);
        m.t30SetTx(m.t30SetTxUser, type, bitRate, shortTrain, useHdlc);
        if (useHdlc) return;
        fax_modems_state_t* modems = &m.fax->modems;
        switch (type) {
            case T30_MODEM_V27TER: v27ter_tx_set_get_bit(&modems->fast_modems.v27ter_tx, GetBit, &m); break;
            case T30_MODEM_V29: v29_tx_set_get_bit(&modems->fast_modems.v29_tx, GetBit, &m); break;
            case T30_MODEM_V17: v17_tx_set_get_bit(&modems->fast_modems.v17_tx, GetBit, &m); break;
            default: return;
        }
        if (m.t30->state == kT30StateSendingPage) {
            // The engine's own page source stays empty; whether more pages follow is ours to say.
            t4_tx_set_row_read_handler(&m.t30->t4.tx, NoRows, &m);
        }
    }

    static int NoRows(void*, uint8_t*, size_t) { return 0; }

    static int GetBit(void* user) {
        Impl& m = *static_cast<Impl*>(user);
        if (m.t30->state != kT30StateSendingPage) return t30_non_ecm_get_bit(m.t30);
        if (m.bitsOut < m.bitsFree) return m.bits[m.bitsOut++];
        if (m.pending == Pending::PageDrain && m.pageEnded) {
            m.pending = Pending::None;
            m.Final("OK");
        }
        if (!m.pageEnded || m.postPage < 0) return 0;  // fill: zeros before an EOL
        // The page is out: the engine's check for another page reads the page range.
        t4_tx_state_t* t4 = &m.t30->t4.tx;
        t4->tiff.stop_page = m.postPage == 0 ? t4->current_page + 1 : t4->current_page;
        return SIG_STATUS_END_OF_DATA;
    }

    static void SetRxType(void* user, int type, int bitRate, int shortTrain, int useHdlc) {
        Impl& m = *static_cast<Impl*>(user);
        m.t30SetRx(m.t30SetRxUser, type, bitRate, shortTrain, useHdlc);
        if (m.pageOpen) m.EndReceivedPage();  // the page signal is over
        m.fax->modems.hdlc_rx.frame_handler = HdlcAccept;
        m.fax->modems.hdlc_rx.frame_user_data = &m;
        if (useHdlc) return;
        fax_modems_state_t* modems = &m.fax->modems;
        switch (type) {
            case T30_MODEM_V27TER: v27ter_rx_set_put_bit(&modems->fast_modems.v27ter_rx, PutBit, &m); break;
            case T30_MODEM_V29: v29_rx_set_put_bit(&modems->fast_modems.v29_rx, PutBit, &m); break;
            case T30_MODEM_V17: v17_rx_set_put_bit(&modems->fast_modems.v17_rx, PutBit, &m); break;
            default: break;
        }
    }

    static void PutBit(void* user, int bit) {
        Impl& m = *static_cast<Impl*>(user);
        if (bit < 0) {
            if (bit == SIG_STATUS_TRAINING_SUCCEEDED && !m.pageOpen && m.t30->state == kT30StateReceivingPage)
                m.BeginReceivedPage();
            t30_non_ecm_put_bit(m.t30, bit);
            if (m.pageOpen && bit == SIG_STATUS_CARRIER_DOWN) m.EndReceivedPage();
            return;
        }
        // The terminal gets all the page signal carries, its RTC and what follows up to the
        // carrier's end, as a modem passes it on.
        if (m.pageOpen) m.ReceivedBit(bit);
        t30_non_ecm_put_bit(m.t30, bit);
    }

    void BeginReceivedPage() {
        pageOpen = true;
        acc = 0;
        accBits = 0;
        rowsInPage = 0;
        rxPostPage = -1;
        stage = Stage::C;
        if (pending == Pending::Receive && !connectTold) TellConnect();
    }

    void ReceivedBit(int bit) {
        if (ReceiveMsbFirst()) acc = static_cast<uint8_t>(acc | (bit << (7 - accBits)));
        else acc = static_cast<uint8_t>(acc | (bit << accBits));
        // Rows counted by their EOLs, for the page report.
        if (bit && rxZeros >= 11) ++rowsInPage;
        rxZeros = bit ? 0 : rxZeros + 1;
        if (++accBits == 8) {
            PageOut(acc);
            acc = 0;
            accBits = 0;
        }
    }

    void PageOut(uint8_t byte) {
        std::string piece(1, static_cast<char>(byte));
        if (byte == kDle) piece += static_cast<char>(kDle);
        if (pending == Pending::Receive && connectTold) Put(piece);
        else early += piece;
    }

    void EndReceivedPage() {
        if (accBits > 0) PageOut(acc);
        acc = 0;
        accBits = 0;
        pageOpen = false;
        rowsInPage = std::max(rowsInPage - 6, 0);  // the RTC's EOLs are no rows
        stage = Stage::D;
        const std::string end{static_cast<char>(kDle), static_cast<char>(kEtx)};
        if (pending == Pending::Receive && connectTold) Put(end);
        else early += end;
    }

    // ---- audio ----
    int Tx(int16_t* amp, int len) {
        samples += len;
        if (retire && samples >= retireAt) {
            if (hangUpOnRetire) {
                hangUpOnRetire = false;
                line.hangUp();
            }
            FreeFax();
        }
        if (!fax) {
            std::fill(amp, amp + len, int16_t{0});
            return len;
        }
        return fax_tx(fax, amp, len);
    }

    void Rx(int16_t* amp, int len) {
        if (fax && !retire) fax_rx(fax, amp, len);
    }

    size_t Backlog() const { return (bits.size() - bitsOut) / 8; }
};

Class2Modem::Class2Modem(const Class2Options& options, Class2Line line)
    : impl_(std::make_unique<Impl>(options, std::move(line))) {}
Class2Modem::~Class2Modem() = default;

void Class2Modem::Input(std::string& input) { impl_->Input(input); }
std::string Class2Modem::TakeOutput() {
    std::string out;
    out.swap(impl_->out);
    return out;
}
void Class2Modem::Info(const std::string& text) { impl_->Info(text); }
void Class2Modem::Event(LineEvent event) { impl_->Event(event); }
int Class2Modem::Tx(int16_t* amp, int len) { return impl_->Tx(amp, len); }
void Class2Modem::Rx(int16_t* amp, int len) { impl_->Rx(amp, len); }
size_t Class2Modem::Backlog() const { return impl_->Backlog(); }
fax_state_s* Class2Modem::Fax() { return impl_->retire ? nullptr : impl_->fax; }
const std::string& Class2Modem::FaxClass() const { return impl_->fclass; }

}  // namespace faxsim

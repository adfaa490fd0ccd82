// A fax modem that runs T.30 itself and is driven with AT+F commands: the Class 2 (EIA-592) and
// Class 2.0 (T.32) dialects. Its T.30 is spandsp's fax terminal, on the bench's line; the page
// data cross the terminal's port DLE-shielded, as the terminal coded them (sending) or as they
// came off the line (receiving).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/modemsim/model.h"

struct fax_state_s;

namespace faxsim {

enum class FaxDialect { Class2, Class20 };

// What the modem asks of the line it sits on.
struct Class2Line {
    std::function<void(const std::string& number)> dial;  // go off hook and dial
    std::function<bool()> answer;                         // take the ringing call; false: none rings
    std::function<void()> hangUp;                         // go on hook
    std::function<void(const std::string& line)> report;  // a report line of the bench
};

struct Class2Options {
    FaxDialect dialect = FaxDialect::Class20;
    const modemsim::Model* model = nullptr;  // identification answers
    std::string errorOn;                     // the first command line so begun gets ERROR
    std::string scratchDir;                  // for the T.30 engine's own page files
    int verbose = 0;                         // spandsp's log of the modem's T.30 on stderr
};

// The line's state as the modem hears it, told by the bench.
enum class LineEvent { Ring, Connected, Busy, NoAnswer, NoDialtone, Dropped };

class Class2Modem {
public:
    Class2Modem(const Class2Options& options, Class2Line line);
    ~Class2Modem();
    Class2Modem(const Class2Modem&) = delete;
    Class2Modem& operator=(const Class2Modem&) = delete;

    // Bytes from the terminal; the modem takes what it can now and leaves the rest in `input`.
    void Input(std::string& input);
    // Bytes for the terminal, taken out.
    std::string TakeOutput();
    // An information line for the terminal (caller ID), as a modem shows it.
    void Info(const std::string& text);

    void Event(LineEvent event);
    // One block of line audio each way; silence while no call runs.
    int Tx(int16_t* amp, int len);
    void Rx(int16_t* amp, int len);

    // Page bytes taken from the terminal and not yet on the line.
    size_t Backlog() const;
    // The modem's fax terminal while a call runs (its transmitter tells the bench's line), or null.
    fax_state_s* Fax();
    // What the terminal asked for with +FCLASS: "0", "2" or "2.0".
    const std::string& FaxClass() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The classes a modem of this dialect offers, as +FCLASS=? lists them.
std::string OfferedClasses(FaxDialect dialect);

// The session parameters of a DIS or DCS frame (address, control, FCF, FIF) as the dialect
// reports them: VR,BR,WD,LN,DF,EC,BF,ST.
std::string SessionParameters(FaxDialect dialect, const uint8_t* frame, int len, bool dcs);

}  // namespace faxsim

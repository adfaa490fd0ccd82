// The modem simulator on a pseudo-terminal: the code under test opens DevicePath() as it would a
// modem's serial port (map a COM port number to it), and the sim answers from the far end in a
// thread of its own. The sim hears the DTE only at the speed LockSpeed names, read from the
// terminal's settings as the DTE set them. Vanish() closes the far end: the DTE's port then fails.
// DTR, RTS, breaks and the status lines do not cross a pseudo-terminal; FakeModem carries them.
#pragma once

#include "tools/modemsim/modem_sim.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace modemsim {

class PtyModem {
public:
    static std::unique_ptr<PtyModem> Start(Model model, std::string* error);
    ~PtyModem();

    const std::string& DevicePath() const { return device_; }
    ModemSim& Sim() { return sim_; }
    // True once the far end has been closed by a vanish.
    bool Gone() const { return gone_; }
    void Stop();

private:
    PtyModem(Model model, int master, int slave, int wakeRead, int wakeWrite, std::string device);
    void Run();

    ModemSim sim_;
    int master_;
    int slave_;  // kept open so the terminal outlives the DTE's closes, and to read its speed
    int wakeRead_;
    int wakeWrite_;
    std::string device_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> gone_{false};
    std::thread thread_;
};

}  // namespace modemsim

// The modem simulator as the far end of a fake serial port, for what a pseudo-terminal cannot
// carry: a DTR drop hangs the sim up (as &D2 asks), breaks reach it, and its status lines (DCD
// while connected, RI while ringing) reach the port. The sim runs on the thread that uses the
// port, inside the port's calls, on the link's clock.
#pragma once

#include "platform/serial/fake_serial.h"
#include "tools/modemsim/modem_sim.h"

#include <memory>
#include <string>

namespace modemsim {

class FakeModem final : public platform::FakeSerialPeer {
public:
    explicit FakeModem(Model model, std::string device = "fake");
    ~FakeModem() override;

    const std::shared_ptr<platform::FakeSerialLink>& Link() const { return link_; }
    ModemSim& Sim() { return *sim_; }

    void OnBytes(platform::FakeSerialLink& link, std::span<const uint8_t> bytes) override;
    void OnSignals(platform::FakeSerialLink& link, const platform::FakeSignals& signals) override;
    void OnSettings(platform::FakeSerialLink& link, const platform::SerialSettings& settings) override;
    void OnTime(platform::FakeSerialLink& link) override;
    int64_t NextWakeMs() override;

private:
    void PassOn();

    std::shared_ptr<platform::FakeSerialLink> link_;
    std::unique_ptr<ModemSim> sim_;
    uint32_t lines_ = 0;
    bool vanished_ = false;
};

}  // namespace modemsim

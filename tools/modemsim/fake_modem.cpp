/*
 * Couples a ModemSim to a fake serial link: each callback from the link feeds the simulator, and
 * PassOn carries output, status lines and a disappearance back. Simulated time moves only in
 * OnBytes and OnTime, which call Advance.
 */
#include "tools/modemsim/fake_modem.h"

#include <cerrno>

namespace modemsim {

FakeModem::FakeModem(Model model, std::string device)
    : link_(std::make_shared<platform::FakeSerialLink>(std::move(device))) {
    platform::FakeSerialLink* link = link_.get();
    // The callbacks hold a raw pointer to the link; link_ is declared before sim_, so it is
    // destroyed after it.
    sim_ = std::make_unique<ModemSim>(std::move(model), [link] { return link->NowMs(); });
    sim_->SetWakeUp([link] { link->Poke(); });
    lines_ = sim_->StatusLines();
    link_->SetModemLines(lines_);
    link_->SetPeer(this);
}

FakeModem::~FakeModem() {
    // Link() shares ownership, so the link may outlive this object and must lose its pointer to
    // it.
    link_->SetPeer(nullptr);
    sim_->SetWakeUp({});
}

void FakeModem::OnBytes(platform::FakeSerialLink&, std::span<const uint8_t> bytes) {
    sim_->Receive(bytes);
    sim_->Advance();
    PassOn();
}

void FakeModem::OnSignals(platform::FakeSerialLink&, const platform::FakeSignals& signals) {
    sim_->SetSignals(signals.dtr, signals.rts, signals.brk);
    PassOn();
}

void FakeModem::OnSettings(platform::FakeSerialLink&, const platform::SerialSettings& settings) {
    sim_->SetDteSpeed(settings.speed);
}

void FakeModem::OnTime(platform::FakeSerialLink&) {
    sim_->Advance();
    PassOn();
}

int64_t FakeModem::NextWakeMs() { return sim_->NextEventMs(); }

void FakeModem::PassOn() {
    if (vanished_) return;
    std::string out = sim_->TakeOutput();
    // Output goes out before the line changes and the disappearance, so last words still arrive.
    if (!out.empty()) link_->Deliver(out);
    uint32_t lines = sim_->StatusLines();
    if (lines != lines_) {
        lines_ = lines;
        link_->SetModemLines(lines);
    }
    if (sim_->Vanished()) {
        vanished_ = true;
        link_->Vanish(-EIO);
    }
}

}  // namespace modemsim

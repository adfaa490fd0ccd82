#include "kxdrv32/core/modem/line_fax_port.h"

#include <algorithm>
#include <string>

#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/modem/modem_commands.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/settings/engine_log.h"

// The modem layer's results are the fax layer's port codes (-2, -6, -9999); a failed port keeps
// its own code, so a session it ends carries result 21.
static_assert(kModemOutputTimeout == fax::kPortOutputTimeout && kModemTimeout == fax::kPortTimeout &&
              kModemAborted == fax::kPortAbort && kModemPortError == fax::kPortFailed);

int LineFaxPort::ReadByte(int ticks) { return ModemReadByte(ctx_, ticks); }

int LineFaxPort::WriteBytes(std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const size_t room = static_cast<size_t>(kModemSlotBytes - ctx_->modem.queuedCount);
    const size_t take = std::min(bytes.size(), room);
    if (int rc = ModemSendData(ctx_, bytes.data(), static_cast<int>(take)); rc != 0) return rc;
    bytes = bytes.subspan(take);
  }
  return 0;
}

int LineFaxPort::SendCommand(std::string_view text) { return ModemSendCommand(ctx_, std::string(text).c_str()); }

// The fax layer's lines carry no line ends: an echo ("ATE0\r" before the modem's own "\r\n")
// loses its CR too.
int LineFaxPort::ReadResponse(int ticks, std::string& line) {
  int rc = ReadModemResponse(ctx_, ticks);
  line = ctx_->modem.responseLine;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return rc;
}

int LineFaxPort::Sleep(int ms) { return ModemGuardDelay(ctx_, ms); }

uint32_t LineFaxPort::Ticks() { return ModemTickCount(); }

// XON and XOFF are flow control while the line sends with software flow control, and data while
// it receives.
int LineFaxPort::SetFlowMode(bool sending) {
  const ModemState& m = ctx_->modem;
  const bool hardware = (m.flowControlMode & 0x2) != 0;
  int rc = ModemSetPortSpeed(ctx_, static_cast<int>(m.portSettings.speed), sending && !hardware, hardware);
  if (rc == kModemAborted) return fax::kPortAbort;
  return rc == 0 ? 0 : fax::kPortErrorAnswer;
}

void LineFaxPort::PurgeInput() { PurgeModemInput(ctx_); }

void LineFaxPort::PurgeOutput() { PurgeModemOutput(ctx_); }

uint32_t LineFaxPort::BytesWritten() { return ctx_->modem.bytesSent; }

void LineFaxPort::SetLineRate(int bitsPerSecond) { SetModemLineRate(ctx_, bitsPerSecond); }

void LineFaxPort::HandleDleEvent(int code) { ::HandleDleEvent(ctx_, code); }

void LineFaxPort::Log(std::string_view text) { LogText(ctx_, text); }

void LineFaxPort::LogBytes(bool sent, std::span<const uint8_t> bytes) {
  LogLine(ctx_, kLogHex, sent ? kLogToModem : kLogFromModem, static_cast<int>(bytes.size()), bytes.data());
}

// Opening, setting up and closing a line's port.
#include "kxdrv32/core/modem/modem_port.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/line_window.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "platform/serial/com_ports.h"

namespace {

// Opens, configures and closes the serial port through which a line talks to its modem.
// OpenModemPort picks a COM or a TAPI port; ModemState::port then points at the one in use, while
// comPort or tapiPort owns it. portSettings caches what the driver was last told or last reported,
// and ModemSetPortSpeed decides from that cache whether the port must be touched. An open port is
// reused whatever number is asked for, so CloseModemPort has to run before another COM port can be
// opened.
constexpr const char* kDefaultResetString = "AT&F E0 V1 Q0 &D2 S0=0";

void LogSpeed(LineContext* ctx, const char* what) {
  const platform::SerialSettings& s = ctx->modem.portSettings;
  ModemLogf(ctx, kLogEngine, "%s CRate=%u, FXon=%d, FCts=%d", what, s.speed, s.xonOutput ? 1 : 0, s.ctsFlow ? 1 : 0);
}

struct PortSetup {
  int32_t speed;
  int32_t flowControl;
  bool resetSpeedAsTapi;
  std::string device;
};

// Copies the values, the device string included, while settingsLock is held, so the slow work of
// opening runs without the lock. A reset speed of 0 or below becomes 2400.
PortSetup ReadPortSetup(LineContext* ctx) {
  std::lock_guard lock(ctx->settingsLock);
  const LineSettings& s = ctx->settings;
  return {s.resetSpeed > 0 ? s.resetSpeed : 2400, s.effectiveFlowControl, s.resetSpeedAsTapi != 0, s.comDevice};
}

// The port's settings as the engine runs every modem: 8 data bits, no software flow control on
// input or output, CTS flow control as the line's flow-control mode says; parity and stop bits
// as the port had them.
void PrepareSettings(ModemState& m) {
  m.portSettings.xonInput = false;
  m.portSettings.xonOutput = false;
  m.portSettings.dataBits = 8;
  // Only bit 0x2 counts: mode 3 turns CTS flow control on, mode 1 leaves it off.
  m.portSettings.ctsFlow = (m.flowControlMode & 0x2) != 0;
  m.portSettings.xonChar = kXon;
  m.portSettings.xoffChar = kXoff;
}

}  // namespace

bool ModemFullProtocol(LineContext* ctx) {
  std::lock_guard lock(ctx->settingsLock);
  return (ctx->settings.fullProtocol & 0x2) != 0;
}

void SetModemLamp(LineContext* ctx, uint32_t lamp, bool on) {
  if (!ctx->statusRecord) return;
  if (on)
    ctx->statusRecord->lamps |= lamp;
  else
    ctx->statusRecord->lamps &= ~lamp;
}

int ModemPortFailed(LineContext* ctx, int error) {
  // A repeated error is logged once; opening a COM port sets lastPortError back to 0, so the same
  // error is then logged again.
  if (error != ctx->modem.lastPortError) {
    ctx->modem.lastPortError = error;
    ModemLogf(ctx, kLogEngine, "Port error: %s", platform::SerialErrorText(error).c_str());
  }
  return kModemPortError;
}

void PurgeModemInput(LineContext* ctx) {
  ModemState& m = ctx->modem;
  if (m.port) m.port->Purge(true, false);
  // Bytes already fetched into readBuffer are out of the driver's reach, so they are dropped here
  // as well.
  m.readPosition = m.readCount = 0;
}

void PurgeModemOutput(LineContext* ctx) {
  ModemState& m = ctx->modem;
  if (m.port) m.port->Purge(false, true);
  // Without this, a half-filled slot would still go out with the next write.
  m.queuedCount = 0;
}

void PurgeModemPort(LineContext* ctx) {
  ModemState& m = ctx->modem;
  if (m.port) m.port->Purge(true, true);
  m.readPosition = m.readCount = 0;
}

int OpenModemPort(LineContext* ctx, int portNumber) {
  if (ModemDemoLine(ctx)) return kModemOk;
  ModemState& m = ctx->modem;
  m.portNumber = portNumber;
  const PortSetup setup = ReadPortSetup(ctx);
  const bool tapi = portNumber == 0;

  // A TAPI port that is already there wins over portNumber; an open COM port is likewise kept, and
  // both go through the setup below again.
  if (m.tapiPort) {
    m.port = m.tapiPort.get();
  } else if (tapi) {
    if (!gModemCalls.openTapiPort) {
      LogText(ctx, "TAPI is not available");
      ctx->resultDetail = kDetailTapiLineAbsent;
      return kPortOpenFailed;
    }
    // A result of 0 is not enough: the callback must also have filled tapiPort, which is used
    // right after.
    if (gModemCalls.openTapiPort(ctx) != 0 || !m.tapiPort) return kPortOpenFailed;
    m.port = m.tapiPort.get();
  } else if (!m.port) {
    m.resetString = kDefaultResetString;
    // The line's settings name the device behind its COM port number; it is set and opened in one
    // step, so another line naming another device for the same number cannot come in between.
    const bool named = !setup.device.empty() && setup.device.front() == '/';
    // A device text without a leading '/' is only logged; the port is then opened by its number,
    // as with an empty text.
    if (!setup.device.empty() && !named)
      ModemLogf(ctx, kLogEngine, "COM%d: device \"%s\" is not a device path", portNumber, setup.device.c_str());
    int error = 0;
    m.comPort = named ? platform::OpenComPort(portNumber, setup.device, &error) : platform::OpenComPort(portNumber, &error);
    if (!m.comPort) {
      ModemLogf(ctx, kLogEngine, "COM%d (%s): %s", portNumber,
                named ? setup.device.c_str() : platform::ComPortDevice(portNumber).c_str(),
           platform::SerialErrorText(error).c_str());
      ctx->resultDetail = kDetailPortNotOpened;
      return kPortOpenFailed;
    }
    m.port = m.comPort.get();
    // Set only on a fresh opening, so a reused port keeps the speed and flow-control mode it had.
    m.portSpeed = setup.speed;
    m.flowControlMode = setup.flowControl;
    m.lastPortError = 0;
    ModemLogf(ctx, kLogEngine, "COM%d (%s)", portNumber, std::string(m.port->Device()).c_str());
  }

  // The byte reader lends the port the request breaker for its own waits alone.
  m.portWaitsBreak = m.port->SetWaitBreaker(&ctx->requestWord.Breaker());
  // The breaker was set just to learn whether this port accepts one; portWaitsBreak keeps the
  // answer.
  m.port->SetWaitBreaker(nullptr);

  // The queues are the driver's own; the engine counts with the largest it uses.
  m.inQueueSize = m.outQueueSize = kModemMaxQueue;
  const bool full = ModemFullProtocol(ctx);
  if (full) ModemLogf(ctx, kLogEngine, "InQS=%d OutQS=%d %d", m.inQueueSize, m.outQueueSize, 1);

  // The bytes that came with a TAPI call whose rings were counted belong to the call.
  if (!(tapi && ctx->ringCount > 0)) PurgeModemPort(ctx);

  // Reading comes before PrepareSettings because parity and stop bits are carried over from the
  // port. Errors are negative and logged positive, so -5 appears as CommErr=5.
  if (int rc = m.port->ReadSettings(&m.portSettings); rc < 0) {
    if (full) ModemLogf(ctx, kLogEngine, "CommErr=%d", -rc);
    ctx->resultDetail = kDetailPortSettingsRejected;
    return kPortOpenFailed;
  }
  PrepareSettings(m);
  // With resetSpeedAsTapi the TAPI port's own speed is adopted: a port reporting 115200 makes
  // portSpeed 115200. Otherwise portSpeed is imposed on the port, or the reset speed while
  // portSpeed is still 0.
  if (tapi && setup.resetSpeedAsTapi)
    m.portSpeed = static_cast<int32_t>(m.portSettings.speed);
  else
    m.portSettings.speed = static_cast<uint32_t>(m.portSpeed > 0 ? m.portSpeed : setup.speed);
  if (full) {
    ModemLogf(ctx, kLogEngine, "DCB: fInX=%d XonL=%d XoffL=%d fOutX=%d fOutxCtsFlow=%d BRate=%u fDtrCtrl=%d fRtsCtrl=%d", 0,
         m.inQueueSize / 2, 10, 0, m.portSettings.ctsFlow ? 1 : 0, m.portSettings.speed, 1,
         m.portSettings.ctsFlow ? 2 : 1);
  }
  if (int rc = m.port->Configure(m.portSettings); rc < 0) {
    if (full) ModemLogf(ctx, kLogEngine, "CommErr=%d", -rc);
    ctx->resultDetail = kDetailPortSettingsRejected;
    return kPortOpenFailed;
  }
  if (!tapi) {
    SetPortSignal(ctx, kSetDtr);
    SetPortSignal(ctx, kSetRts);
  }
  // Reads back what the driver really took, since later speed changes are compared with
  // portSettings.
  m.port->ReadSettings(&m.portSettings);
  if (full) LogSpeed(ctx, "Returned:");
  return kModemOk;
}

void CloseModemPort(LineContext* ctx) {
  ModemState& m = ctx->modem;
  // Only a COM port drops its signals, and it must do so while m.port is still set, because
  // SetPortSignal does nothing without a port.
  if (m.port && m.port == m.comPort.get()) {
    SetPortSignal(ctx, kClearDtr);
    SetPortSignal(ctx, kClearRts);
  }
  // The plain pointer is cleared before its owner is released, so it never points at a destroyed
  // port.
  m.port = nullptr;
  m.portWaitsBreak = false;
  m.comPort.reset();
  m.tapiPort.reset();
  m.readPosition = m.readCount = 0;
  m.queuedCount = 0;
}

int ModemSetPortSpeed(LineContext* ctx, int speed, int xon, int cts) {
  if (ModemDemoLine(ctx)) return kModemOk;
  ModemState& m = ctx->modem;
  if (!m.port) return 1;
  const int current = static_cast<int>(m.portSettings.speed);
  // With the lock on and the port at 19200, a request for 9600 becomes 19200, while 38400 passes
  // unchanged. Flow control may still change.
  if (m.speedLock && speed <= current) speed = current;
  if (speed == current && m.portSettings.xonOutput == (xon != 0) && m.portSettings.ctsFlow == (cts != 0))
    return kModemOk;

  // Writes the request into portSettings before the driver has agreed, which is why a refusal is
  // followed by ReadSettings.
  auto apply = [&] {
    m.portSettings.xonOutput = xon != 0;
    m.portSettings.ctsFlow = cts != 0;
    m.portSettings.speed = static_cast<uint32_t>(speed);
    return m.port->Configure(m.portSettings);
  };
  const bool full = ModemFullProtocol(ctx);
  if (full) LogSpeed(ctx, "Setting:");
  int rc = apply();
  if (rc == 0) return kModemOk;
  if (full) ModemLogf(ctx, kLogEngine, "CommErr=%d", -rc);
  // A refused change gets one more try, after a tick's pause, a purge of both directions and a
  // fresh read of the settings.
  if (SleepTicksOrHangUp(ctx, 1) == kModemAborted) return kModemAborted;
  PurgeModemPort(ctx);
  m.port->ReadSettings(&m.portSettings);
  if (apply() == 0) return kModemOk;
  // The cache goes back to the port's real state; otherwise the next call could take the refused
  // speed for the current one and return early.
  m.port->ReadSettings(&m.portSettings);
  ctx->resultDetail = kDetailPortSettingsRejected;
  return 1;
}

bool SetPortSignal(LineContext* ctx, int signal) {
  platform::SerialPort* port = ctx->modem.port;
  if (!port) return false;
  const bool dtr = signal == kSetDtr || signal == kClearDtr;
  const bool on = signal == kSetDtr || signal == kSetRts;
  // A code outside 3 to 6 is turned away here; without this test, 7 would count as clearing RTS.
  if (!dtr && signal != kSetRts && signal != kClearRts) return false;
  // The lamp follows only after the port has accepted the change, so a refusal leaves it as it
  // was.
  if ((dtr ? port->SetDtr(on) : port->SetRts(on)) != 0) return false;
  SetModemLamp(ctx, dtr ? kLampDtr : kLampRts, on);
  return true;
}

bool PortNeedsFullClose(LineContext* ctx) {
  std::string name = ctx->modem.tapiLineName;
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // plain char can give for bytes above 127.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  // Both fragments must occur, in either order and any letter case.
  return name.find("kelto") != std::string::npos && name.find("usb") != std::string::npos;
}

#include "kxdrv32/fax/port_relay.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <set>
#include <string>

#include "kxcore32/kxcore32.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/line_thread.h"
#include "kxdrv32/core/modem/modem_commands.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/settings/engine_log.h"

namespace fax {
namespace {

// The lines that hold a block now: a line serves one program at a time.
std::mutex gAttachedLock;
std::set<const LineContext*> gAttached;

constexpr const char kDataModeInit[] = "ATQ0V1E0&D2";
// What the program left in the transmit ring when it closed still goes out: at most a full ring.
constexpr int kLeavingTurns = (MM_FOSSIL_RING_CAPACITY + kRelayTurnBytes - 1) / kRelayTurnBytes;
// How long the bytes of a program that left may take to leave the port (ticks).
constexpr int kLeavingOutputTicks = 36;
// The port counts as quiet after this long without input; a modem that never falls quiet is left
// after this many such waits.
constexpr int kQuietMs = 250;
constexpr int kQuietRounds = 12;
// Port logging: the raw bytes of the port in the line's log.
constexpr int32_t kLogRawBytes = 0x40;

// The port's number, by which the program names the block: the line's COM port.
int PortNumberOf(const LineContext* ctx) {
  return ctx->modem.portNumber != 0 ? ctx->modem.portNumber : ctx->comPortInUse;
}

// One attached block, left when the relay ends however it ends.
class Relay {
 public:
  Relay(LineContext* ctx, uint32_t mapping) : ctx_(ctx), m_(ctx->modem), mapping_(mapping) {
    rawLog_ = (ReadSetting(ctx, [](const LineSettings& s) { return s.fullProtocol; }) & kLogRawBytes) != 0;
    // Long blocks of port bytes stay whole in the log.
    SetLogSharedPortMode(ctx, true);
  }
  ~Relay() {
    // An end the relay did not reach itself (an exception) is a stop for the program.
    Leave(ctx_->resultDetail != 0 ? ctx_->resultDetail.load() : kRelayStopped);
    SetLogSharedPortMode(ctx_, false);
  }
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  int Run();

 private:
  int SetUpModem();
  int Transmit(int limit, bool* moved);
  int Receive(bool* moved, bool* full);
  void SendWhatWasLeft();
  void DropProgramInput();
  // Ends the relay for the program: end code 0 (the program left) or the result detail.
  void Leave(int32_t endCode);
  void LogBytes(int level, const uint8_t* bytes, int count) {
    if (rawLog_ && count > 0) LogLine(ctx_, kLogHex, level, count, bytes);
  }

  LineContext* ctx_;
  ModemState& m_;
  uint32_t mapping_;
  bool rawLog_ = false;
  bool left_ = false;
};

int Relay::SetUpModem() {
  std::string init = kDataModeInit;
  // The line's flow-control command, written to have a class command follow it.
  std::string flow = (m_.flowControlMode & 0x2) ? m_.tapi.flowControlHard : m_.tapi.flowControlSoft;
  if (!flow.empty() && flow.back() == ';') flow.pop_back();
  init += flow;
  if (int rc = ModemCommandOk(ctx_, init.c_str()); rc != kModemOk) return rc;
  const std::string extra = ReadSetting(ctx_, [](const LineSettings& s) { return s.initString; });
  if (!extra.empty()) {
    LogText(ctx_, "Additional initialization string:");
    if (int rc = ModemCommandOk(ctx_, extra.c_str()); rc != kModemOk) return rc;
  }
  const int speed = m_.portSpeed > 0 ? m_.portSpeed : static_cast<int>(m_.portSettings.speed);
  return ModemSetPortSpeed(ctx_, speed, m_.flowControlMode & 0x1, m_.flowControlMode & 0x2);
}

// Moves what the program wrote, up to `limit` bytes, to the port.
int Relay::Transmit(int limit, bool* moved) {
  uint8_t* slot = m_.slots[static_cast<size_t>(m_.currentSlot)].data();
  const int count = FossilEngineTakeTransmit(mapping_, slot, limit);
  if (count <= 0) return kModemOk;
  *moved = true;
  LogBytes(kLogToModem, slot, count);
  return ModemWriteBuffer(ctx_, kRelayWriteTicks, count);
}

// Moves what the modem sent, as far as the program's ring has room, to the ring. `full` tells
// that the ring had no room: the port keeps the rest.
int Relay::Receive(bool* moved, bool* full) {
  int room = FossilEngineReceiveRoom(mapping_);
  *full = room <= 0;
  std::array<uint8_t, kModemReadBytes> input;
  while (room > 0) {
    int got = 0;
    int rc = kModemOk;
    while (got < std::min<int>(room, static_cast<int>(input.size()))) {
      rc = ModemReadByte(ctx_, 0);
      if (rc < 0) break;
      input[static_cast<size_t>(got++)] = static_cast<uint8_t>(rc);
    }
    if (got > 0) {
      *moved = true;
      LogBytes(kLogFromModem, input.data(), got);
      FossilEnginePutReceive(mapping_, input.data(), got);
      room -= got;
    }
    if (rc == kModemTimeout) return kModemOk;
    if (rc < 0) return rc;
  }
  return kModemOk;
}

void Relay::SendWhatWasLeft() {
  bool moved = true;
  for (int turn = 0; turn < kLeavingTurns && moved; ++turn) {
    moved = false;
    if (Transmit(kRelayTurnBytes, &moved) != kModemOk) return;
  }
  ModemWaitOutQueue(ctx_, kLeavingOutputTicks);
}

// Whatever the modem still says was meant for the program: its input is dropped until the port
// has been quiet for a moment, so that a late answer never reaches the line's next job.
void Relay::DropProgramInput() {
  PurgeModemInput(ctx_);
  if (!m_.port) return;
  for (int round = 0; round < kQuietRounds && m_.port->WaitReadable(kQuietMs) > 0; ++round) PurgeModemInput(ctx_);
}

void Relay::Leave(int32_t endCode) {
  if (left_) return;
  left_ = true;
  DropProgramInput();
  FossilEngineDetach(mapping_, endCode);
  std::lock_guard lock(gAttachedLock);
  gAttached.erase(ctx_);
}

int Relay::Run() {
  if (int rc = SetUpModem(); rc != kModemOk) {
    ctx_->resultDetail = rc == kModemAborted ? kRelayStopped : kDetailInitStringRefused;
    Leave(ctx_->resultDetail);
    return 1;
  }
  // The set-up's answers are the line's own; the program's bytes start here.
  PurgeModemPort(ctx_);
  FossilEngineReady(mapping_);
  LogText(ctx_, "The port is lent to a program");

  const int limit = std::min(kRelayTurnBytes, m_.outQueueSize > 0 ? m_.outQueueSize : kRelayTurnBytes);
  int result = kModemOk;
  for (;;) {
    bool moved = false;
    if ((result = Transmit(limit, &moved)) != kModemOk) break;
    if (ModemStopRequested(ctx_)) {
      result = 1;
      break;
    }
    if (!FossilEngineClientPresent(mapping_)) {
      SendWhatWasLeft();
      LogText(ctx_, "The program left the port");
      ctx_->resultDetail = 0;
      Leave(0);
      return 0;
    }
    bool full = false;
    if ((result = Receive(&moved, &full)) != kModemOk) break;
    if (int rc = m_.port->Queues(&m_.portStatus); rc < 0) {
      result = ModemPortFailed(ctx_, rc);
      break;
    }
    FossilEngineSetOutputQueued(mapping_, m_.portStatus.output > 0);
    if (!moved) {
      // Input ends the pause at once, unless the program's ring has no room for it.
      if (full)
        ModemSleepMs(kRelayIdleMs);
      else
        m_.port->WaitReadable(kRelayIdleMs);
    }
  }

  // A stop is 1 whether the loop saw it itself or a port wait was cut short by it.
  if (result == kModemAborted) result = 1;
  if (result == 1)
    ctx_->resultDetail = kRelayStopped;
  else if (result != kPortOpenFailed)
    ctx_->resultDetail = 20 - result;
  ModemLogf(ctx_, kLogEngine, "!! The port's relay ended (%d)", static_cast<int>(ctx_->resultDetail));
  Leave(ctx_->resultDetail);
  return result;
}

}  // namespace

int AttachFossilBlock(LineContext* ctx, uint32_t* mapping) {
  *mapping = 0;
  {
    std::lock_guard lock(gAttachedLock);
    if (!gAttached.insert(ctx).second) return MODEM_ERR_BUSY;
  }
  int error = FossilEngineAttach(PortNumberOf(ctx), mapping, nullptr);
  // A block that no program holds (one left from an earlier session) has nobody to serve.
  if (error == MODEM_OK && !FossilEngineClientPresent(*mapping)) {
    FossilEngineDetach(*mapping, 0);
    *mapping = 0;
    error = MODEM_ERR_ABSENT;
  }
  if (error != MODEM_OK) {
    std::lock_guard lock(gAttachedLock);
    gAttached.erase(ctx);
  }
  return error;
}

int RunFossilMode(LineContext* ctx) {
  if (ModemDemoLine(ctx) || !ctx->modem.port) {
    LogText(ctx, "!! The line has no port to lend");
    ctx->resultDetail = kDetailPortNotOpened;
    return 1;
  }
  uint32_t mapping = 0;
  if (int error = AttachFossilBlock(ctx, &mapping); error != MODEM_OK) {
    ModemLogf(ctx, kLogEngine, "!! The block of COM%d cannot be served (%d)", PortNumberOf(ctx), error);
    ctx->resultDetail = error;
    return 1;
  }
  Relay relay(ctx, mapping);
  return relay.Run();
}

void InstallPortRelayCalls() { gLineJobs.runFossilMode = &RunFossilMode; }

}  // namespace fax

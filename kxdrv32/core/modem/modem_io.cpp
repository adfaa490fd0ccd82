// Reading and writing the modem's byte stream.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/line_window.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "platform/clock/clock.h"

namespace {

// Waits on the port return as soon as it is ready, and wake once a tick to see a stop request.
constexpr int kStopCheckMs = static_cast<int>(platform::kEngineTickMs);
constexpr int kWritePollMs = kStopCheckMs;
constexpr int kBrokenWaitMs = 1000;
constexpr int kSlotWaitTicks = 72;
constexpr int kSendBytesLimit = 135;
constexpr int kPutByteLimit = 270;
constexpr int kPutByteEcmLimit = 1620;

// "More than `limit` ticks have passed".
bool Over(uint32_t start, int limit) { return !TicksRunning(start, limit + 1); }

// A write's time limit counts from the last byte the port took. A modem whose buffer is full
// holds the line's output with XOFF or CTS while that buffer goes out on the line, at 2400 bit/s
// for many seconds: that is a slow write, not a failed one. In a data stream of known rate the
// limit counts from the end of the line time of what the modem took, if that is later: a modem
// with a large buffer holds off longer than the limit. Only a port that takes nothing for the
// whole limit, with nothing left to send, has stopped.
class OutputProgress {
 public:
  explicit OutputProgress(LineContext* ctx) : ctx_(ctx), start_(ModemTickCount()) { Look(); }
  // More than `limit` ticks without a byte taken; the queue is read once more to see.
  bool Stalled(int limit) {
    if (Look()) return false;
    uint32_t from = start_;
    if (const uint32_t busyUntil = LineBusyUntil(); static_cast<int32_t>(busyUntil - from) > 0) from = busyUntil;
    return static_cast<int32_t>(ModemTickCount() - from) > limit;
  }

 private:
  // True when the port's output queue went down since the last look.
  bool Look() {
    ModemState& m = ctx_->modem;
    if (m.port->Queues(&m.portStatus) < 0) return false;
    const uint32_t queued = m.portStatus.output;
    const bool moved = queued < queued_;
    queued_ = queued;
    if (moved) start_ = ModemTickCount();
    return moved;
  }

  // The tick at which the modem is done sending what it took of the data stream (the last
  // progress when no stream is open).
  uint32_t LineBusyUntil() const {
    const ModemState& m = ctx_->modem;
    const ModemState::LineTime& t = m.lineTime;
    if (t.bitRate <= 0) return start_;
    const uint32_t handed = m.bytesSent - t.startBytes;
    const uint32_t taken = handed - std::min(m.portStatus.output, handed);
    const uint64_t lineMs = uint64_t{taken} * 8 * 1000 / static_cast<uint64_t>(t.bitRate);
    return t.startTick + static_cast<uint32_t>(lineMs / platform::kEngineTickMs) + 1;
  }

  LineContext* ctx_;
  uint32_t start_;
  uint32_t queued_ = UINT32_MAX;
};

// The demo line has no modem: its bytes only pace the simulated session.
int DemoPace(LineContext* ctx, int bytes) {
  ModemState& m = ctx->modem;
  m.demoCount += bytes;
  if (m.demoCount > m.demoBytesPerPause) {
    m.demoCount = 0;
    SetModemLamp(ctx, kLampTransmit, false);
    if (SleepTicks(ctx, 2) == kModemAborted) return kModemAborted;
  }
  SetModemLamp(ctx, kLampTransmit, true);
  return kModemOk;
}

bool WriteDone(int rc) { return rc == 1 || rc == -ECANCELED; }

// Whether input waits, the port asked at most once a millisecond: data bytes are queued far
// faster than events can come, and a system call for each would cost more than the byte.
bool InputPending(LineContext* ctx) {
  ModemState& m = ctx->modem;
  if (m.readPosition < m.readCount) return true;
  if (!m.port) return false;
  const uint32_t now = platform::TickCount();
  if (now != m.inputCheckMs || !m.inputChecked) {
    m.inputChecked = true;
    m.inputCheckMs = now;
    m.inputSeen = m.port->WaitReadable(0) == 1;
  }
  return m.inputSeen;
}

int PollVoiceEvents(LineContext* ctx, int flags) {
  return gModemCalls.pollVoiceEvents ? gModemCalls.pollVoiceEvents(ctx, flags) : 0;
}

// Waits for the write of the slot about to be filled next, keeping the abort rule, handing pending
// input to the voice-event reader, and ending `limit` ticks after `start`.
int WaitForCurrentSlot(LineContext* ctx, int flags, OutputProgress& progress, int limit) {
  ModemState& m = ctx->modem;
  for (;;) {
    int rc = m.port->WaitWrite(m.currentSlot, kWritePollMs);
    if (WriteDone(rc)) return kModemOk;
    if (rc < 0) return ModemPortFailed(ctx, rc);
    if (ModemStopRequested(ctx)) return ModemAbort(ctx, true);
    if (InputPending(ctx)) {
      if (int events = PollVoiceEvents(ctx, flags)) return events;
    }
    if (progress.Stalled(limit)) return kModemOutputTimeout;
  }
}

}  // namespace

int ModemReadByte(LineContext* ctx, int timeout) {
  ModemState& m = ctx->modem;
  if (ModemDemoLine(ctx)) {
    if (DemoPace(ctx, 1) == kModemAborted) return kModemAborted;
    if (!m.demoEndOfData) return 0;
    return (m.demoCount & 1) ? kDle : kEtx;
  }
  if (ModemStopRequested(ctx)) return ModemAbort(ctx, true);
  if (m.readPosition < m.readCount) return m.readBuffer[m.readPosition++];
  if (!m.port) return ModemPortFailed(ctx, -EBADF);

  m.readPosition = m.readCount = 0;
  // One call waits for the bytes and takes them: the port's wait ends the moment bytes come or a
  // request does, where the port's waits can break; otherwise, and while aborts are held off, it
  // wakes once a tick to look for a request. A broken wait still looks once a second.
  const uint32_t start = ModemTickCount();
  const uint32_t endMs = (start + static_cast<uint32_t>(timeout)) * platform::kEngineTickMs;
  for (;;) {
    const bool breaks = m.portWaitsBreak && ctx->noAbort == 0;
    const int32_t leftMs = static_cast<int32_t>(endMs - platform::TickCount());
    const int waitMs = timeout == 0 ? 0 : std::clamp(leftMs, 1, breaks ? kBrokenWaitMs : kStopCheckMs);
    if (breaks) m.port->SetWaitBreaker(&ctx->requestWord.Breaker());
    int got = m.port->Read(m.readBuffer, waitMs);
    if (breaks) m.port->SetWaitBreaker(nullptr);
    if (got < 0) return ModemPortFailed(ctx, got);
    if (got > 0) {
      m.readCount = got;
      break;
    }
    if (timeout == 0 || !TicksRunning(start, timeout)) return kModemTimeout;
    if (ModemStopRequested(ctx)) return ModemAbort(ctx, true);
    if (breaks) ctx->requestWord.Rearm();
  }
  m.lastPortError = 0;
  SetModemLamp(ctx, kLampReceive, true);
  m.bytesReceived += static_cast<uint32_t>(m.readCount);
  return m.readBuffer[m.readPosition++];
}

int ModemWriteBuffer(LineContext* ctx, int limit, int length) {
  if (length <= 0) return kModemOk;
  if (ModemDemoLine(ctx)) return DemoPace(ctx, length);
  ModemState& m = ctx->modem;
  if (!m.port) return ModemPortFailed(ctx, -EBADF);
  const int slot = m.currentSlot;

  // The slot's previous write must be done first: a slot still being written is never refilled.
  OutputProgress progress(ctx);
  for (;;) {
    int rc = m.port->WaitWrite(slot, kWritePollMs);
    if (WriteDone(rc)) break;
    if (rc < 0) return ModemPortFailed(ctx, rc);
    if (ModemStopRequested(ctx)) return ModemAbort(ctx, true);
    if (progress.Stalled(std::max(limit, kSlotWaitTicks))) {
      ModemLogf(ctx, kLogEngine, "Output slot %d still busy", slot);
      return kModemOutputTimeout;
    }
  }

  for (;;) {
    if (int rc = m.port->Queues(&m.portStatus); rc < 0) return ModemPortFailed(ctx, rc);
    if (static_cast<int64_t>(m.portStatus.output) + length < m.outQueueSize) break;
    // The other slot's write is what fills the queue: its end is the room waited for.
    int rc = m.port->WaitWrite(slot ^ 1, 2 * platform::kEngineTickMs);
    if (rc < 0 && rc != -ECANCELED) return ModemPortFailed(ctx, rc);
    if (rc != 0 && SleepTicksOrHangUp(ctx, 2) == kModemAborted) return kModemAborted;
    if (ModemStopRequested(ctx)) return ModemAbort(ctx, true);
    if (limit == 0 || progress.Stalled(limit)) return kModemOutputTimeout;
  }

  if (int rc = m.port->StartWrite(slot, std::span<const uint8_t>(m.slots[slot].data(), static_cast<size_t>(length)));
      rc < 0)
    return ModemPortFailed(ctx, rc);
  SetModemLamp(ctx, kLampTransmit, true);
  m.currentSlot ^= 1;
  m.bytesSent += static_cast<uint32_t>(length);
  m.queuedCount = 0;

  // Double buffering: the slot written before this one must be out before it is filled again.
  const int previous = m.currentSlot;
  if (limit == 0) {
    int rc = m.port->WaitWrite(previous, 0);
    if (rc == 0) return kModemTimeout;
    return WriteDone(rc) ? kModemOk : ModemPortFailed(ctx, rc);
  }
  for (;;) {
    int rc = m.port->WaitWrite(previous, kWritePollMs);
    if (WriteDone(rc)) return kModemOk;
    if (rc < 0) return ModemPortFailed(ctx, rc);
    if (ModemStopRequested(ctx)) return ModemAbort(ctx, true);
    if (progress.Stalled(limit)) return kModemOutputTimeout;
  }
}

namespace {

// Copies the bytes after those queued in the current slot and writes the slot.
int SendThroughSlot(LineContext* ctx, const void* bytes, int length, int limit) {
  ModemState& m = ctx->modem;
  if (length < 0 || m.queuedCount + length > kModemSlotBytes) {
    ModemLogf(ctx, kLogEngine, "Out: %d bytes do not fit the output slot", length);
    return kModemOutputTimeout;
  }
  std::memcpy(m.slots[m.currentSlot].data() + m.queuedCount, bytes, static_cast<size_t>(length));
  return ModemWriteBuffer(ctx, limit, m.queuedCount + length);
}

}  // namespace

int ModemSendBytes(LineContext* ctx, const void* bytes, int length) {
  return SendThroughSlot(ctx, bytes, length, kSendBytesLimit);
}

int ModemSendData(LineContext* ctx, const void* bytes, int length) {
  return SendThroughSlot(ctx, bytes, length, ctx->modem.ecmSession ? kPutByteEcmLimit : kPutByteLimit);
}

void ResetModemChunk(LineContext* ctx) { ctx->modem.chunkSize = kModemFirstChunk; }

void SetModemLineRate(LineContext* ctx, int bitRate) {
  ModemState& m = ctx->modem;
  m.lineTime.bitRate = std::max(bitRate, 0);
  m.lineTime.startTick = ModemTickCount();
  m.lineTime.startBytes = m.bytesSent;
}

int ModemPutByte(LineContext* ctx, int byte, int flags) {
  if (ModemDemoLine(ctx)) return DemoPace(ctx, 1);
  ModemState& m = ctx->modem;
  if (!m.port) return ModemPortFailed(ctx, -EBADF);
  const int limit = m.ecmSession ? kPutByteEcmLimit : kPutByteLimit;
  auto& slot = m.slots[m.currentSlot];
  slot[m.queuedCount++] = static_cast<uint8_t>(byte);
  if (byte == kDle) slot[m.queuedCount++] = kDle;

  if (m.queuedCount < m.chunkSize) {
    if (InputPending(ctx)) return PollVoiceEvents(ctx, flags);
    return kModemOk;
  }
  // The first bytes of a page leave at once, later ones in ever larger writes.
  if (m.chunkSize == kModemFirstChunk) std::copy_n(slot.begin(), kModemFirstChunk, m.firstChunk.begin());
  m.chunkSize = std::min(m.chunkSize * 2, kModemMaxChunk);

  int result = kModemOk;
  OutputProgress progress(ctx);
  for (;;) {
    if (progress.Stalled(limit)) {
      result = kModemOutputTimeout;
      break;
    }
    if (InputPending(ctx)) {
      if ((result = PollVoiceEvents(ctx, flags)) != 0) break;
    }
    result = ModemWriteBuffer(ctx, 0, m.queuedCount);
    if (result == kModemOutputTimeout) continue;
    if (result == kModemTimeout) result = WaitForCurrentSlot(ctx, flags, progress, limit);
    break;
  }
  m.queuedCount = 0;
  return result;
}

int ModemWaitOutQueue(LineContext* ctx, int limit) {
  if (ModemDemoLine(ctx)) return kModemOk;
  ModemState& m = ctx->modem;
  if (!m.port) return ModemPortFailed(ctx, -EBADF);
  if (ModemFullProtocol(ctx)) LogText(ctx, "Waiting for OutQue");
  const uint32_t start = ModemTickCount();
  for (;;) {
    if (int rc = m.port->Queues(&m.portStatus); rc < 0) return ModemPortFailed(ctx, rc);
    if (m.portStatus.output == 0) return kModemOk;
    if (SleepTicksOrHangUp(ctx, 2) == kModemAborted) return kModemAborted;
    if (Over(start, limit)) return kModemOutputTimeout;
  }
}

int BeginModemExchange() { return 0; }
int EndModemExchange() { return 0; }

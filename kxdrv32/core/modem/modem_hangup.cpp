// The hang-up: out of data, fax or voice mode, on hook, and back to the line's speed and reset,
// whatever the modem was doing and at whatever speed it listens.
#include <cstring>
#include <string>
#include <string_view>

#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/modem/modem_commands.h"
#include "kxdrv32/core/modem/modem_detect.h"
#include "kxdrv32/core/modem/modem_init.h"
#include "kxdrv32/core/modem/modem_port.h"
#include "kxdrv32/core/settings/engine_log.h"

namespace {

constexpr uint8_t kEndOfData[] = {0xFF, kXoff, 0x00, kDle, kEtx};
constexpr uint8_t kNulEndOfData[] = {0x00, kDle, kEtx};
constexpr uint8_t kDleEot[] = {kDle, 0x04};
constexpr int kFallbackSpeeds[] = {115200, 57600, 38400};
constexpr int kLastFallbackSpeed = 19200;
constexpr std::string_view kTransmitMarker = "Передача";


int Send(LineContext* ctx, const uint8_t* bytes, int length) { return ModemSendBytes(ctx, bytes, length); }

bool Answered(LineContext* ctx) { return ResponseIs(ctx, "OK") || ResponseIs(ctx, "VCON"); }

// The last command left the modem sending or receiving data: it needs the end-of-data bytes.
bool InDataMode(const char* lastCommand) {
  std::string_view c(lastCommand);
  return c == "ATA" || c == "AT+FTH=3" || c.substr(0, 6) == "AT+FTM" || c == kTransmitMarker;
}

// A command whose answer may come after its echo; true when the answer was "OK".
bool AskOk(LineContext* ctx, const char* command, int ticks) {
  return ModemAsk(ctx, command, ticks, false) == kModemOk && ResponseIs(ctx, "OK");
}

// The modem did not answer "ATH0": it may listen at another speed. Each speed gets the end of a
// data or voice stream and a look for its answer.
void FindModemSpeed(LineContext* ctx) {
  ModemState& m = ctx->modem;
  const bool cts = m.portSettings.ctsFlow;
  auto tryAt = [&](const uint8_t* bytes, int length) {
    if (Send(ctx, bytes, length) != kModemOk) return false;
    return ReadModemResponse(ctx, 36) == kModemOk && Answered(ctx);
  };
  if (tryAt(kNulEndOfData, sizeof kNulEndOfData) || m.speedLock) return;
  for (int speed : kFallbackSpeeds) {
    ModemSetPortSpeed(ctx, speed, 0, cts);
    if (tryAt(kNulEndOfData, sizeof kNulEndOfData)) return;
  }
  ModemSetPortSpeed(ctx, kLastFallbackSpeed, 0, cts);
  tryAt(kEndOfData, sizeof kEndOfData);
}

// Out of the call and back to a reset modem; false when the call is to stay up.
bool HangUpModem(LineContext* ctx) {
  ModemState& m = ctx->modem;
  LogText(ctx, "Break");
  m.queuedCount = 0;
  ctx->waitingFlag = 0;
  m.ecmSession = 0;
  PurgeModemPort(ctx);
  if (m.v34Mode) {
    Send(ctx, kDleEot, sizeof kDleEot);
    ReadModemResponse(ctx, 3);
  }

  bool breakNow = false;
  if (ctx->voiceStateWord) {
    if (gModemCalls.leaveVoiceMode && gModemCalls.leaveVoiceMode(ctx) != 0) {
      breakNow = true;
    } else {
      ReadModemResponse(ctx, 54);
      SleepTicks(ctx, 4);
    }
  } else if (InDataMode(m.lastCommand)) {
    SleepTicks(ctx, 2);
    if (Send(ctx, kEndOfData, sizeof kEndOfData) != kModemOk) {
      breakNow = true;
    } else {
      ReadModemResponse(ctx, 162);
      ReadModemResponse(ctx, 4);
    }
  }

  if (!breakNow) {
    if (ModemCommand(ctx, "AT") != kModemOk) {
      breakNow = true;
    } else {
      if (ReadModemResponse(ctx, 36) != kModemOk || !ResponseIs(ctx, "OK")) ReadModemResponse(ctx, 9);
      SleepTicks(ctx, 2);
    }
  }

  if (!breakNow) {
    // Modes that only wanted the modem back in command mode keep the call.
    if (m.setup.escapeOnly == 1) {
      m.setup.escapeOnly = 2;
      ctx->noAbort = 0;
      return false;
    }
    const LineRecord* r = ctx->statusRecord;
    if (ctx->faxSession.FaxClassInUse == kClass1 && ctx->threadMode >= 1 && ctx->threadMode <= 4 && r &&
        (r->flags & kRecordFlagConfirmBreak)) {
      if (ctx->requestWord != kRequestLineClosing) ctx->requestWord = kRequestNone;
      ctx->noAbort = 0;
      return false;
    }
  }

  bool onHook = false, ready = false;
  if (!breakNow) {
    SetStatusText(ctx, "Сброс");
    const bool gsm = m.setup.gsmTerminal || ctx->chipCodeInUse == kChipGsm;
    if (gsm && ctx->session.resultCode == kDetailCallMissed) {
      onHook = true;
    } else {
      PurgeModemInput(ctx);
      if (gsm) AskOk(ctx, "AT+CHUP", 72);
      onHook = AskOk(ctx, "ATH0", 72);
      m.voiceEventsOn = 0;
    }
    if (onHook) {
      ready = AskOk(ctx, "AT+FCLASS=0", 54);
      if (ready) m.setup.readyMark = kReadyAfterHangUp;
    } else {
      FindModemSpeed(ctx);
    }
  }

  if (!ready) {
    if (!onHook || breakNow) ModemBreakReset(ctx);
    PurgeModemInput(ctx);
    if (AskOk(ctx, "AT+FCLASS=0", 54))
      m.setup.readyMark = kReadyAfterHangUp;
    else
      ModemBreakReset(ctx);
    if (!onHook && !AskOk(ctx, "ATH0", 72) && !AskOk(ctx, "ATH0", 72)) ModemBreakReset(ctx);
  }

  ModemSetPortSpeed(ctx, m.portSpeed, 0, m.portSettings.ctsFlow);
  SleepTicks(ctx, 2);
  if (ModemCommand(ctx, "AT") == kModemOk && (ReadModemResponse(ctx, 9) != kModemOk || !ResponseIs(ctx, "OK")))
    ReadModemResponse(ctx, 9);
  if (m.portNumber == 0 && (m.setup.gsmTerminal || ctx->chipCodeInUse == kChipGsm) &&
      ModemCommand(ctx, "AT+CRC=0;+CLIP=0") == kModemOk)
    ReadModemResponse(ctx, 54);
  const std::string reset = ctx->session.modemResetCommand.empty() ? "ATZ" : ctx->session.modemResetCommand;
  if (ModemCommand(ctx, reset.c_str()) == kModemOk && (ReadModemResponse(ctx, 108) != kModemOk || !ResponseIs(ctx, "OK")))
    ReadModemResponse(ctx, 18);
  return true;
}

}  // namespace

int ModemBreakReset(LineContext* ctx) {
  ModemState& m = ctx->modem;
  m.setup.lineBreakMark = 1;
  if (m.port) m.port->SetBreak(true);
  SleepTicks(ctx, 2);
  SetPortSignal(ctx, kClearDtr);
  SleepTicks(ctx, 3);
  SetPortSignal(ctx, kSetDtr);
  SleepTicks(ctx, 3);
  if (m.port) m.port->SetBreak(false);
  SleepTicks(ctx, 2);
  return kModemOk;
}

int ModemHangUp(LineContext* ctx) {
  ModemState& m = ctx->modem;
  m.logSuppressed = 0;
  char savedCommand[sizeof m.lastCommand];
  std::memcpy(savedCommand, m.lastCommand, sizeof savedCommand);
  if (!m.port || ModemDemoLine(ctx) || ctx->requestWord == kRequestAnswerNow || ctx->noAbort ||
      (m.tapi.callTransferState != 0 && ctx->requestWord == kRequestNone))
    return kModemOk;

  ctx->noAbort = 1;
  // A line that only waits for calls keeps its modem as it is unless the engine stops.
  if (ctx->waitingFlag == 1 && ctx->requestWord != kRequestLineClosing) return kModemOk;

  if (!HangUpModem(ctx)) return kModemOk;

  if (LineRecord* r = ctx->statusRecord) r->lineState = r->statusCode = 0;
  SetStatusText(ctx, "");
  std::memcpy(m.lastCommand, savedCommand, sizeof m.lastCommand);
  std::memset(m.responseLine, 0, sizeof m.responseLine);
  return kModemOk;
}

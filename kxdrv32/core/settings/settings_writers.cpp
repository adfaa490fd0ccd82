/*
 * Puts single settings back into the settings file, mostly under sections that end in the line
 * number, and tells the main program when the greeting or automatic reception changed. Values that
 * need a settings lock are copied out under it, and the file is written once the lock is released.
 * The line's lock and the engine's lock are taken one after the other here, not one inside the
 * other.
 */
#include "kxdrv32/core/settings/settings_writers.h"

#include <string>

#include "kxdrv32/core/engine_state.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/core/settings/message_names.h"
#include "kxdrv32/core/settings/settings_file.h"

WindowCalls gWindowCalls;

namespace {

std::string LineSection(std::string_view base, const LineContext* ctx) {
  return std::string(base) + std::to_string(ctx->lineNumber);
}

// Write failures change nothing the engine holds: the main program reads the file as it stands.
void Write(std::string_view section, std::string_view key, std::string_view value) {
  ProfileWrite(SettingsFilePath(), section, key, value);
}

void Write(std::string_view section, std::string_view key, int64_t value) {
  Write(section, key, std::to_string(value));
}

// Tells the main program that a setting of the line changed: through the line record when the
// engine runs as a service for a controller, else by a message to the main program's window,
// whose id counts only while its caption still starts with the product title.
void NotifySettingChanged(LineContext* ctx, int what, PendingNoticeKind notice, int autoReceive) {
  // The number in what goes to the window message and notice to the line record, so a caller
  // passes both and the mode decides which is used. autoReceive counts only with
  // kNoticeAutoReceive.
  LineRecord* record = ctx->statusRecord;
  if (!record) return;
  if (NoticesViaLineRecord()) {
    // The mirrored value is stored before the notice is set, so the notice does not come ahead of
    // its value in this code.
    if (notice == kNoticeAutoReceive)
      record->statusMirror[kMirrorAutoReceive] = static_cast<uint8_t>(autoReceive);
    record->pendingNotice = notice;
    return;
  }
  WindowId window = record->mainWindow;
  if (!window) return;
  std::string title;
  {
    std::lock_guard lock(gEngine.settingsLock);
    title = gEngine.settings.title;
  }
  // An unset caption call counts as a mismatch too. Clearing the id makes later notices stop at
  // the zero check above until a new id is put in the record.
  if (!gWindowCalls.captionStartsWith || !gWindowCalls.captionStartsWith(window, title)) {
    record->mainWindow = 0;
    return;
  }
  if (gWindowCalls.post) gWindowCalls.post(window, WM_ENGINE_SETTING_CHANGED, what, ctx->lineNumber);
}

}  // namespace

void SaveEnableFaxClass(LineContext* ctx) {
  Write(LineSection("MovraDrv", ctx), "EnableFaxClass", ctx->enableFaxClass);
}

void SaveModemLimitations(LineContext* ctx, uint32_t callerIdCount, std::string_view callerIdText,
                          uint32_t distinctiveRingCount, std::string_view distinctiveRingText) {
  // Count 3 with the text "1,2" becomes "3,1,2", and without the text just "3".
  auto value = [](uint32_t count, std::string_view text, bool withText) {
    std::string v = std::to_string(count);
    if (withText) {
      v += ',';
      v += text;
    }
    return v;
  };
  std::string section = LineSection("MovraDrv", ctx);
  // The caller id text needs a count of 2 or more, while the distinctive ring text below needs
  // only 1: count 1 with text "5" gives "1" here and "1,5" there.
  Write(section, "CallerIdLimitations",
        value(callerIdCount, callerIdText, !callerIdText.empty() && callerIdCount > 1));
  Write(section, "DistinctiveRingLimitations",
        value(distinctiveRingCount, distinctiveRingText,
              !distinctiveRingText.empty() && distinctiveRingCount != 0));
}

void SaveWindowPlacement(LineContext* ctx) {
  // A context numbered 0 or below writes nothing, so no section "MovraDrv0" is made here.
  if (ctx->lineNumber < 1) return;
  int32_t place[8];
  {
    // One lock covers the eight numbers, so the saved place is not a mix of two changes.
    std::lock_guard lock(ctx->settingsLock);
    const LineSettings& s = ctx->settings;
    int32_t values[8] = {s.x, s.y, s.dX, s.dY, s.tX, s.tY, s.tdX, s.tdY};
    std::copy(values, values + 8, place);
  }
  static constexpr const char* kKeys[8] = {"X", "Y", "dX", "dY", "tX", "tY", "tdX", "tdY"};
  std::string section = LineSection("MovraDrv", ctx);
  // Key and value are paired by index, so the two lists must keep the same order.
  for (int i = 0; i < 8; ++i) Write(section, kKeys[i], place[i]);
  SaveNextMessageNames(ctx);
}

void SaveNextMessageNames(LineContext* ctx) {
  // These calls come before the names are copied, so what they change in the settings is what
  // reaches the file.
  if (!IsMultiLine()) {
    NextFaxFileName(ctx);
    NextWavFileName(ctx);
  }
  std::string recFile, wavFile;
  {
    std::lock_guard lock(ctx->settingsLock);
    recFile = ctx->settings.recFile;
    wavFile = ctx->settings.wavFile;
  }
  int32_t format;
  {
    std::lock_guard lock(gEngine.settingsLock);
    format = gEngine.settings.inpFileNameFormat;
  }
  Write("Receive", "RecFile", recFile);
  Write("Receive", "WavFile", wavFile);
  Write("Receive", "RecordNumber", std::to_string(gEngine.recordNumber.load()));
  // The section has no line number, so lines share these keys. The voice counter is written only
  // when bit 0x80 of the format is set: 0x81 writes it, 0x01 does not.
  if (format & 0x80) Write("Receive", "WavRecordNumber", std::to_string(gEngine.wavRecordNumber.load()));
}

void SaveAnswerReply(LineContext* ctx) {
  std::string greeting;
  {
    std::lock_guard lock(ctx->settingsLock);
    greeting = ctx->settings.answRepl[0];
  }
  Write(LineSection("Voice", ctx), "AnswRepl", greeting);
  NotifySettingChanged(ctx, kSettingChangedGreeting, kNoticeAnswerReply, 0);
}

void SaveAutoReceive(LineContext* ctx) {
  if (ctx->lineNumber < 1) return;
  int autoReceive;
  {
    std::lock_guard lock(ctx->settingsLock);
    // Any nonzero value becomes 1, so the file and the notice carry the same 0 or 1.
    autoReceive = ctx->settings.autoReceive ? 1 : 0;
  }
  Write(LineSection("Receive", ctx), "AutoReceive", autoReceive ? "1" : "0");
  NotifySettingChanged(ctx, kSettingChangedAutoReceive, kNoticeAutoReceive, autoReceive);
  // The command is posted after the write, so a line that reads the file again because of it finds
  // the new value.
  if (gLineSetup.postCommand) gLineSetup.postCommand(ctx, kCommandApplySettings);
}

void SaveModemResetTime(LineContext* ctx) {
  int32_t now = static_cast<int32_t>(CurrentFullTime());
  {
    std::lock_guard lock(ctx->settingsLock);
    // Memory and file get the same number, taken once above.
    ctx->settings.usResetTime = now;
  }
  Write(LineSection("ModemFeatures", ctx), "USResetTime", now);
}

void SaveUsrOption(LineContext* ctx, uint32_t value) {
  Write(LineSection("ModemFeatures", ctx), "USROption", std::to_string(value));
}

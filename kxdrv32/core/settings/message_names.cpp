/*
 * Chooses the file for a new fax or voice message, and works out, logs and announces the rings
 * before a line answers. Both kinds of message go through NextName, which leaves the path in the
 * line's messageFilePath. With one line it steps on from the name kept in the settings; with
 * several, the lines draw numbers from the shared gEngine.recordNumber. Line settings are read
 * under settingsLock, which is released before the disk is searched or a sound is played.
 */
#include "kxdrv32/core/settings/message_names.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/session/session_end.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/file_helpers.h"

// Either call may be unset: without playAsync rings are silent, and without stop the new sound is
// simply started.
RingSoundCalls gRingSound;

namespace {

constexpr uint32_t kLastNumber = 9999999;
constexpr int kNever = 99;

// Only ever raises the counter. A failed exchange reloads current, so the loop ends as soon as
// another thread has stored an equal or higher number.
void RaiseCounter(uint32_t number) {
  uint32_t current = gEngine.recordNumber.load();
  while (number > current && !gEngine.recordNumber.compare_exchange_weak(current, number)) {
  }
}

// A name without a dot is kept whole, since substr then runs to the end. The extension brings its
// own dot.
std::string WithExtension(std::string_view name, std::string_view extension) {
  size_t dot = name.rfind('.');
  std::string result(name.substr(0, dot));
  result += extension;
  return result;
}

}  // namespace

// Keeps the given name if it is free; otherwise it keeps the first character and steps the seven
// digits after it, so a taken "f0000012.tif" leads to "f0000013.tif".
int NextNumberedName(std::string& name, const std::string& folder, std::string_view extension,
                     const std::function<bool(const std::string& candidate)>& taken) {
  name = WithExtension(name, extension);
  bool advanced = false;
  for (uint32_t steps = 0;; ++steps) {
    if (!taken(folder + name)) break;
    // Every number of the numbering has been tried.
    if (steps >= kLastNumber) return -1;
    uint32_t number = static_cast<uint32_t>(std::strtoul(name.substr(1, 7).c_str(), nullptr, 10));
    // After 9999999 the numbering goes on at 1; stepping never yields 0.
    if (number >= kLastNumber) number = 0;
    ++number;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%07u", number);
    name = name.substr(0, 1) + digits + std::string(extension);
    advanced = true;
  }
  if (advanced) RaiseCounter(static_cast<uint32_t>(std::strtoul(name.substr(1, 7).c_str(), nullptr, 10)));
  return 0;
}

namespace {

int NextName(LineContext* ctx, int kind) {
  std::string folder, name;
  {
    std::lock_guard lock(ctx->settingsLock);
    folder = ctx->settings.recPath;
    name = kind == kMessageFax ? ctx->settings.recFile : ctx->settings.wavFile;
  }
  // Such a path is used as it stands: no number is drawn and no check is made for an existing
  // file.
  if (kind == kMessageFax && !folder.empty() && folder.back() == '*') {
    folder.pop_back();
    ctx->messageFilePath = folder;
    return 0;
  }
  if (IsMultiLine()) {
    NextMessageFileNameMulti(ctx->messageFilePath, folder, kind);
    return 0;
  }
  // A fax number also counts as taken when only its PDF exists, so f0000012.pdf rules out
  // f0000012.tif.
  auto taken = [kind](const std::string& candidate) {
    return FileExists(candidate) || (kind == kMessageFax && FileExists(WithExtension(candidate, ".pdf")));
  };
  if (NextNumberedName(name, folder, kind == kMessageFax ? ".tif" : ".wav", taken) != 0) {
    LogText(ctx, "!! Every message name is taken in " + folder);
    ctx->messageFilePath.clear();
    return -1;
  }
  {
    // The next search starts from this name. No file is created here, so until one exists a
    // further call returns the same name.
    std::lock_guard lock(ctx->settingsLock);
    (kind == kMessageFax ? ctx->settings.recFile : ctx->settings.wavFile) = name;
  }
  ctx->messageFilePath = folder + name;
  return 0;
}

}  // namespace

int NextFaxFileName(LineContext* ctx) { return NextName(ctx, kMessageFax); }
int NextWavFileName(LineContext* ctx) { return NextName(ctx, kMessageVoice); }

uint32_t MaxNumberInFolder(std::string_view pattern) {
  uint32_t best = 0;
  ForEachMatchingFile(pattern, [&](const std::filesystem::directory_entry& entry) {
    std::string name = entry.path().filename().string();
    size_t digit = name.find_first_of("0123456789");
    if (digit != std::string::npos) {
      uint64_t number = 0;
      // Reads just the first run of digits, so "f0000012.tif" gives 12. The 64-bit sum is capped
      // at each digit and can't overflow on long names.
      for (size_t i = digit; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i)
        number = std::min<uint64_t>(number * 10 + static_cast<uint64_t>(name[i] - '0'), UINT32_MAX);
      best = std::max(best, static_cast<uint32_t>(number));
    }
    return true;
  });
  return best;
}

uint32_t NextMessageFileNameMulti(std::string& outPath, std::string_view folder, int kind) {
  // Scan and counter update form one step, so lines asking at once get different numbers. The
  // counter covers names given out but not yet on disk: with 41 the highest in the folder and 57
  // in the counter, the result is 58.
  std::lock_guard lock(gEngine.namingLock);
  std::string pattern(folder);
  pattern += kind == kMessageVoice ? "v*.wav" : "f*.*";
  uint32_t number = std::max(MaxNumberInFolder(pattern), gEngine.recordNumber.load()) + 1;
  gEngine.recordNumber = number;
  char name[32];
  std::snprintf(name, sizeof name, kind == kMessageVoice ? "v%07u.wav" : "f%07u.tif", number);
  outPath = std::string(folder) + name;
  return number;
}

int RingsToAnswer(LineContext* ctx, int ringType) {
  std::lock_guard lock(ctx->settingsLock);
  const LineSettings& s = ctx->settings;
  int count = s.rings[0];
  // With pCid set and none of the 0x34 bits, the plain count survives only if answerMode bit 0 is
  // set and directToScript or aonCalls is nonzero.
  if (s.pCid && !(s.answerMode[0] & 0x34) &&
      ((s.directToScript[0] == 0 && s.aonCalls == 0) || !(s.answerMode[0] & 1)))
    count = kNever;
  // A known ring type overrides the count above; -1 takes the lowest enabled type, if there is
  // one. With mode 4 (bit 2), type 2 gives rings[2] and type 1 gives 99.
  if (ringType >= 1 && ringType <= 4) {
    count = (s.directAcceptRingMode >> ringType) & 1 ? s.rings[ringType] : kNever;
  } else if (ringType == -1) {
    for (int t = 1; t <= 4; ++t) {
      if ((s.directAcceptRingMode >> t) & 1) {
        count = s.rings[t];
        break;
      }
    }
  }
  return TollSaverRings(count, s.tollSaver, gEngine.newVoiceMessages);
}

// With 5 rings, a saver of 2 and a new message the result is 3; with 2 rings and a saver of 4 it
// is 1. The limit of 98 keeps 99, "never", from becoming a real count.
int TollSaverRings(int rings, int tollSaver, int newMessages) {
  if (tollSaver == 0 || rings < 2 || rings > 98 || newMessages <= 0) return rings;
  return std::max(1, rings - tollSaver);
}

// Each count is clamped by itself, so a negative one can't reduce the other.
int CountTollSaverMessages(LineContext* ctx) {
  // A new fax is a new message too: the owner calling in hears early that something waits.
  return std::max(0, CountLogMessages(ctx, 0)) + std::max(0, CountLogMessages(ctx, 1));
}

int RingsForRingType(LineContext* ctx) {
  std::lock_guard lock(ctx->settingsLock);
  const LineSettings& s = ctx->settings;
  for (int t = 1; t <= 4; ++t) {
    if ((s.directAcceptRingMode >> t) & 1) return s.rings[t];
  }
  return s.rings[0];
}

// Ring number 0 only sets the status back to no ring. The record may be null.
void AnnounceRing(LineContext* ctx, LineRecord* record, int ringNumber) {
  if (record) record->statusCode = kStatusNoRing + ringNumber;
  if (ringNumber == 0) return;
  std::string sound;
  {
    std::lock_guard lock(ctx->settingsLock);
    const LineSettings& s = ctx->settings;
    bool tapiLine = s.comPort == 0;
    // On a line without a COM port, the first ring of a type that isn't enabled stays silent;
    // later rings do sound.
    if (tapiLine && ringNumber == 1 && s.directAcceptRingMode &&
        !((s.directAcceptRingMode >> ctx->callRingType) & 1))
      return;
    sound = s.sound[0];
  }
  if (sound.empty() || !gRingSound.playAsync) return;
  if (gRingSound.stop) gRingSound.stop();
  gRingSound.playAsync(sound);
}

void LogRingCount(LineContext* ctx) {
  char text[64];
  std::snprintf(text, sizeof text, "~Number of rings %d", ctx->ringsToAnswer.load());
  LogText(ctx, text);
  // The count also goes into the status record, if the line has one, so its readers need not parse
  // the log.
  if (ctx->statusRecord) ctx->statusRecord->callValues[kCallValueRingsToAnswer] = ctx->ringsToAnswer;
}

void LogDetectedRing(LineContext* ctx) {
  char text[64];
  std::snprintf(text, sizeof text, "Detected RING %i of %i", ctx->ringCount.load(),
                ctx->ringsToAnswer.load());
  LogText(ctx, text);
}

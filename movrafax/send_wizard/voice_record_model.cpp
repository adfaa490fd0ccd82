/*
 * Turns what the user types or picks for a voice file into paths, line settings and display texts.
 * Text typed by the user passes IsSafeVoiceName before a path is built from it, and an empty
 * result stands for a refusal. A role takes two steps: VoiceRoleTarget builds the path in the
 * service folder, then ApplyVoiceRole stores that path in the settings held in memory.
 */
#include "movrafax/send_wizard/voice_record_model.h"

#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "movrafax/line_display.h"
#include "movrafax/line_settings.h"
#include "movrafax/send_wizard/voice_playlist.h"
#include "movrafax/state_records.h"

namespace movrafax {

namespace {

constexpr uint16_t kAnswerGreeting = 0x0004;
constexpr uint16_t kAnswerConcluding = 0x2000;
constexpr uint16_t kSendReplyBeforeFax = 0x0004;
constexpr uint16_t kSendReplyBeforeVoice = 0x0008;

}  // namespace

bool IsSafeVoiceName(std::string_view edited) {
  return edited.find('/') == std::string_view::npos && edited.find('\\') == std::string_view::npos &&
         edited.find("..") == std::string_view::npos;
}

std::string MakeRecordFileName(const std::string& sendPath, const std::string& servicePath, const std::string& stem) {
  // Both folders must end in "/", as the name is simply appended. With "Msg 1.wav" in the send
  // folder and "Msg 2.wav" in the service folder the result is "Msg 3.wav".
  for (int n = 1;; ++n) {
    const std::string name = stem + " " + std::to_string(n) + ".wav";
    if (!kx::FileExists(sendPath + name) && !kx::FileExists(servicePath + name)) return sendPath + name;
  }
}

std::string VoiceShownName(std::string_view file) {
  std::string name = kx::ExtractFileName(file);
  // The position is found in a lower-cased copy and used on the original, so both must have the
  // same length: "Hello.WAV" gives "Hello".
  const size_t wav = kx::LowerAscii(name).find(".wav");
  if (wav != std::string::npos) name.erase(wav, 4);
  return name;
}

std::string EditedVoiceFileName(const std::string& current, std::string_view edited) {
  if (current.empty() || edited.empty() || !IsSafeVoiceName(edited)) return {};
  // The new name stays in the folder of `current`: "/v/a.wav" with "b" gives "/v/b.wav".
  std::string name = kx::ExtractFilePath(current) + std::string(edited);
  if (!IsPlaylistName(edited)) name += ".wav";
  return name;
}

std::string VoiceRoleTarget(const std::string& servicePath, std::string_view edited) {
  if (edited.empty() || !IsSafeVoiceName(edited)) return {};
  return servicePath + std::string(edited) + ".wav";
}

bool ApplyVoiceRole(int role, const std::string& target) {
  TCurrentLineBlock& line = CurrentLineBlock;
  switch (role) {
    case vrGreeting:
      // The greeting belongs to the current line's own block. The mode bits are only switched on
      // here, so giving one role leaves the others active.
      PerLineGui(CurrentLine)->AnswRepl = CutText(target, kPathChars);
      line.AnswerMode |= kAnswerGreeting;
      return true;
    case vrConcluding:
      ConcludingRepl = CutText(target, kPathChars);
      line.AnswerMode |= kAnswerConcluding;
      return true;
    case vrBeforeFax:
      IntroFaxRepl = CutText(target, kPathChars);
      line.VoiceSend |= kSendReplyBeforeFax;
      return true;
    case vrBeforeVoice:
      line.IntroWavRepl = CutText(target, kPathChars);
      line.VoiceSend |= kSendReplyBeforeVoice;
      return true;
    // vrOther ends here as well: no setting changes, so the caller has nothing to write.
    default: return false;
  }
}

std::string VoiceTimeText(int64_t seconds) { return FormatSessionTime(seconds < 0 ? 0 : seconds); }

// Whole kilobytes, rounded down: 1023 bytes show as "0k" and 2047 as "1k".
std::string VoiceSizeText(int64_t bytes) { return std::to_string(bytes / 1024) + "k"; }

}  // namespace movrafax

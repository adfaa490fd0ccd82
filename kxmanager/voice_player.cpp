/*
 * Plays voice documents on the sound card through a worker thread, or through the modem by posting
 * a command and watching the line record. A card play hands the playlist to TPlayerWavThread and
 * steers it through atomically accessed words of Params. A modem play goes from Requested to
 * Playing as Tick sees statusCode change, and a user's stop waits in Stopping until the engine is
 * idle or the start wait runs out. A play that ends by itself sets PlayFinished, which Tick
 * consumes and turns into one result.
 */
#include "kxmanager/voice_player.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "client/common/engine_command.h"
#include "client/common/main_ini.h"
#include "kxcore32/voice/chip_profile.h"
#include "shared_records/line_record.h"

namespace kxmanager {

namespace {

struct TFormatName {
  int32_t code;
  const char* name;
};
// Some codes share a text, for example 1 and 322, or 17 and 277, so a name cannot be turned back
// into its code.
constexpr TFormatName kFormatNames[] = {
    {1, "KELTO ADPCM/2 bits"},      {2, "KELTO ADPCM/3 bits"},       {3, "KELTO ADPCM/4 bits"},
    {17, "IMA ADPCM/4 bits"},       {64, "G.721 ADPCM/4 bits"},      {257, "uLAW/8 bits"},
    {258, "A-LAW/8 bits"},          {259, "Cirrus A-LAW/8 bits"},    {272, "ROCKWELL ADPCM/4 bits"},
    {273, "ROCKWELL ADPCM/3 bits"}, {274, "ROCKWELL ADPCM/2 bits"},  {276, "IMA ADPCM (KELTO)/4 bits"},
    {277, "IMA ADPCM/4 bits"},      {288, "SIGNED/8 bits"},          {289, "PCM/16 bits"},
    {290, "PCM/8 bits"},            {322, "KELTO ADPCM/2 bits"},     {323, "KELTO ADPCM/3 bits"},
    {324, "KELTO ADPCM/4 bits"},    {338, "RC ADPCM/2 bits"},        {340, "RC ADPCM/4 bits"},
    {353, "GSM 610"},
};

std::string TwoDigits(int32_t value) { return (value < 10 ? "0" : "") + std::to_string(value); }

std::string VoiceSection(int32_t line) { return "Voice" + std::to_string(line); }

// The cast serves RecordWord, which takes a mutable record; the word is loaded and never written
// here.
int32_t LoadWord(const LineRecord* record, size_t offset) {
  return RecordWord(const_cast<LineRecord*>(record), offset).load(std::memory_order_acquire);
}

}  // namespace

std::string VoiceFormatName(int32_t code, int32_t rate) {
  const char* name = "Unknown";
  for (const TFormatName& entry : kFormatNames)
    if (entry.code == code) name = entry.name;
  return std::string(name) + "/" + std::to_string(rate) + " Hz";
}

std::string FormatPlayTime(int32_t minutes, int32_t seconds, int32_t milliseconds) {
  return TwoDigits(minutes) + ":" + TwoDigits(seconds) + ":" + (milliseconds < 100 ? "0" : "") +
         std::to_string(milliseconds / 10);
}

// Minutes wrap at the hour and a negative time counts as zero: 3725480 ms is 62 min 5 s 480 ms and
// gives "02:05:48".
std::string PlayTimeOfMs(int64_t ms) {
  ms = std::max<int64_t>(ms, 0);
  return FormatPlayTime(static_cast<int32_t>(ms / 60000 % 60), static_cast<int32_t>(ms / 1000 % 60),
                        static_cast<int32_t>(ms % 1000));
}

// For example 754 tenths gives 1 minute, 15 seconds and 400 ms, shown as "01:15:40".
std::string IdlePlayTime(int32_t tenths) {
  return FormatPlayTime(tenths / 600 % 60, tenths / 10 % 60, tenths % 10 * 100);
}

std::string PlayCommand(const std::string& path) { return " /s:" + kx::CommandArgument(path); }

// The chip must echo its own code back, otherwise the buffer is not read as a profile and the list
// stays empty.
int FillVoiceFormats(std::vector<TVoiceFormatItem>& list, int32_t chip, GetChipParamFn* getChipParam) {
  list.clear();
  if (!getChipParam || chip == 0) return -1;
  std::vector<uint8_t> buffer(kChipProfileMaxBytes, 0);
  if (getChipParam(chip, buffer.data()) != chip) return -1;
  const auto* profile = reinterpret_cast<const ChipProfile*>(buffer.data());
  // A record shorter than the fixed header counts as having no formats, since the format entries
  // are read from directly behind that header.
  int count = profile->recordLength >= static_cast<int32_t>(sizeof(ChipProfile)) ? profile->formatCount : 0;
  count = std::clamp(count, 0, 14);
  const auto* formats = reinterpret_cast<const ChipVoiceFormat*>(buffer.data() + sizeof(ChipProfile));
  for (int i = 0; i < count; ++i)
    list.push_back({VoiceFormatName(formats[i].formatId, formats[i].sampleRate), formats[i].formatId});
  const int def = profile->defaultFormat;
  // The index comes from the profile, so it is checked against the list before an entry is marked.
  if (list.size() >= 2 && def >= 0 && def < static_cast<int>(list.size())) list[def].text = "* " + list[def].text;
  return def;
}

TVoiceSettings ReadVoiceSettings(int32_t line) {
  const std::string s = VoiceSection(line);
  TVoiceSettings v;
  v.ChipCode = kx::ReadIniInteger(s, "ModemChip", 0);
  v.ChipFeatures = kx::ReadIniInteger(s, "ModemChipF", 119);
  v.PlayDevice = kx::ReadIniInteger(s, "VoicePlayDirect", 0);
  v.Level = std::clamp(kx::ReadIniInteger(s, "RLevel", 50), 0, 100);
  // -1 stands for no stored choice; WriteVoiceSettings skips negative values, so an absent
  // RQuality is not created by saving.
  v.Quality = kx::ReadIniInteger(s, "RQuality", -1);
  v.UseVoiceFunctions = kx::ReadIniInteger(s, "UseKXFunctions", 1) != 0;
  return v;
}

void WriteVoiceSettings(int32_t line, int32_t playDevice, int32_t level, int32_t quality) {
  const std::string s = VoiceSection(line);
  kx::WriteIniIntIfChanged(s, "VoicePlayDirect", playDevice);
  kx::WriteIniIntIfChanged(s, "RLevel", level);
  if (quality >= 0) kx::WriteIniIntIfChanged(s, "RQuality", quality);
}

// --- Sound-card player thread ------------------------------------------------------------------

TPlayerWavThread::TPlayerWavThread(std::vector<std::string> files, PlayingWavFn* playingWav)
    : files_(std::move(files)), playingWav_(playingWav) {
  Params.LevelIntervalMs = 50;
}

TPlayerWavThread::~TPlayerWavThread() { Stop(); }

// A thread that was already started is left alone, so ResumeCardPlayback can call this both for a
// suspended player and for a paused one.
void TPlayerWavThread::Resume() {
  if (!thread_.joinable()) thread_ = std::thread([this] { Execute(); });
}

void TPlayerWavThread::Stop() {
  // Set before the stop request: when PlayingWav returns, Execute must already see it, or it would
  // go on to the next file.
  terminated_ = true;
  SetControl(kWavStopRequest);
  // A player that was never resumed has no thread to join. Otherwise the caller blocks here until
  // PlayingWav returns.
  if (thread_.joinable()) thread_.join();
}

void TPlayerWavThread::SetControl(uint32_t flags) {
  std::atomic_ref<uint32_t>(Params.Flags).store(flags, std::memory_order_release);
}

int32_t TPlayerWavThread::Read(const int32_t& field) const {
  // The const_cast gives atomic_ref the non-const object it is used with here; the field is only
  // loaded.
  return std::atomic_ref<int32_t>(const_cast<int32_t&>(field)).load(std::memory_order_acquire);
}

void TPlayerWavThread::Execute() {
  for (const std::string& file : files_) {
    if (terminated_) break;
    if (playingWav_) playingWav_(file.c_str(), &Params);
    // Adds the whole length of the file just ended, so that PlayedMs plus PositionMs is the place
    // in the playlist. With 4000 ms played and 1500 ms into the next file, SliderPosition gives 55
    // tenths.
    PlayedMs += Read(Params.LengthMs);
    // The next file starts from its beginning.
    std::atomic_ref<int32_t>(Params.StartMs).store(0, std::memory_order_release);
    std::atomic_ref<int32_t>(Params.PositionMs).store(0, std::memory_order_release);
  }
  // Stored last, after the final use of Params, because Tick destroys the player once it sees this
  // flag.
  finished_.store(true, std::memory_order_release);
}

// --- Play state ----------------------------------------------------------------------------------

void TVoicePlayer::StartCardPlayback(bool suspended) {
  // Joins the thread of an earlier play first, so two players never run at once.
  StopCardPlayback();
  player_ = std::make_unique<TPlayerWavThread>(Playlist, PlayingWav);
  // Plain writes are enough here, as the thread that shares Params does not exist yet.
  player_->Params.StartMs = 0;
  player_->Params.Flags = kWavRestart;
  Paused = PlayFinished = false;
  LinePlaying = true;
  if (!suspended) player_->Resume();
}

// Destroying the player stops and joins its thread. LinePlaying is left as it is; Stop and Tick
// clear it themselves.
void TVoicePlayer::StopCardPlayback() {
  if (player_) player_.reset();
  Paused = false;
}

void TVoicePlayer::PauseCardPlayback() {
  // While this is set SliderPosition returns -1 for a card play, so the tick does not move the
  // slider, and SeekCardPlayback is allowed.
  Paused = true;
  if (player_) player_->SetControl(kWavPause);
}

void TVoicePlayer::ResumeCardPlayback() {
  if (player_) {
    player_->SetControl(0);
    player_->Resume();
  }
  Paused = false;
}

void TVoicePlayer::SeekCardPlayback(double fraction) {
  if (!player_ || !Paused) return;
  // The fraction refers to the current file, not to the whole playlist: 0.25 of 8000 ms seeks to
  // 2000 ms.
  const int32_t at = static_cast<int32_t>(std::lround(player_->Read(player_->Params.LengthMs) * fraction));
  std::atomic_ref<int32_t>(player_->Params.StartMs).store(at, std::memory_order_release);
  std::atomic_ref<int32_t>(player_->Params.PositionMs).store(at, std::memory_order_release);
}

bool TVoicePlayer::StartModemPlayback(LineRecord* record, int64_t nowMs) {
  if (Playlist.empty() || !PostEngineCommand) return false;
  // The event code is cleared here only, so that the end of this play is not mistaken for an
  // error left by an earlier session.
  if (record) RecordWord(record, offsetof(LineRecord, lastEventCode)).store(0, std::memory_order_release);
  // The status is noted before the command is posted. Taken afterwards, it could already be 110,
  // and Tick, which acts on changes, would miss the start.
  if (record) LastLineStatus = LoadWord(record, offsetof(LineRecord, statusCode));
  // Only the first file of the playlist goes to the engine. When posting fails, the play state
  // stays as it was.
  if (!PostEngineCommand(PlayCommand(Playlist.front()))) return false;
  modem_ = TModemPlay::Requested;
  PlayRequested = true;
  LinePlaying = PlayFinished = false;
  RequestTimeMs = nowMs;
  return true;
}

void TVoicePlayer::Stop() {
  CloseAfterPlay = false;
  // A card player may still exist after another device was chosen, so it is stopped as well.
  if (CardChosen() || player_) {
    StopCardPlayback();
    LinePlaying = false;
  }
  if (modem_ == TModemPlay::Requested || modem_ == TModemPlay::Playing) {
    // Sent also before the engine reported the start: the request may be taken any moment.
    if (PostEngineCommand) PostEngineCommand(" /b");
    // Remembers whether the engine had begun. If so, the next idle status ends the play; if not,
    // Tick keeps waiting for a late start or the timeout.
    stoppedStarted_ = modem_ == TModemPlay::Playing;
    modem_ = TModemPlay::Stopping;
  }
  PlayRequested = false;
  LinePlaying = false;
}

TVoiceTickResult TVoicePlayer::Tick(const LineRecord* record, int64_t nowMs, int32_t& errorCode) {
  errorCode = 0;
  bool error = false;
  if (modem_ != TModemPlay::None) {
    if (record) {
      const int32_t status = LoadWord(record, offsetof(LineRecord, statusCode));
      // Acting on changes alone keeps the idle status that was there before the request from being
      // taken for the end of the play.
      if (status != LastLineStatus) {
        LastLineStatus = status;
        if (IsIdleLineStatus(status)) {
          const int32_t event = LoadWord(record, offsetof(LineRecord, lastEventCode));
          // An idle status before status 110 does not finish a play by itself, since the engine
          // may not have taken the command yet.
          const bool started = modem_ == TModemPlay::Playing || (modem_ == TModemPlay::Stopping && stoppedStarted_);
          if (started) PlayFinished = true;
          // During a stop the event code is ignored, so a play the user broke off is not reported
          // as an error.
          if (!IsQuietPlayEnd(event) && modem_ != TModemPlay::Stopping) {
            errorCode = event;
            error = PlayFinished = true;
          }
        } else if (status == kStatusPlayingVoice) {
          if (modem_ == TModemPlay::Requested) {
            modem_ = TModemPlay::Playing;
            LinePlaying = true;
            PlayRequested = false;
            ModemPlayStartMs = nowMs;
          } else if (modem_ == TModemPlay::Stopping) {
            // The engine took the request although the stop came first, so its return to idle is
            // now awaited without the start timeout.
            stoppedStarted_ = true;
          }
        }
      }
    }
    const bool waitingForStart =
        modem_ == TModemPlay::Requested || (modem_ == TModemPlay::Stopping && !stoppedStarted_);
    if (waitingForStart && nowMs - RequestTimeMs > kPlayStartTimeoutMs) PlayFinished = true;
  }
  if (player_ && player_->Finished()) {
    player_.reset();
    LinePlaying = false;
    PlayFinished = true;
  }
  if (!PlayFinished) return TVoiceTickResult::None;
  PlayFinished = false;
  modem_ = TModemPlay::None;
  stoppedStarted_ = false;
  PlayRequested = LinePlaying = Paused = false;
  // Tested before CloseAfterPlay, so a failed play reports its code instead of asking the window
  // to close.
  if (error) return TVoiceTickResult::Error;
  if (CloseAfterPlay) {
    CloseAfterPlay = false;
    return TVoiceTickResult::Close;
  }
  return TVoiceTickResult::Stopped;
}

int32_t TVoicePlayer::SliderPosition(int64_t nowMs) const {
  if (!LinePlaying) return -1;
  // Counted from the start seen by Tick and wrapped at one hour: 12340 ms gives position 123.
  if (modem_ == TModemPlay::Playing) return static_cast<int32_t>((nowMs - ModemPlayStartMs) % 3600000 / 100);
  if (player_ && !Paused) return (player_->PlayedMs + player_->Read(player_->Params.PositionMs)) / 100;
  return -1;
}

int64_t TVoicePlayer::RemainingMs(int64_t nowMs) const {
  if (modem_ != TModemPlay::Playing) return 0;
  // VoiceLength is in tenths: 250 with 5000 ms elapsed leaves 20000 ms. The result turns negative
  // when the play outlasts that length.
  return int64_t{VoiceLength} * 100 - (nowMs - ModemPlayStartMs) % 3600000;
}

int64_t TVoicePlayer::RemainingAtSlider(int32_t position, int32_t maximum) const {
  if (!player_ || maximum <= 0) return 0;
  // The 64-bit product cannot overflow. At 30 of 120 in an 8000 ms file this is 2000 ms; with
  // VoiceLength 200 and PlayedMs 5000, 13000 ms remain.
  const int64_t at = int64_t{player_->Read(player_->Params.LengthMs)} * position / maximum;
  return int64_t{VoiceLength} * 100 - at - player_->PlayedMs;
}

}  // namespace kxmanager

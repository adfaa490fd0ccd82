#include "kxdrv32/voice/script_wait_count.h"

namespace voice {

WaitCountingLine::WaitCountingLine(ScriptLine& inner) : inner_(inner) {
    if (inner.receiveFax)
        receiveFax = [this](const std::string& folder) {
            ++waits_;
            return inner_.receiveFax(folder);
        };
    if (inner.sendFax)
        sendFax = [this](const std::string& file, int firstPage, int lastPage) {
            ++waits_;
            return inner_.sendFax(file, firstPage, lastPage);
        };
    if (inner.speakerphone)
        speakerphone = [this](int ticks, int speakerVolume, int microphoneVolume) {
            ++waits_;
            return inner_.speakerphone(ticks, speakerVolume, microphoneVolume);
        };
    returnToVoice = inner.returnToVoice;
    resumeVoicePlay = inner.resumeVoicePlay;
    renderReport = inner.renderReport;
    requestHandoff = inner.requestHandoff;
}

int WaitCountingLine::Play(int modeFlags, const std::string& source, uint32_t mask, int32_t startMs) {
    ++waits_;
    return inner_.Play(modeFlags, source, mask, startMs);
}

int WaitCountingLine::Record(int kind, const std::string& file, int ticks, uint32_t mask, std::string* written) {
    ++waits_;
    return inner_.Record(kind, file, ticks, mask, written);
}

int WaitCountingLine::Listen(int ticks, uint32_t mask) {
    ++waits_;
    return inner_.Listen(ticks, mask);
}

void WaitCountingLine::SetKeyRule(int keysPerCommand, char terminator, char clearKey) {
    inner_.SetKeyRule(keysPerCommand, terminator, clearKey);
}

int WaitCountingLine::SendDtmf(std::string_view keys, bool forceDialCommand) {
    ++waits_;
    return inner_.SendDtmf(keys, forceDialCommand);
}

int WaitCountingLine::ModemCommand(std::string_view command, int ticks) {
    ++waits_;
    return inner_.ModemCommand(command, ticks);
}

void WaitCountingLine::SetSoftToneDetection(bool on) { inner_.SetSoftToneDetection(on); }
void WaitCountingLine::SetToneLength(int ms) { inner_.SetToneLength(ms); }
int WaitCountingLine::PollKeys() { return inner_.PollKeys(); }
void WaitCountingLine::StopPlaying() { inner_.StopPlaying(); }
int32_t WaitCountingLine::PlayedMs() { return inner_.PlayedMs(); }
int32_t WaitCountingLine::RecordedTenths() { return inner_.RecordedTenths(); }

}  // namespace voice

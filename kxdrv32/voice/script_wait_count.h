// The script's line while its program runs: every call passes to the call's own line, and the
// calls that wait on the line (play, record, listen, tones, modem commands, the faxes inside the
// call, the speakerphone) are counted. A program that runs on without ever waiting never reads the
// modem, so it would not see the caller hang up; the interpreter bounds such a run by this count.
#pragma once

#include <cstdint>

#include "kxdrv32/voice/script_line.h"

namespace voice {

class WaitCountingLine final : public ScriptLine {
public:
    explicit WaitCountingLine(ScriptLine& inner);

    // Calls that waited on the line so far.
    uint64_t Waits() const { return waits_; }

    int Play(int modeFlags, const std::string& source, uint32_t mask, int32_t startMs) override;
    int Record(int kind, const std::string& file, int ticks, uint32_t mask, std::string* written) override;
    int Listen(int ticks, uint32_t mask) override;
    void SetKeyRule(int keysPerCommand, char terminator, char clearKey) override;
    int SendDtmf(std::string_view keys, bool forceDialCommand) override;
    int ModemCommand(std::string_view command, int ticks) override;
    void SetSoftToneDetection(bool on) override;
    void SetToneLength(int ms) override;
    // The call's own line keeps the script it was given; this one only passes calls on.
    void AttachScript(LineContext*) override {}
    int PollKeys() override;
    void StopPlaying() override;
    int32_t PlayedMs() override;
    int32_t RecordedTenths() override;

private:
    ScriptLine& inner_;
    uint64_t waits_ = 0;
};

}  // namespace voice

// What an answering script asks of the call it runs on: playing, recording, listening, tones,
// keys, modem commands and the faxes inside the call. VoiceScriptLine gives them on a voice modem
// line; tests give a line of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct LineContext;

namespace voice {

struct VoiceLine;

// Result of a call the line cannot make (no fax inside this call, no speakerphone).
constexpr int kScriptLineRefused = -1;

class ScriptLine {
public:
    virtual ~ScriptLine() = default;
    // A wave file, .mix list or tone item ("-f"): 0 played, 15 a command was compiled, an event
    // code, 1 with the session result stored, or another failure.
    virtual int Play(int modeFlags, const std::string& source, uint32_t mask, int32_t startMs) = 0;
    // Records into `file` (a full path; empty: the next received-message name) for `ticks` (55 ms):
    // the results of Play, 16 stopped by silence. The file written goes to `written`.
    virtual int Record(int kind, const std::string& file, int ticks, uint32_t mask, std::string* written) = 0;
    // Listens for `ticks`: 0 or 10 time-out, otherwise the results of Play; -8 stopped by the user.
    virtual int Listen(int ticks, uint32_t mask) = 0;
    // The keys the voice layer collects: a command after `keysPerCommand` keys, or (0) at the
    // terminator; `clearKey` empties the keys typed so far (0: none).
    virtual void SetKeyRule(int keysPerCommand, char terminator, char clearKey) = 0;
    // Sends DTMF digits (',' pause, 'W' wait, '!' flash): 0, or -9999 aborted.
    virtual int SendDtmf(std::string_view keys, bool forceDialCommand) = 0;
    // Sends a modem command and waits `ticks` for its answer: negative on failure.
    virtual int ModemCommand(std::string_view command, int ticks) = 0;
    virtual void SetSoftToneDetection(bool on) = 0;
    // How long a tone item ("-f") plays.
    virtual void SetToneLength(int ms) = 0;
    // The script whose commands the keys typed on the phone compile into (null: none).
    virtual void AttachScript(LineContext* ctx) = 0;
    // Compiles a command that is complete in the keys typed: nonzero when it compiled.
    virtual int PollKeys() = 0;
    virtual void StopPlaying() {}
    // Milliseconds of the last play that were heard (where a key command interrupted it).
    virtual int32_t PlayedMs() { return 0; }
    // Tenths of a second of the message the last recording kept.
    virtual int32_t RecordedTenths() { return 0; }

    // The faxes inside the call and the speakerphone: the session result of the fax (0 success)
    // or kScriptLineRefused where the line does not offer it.
    std::function<int(const std::string& folder)> receiveFax;
    std::function<int(const std::string& file, int firstPage, int lastPage)> sendFax;
    std::function<int(int ticks, int speakerVolume, int microphoneVolume)> speakerphone;
    // Voice mode again after a fax inside the call, for the script's next operation: 0 or the
    // failure of a voice command.
    std::function<int()> returnToVoice;
    // Play mode again after the speakerphone: 0 or the failure.
    std::function<int()> resumeVoicePlay;
    // Renders a report fax (0 the incoming log book, 1 the outgoing, 2 the schedule; `records` the
    // most log book records) into a temporary document: 0 with its path, or 1 with the session
    // result set.
    std::function<int(int which, int records, std::string* document)> renderReport;
    // Hands the call over to data mode.
    std::function<void()> requestHandoff;
};

// The script's calls on a voice modem line. Takes over the line's key-command hook while it lives.
class VoiceScriptLine : public ScriptLine {
public:
    explicit VoiceScriptLine(VoiceLine& voice);
    ~VoiceScriptLine() override;

    int Play(int modeFlags, const std::string& source, uint32_t mask, int32_t startMs) override;
    int Record(int kind, const std::string& file, int ticks, uint32_t mask, std::string* written) override;
    int Listen(int ticks, uint32_t mask) override;
    void SetKeyRule(int keysPerCommand, char terminator, char clearKey) override;
    int SendDtmf(std::string_view keys, bool forceDialCommand) override;
    int ModemCommand(std::string_view command, int ticks) override;
    void SetSoftToneDetection(bool on) override;
    void SetToneLength(int ms) override;
    void AttachScript(LineContext* ctx) override;
    int PollKeys() override;
    int32_t PlayedMs() override { return playedMs_; }
    int32_t RecordedTenths() override { return recordedTenths_; }

    VoiceLine& voice;

private:
    int CompileKeys(std::string_view keys);

    LineContext* script_ = nullptr;
    std::function<int(std::string_view)> previousHook_;
    int32_t playedMs_ = 0;
    int32_t recordedTenths_ = 0;
    uint32_t lineAnalysis_;  // the line's own analysis flags
    int32_t lineSoftDetect_;  // and its own keys heard in the sound (DialSoftDetect)
};

}  // namespace voice

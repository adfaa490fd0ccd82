/*
 * Waits for an incoming call, decides from the modem's text lines when to answer it, and hands it
 * to the answering session or the fax receiver. WaitForCall builds one Waiter, sends the set-up
 * commands and runs RingLoop, which passes the lines it reads to Examine to be sorted into caller
 * ID, cadence reports and rings. A ring is typed by TypeRing where distinctive ring is on, then
 * counted by CountRing against a limit that the caller, the ring type or a missing greeting can
 * change. EndWait picks the answer settings and starts the answer. What is learnt about the call
 * stays in the RingState passed in.
 */
#include "kxdrv32/voice/wait_for_call.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "kxdrv32/fax/class1_frames.h"
#include "kxdrv32/fax/session_parameters.h"
#include "kxdrv32/voice/aon_number.h"

namespace voice {
namespace {

using fax::FaxLink;

constexpr int kRingReadTicks = 2;
constexpr uint32_t kRingsStopTicks = 12000 / fax::kTickMs;  // 12 s without a ring
constexpr int kDataClassTicks = 72;
constexpr int kNameReadTicks = 1;
constexpr int kWaitingStatus = 384;
constexpr int kLongOffTime = 25;  // 100 ms: an off time this long ends the pattern

// A text shorter than the prefix gives false; substr shortens the count by itself.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool ContainsNoCase(std::string_view text, std::string_view word) {
    auto it = std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return it != text.end();
}

// The value after '=' of a "DRON=n" or "DROF=n" report, in 1..255.
uint8_t CadenceValue(std::string_view line) {
    // The result is never 0, because MatchRingCadence reads 0 as the end of a pattern. A report
    // without '=' gives 1, 256 is masked to 0 and so gives 1, and 300 gives 44.
    size_t eq = line.find('=');
    int value = eq == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(eq + 1)).c_str());
    value &= 0xFF;
    return static_cast<uint8_t>(value == 0 ? 1 : value);
}

// The result is a view into the caller's text and is valid only as long as that text is.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The state of one wait. It holds references, so the objects given to WaitForCall must outlive it,
// and changes to `ring` are seen by the caller at once.
struct Waiter {
    FaxLink& link;
    fax::FaxLine& line;
    const WaitSettings& settings;
    RingState& ring;
    WaitLine& waitLine;
    const fax::FaxCallSettings* speeds;
    bool distinctive = false;
    bool clip = false;
    // Tick of the last sign of ringing; RingLoop measures the 12 s without a ring from here.
    uint32_t lastRing = 0;
    // Tick of the last DRON or DROF report; a pause after it ends a cadence that no long off time
    // has closed.
    uint32_t lastReport = 0;
    bool ringing = false;  // the call's first ring came: its settings are taken
    std::string missingGreeting = {};  // the call is left to ring: its greeting cannot be opened

    uint32_t Now() { return link.port.Ticks(); }

    // Both TypeRing and CountRing call this, and the flag lets only the first call through. A wait
    // that starts with rings already counted does not announce the call again.
    void FirstRing() {
        if (ringing || ring.ringCount != 0) return;
        ringing = true;
        waitLine.CallRinging();
    }

    // A report that brought only a name is announced, but the caller is processed only when there
    // is a number; the placeholder "[x]" counts as one.
    void CallerChanged() {
        waitLine.CallerIdentified(ring.caller);
        if (!ring.caller.number.empty()) ProcessCaller();
    }

    // Once per call, when the number (or that none came) is known.
    void ProcessCaller() {
        if (!ProcessCallerId(link, settings.caller, ring.caller, ring.callerState, ring.answer, kCallerFromRings))
            return;
        if (ring.callerState.rejected || ring.callerState.neverAnswer) {
            // The limit is raised at once, not at the next ring, so CountRing, which may have
            // called this, already compares with the new value.
            ring.ringLimit = kRingNever;
            fax::SessionLog(link, "~Number of rings %d", ring.ringLimit);
        }
        waitLine.CallerProcessed(ring.caller, ring.callerState);
    }

    // The clamp keeps a ring type out of range from indexing past the five limits. The last
    // argument tells the line whether this is the call's first ring.
    int LimitOfRing() {
        if (ring.callerState.rejected || ring.callerState.neverAnswer || !missingGreeting.empty()) return kRingNever;
        return waitLine.RingLimit(settings.ringLimitOfType[std::clamp(ring.ringType, 0, 4)], ring.ringCount == 0);
    }

    int EnableDistinctiveRing() {
        link.port.Log("DirectAcceptRingMode");
        for (int type = 1; type <= 4; ++type) {
            // The tables hold eight values per type, one type after the other, so type 2 starts at
            // index 8.
            const uint8_t* lo = &settings.cadences.min[(type - 1) * 8];
            const uint8_t* hi = &settings.cadences.max[(type - 1) * 8];
            fax::SessionLog(link, "Type%i: MinDronDrof=%i,%i,%i,%i,%i,%i,%i,%i MaxDronDrof=%i,%i,%i,%i,%i,%i,%i,%i", type,
                            lo[0], lo[1], lo[2], lo[3], lo[4], lo[5], lo[6], lo[7], hi[0], hi[1], hi[2], hi[3], hi[4],
                            hi[5], hi[6], hi[7]);
        }
        // Nothing is sent when the init string already sets +VDR or when no command is configured.
        if (ContainsNoCase(settings.initString, "+vdr=") || settings.distinctiveRingCommand.empty()) return 0;
        std::string command = settings.distinctiveRingCommand;
        // The length test makes this an exact match apart from letter case: a longer command that
        // only begins this way is sent unchanged.
        if (ContainsNoCase(command, "at+vdr=1,5") && command.size() == 10) command = "at+vdr=1,6";
        int r = fax::CommandOk(link, command, 90);
        // A modem that refuses the command does not stop the wait; only a port abort does.
        return r == fax::kPortAbort ? 1 : 0;
    }

    // Here the answer to the +CLIP command matters: any failure ends the wait, unlike a refusal of
    // the distinctive ring command. The ring count is cleared too, which is why WaitForCall skips
    // this step when the call is to be answered at once.
    int SetUp() {
        if (clip) {
            if (int r = fax::CommandOk(link, "AT+CRC=1;+CLIP=1", 90)) return r;
        }
        if (distinctive) {
            if (EnableDistinctiveRing()) return fax::kPortAbort;
        }
        ring.ringCount = 0;
        if (settings.pCid) {
            // The configured caller-ID command of a voice chip must succeed. Otherwise two common
            // commands are tried in turn, the second only when the first was refused.
            if (settings.voiceChip && !settings.cidCommand.empty()) {
                if (int r = fax::CommandOk(link, settings.cidCommand, 90)) return r;
            } else if (int r = fax::CommandOk(link, "AT#CID=1", 90); r == fax::kPortAbort) {
                return r;
            } else if (r != 0 && fax::CommandOk(link, "AT+VCID=1", 90) == fax::kPortAbort) {
                return fax::kPortAbort;  // a modem that refuses both has no caller ID: that is fine
            }
        }
        return 0;
    }

    void StartWaiting() {
        line.ShowState(fax::kLineModeWaiting, kWaitingStatus);
        if (link.showStatus) link.showStatus("Ожидание звонка");
        fax::SessionLog(link, "Waiting for incoming call... (%03X)", settings.answerMode[0]);
        fax::SessionLog(link, "~Number of rings %d", ring.ringLimit);
        for (const std::string& text : CallerIdOptionLines(settings, settings.answerMode[0])) link.port.Log(text);
    }

    // The type of the ring that ended a pattern or came as a RING line; false when the type is not
    // answered on this line.
    bool TypeRing(std::string_view ringLine) {
        // A ring of a type that is not answered still announces the call and restarts the 12 s
        // measure, but it is not counted.
        FirstRing();
        lastRing = Now();
        ring.ringType = ringLine.empty() ? 0 : RingTypeOfLine(ringLine);
        // The type named in the RING line wins; the cadence is compared only when the line named
        // none.
        if (ring.ringType == 0 && !ring.cadence.empty()) ring.ringType = MatchRingCadence(settings.cadences, ring.cadence);
        waitLine.RingTyped(ring.cadence, ring.ringType);
        std::string accepted = "RingType " + std::to_string(ring.ringType) + " at {";
        bool firstBit = true;
        for (int t = 0; t <= 4; ++t) {
            if (!(settings.directAcceptRingMode & (1 << t))) continue;
            if (!firstBit) accepted += ",";
            accepted += std::to_string(t);
            firstBit = false;
        }
        link.port.Log(accepted + "}");
        if (!(settings.directAcceptRingMode & (1 << ring.ringType))) {
            // The refused ring's pattern is thrown away so that the next ring is collected from
            // its beginning.
            ring.cadence.clear();
            return false;
        }
        return true;
    }

    // Counts a ring: true when the call is to be taken now.
    bool CountRing() {
        FirstRing();
        // The limit is worked out anew at each ring, because the ring type or the caller may have
        // changed it. This has to come before the count goes up, or LimitOfRing would not
        // recognise the first ring.
        int limit = LimitOfRing();
        if (limit != ring.ringLimit) {
            ring.ringLimit = limit;
            fax::SessionLog(link, "~Number of rings %d", ring.ringLimit);
        }
        // Every ring counted restarts the 12 s measure, not only a typed one: else a slow ring
        // cadence would be taken for rings that stopped.
        lastRing = Now();
        ++ring.ringCount;
        fax::SessionLog(link, "Detected RING %i of %i", ring.ringCount, ring.ringLimit);
        // The next ring's on and off times must not be appended to this one's.
        ring.cadence.clear();
        // Caller ID normally arrives between the first and the second ring. If there is still no
        // number at the second, the caller is processed as unknown, which may reject the call or
        // change the limit before the tests below.
        if (settings.pCid && ring.ringCount == 2 && ring.caller.number.empty()) {
            ring.caller.number = "[x]";
            CallerChanged();
        }
        // The greeting is looked for only when the other tests already say that this ring would be
        // answered, since GreetingIsMissing stands last in the condition.
        if (ring.ringCount >= ring.ringLimit && !ring.callerState.rejected && missingGreeting.empty() &&
            GreetingIsMissing()) {
            ring.ringLimit = kRingNever;
            fax::SessionLog(link, "~Number of rings %d", ring.ringLimit);
        }
        if (ring.ringCount < ring.ringLimit || ring.callerState.rejected) {
            waitLine.AnnounceRing(ring.ringCount, ring.ringLimit);
            // The status shows the ring number: the third ring gives 384 + 3 = 387.
            line.ShowState(fax::kLineModeUnchanged, kWaitingStatus + ring.ringCount);
            return false;
        }
        if (!(settings.answerMode[0] & kAnswerMonitoring)) waitLine.AnnounceRing(ring.ringCount, ring.ringLimit);
        return true;
    }

    // One turn of the ring loop: 0 the loop goes on, 1 the wait ends, or the wait's result + 2.
    enum class Turn { kContinue, kEnd, kReturn };
    Turn Examine(const std::string& line, int& result) {
        // None of these can come from an idle modem that waits for a ring, so the wait ends with a
        // session error. The short prefixes cover CONNECT with a speed behind it and VCON.
        if (StartsWith(line, "CONNEC") || StartsWith(line, "ERROR") || StartsWith(line, "VCO")) {
            link.sessionResult = fax::kResultErrorAnswer;
            result = 1;
            return Turn::kReturn;
        }
        CallerIdFormat format = settings.callerIdFormat;
        // The parser gets a copy of the format with the call's present state, so that a number
        // reported after the caller was processed does not replace the first.
        format.processed = ring.callerState.processed != 0;
        if (ParseCallerIdText(line, ring.caller, format, &link.port)) {
            // The name often follows in the very next line. Waiting briefly for it lets the caller
            // be announced and processed once with both, instead of first without the name.
            if (!clip && ring.caller.name.empty()) {
                std::string next;
                int r = link.port.ReadResponse(kNameReadTicks, next);
                if (r == fax::kPortAbort) {
                    result = r;
                    return Turn::kReturn;
                }
                // A line that is not caller ID, such as the next RING, goes through the same
                // tests, but only after the caller has been processed: that may change the limit
                // the ring is counted against.
                if (r == 0 && !ParseCallerIdText(next, ring.caller, format, &link.port)) {
                    CallerChanged();
                    return Examine(next, result);  // not lost: it is the next line to look at
                }
            }
            CallerChanged();
            return Turn::kContinue;
        }
        if (clip) {
            if (StartsWith(line, "+CLIP") && line.find(':') != std::string::npos) {
                // The brackets make even a withheld number a nonempty text ("[]"), so the caller
                // is processed in that case too.
                ring.caller.number = ClipNumber(line);
                CallerChanged();
                return Turn::kContinue;
            }
            if (StartsWith(line, "+CRIN")) {
                lastRing = Now();
                // A +CRING line without FAX only shows that the line still rings; counting is then
                // left to the RING lines.
                if (line.find("FAX") == std::string::npos) return Turn::kContinue;
                return CountRing() ? Turn::kEnd : Turn::kContinue;
            }
        }
        if (distinctive) {
            if (StartsWith(line, "DRON")) {
                lastReport = Now();
                // On and off times alternate in the cadence, starting with an on time. Values
                // beyond kCadenceBytes are dropped.
                if (ring.cadence.size() < kCadenceBytes) ring.cadence.push_back(CadenceValue(line));
                return Turn::kContinue;
            }
            if (StartsWith(line, "DROF")) {
                lastReport = Now();
                // An off time before any on time belongs to no pattern; storing it would shift all
                // later values by one place.
                if (ring.cadence.empty() || ring.cadence.size() >= kCadenceBytes) return Turn::kContinue;
                uint8_t value = CadenceValue(line);
                // An off time of 25 still belongs to the pattern and is stored. One of 26 is the
                // gap between two rings: it is not stored, but closes the pattern, and the ring is
                // typed and counted at once.
                if (value <= kLongOffTime) {
                    ring.cadence.push_back(value);
                    return Turn::kContinue;
                }
                if (!TypeRing({})) return Turn::kContinue;
                return CountRing() ? Turn::kEnd : Turn::kContinue;
            }
        }
        if (!StartsWith(line, "RING")) return Turn::kContinue;
        if (distinctive) {
            // While a cadence is being collected, the end of the pattern will count this ring;
            // with this setting the RING line is skipped so that it is not counted twice.
            if (settings.drIgnoreRingsMsg && !ring.cadence.empty()) return Turn::kContinue;
            if (!TypeRing(line)) return Turn::kContinue;
        }
        return CountRing() ? Turn::kEnd : Turn::kContinue;
    }

    // The greeting of the call that is to be answered now cannot be opened: the caller would hear
    // silence and then be put back on hook, so the call is left to ring instead.
    bool GreetingIsMissing() {
        // The same choice that EndWait makes: settings redefined for this caller come before those
        // of the ring type. The file name is kept, which makes LimitOfRing return kRingNever for
        // the rest of the call.
        const AnswerSettings answer = ring.callerState.redefined ? ring.answer : AnswerSettingsOfType(settings, ring.ringType);
        missingGreeting = MissingGreeting(answer);
        if (missingGreeting.empty()) return false;
        fax::SessionLog(link, "!! Greeting \"%s\" not found: the call is not answered", missingGreeting.c_str());
        return true;
    }

    // The rings stopped: the wait's result, or nothing when it starts over.
    std::optional<int> RingsStopped() {
        // The order of the tests matters. A missing greeting is reported before anything else, a
        // rejected caller is not reported as a missed call, and only what remains is judged by the
        // number of rings.
        if (!missingGreeting.empty()) {
            ring.incomingCall = true;
            link.sessionResult = kResultGreetingMissing;
            waitLine.FileMissing(missingGreeting);
            return 1;
        }
        if (ring.callerState.rejected) {
            // The refused caller gave up: the line goes back to waiting.
            ring.ringCount = 0;
            // Returned like a port abort, with no session result set, so this call does not count
            // as an error or an incoming call.
            return fax::kPortAbort;
        }
        if (ring.callerState.processed || ring.ringCount > 1) {
            ring.incomingCall = true;
            link.sessionResult = kResultRingsStopped;
            return 1;
        }
        // A single ring that led nowhere (or none at all): the wait starts over.
        ring.ringCount = 0;
        // Without this FirstRing would stay silent for the next call and its settings would not be
        // taken.
        ringing = false;
        lastRing = Now();
        waitLine.CallStarts();
        return std::nullopt;
    }

    int Cancelled() {
        if (link.showStatus) link.showStatus("");
        return kWaitCancelled;
    }

    int RingLoop() {
        lastRing = Now();
        ring.cadence.clear();
        StartWaiting();
        if (waitLine.AnswerNowRequested()) {
            // Raising the count to the limit makes EndWait treat this as a call that has rung long
            // enough, not as a wait ended early.
            ring.ringCount = ring.ringLimit;
            return 0;
        }
        // The setting is in tenths of a second: 10 gives 1000 ms, divided by the length of a tick.
        const uint32_t patternPause = static_cast<uint32_t>(settings.drRingsPause * 100 / fax::kTickMs);
        for (;;) {
            // Here the count may still be below the limit; EndWait then goes the short way and
            // lets the fax receiver take the line.
            if (waitLine.AnswerNowRequested()) return 0;  // with the counts as they are
            std::string line;
            int r = link.port.ReadResponse(kRingReadTicks, line);
            if (r == fax::kPortAbort) {
                // The line's state broke the read off: some states end the wait their own way.
                const int state = waitLine.InterruptedState();
                if (state == 0) return r;
                if (state == kLineAnswerKey) {
                    // With a follow-up mode set, the answer key ends the wait without answering.
                    if (waitLine.FollowUpModeSet()) return Cancelled();
                    waitLine.ClearInterruptedState();
                    // The count is raised to the limit but never lowered, so that EndWait answers
                    // the call in full.
                    ring.ringCount = std::max(ring.ringCount, ring.ringLimit);
                    return 0;
                }
                if (state != kLineMissedCall) {
                    // When the line is closing no command is sent to the modem any more.
                    if (state != kLineClosing) {
                        // The modem goes back to the data class it waits in.
                        if (int back = waitLine.CommandWhileStopping("AT+FCLASS=0", kDataClassTicks)) return back;
                    }
                    return Cancelled();
                }
                // A missed call reported by the line is handled like 12 s of silence, without
                // waiting for them. The state is cleared first so that it is not acted on again.
                waitLine.ClearInterruptedState();
                if (std::optional<int> end = RingsStopped()) return *end;
                continue;
            }
            // A device that has gone fails every read at once: the wait ends, or it would spin.
            if (r == fax::kPortFailed) return r;
            // Tested before the result of the read, so that lines other than rings cannot put off
            // the end of the call.
            if (fax::TicksSince(link, lastRing) > kRingsStopTicks) {
                if (std::optional<int> end = RingsStopped()) return *end;
            }
            if (r != 0) {
                // Covers a pattern that no long DROF report has closed: once the reports have
                // paused long enough, the collected values are taken as a complete ring. TypeRing
                // or CountRing empties the cadence, so this does not repeat for the same ring.
                if (distinctive && !ring.cadence.empty() && fax::TicksSince(link, lastReport) > patternPause) {
                    if (TypeRing({}) && CountRing()) return 0;
                }
                continue;
            }
            int result = 0;
            switch (Examine(line, result)) {
                case Turn::kContinue: break;
                case Turn::kEnd: return 0;
                case Turn::kReturn: return result;
            }
        }
    }

    // Turns a finished wait into an answer. A count still below the limit means that the user
    // ended the wait; a full count means a call to be answered by the settings. Returning 0 leaves
    // the line to the fax receiver.
    int EndWait() {
        waitLine.WaitEnds();
        if (ring.ringCount >= ring.ringLimit) line.ClearRecordFlags();
        // A substitution rule chose this call's answer settings: the ring type's no longer apply.
        if (!ring.callerState.redefined) ring.answer = AnswerSettingsOfType(settings, ring.ringType);
        ring.answerModeFlags = ring.answer.answerMode;
        fax::SessionLog(link, "Break waiting (%03X)", ring.answerModeFlags);
        for (const std::string& text : CallerIdOptionLines(settings, ring.answerModeFlags)) link.port.Log(text);
        link.port.Log(ring.answerModeFlags & kAnswerMonitoring ? "~Monitoring" : "~Monitoring Off");
        LogAnswerOptions();
        waitLine.CallStarts();
        // With this setting a wait ended early becomes a call answered in the manual AON mode
        // alone: the full count leads past the early exit below, and the other answer flags are
        // dropped.
        if (settings.aonManual && ring.ringCount < ring.ringLimit) {
            ring.ringCount = ring.ringLimit;
            ring.answerModeFlags = ring.answer.answerMode = kAnswerAonManual;
        }
        if (ring.ringCount < ring.ringLimit) {
            // Ended early by the user: the receiver takes the line as it is.
            if (speeds) fax::ComputeSessionSpeeds(link, *speeds);
            line.ShowState(fax::kLineModeReceiving, fax::kPhaseAnswering);
            if (!settings.answerPrepareCommand.empty()) {
                int r = fax::CommandOk(link, settings.answerPrepareCommand, 90);
                // Only a stopped port ends the answer; a modem that merely refuses the prepare
                // command is used as it is.
                if (fax::PortStopped(r)) return r;
            }
            return 0;
        }
        ring.incomingCall = true;
        if (ring.answerModeFlags == 0) {
            // Nothing asked of the answering machine: the fax receiver answers by itself.
            line.ShowState(fax::kLineModeReceiving, fax::kPhaseAnswering);
            return 0;
        }
        // The placeholder "[x]" means that no number came, so it does not count as known.
        const bool numberKnown = ring.callerState.processed && !ring.caller.number.empty() && ring.caller.number != "[x]";
        int mode = 0x4000;
        // AON gets the number only after the line has been taken, so AnswerCall runs first, but
        // not when caller ID is in use or the number is known.
        if ((ring.answerModeFlags & kAnswerAon) && !settings.pCid && !numberKnown) {
            int r = waitLine.AnswerCall(ring.answerModeFlags);
            if (r != 0) return r;
            mode = 0;  // the call is off hook already
        }
        const AnswerSettings& a = ring.answer;
        // The last term covers flags that are nonzero yet ask for nothing in kAnswerAnyMask: such
        // a call goes to the answer session as well.
        const bool voiceWanted = (a.answerMode & kAnswerVoiceMask) || a.hooters || a.scriptSwitch ||
                                 !(a.answerMode & kAnswerAnyMask);
        // A call already off hook must go to the session whatever the settings ask. The prepare
        // command is then left out, since the call has been answered.
        if (mode == 0 || voiceWanted) {
            if (mode != 0 && !settings.answerPrepareCommand.empty()) {
                int r = fax::CommandOk(link, settings.answerPrepareCommand, 90);
                if (fax::PortStopped(r)) return r;
            }
            int r = waitLine.RunAnswerSession(mode);
            // An unavailable session is not a failure: like a session that returns 0, it falls
            // through to the fax receiver. Any other result ends the call here.
            if (r == kAnswerSessionNotAvailable)
                link.port.Log("!! Answering machine not available: the call is answered as fax");
            else if (r != 0)
                return r;
        }
        if (speeds) fax::ComputeSessionSpeeds(link, *speeds);
        line.ShowState(fax::kLineModeReceiving, fax::kPhaseAnswering);
        return 0;
    }

    // Writes the settings chosen for this call to the log, so it has to run after EndWait has set
    // ring.answer.
    void LogAnswerOptions() {
        const AnswerSettings& a = ring.answer;
        if (a.scriptSwitch) {
            link.port.Log("DirectToScript: " + a.script);
        } else {
            fax::SessionLog(link, "~Hooters: %d/%d", a.hooters, settings.caller.aonCalls);
            link.port.Log("~Script: " + a.script);
            link.port.Log((a.answerMode & kAnswerGreeting) ? "~Greeting: " + a.greeting : std::string("~Greeting: Off"));
            // Ticks are turned into seconds at 18 a second: 1080 ticks are logged as 60s.
            if (a.answerMode & kAnswerRecord) fax::SessionLog(link, "~Records: %ds", a.recordTicks / 18);
            else link.port.Log("~Records: Off");
            link.port.Log((a.answerMode & kAnswerConcluding) ? "~Conclusion: " + a.concluding
                                                              : std::string("~Conclusion: Off"));
        }
        link.port.Log((a.answerMode & kAnswerFax) ? "~Fax: On" : "~Fax: Off");
        std::string handoff = "~Data Call Handoff:";
        // The other handoff bits are not looked at unless kHandoffOn is set, and Adaptive2 wins
        // when both adaptive bits are.
        if (!(a.handoff & kHandoffOn)) {
            handoff += " Off";
        } else {
            if (a.handoff & (kHandoffOnSilence | kHandoffFaxOnSilence)) handoff += " If silence to pass in DATA-mode;";
            if (a.handoff & kHandoffAdaptive2) handoff += " Adaptive2";
            else if (a.handoff & kHandoffAdaptive) handoff += " Adaptive1";
        }
        link.port.Log(handoff);
        link.port.Log(!settings.autoRecPrint ? "~FaxAutoPrint: Off"
                      : settings.quickPrint  ? "~FaxAutoPrint: During reception"
                                             : "~FaxAutoPrint");
    }
};

}  // namespace

// Describes the caller-ID and ring settings for the log. It is called twice per wait, first with
// the line's own answer mode and then with the one chosen for the call, so the lines may differ.
std::vector<std::string> CallerIdOptionLines(const WaitSettings& settings, int32_t answerMode) {
    const CallerIdOptions& o = settings.callerIdOptions;
    std::vector<std::string> lines;
    std::string source;
    // AON hides plain caller ID: when the mode asks for AON, the "~CID" text does not appear even
    // if caller ID is on.
    if (answerMode & kAnswerAon) {
        source = "~AON";
        if (o.emulCid) source += "&EmulCID";
        if (!(o.aonType & 2))
            source += "(Movrafax)";
        else if (o.aonUseModemSetting)
            source += o.aonModemFormat ? "(ModemSetting&ModemFormat)" : "(ModemSetting&MovraFormat)";
        else
            source += "(Modem&UserSetting)";
    } else if (settings.pCid) {
        source = "~CID";
    }
    if (source.empty()) {
        lines.push_back("~AON/CID Off");
    } else {
        source += o.showPanel ? ", Show On" : ", Show Off";
        source += o.speak ? ", Speak On" : ", Speak Off";
        lines.push_back(source);
    }
    if (o.ttsOptions & 0x3) lines.push_back("~TTS: v." + std::to_string(o.ttsVersion) + ", \"" + o.ttsName + "\"");
    std::string schedules = "~Ring Schedules:";
    for (int t = 0; t <= 4; ++t) {
        // A mask of 0 means that distinctive ring is off, and then type 0 alone is served. With a
        // mask of 5 (bits 0 and 2) types 0 and 2 are listed.
        const bool served = t == 0 ? (settings.directAcceptRingMode == 0 || (settings.directAcceptRingMode & 1))
                                   : (settings.directAcceptRingMode & (1 << t)) != 0;
        if (served)
            schedules += "  Type" + std::to_string(t) + ": \"" + o.ringSchedules[static_cast<size_t>(t)] + "\"";
    }
    lines.push_back(schedules);
    return lines;
}

// Starts from type 0 and lets types 1 to 4 replace only part of it. Fields not copied below, such
// as the hooters and the handoff, stay those of type 0, and a type outside 1 to 4 gives type 0
// unchanged.
AnswerSettings AnswerSettingsOfType(const WaitSettings& settings, int ringType) {
    AnswerSettings a = settings.answers[0];
    a.answerMode = settings.answerMode[0];
    if (ringType >= 1 && ringType <= 4) {
        const AnswerSettings& t = settings.answers[static_cast<size_t>(ringType)];
        // Only the bits in kAnswerRingTypeMask come from the ring type; the others belong to the
        // line and are kept from entry 0.
        a.answerMode = (settings.answerMode[0] & ~kAnswerRingTypeMask) |
                       (settings.answerMode[static_cast<size_t>(ringType)] & kAnswerRingTypeMask);
        a.scriptSwitch = t.scriptSwitch;
        a.greeting = t.greeting;
        a.script = t.script;
        a.recordTicks = t.recordTicks;
    }
    // A direct switch to a script makes no sense without one, so the call then follows the other
    // answer settings.
    if (a.script.empty()) a.scriptSwitch = false;
    return a;
}

// Compares the measured times with each type's minimum and maximum; the lowest matching type wins,
// and 0 means none.
int MatchRingCadence(const CadenceRows& rows, const std::vector<uint8_t>& cadence) {
    // Reading past the end gives 0, so a short cadence looks as if it were filled up with zeros.
    auto at = [&](size_t k) -> int { return k < cadence.size() ? cadence[k] : 0; };
    for (int type = 1; type <= 4; ++type) {
        const uint8_t* lo = &rows.min[(type - 1) * 8];
        const uint8_t* hi = &rows.max[(type - 1) * 8];
        bool matched = false;
        for (size_t k = 0; k < 8; ++k) {
            // With minimum 18, 2, 0 and maximum 22, 4, 0, the cadences 20, 3 and 20, 3, 20 both
            // match at the third place. 20, 3, 20, 3 does not: two values are left over, and 20 is
            // above the maximum of 0.
            if (lo[k] == 0 && (at(k) == 0 || at(k + 1) == 0)) {
                matched = true;  // the pattern ended here, one value beyond allowed
                break;
            }
            if (at(k) > hi[k] || (lo[k] != 0 && at(k) < lo[k])) break;
        }
        if (matched) return type;
    }
    return 0;
}

// Reads the type behind the word: "RING 2" gives 2, and "RING B" gives 66 - 64 = 2. A plain RING,
// "RING E" (5) and other values out of range give 0.
int RingTypeOfLine(std::string_view line) {
    if (!StartsWith(line, "RING")) return 0;
    std::string_view rest = Trimmed(line.substr(4));
    if (rest.empty()) return 0;
    int type = 0;
    if (std::isdigit(static_cast<unsigned char>(rest.front()))) type = std::atoi(std::string(rest).c_str());
    else type = std::toupper(static_cast<unsigned char>(rest.front())) - 64;
    return type >= 0 && type <= 4 ? type : 0;
}

// Takes the first field after the colon without quotes and spaces: +CLIP: "5551234",129 gives
// [5551234]. A line without a colon gives [].
std::string ClipNumber(std::string_view line) {
    size_t colon = line.find(':');
    std::string number;
    if (colon != std::string_view::npos) {
        std::string_view rest = line.substr(colon + 1);
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        for (char c : rest) {
            if (c == ',' || c == '\r' || c == '\n') break;
            if (c == '"' || c == ' ') continue;
            if (number.size() >= 124) break;
            number += c;
        }
    }
    return "[" + number + "]";
}

namespace {

// The first place of `word` in the upper-cased line that no letter or '_' comes right before.
size_t FindWord(std::string_view upper, std::string_view word) {
    // The test of the character before keeps "NMBR" from being found inside "DDN_NMBR", so the two
    // can be switched off separately. A hit that fails it does not end the search.
    for (size_t at = upper.find(word); at != std::string_view::npos; at = upper.find(word, at + 1)) {
        if (at == 0 || (!std::isalpha(static_cast<unsigned char>(upper[at - 1])) && upper[at - 1] != '_')) return at;
    }
    return std::string_view::npos;
}

// The text after the first `mark` at or after `from`; npos when there is none.
size_t After(std::string_view upper, char mark, size_t from) {
    size_t at = upper.find(mark, from);
    return at == std::string_view::npos ? at : at + 1;
}

// Callers find `from` in the upper-cased copy but read from the original line, so names keep their
// letter case. The copy has the same length, so the positions agree.
std::string ValueText(std::string_view line, size_t from, size_t most) {
    std::string_view rest = line.substr(from);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    std::string text;
    for (char c : rest) {
        if (c == '\r' || c == '\n' || text.size() >= most) break;
        text += c;
    }
    return text;
}

}  // namespace

// Looks for the number first, in a fixed order of known notations, and then for a name. True means
// that a name or a number was stored; a date, a time or a message is stored too but gives false,
// so the line is then examined further.
bool ParseCallerIdText(std::string_view line, CallerId& caller, const CallerIdFormat& f, fax::FaxPort* log) {
    auto note = [log](const std::string& text) {
        if (log) log->Log(text);
    };
    std::string upper(line);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (size_t eq = upper.find('='); eq != std::string::npos) {
        // The whole text before '=' has to be the key, so a longer key that merely contains DATE
        // is not taken.
        std::string_view key = Trimmed(std::string_view(upper).substr(0, eq));
        if (key == "DATE") caller.date = ValueText(line, eq + 1, 16);
        if (key == "TIME") caller.time = ValueText(line, eq + 1, 16);
    }
    size_t number = std::string::npos;
    bool nameToo = true;
    // The configured keyword comes before the built-in ones. It is compared with the upper-cased
    // line, so it matches only when it is itself in upper case, and the number starts after the
    // first separator in the line.
    if (!f.keyword.empty() && f.separator && upper.find(f.keyword) != std::string::npos &&
        upper.find(f.separator) != std::string::npos) {
        number = upper.find(f.separator) + 1;
        nameToo = false;
    } else if (size_t k = FindWord(upper, "DDN_NMBR"); k != std::string::npos && !(f.ignore & 1)) {
        number = After(upper, '=', k);
    } else if (size_t n = FindWord(upper, "NMBR"); n != std::string::npos && !(f.ignore & 2)) {
        number = After(upper, '=', n);
    } else if (size_t c = [&] {
                   for (const char* word : {"CALLER ID", "CALLER'S NUMBER", "CALLER NUMBER", "CID:"})
                       if (size_t at = upper.find(word); at != std::string::npos) return at;
                   return std::string::npos;
               }();
               c != std::string::npos) {
        // These phrases end their label with a colon. The rest of such a line is all number, so no
        // name is looked for in it.
        number = After(upper, ':', c);
        nameToo = false;
    } else if (size_t d = upper.find("DDN="); d != std::string::npos && !(f.ignore & 4)) {
        number = d + 4;
        nameToo = false;
    } else if (size_t m = FindWord(upper, "MESG"); m != std::string::npos && !(f.ignore & 8) && !f.processed) {
        if (size_t eq = After(upper, '=', m); eq != std::string::npos) {
            std::string digits;
            for (char ch : ValueText(line, eq, 127))
                if (std::isdigit(static_cast<unsigned char>(ch))) digits += ch;
            // Only the digits of the message are kept. `number` stays unset, so this branch does
            // not make the function return true.
            caller.message = digits;
            note("CID_Mesg:" + digits);
        }
    }
    bool taken = false;
    if (nameToo) {
        size_t name = FindWord(upper, "NAME");
        if (name != std::string::npos) {
            size_t value = After(upper, '=', name);
            if (value == std::string::npos) value = After(upper, ':', name);
            if (value != std::string::npos) {
                std::string text = ValueText(line, value, 127);
                // "O" and "P": the name is private or not available.
                const bool withheld = text == "O" || text == "o" || text == "P" || text == "p";
                note("CID_Name:" + text + (withheld ? ", ignore" : ""));
                // A withheld name also clears a name stored earlier and does not count as taken.
                if (withheld) text.clear();
                caller.name = text;
                taken = !text.empty();
            }
        }
    }
    // After the caller has been processed a name may still be stored, but the number stays as it
    // was.
    if (number == std::string::npos || f.processed) return taken;
    const std::string reported = ValueText(line, number, 124);
    int unknown = 0;
    std::string digits = KeepDigitsAndX(reported, &unknown);
    // With caller ID in use, a number needs at least two characters besides those counted in
    // `unknown`; anything shorter leaves the stored number alone.
    if (f.pCid && static_cast<int>(digits.size()) - unknown < 2) return taken;
    if (!f.aonMask.empty() && digits.rfind(f.aonMask, 0) == 0) digits.erase(0, f.aonMask.size());
    // At most 23 characters are kept. If nothing is left, for example because the number was the
    // removed prefix alone, the result is "[x]", the same mark as for a call without a number.
    caller.number = "[" + (digits.empty() ? std::string("x") : digits.substr(0, 23)) + "]";
    note("Tnumber: " + caller.number);
    return true;
}

int WaitForCall(FaxLink& link, fax::FaxLine& line, const WaitSettings& settings, RingState& ring,
                WaitLine& waitLine, const fax::FaxCallSettings* speeds) {
    // The values are matched to the members by position, so the first six members of Waiter must
    // keep their order.
    Waiter w{link, line, settings, ring, waitLine, speeds};
    w.distinctive = settings.directAcceptRingMode != 0;
    w.clip = (settings.chipFlags & kChipClipFamily) != 0;
    // Starting values for ring type 0; CountRing and EndWait replace them once the real type and
    // caller are known.
    ring.ringLimit = settings.ringLimitOfType[0];
    ring.ringType = 0;
    ring.answer = AnswerSettingsOfType(settings, 0);
    if ((settings.snoopFlags & 0x101) && !waitLine.AnswerNowRequested()) {
        const int r = waitLine.Snoop(ring);
        // The snoop already took the call, so it is answered without a ring loop.
        if (r == 0) return w.EndWait();
        if (r == 11) {  // a fax calling tone on the snooped call: the fax receiver answers
            if (speeds) fax::ComputeSessionSpeeds(link, *speeds);
            line.ShowState(fax::kLineModeReceiving, fax::kPhaseAnswering);
            return 0;
        }
        // 19 is the one result that goes on to the ordinary wait; the others end it and are handed
        // to the caller.
        if (r != 19) return r;
    }
    // When the call is to be answered at once no set-up commands are sent, and the ring count
    // passed in is kept.
    if (!waitLine.AnswerNowRequested()) {
        if (int r = w.SetUp()) return r;
    }
    // The ring loop is skipped when the count given already reaches the limit. A nonzero result of
    // the loop ends the wait without EndWait, so nothing is answered.
    if (ring.ringCount < ring.ringLimit) {
        int r = w.RingLoop();
        if (r != 0) return r;
    }
    return w.EndWait();
}

}  // namespace voice

/*
 * Runs the modem's voice byte streams: it puts the modem into receive or play mode, moves data
 * between the port and the job's sample callback, and brings the modem back to commands.
 * ReceiveVoice undoes the DLE shielding, decodes the bytes and gives the samples to the detectors
 * and then to the job; after an event it keeps reading until the modem confirms the stop.
 * TransmitVoice takes blocks from the job, encodes and shields them, and paces itself by the tick
 * counter so that events are noticed in time. Both work on the shared VoiceLine, where
 * recordActive, playActive and pendingStop tell which stream runs or is being stopped.
 */
#include "kxdrv32/voice/voice_stream.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "kxdrv32/fax/class1_frames.h"
#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/voice/modem_voice_formats.h"
#include "kxdrv32/voice/voice_class.h"
#include "kxdrv32/fax/session_parameters.h"
#include "kxdrv32/voice/voice_line.h"

namespace voice {
namespace {

constexpr int kConnectTicks = 162;
constexpr int kByteTicks = 162;       // the modem sends all the time while recording
constexpr int kLetterTicks = 90;
constexpr int kFinalLineTicks = 36;
constexpr int kFirstAbortTicks = 36;  // after the stop: +45, +54, +63
constexpr int kAbortStepTicks = 9;
// The stop string counts as the first of these, so three abort strings may follow it before the
// receive fails.
constexpr int kMostStops = 4;
constexpr int kListenFirstAbortTicks = 27;
// A listen that gets no end mark within this time after its first abort string is left without an
// error.
constexpr int kListenEndTicks = 162;
constexpr int kStopPlayTicks = 144;
constexpr int kPlayAheadMs = 400;     // the modem's buffer holds this much ahead of the line

// The profile's command fields have a fixed size; strnlen keeps the read inside a field that is
// filled to its last byte and has no terminator.
std::string Slot(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }


// Sends the bytes as they are, with no carriage return added and no DLE doubled; a nonzero result
// is the port's code.
int SendRaw(VoiceLine& v, const std::string& bytes) {
    auto span = std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    v.link.port.LogBytes(true, span);
    return v.link.port.WriteBytes(span);
}

// Makes a command string readable in the log: DLE followed by ETX comes out as <DLE><3>. The
// unsigned cast keeps bytes from 0x80 up as they are instead of taking them for control
// characters.
std::string Printable(const std::string& bytes) {
    std::string text;
    for (char c : bytes) {
        if (c == DLE)
            text += "<DLE>";
        else if (static_cast<unsigned char>(c) < 0x20)
            text += "<" + std::to_string(static_cast<int>(c)) + ">";
        else
            text += c;
    }
    return text;
}


// A line without a speed callback counts as success. Software flow control needs both the caller's
// wish and the chip's flag; recording does not ask for it, since incoming voice data may hold any
// byte value, XOFF included.
int SetSpeed(VoiceLine& v, int32_t speed, bool software) {
    if (!v.setPortSpeed) return 0;
    return v.setPortSpeed(speed, software && (v.profile.chipFlags & kChipSoftwareFlow),
                          v.profile.chipFlags & kChipHardwareFlow);
}

// The unsigned subtraction gives the right distance even when the tick counter has wrapped in
// between.
uint32_t Since(VoiceLine& v, uint32_t start) { return v.link.port.Ticks() - start; }

// The engine draws into no window of another program: after every block it leaves the last
// samples, /256, in the line record, and the program paints them.
void ShowSignalSample(VoiceLine& v, int16_t sample) {
    SignalTrace& t = v.signal;
    t.samples[t.count % SignalTrace::kSamples] = static_cast<int8_t>(sample >> 8);
    // The record is refreshed only at whole blocks, not at each sample.
    if (++t.count % SignalTrace::kBlock != 0) return;
    LineRecord* record = v.ctx ? v.ctx->statusRecord : nullptr;
    if (!record) return;
    // After the increment, count points at the oldest sample in the ring, so the copy in the
    // record runs from oldest to newest. A negative value keeps its bit pattern: -1 is stored as
    // 255.
    for (size_t i = 0; i < SignalTrace::kSamples; ++i)
        record->signalSamples[i] = static_cast<uint8_t>(t.samples[(t.count + i) % SignalTrace::kSamples]);
    record->newSamples = 1;
}

// The seconds played or recorded so far, for the script editor's gauge.
void ShowVoiceSeconds(VoiceLine& v, uint32_t start) {
    if (v.ctx && v.ctx->statusRecord)
        v.ctx->statusRecord->voiceProgress = static_cast<int32_t>(static_cast<int64_t>(Since(v, start)) * fax::kTickMs / 1000);
}

// The stop of a playback: the string, then OK or VCON within the wait.
int EndPlayback(VoiceLine& v, const std::string& text, const char* logName) {
    // Each way out clears playActive, so a later StopPlaying or AbortPlaying sends nothing more.
    fax::SessionLog(v.link, "%s '%s'", logName, Printable(text).c_str());
    if (v.settings.demoLine) {
        v.playActive = false;
        return v.link.port.Sleep(5 * fax::kTickMs);
    }
    if (int r = SendRaw(v, text)) {
        v.playActive = false;
        return r;
    }
    const uint32_t start = v.link.port.Ticks();
    // The wait is one total, not one per line: if some other line arrives after 100 ticks, the
    // next read gets the remaining 44. Running out of time is no error, and the port speed is
    // still set back.
    while (Since(v, start) < static_cast<uint32_t>(kStopPlayTicks)) {
        std::string line;
        int r = v.link.port.ReadResponse(kStopPlayTicks - static_cast<int>(Since(v, start)), line);
        if (r == fax::kPortTimeout) break;
        if (r) {
            v.playActive = false;
            return r;
        }
        if (line == "OK" || line == "VCON") break;
    }
    v.playActive = false;
    // Playback may have run at another port speed and with software flow control; both go back to
    // the recording setup here.
    return SetSpeed(v, v.profile.recordPortSpeed, false);
}

// Every event the modem has already sent, without waiting: the first that the mask asks for.
int DrainEvents(VoiceLine& v, uint32_t mask) {
    // Each poll handles one step; a turn that brings neither a wanted event nor idle goes round
    // again.
    for (;;) {
        bool idle = false;
        if (int r = PollVoiceEvents(v, mask, &idle)) return r;
        if (idle) return 0;
    }
}

}  // namespace

// The steps chosen by `flags` run in a fixed order, and the first failure ends them. The start
// command must stay last: once the modem has connected, what it sends is voice data and no longer
// an answer to a command.
int EnterVoiceRecordMode(VoiceLine& v, int flags) {
    v.pendingStop = false;
    if (flags & kModeEnterVoice) {
        if (int r = EnterVoiceClass(v)) return r;
    }
    const ChipProfile& chip = v.profile.chip();
    if (flags & kModeRecordFormat) {
        if (int r = SendVoiceGain(v, chip.receiveGain, v.settings.recordLevel)) return r;
        if (int r = SendFormatSelect(v, true)) return r;
    }
    if (flags & kModePortSpeed) {
        if (int r = SetSpeed(v, v.profile.recordPortSpeed, false)) return r;
    }
    if (flags & kModeSelectDevice) {
        if (int r = SelectVoiceDevice(v, v.profile.recordDevice, true)) return r;
    }
    if (flags & kModeStartRecord) {
        v.recordActive = true;
        if (int r = fax::CommandConnect(v.link, Slot(chip.startRecord, sizeof chip.startRecord), kConnectTicks)) {
            v.recordActive = false;
            return r;
        }
        if (v.profile.chipFlags & kChipXonAfterRecordStart) {
            // A failed write here is reported as kSessionFailed, not as the port's own code.
            if (SendRaw(v, std::string(1, static_cast<char>(XON)))) return fax::kSessionFailed;
        }
    }
    return 0;
}

int EnterVoicePlayMode(VoiceLine& v, int flags) {
    v.pendingStop = false;
    v.recordActive = false;
    if (flags & kModeEnterVoice) {
        if (int r = EnterVoiceClass(v)) return r;
    }
    const ChipProfile& chip = v.profile.chip();
    if (flags & kModePlayFormat) {
        if (int r = SendVoiceGain(v, chip.transmitGain, v.settings.playLevel)) return r;
        if (int r = SendFormatSelect(v, false)) return r;
    }
    if (flags & kModePortSpeed) {
        if (int r = SetSpeed(v, v.profile.playPortSpeed, true)) return r;
    }
    if (flags & kModeSelectDevice) {
        if (int r = SelectVoiceDevice(v, v.profile.playDevice, false)) return r;
    }
    if (flags & kModeStartPlay) {
        v.playActive = true;
        // playActive is set before the command and taken back when the modem does not connect, so
        // that a stop is not sent to a modem that never began to play.
        if (int r = fax::CommandConnect(v.link, Slot(chip.startPlay, sizeof chip.startPlay), kConnectTicks)) {
            v.playActive = false;
            return r;
        }
        if (v.link.showStatus) v.link.showStatus("Передача");
        if (v.profile.chipFlags & kChipDc2AfterPlayStart) {
            // This pair bypasses the doubling in TransmitVoice on purpose: a single DLE makes the
            // modem read the next byte as a command, not as sound.
            if (int r = SendRaw(v, std::string{static_cast<char>(DLE), static_cast<char>(DC2)})) return r;
        }
    }
    return 0;
}

// Only sends the string. The modem may go on sending data for a while, and the loop in
// ReceiveVoice reads on until the end mark.
int StopRecording(VoiceLine& v) {
    const ChipProfile& chip = v.profile.chip();
    std::string text = Slot(chip.endRecord, sizeof chip.endRecord);
    fax::SessionLog(v.link, "StopRecord '%s'", Printable(text).c_str());
    v.pendingStop = true;
    v.recordActive = false;
    return SendRaw(v, text);
}

int AbortRecording(VoiceLine& v) {
    const ChipProfile& chip = v.profile.chip();
    std::string text = Slot(chip.abortRecord, sizeof chip.abortRecord);
    // A profile without an abort string falls back on the ordinary stop string, else nothing would
    // be sent and the modem would go on recording.
    if (text.empty()) text = Slot(chip.endRecord, sizeof chip.endRecord);
    fax::SessionLog(v.link, "AbortRecord '%s'", Printable(text).c_str());
    v.pendingStop = true;
    v.recordActive = false;
    return SendRaw(v, text);
}

int StopPlaying(VoiceLine& v) {
    if (!v.playActive) return 0;
    const ChipProfile& chip = v.profile.chip();
    return EndPlayback(v, Slot(chip.endPlay, sizeof chip.endPlay), "StopPlaying");
}

int AbortPlaying(VoiceLine& v) {
    if (!v.playActive) return 0;
    const ChipProfile& chip = v.profile.chip();
    std::string abort = Slot(chip.abortPlay, sizeof chip.abortPlay);
    // With no abort string, or one equal to the stop string, this is an ordinary stop and is
    // logged as one.
    if (abort.empty() || abort == Slot(chip.endPlay, sizeof chip.endPlay)) return StopPlaying(v);
    return EndPlayback(v, abort, "AbortPlaying");
}

// The loop has two phases. While `stops` is 0 samples are decoded and analysed; an event, a user
// stop or the time limit sends the first stop string, and from then on the loop reads only to find
// the end mark, repeating aborts by the clock. On return an error comes before an event, and an
// event before the time-out.
int ReceiveVoice(VoiceLine& v, const VoiceReceive& job) {
    fax::FaxPort& port = v.link.port;
    v.recordFlags = job.mask;
    if (!(job.modeFlags & kModeContinue)) PrepareVoiceAnalysis(v, job.mask, true);
    // kModeContinue concerns only the analysis, so it is taken out before the modem is set up.
    if (int r = EnterVoiceRecordMode(v, job.modeFlags & ~kModeContinue)) return r;
    if (job.recordingPhase) v.line.ShowState(fax::kLineModeUnchanged, job.recordingPhase);
    LogVoiceFormat(v, v.profile.recordFormat);
    ModemVoiceCodec decoder;
    InitModemVoiceCodec(&decoder, v.profile.recordFormat);
    int16_t decoded[kMaxSamplesPerVoiceByte];
    auto decode = [&](uint8_t byte, auto&& each) {
        const int n = DecodeModemVoiceByte(&decoder, byte, decoded);
        for (int i = 0; i < n; ++i) each(decoded[i]);
    };
    // An event noted before the receive began makes the first turn of the loop send the stop at
    // once.
    int pending = NotedEvent(v, job.mask);
    int result = 0;
    bool endMark = false;
    bool timeOver = false;
    // 0 while the stream runs, 1 after the stop string, and one more for each abort string.
    int stops = 0;
    uint32_t stopTick = 0;
    int64_t bytes = 0;
    std::string window;
    const uint32_t start = port.Ticks();
    // The cast keeps a letter above 0x7F from turning negative, which would not equal the byte
    // read from the port. 0 means the profile has no such letter.
    const uint32_t dataLetter = static_cast<uint8_t>(v.profile.letters[kLetterDataDle]);
    uint32_t lastByteTick = start;

    // Once something is pending a sample only feeds the signal trace. The detectors work on half
    // the amplitude, while the job gets the full value; the sample that raises an event does not
    // reach the job.
    auto sample = [&](int s) {
        ShowSignalSample(v, static_cast<int16_t>(s));
        if (pending) return;
        int x = s / 2;
        int event = DetectSoftLevel(v, x);
        if (!event && v.recordFlags) event = FilterVoiceEvent(AnalyzeVoiceSample(v, x), v.recordFlags);
        if (event) {
            pending = event;
            v.recordFlags = 0;
            return;
        }
        if (job.sample) {
            // The job can end the receive by its own code, which is kept like an event, so the
            // modem is still stopped in the normal way.
            if (int r = job.sample(static_cast<int16_t>(s))) {
                pending = r;
                v.recordFlags = 0;
            }
        }
    };

    for (;;) {
        const uint32_t elapsed = Since(v, start);
        ShowVoiceSeconds(v, start);
        if (!pending && UserStopRequested(v)) pending = kUserStopped;
        if (stops == 0 && (pending || elapsed > static_cast<uint32_t>(job.timeLimitTicks + 2))) {
            if (!pending) {
                timeOver = true;
                fax::SessionLog(v.link, "Time is over");
            }
            fax::SessionLog(v.link, "%lli Bytes", static_cast<long long>(bytes));
            stopTick = elapsed;
            if (int r = job.listening ? AbortRecording(v) : StopRecording(v)) {
                result = r;
                break;
            }
            stops = 1;
        } else if (stops > 0) {
            // After the stop at tick T a listen repeats the abort when T+27, T+36, T+45 and so on
            // have passed; a recording, which waits longer for its data to drain, when T+45, T+54
            // and T+63 have.
            const uint32_t next = job.listening ? stopTick + kListenFirstAbortTicks + kAbortStepTicks * (stops - 1)
                                                : stopTick + kFirstAbortTicks + kAbortStepTicks * stops;
            if (job.listening && elapsed > stopTick + kListenEndTicks) break;
            if (!job.listening && stops >= kMostStops) {
                v.link.sessionResult = kResultRecordNotEnded;
                result = fax::kSessionFailed;
                break;
            }
            if (elapsed > next) {
                fax::SessionLog(v.link, "%lli Bytes", static_cast<long long>(bytes));
                if (int r = AbortRecording(v)) {
                    result = r;
                    break;
                }
                ++stops;
            }
        }
        // Keys are looked at only while nothing is pending, so the first reason to stop is the one
        // returned.
        if (!pending) {
            if (int r = CheckKeyEvent(v, job.mask)) pending = r;
        }
        // The short wait brings the loop back to its timers and to the user's stop even when the
        // modem sends nothing.
        int c = port.ReadByte(kAbortStepTicks);
        if (c == fax::kPortTimeout) {
            // One empty read is harmless; only kByteTicks without a single byte ends the receive
            // with the time-out code.
            if (Since(v, lastByteTick) < static_cast<uint32_t>(kByteTicks)) continue;
            result = c;
            break;
        }
        if (c < 0) {
            result = c;
            break;
        }
        lastByteTick = port.Ticks();
        if (c == DLE) {
            int letter = port.ReadByte(kLetterTicks);
            if (letter < 0) {
                result = letter;
                break;
            }
            if (letter == ETX) {
                endMark = true;
                port.Log("DleEtx");
                break;
            }
            // A doubled DLE stands for one DLE of data, and so does DLE with the profile's data
            // letter. Both count as one byte.
            if (letter == DLE || (dataLetter && static_cast<uint32_t>(letter) == dataLetter)) {
                ++bytes;
                decode(DLE, sample);
                continue;
            }
            int event = HandleRecordDleEvent(v, letter, job.mask);
            // A dropped line or a positive code becomes the pending event unless there is one
            // already. Other negative codes are failures, but they are passed over when a change
            // of fax class is pending.
            if (event == kEventLineDropped || event > 0) {
                if (!pending) pending = event;
            } else if (event < 0 && !(pending == kEventFaxClassChange)) {
                result = event;
                break;
            }
            continue;
        }
        // Some stops are answered by OK alone. It is searched for only after a stop, because the
        // same six bytes could occur in the sound; the window holds exactly the length of that
        // answer.
        if (stops > 0) {
            window += static_cast<char>(c);
            if (window.size() > 6) window.erase(0, window.size() - 6);
            if (window == "\r\nOK\r\n") {
                fax::SessionLog(v.link, "OK without DleEtx");
                endMark = true;
                break;
            }
        }
        ++bytes;
        if (!pending) decode(static_cast<uint8_t>(c), sample);
    }

    // The stream failed before any stop was sent, so the modem may still be recording and gets an
    // abort string. A port abort is left out.
    if (result < 0 && result != fax::kPortAbort && stops == 0) {
        port.Log("Input Error");
        AbortRecording(v);
    }
    v.recordActive = false;
    QueueMonitorBuffer(v.monitor);
    if (endMark) {
        fax::SessionLog(v.link, "%lli Bytes", static_cast<long long>(bytes));
        std::string line;
        // Takes the modem's final line off the port so that it is not read as the answer to the
        // next command; if none comes, that is not an error.
        port.ReadResponse(kFinalLineTicks, line);
        if (job.modeFlags & kModeFaxClassAfter) {
            if (int r = SelectFaxClass(v); r < 0) result = r;
        }
    }
    v.recordFlags = 0;
    v.pendingStop = false;
    if (result) return result;
    if (pending) return pending;
    return timeOver && job.listening ? job.timeoutResult : 0;
}

int TransmitVoice(VoiceLine& v, const VoiceTransmit& job) {
    fax::FaxPort& port = v.link.port;
    // With an empty mask the placeholder keeps recordFlags nonzero, while the event checks below
    // still use the job's own mask.
    v.recordFlags = job.mask ? job.mask : kMaskPlaceholder;
    const uint32_t analysis = v.analysisFlags;
    // The saved flags are put back on both ways out, the failed entry and the normal end; a new
    // return in between must do so too.
    v.analysisFlags &= ~kAnalysisSpectrum;  // the line hears itself while playing
    PrepareVoiceAnalysis(v, v.recordFlags);
    int result = 0;
    int event = 0;
    if (int r = EnterVoicePlayMode(v, job.modeFlags)) {
        v.analysisFlags = analysis;
        v.recordFlags = 0;
        return r;
    }
    LogVoiceFormat(v, v.profile.playFormat);
    event = NotedEvent(v, job.mask);
    ModemVoiceCodec encoder;
    InitModemVoiceCodec(&encoder, v.profile.playFormat);
    const int32_t rate = std::max(v.profile.playRate, 1);
    const bool shielded = v.profile.playFormat != kVoiceSigned16;
    const uint32_t start = port.Ticks();
    int64_t samples = 0;
    int16_t block[160];
    std::string bytes;
    while (!event && !result) {
        if (UserStopRequested(v)) {
            event = kUserStopped;
            break;
        }
        if ((event = DrainEvents(v, job.mask))) break;
        ShowVoiceSeconds(v, start);
        // Ahead of the line by no more than the modem's buffer: events still end the greeting.
        const int64_t aheadMs = samples * 1000 / rate - static_cast<int64_t>(Since(v, start)) * fax::kTickMs;
        // With 8000 samples sent at 8000 Hz and 500 ms gone, the data is 500 ms ahead, which is
        // over 400, so the loop sleeps one tick and checks the events again before it sends more.
        if (aheadMs > kPlayAheadMs) {
            if (port.Sleep(fax::kTickMs) == fax::kPortAbort) result = fax::kPortAbort;
            continue;
        }
        int n = job.samples ? job.samples(block) : 0;
        if (n <= 0) break;
        bytes.clear();
        for (int i = 0; i < n; ++i) {
            ShowSignalSample(v, block[i]);
            // In the first second of sound (samples 0 to 7999 at 8000 Hz) the detectors are not
            // fed; those samples go only to the monitor.
            if (samples + i >= rate) AnalyzeVoiceSample(v, block[i] / 2);
            else MonitorResample(v.monitor, block[i]);
            uint8_t one[kMaxBytesPerVoiceSample];
            const int count = EncodeModemVoiceSample(&encoder, block[i], one);
            for (int k = 0; k < count; ++k) {
                bytes += static_cast<char>(one[k]);
                // A DLE inside the data is doubled, else the modem would take the next byte as a
                // command. The signed 16-bit format is sent without doubling.
                if (shielded && one[k] == DLE) bytes += static_cast<char>(DLE);
            }
        }
        samples += n;
        result = port.WriteBytes(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
    // Without kModeStopAtEnd and without an event the modem is left in play mode with playActive
    // set, so that more sound can follow.
    if (result == 0 && ((job.modeFlags & kModeStopAtEnd) || event)) {
        QueueMonitorBuffer(v.monitor);
        int r = event == kEventKeyCommand && v.settings.useAbortPlay ? AbortPlaying(v) : StopPlaying(v);
        if (r) result = r;
        // Events may arrive while the modem is being stopped: a noted one replaces the event that
        // ended the loop, and a key replaces both.
        if (int noted = NotedEvent(v, job.mask)) event = noted;
        if (int key = CheckKeyEvent(v, job.mask)) event = key;
    }
    if (result == 0 && (job.modeFlags & kModeFaxClassAfter)) {
        if (int r = SelectFaxClass(v); r < 0) result = r;
    }
    v.recordFlags = 0;
    v.analysisFlags = analysis;
    if (!(job.mask & kMaskKeyCommands)) v.events.state &= ~kStateKeyInputComplete;
    return result ? result : event;
}

int ListenVoiceLine(VoiceLine& v, int modeFlags, int timeLimitTicks, uint32_t mask) {
    const bool capture = (mask & kMaskCallerIdCapture) != 0;
    v.line.ShowState(fax::kLineModeUnchanged, 212);
    VoiceReceive job;
    job.modeFlags = modeFlags;
    job.timeLimitTicks = timeLimitTicks;
    // The caller-ID capture bit pushes out the other bits of the mask, so nothing else ends such a
    // listen early. As no sample callback is set, the samples serve the analysis alone.
    job.mask = capture ? kMaskCallerIdCapture : mask;
    job.listening = true;
    job.timeoutResult = capture ? 0 : kEventListenTimeout;
    return ReceiveVoice(v, job);
}

}  // namespace voice

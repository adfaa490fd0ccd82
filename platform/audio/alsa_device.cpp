// ALSA behind the polled wave device: the PCM is opened non-blocking and every call of the
// caller moves data between the queued buffers and the card, as far as the card takes or has it.
// The wave code looks at least every 55 ms, so a half-second card buffer never runs dry.
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>

#include "platform/audio/audio_backends.h"
#include "platform/binder/binder.h"

namespace platform::audio {
namespace {

// The latency asked of ALSA for playing and recording alike; at 8000 Hz it amounts to 4000 frames.
constexpr unsigned kLatencyMicroseconds = 500000;

// ALSA is bound when a sound device is first looked for, so that the programs that never play or
// record do not load it.
struct AlsaCalls {
    // decltype takes each pointer's type from ALSA's own header without referring to the function
    // itself, so nothing here has to be linked against the library.
    decltype(&::snd_card_next) snd_card_next = nullptr;
    decltype(&::snd_lib_error_set_handler) snd_lib_error_set_handler = nullptr;
    decltype(&::snd_pcm_close) snd_pcm_close = nullptr;
    decltype(&::snd_pcm_delay) snd_pcm_delay = nullptr;
    decltype(&::snd_pcm_drop) snd_pcm_drop = nullptr;
    decltype(&::snd_pcm_open) snd_pcm_open = nullptr;
    decltype(&::snd_pcm_pause) snd_pcm_pause = nullptr;
    decltype(&::snd_pcm_prepare) snd_pcm_prepare = nullptr;
    decltype(&::snd_pcm_readi) snd_pcm_readi = nullptr;
    decltype(&::snd_pcm_recover) snd_pcm_recover = nullptr;
    decltype(&::snd_pcm_set_params) snd_pcm_set_params = nullptr;
    decltype(&::snd_pcm_start) snd_pcm_start = nullptr;
    decltype(&::snd_pcm_state) snd_pcm_state = nullptr;
    decltype(&::snd_pcm_writei) snd_pcm_writei = nullptr;
    decltype(&::snd_strerror) snd_strerror = nullptr;
    // True only when the library was loaded and every name bound. OpenPcm and MachineHasSoundCard
    // test it before they call through a pointer, and the devices exist only after OpenPcm
    // succeeded.
    bool loaded = false;
};

// The local static is filled by the first call, and once only even with several threads. A failure
// is kept too: the library is not tried again while the program runs.
const AlsaCalls& Alsa() {
    static const AlsaCalls bound = [] {
        AlsaCalls calls;
        SharedLibrary library;
        // Each entry ties a name to the member that receives its address; a function added to
        // AlsaCalls needs an entry here as well, or it stays null.
        const SharedLibrary::Export exports[] = {
            SharedLibrary::Slot("snd_card_next", calls.snd_card_next),
            SharedLibrary::Slot("snd_lib_error_set_handler", calls.snd_lib_error_set_handler),
            SharedLibrary::Slot("snd_pcm_close", calls.snd_pcm_close),
            SharedLibrary::Slot("snd_pcm_delay", calls.snd_pcm_delay),
            SharedLibrary::Slot("snd_pcm_drop", calls.snd_pcm_drop),
            SharedLibrary::Slot("snd_pcm_open", calls.snd_pcm_open),
            SharedLibrary::Slot("snd_pcm_pause", calls.snd_pcm_pause),
            SharedLibrary::Slot("snd_pcm_prepare", calls.snd_pcm_prepare),
            SharedLibrary::Slot("snd_pcm_readi", calls.snd_pcm_readi),
            SharedLibrary::Slot("snd_pcm_recover", calls.snd_pcm_recover),
            SharedLibrary::Slot("snd_pcm_set_params", calls.snd_pcm_set_params),
            SharedLibrary::Slot("snd_pcm_start", calls.snd_pcm_start),
            SharedLibrary::Slot("snd_pcm_state", calls.snd_pcm_state),
            SharedLibrary::Slot("snd_pcm_writei", calls.snd_pcm_writei),
            SharedLibrary::Slot("snd_strerror", calls.snd_strerror),
        };
        calls.loaded = library.LoadSystem("libasound.so.2") && library.BindAll(exports);
        return calls;
    }();
    return bound;
}

// Our callers report failures themselves; ALSA's own messages on stderr would only duplicate them.
void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Returns an open, configured PCM that the caller must close, or null with the reason in error,
// which may itself be null.
snd_pcm_t* OpenPcm(const std::string& name, snd_pcm_stream_t stream, const AudioFormat& format, std::string* error) {
    if (!Alsa().loaded) {
        if (error) *error = "sound device " + name + ": the sound library libasound.so.2 cannot be loaded";
        return nullptr;
    }
    // The static's initializer installs the handler once, at the first open; it must follow the
    // loaded test because it already calls through a bound pointer.
    static const bool quiet = (Alsa().snd_lib_error_set_handler(QuietAlsaError), true);
    (void)quiet;
    snd_pcm_t* pcm = nullptr;
    // Non-blocking mode makes reads and writes return -EAGAIN instead of waiting, which Write and
    // Pump rely on to leave their loops.
    int rc = Alsa().snd_pcm_open(&pcm, name.c_str(), stream, SND_PCM_NONBLOCK);
    if (rc < 0) {
        if (error) *error = "sound device " + name + ": " + Alsa().snd_strerror(rc);
        return nullptr;
    }
    // The 1 lets ALSA resample in software, so a card that lacks the requested rate need not
    // refuse it.
    rc = Alsa().snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                            static_cast<unsigned>(format.channels), static_cast<unsigned>(format.sampleRate),
                            1, kLatencyMicroseconds);
    if (rc < 0) {
        if (error)
            *error = "sound device " + name + " refuses " + std::to_string(format.channels) + " channel(s) at " +
                     std::to_string(format.sampleRate) + " Hz: " + Alsa().snd_strerror(rc);
        // The handle is open already and the caller will get only null, so it has to be closed
        // here.
        Alsa().snd_pcm_close(pcm);
        return nullptr;
    }
    return pcm;
}

// Plays without a thread of its own: Queue, Done, Position, Pause and Restart each run Update,
// which feeds the card and hands back played buffers. Positions are counted in frames, written_
// for what the card took and played_ for what it has sounded. The object owns the PCM.
class AlsaOutput final : public AudioOutput {
public:
    AlsaOutput(snd_pcm_t* pcm, const AudioFormat& format) : pcm_(pcm), format_(format) {}
    ~AlsaOutput() override {
        // Dropping first discards what the card still holds, so closing does not wait for it to
        // play out.
        Alsa().snd_pcm_drop(pcm_);
        Alsa().snd_pcm_close(pcm_);
    }

    bool Queue(AudioBuffer& buffer) override {
        queue_.Push(buffer, format_.channels);
        Update();
        return true;
    }
    bool Done(AudioBuffer& buffer) override {
        // Polling is what keeps the sound going. The acquire load pairs with the release store in
        // BufferQueue::Finish.
        Update();
        return buffer.done.load(std::memory_order_acquire);
    }
    void Pause() override {
        // Must come before paused_ is set, since Update does nothing while paused.
        Update();
        paused_ = true;
        // cardPaused_ notes only a pause the card accepted, so Restart releases only one that took
        // effect.
        if (Alsa().snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING && Alsa().snd_pcm_pause(pcm_, 1) == 0) cardPaused_ = true;
    }
    void Restart() override {
        paused_ = false;
        if (cardPaused_) Alsa().snd_pcm_pause(pcm_, 0);
        cardPaused_ = false;
        Update();
    }
    void Reset() override {
        Alsa().snd_pcm_drop(pcm_);
        // After a drop the PCM has to be prepared again before it takes data; Update then starts
        // it from that state. paused_ is left as it was.
        Alsa().snd_pcm_prepare(pcm_);
        cardPaused_ = false;
        queue_.Clear();
        // The counters go back together with the queue, whose end marks also count from 0 after
        // Clear.
        written_ = played_ = 0;
        writeIndex_ = 0;
        writeOffset_ = 0;
    }
    int64_t Position() override {
        Update();
        return played_;
    }

private:
    void Update() {
        if (paused_) return;
        Write();
        // Started by hand as soon as there are frames in the card, so a sound shorter than the
        // card's buffer does not wait for it to fill.
        if (Alsa().snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED && written_ > played_) Alsa().snd_pcm_start(pcm_);
        snd_pcm_sframes_t delay = 0;
        // The delay is what was written but not yet heard: 4000 written with a delay of 1500 gives
        // 2500 played. The outer max keeps the position from running backwards, the inner one
        // keeps it from passing written_.
        if (Alsa().snd_pcm_delay(pcm_, &delay) == 0)
            played_ = std::max(played_, written_ - std::max<int64_t>(delay, 0));
        else
            played_ = written_;  // an underrun: the card has played everything it had
        // Finished buffers leave the front of the queue, so the cursor moves back by as many: at
        // index 3 with two finished it becomes 1 and still means the same buffer.
        writeIndex_ -= queue_.FinishPlayed(played_);
    }

    // Moves queued frames into the card; the write cursor always points at the first buffer with
    // frames left to write.
    void Write() {
        // The limit of 16 passes keeps a card that fails again and again from holding the caller;
        // the rest is written at the next poll.
        for (int attempts = 0; writeIndex_ < queue_.Size() && attempts < 16; ++attempts) {
            AudioBuffer& buffer = queue_.At(writeIndex_);
            const int64_t left = FramesOf(buffer, format_.channels) - writeOffset_;
            snd_pcm_sframes_t wrote = 0;
            // An empty buffer skips the card and only moves the cursor on.
            if (left > 0) {
                wrote = Alsa().snd_pcm_writei(pcm_, buffer.data + writeOffset_ * format_.channels,
                                       static_cast<snd_pcm_uframes_t>(left));
                if (wrote == -EAGAIN) return;
                if (wrote < 0) {
                    if (Alsa().snd_pcm_recover(pcm_, static_cast<int>(wrote), 1) < 0) return;
                    // After an underrun nothing written is still waiting, so it all counts as
                    // played; the pass is then repeated with the same frames.
                    played_ = written_;
                    continue;
                }
            }
            written_ += wrote;
            writeOffset_ += wrote;
            // The card may take part of a buffer: of 1000 frames it takes 600, the offset stays at
            // 600, and a later pass writes the other 400.
            if (writeOffset_ == FramesOf(buffer, format_.channels)) {
                ++writeIndex_;
                writeOffset_ = 0;
            }
        }
    }

    snd_pcm_t* pcm_;
    AudioFormat format_;
    BufferQueue queue_;
    int64_t written_ = 0;
    int64_t played_ = 0;
    // Index into queue_; equal to its size when everything queued has been written.
    size_t writeIndex_ = 0;
    int64_t writeOffset_ = 0;
    bool paused_ = false;
    bool cardPaused_ = false;
};

// Records by polling: the inherited Queue and Done, and Position and Stop here, call Pump, which
// moves frames from the card into the front buffer.
class AlsaInput final : public QueuedInput {
public:
    AlsaInput(snd_pcm_t* pcm, const AudioFormat& format) : QueuedInput(format), pcm_(pcm) {}
    ~AlsaInput() override {
        Alsa().snd_pcm_drop(pcm_);
        Alsa().snd_pcm_close(pcm_);
    }

    void Start() override {
        if (running_) return;
        // Stop leaves the PCM dropped, so it must be prepared before each new start.
        Alsa().snd_pcm_prepare(pcm_);
        Alsa().snd_pcm_start(pcm_);
        running_ = true;
    }
    void Stop() override {
        // Fetches what the card has recorded so far before the drop discards it; running_ must
        // still be true, or Pump would do nothing.
        Pump();
        Alsa().snd_pcm_drop(pcm_);
        running_ = false;
        queue_.FinishPartial(format_.channels);
    }
    int64_t Position() override {
        Pump();
        return recorded_;
    }

private:
    void Pump() override {
        for (int attempts = 0; running_ && !queue_.Empty() && attempts < 16; ++attempts) {
            AudioBuffer& front = queue_.Front();
            const int64_t room = FramesOf(front, format_.channels) - queue_.FrontFrames();
            const snd_pcm_sframes_t got =
                Alsa().snd_pcm_readi(pcm_, front.data + queue_.FrontFrames() * format_.channels, static_cast<snd_pcm_uframes_t>(room));
            if (got == -EAGAIN) return;
            if (got < 0) {
                // An overrun loses what the card could not hold; recording goes on.
                if (Alsa().snd_pcm_recover(pcm_, static_cast<int>(got), 1) < 0) return;
                // Recovery leaves the PCM prepared but not running, and capture has to be started
                // again explicitly.
                Alsa().snd_pcm_start(pcm_);
                continue;
            }
            // FrontFrames returns a reference, so this advances the queue's own count, which
            // Finish sets back to 0 for the next buffer.
            queue_.FrontFrames() += got;
            recorded_ += got;
            if (queue_.FrontFrames() == FramesOf(front, format_.channels)) queue_.Finish(front.bytes);
        }
    }

    snd_pcm_t* pcm_;
    bool running_ = false;
    int64_t recorded_ = 0;
};

}  // namespace

bool MachineHasSoundCard() {
    // -1 asks for the first card, and the value stays negative when there is none.
    int card = -1;
    return Alsa().loaded && Alsa().snd_card_next(&card) == 0 && card >= 0;
}

std::unique_ptr<AudioOutput> OpenAlsaOutput(const std::string& name, const AudioFormat& format, std::string* error) {
    snd_pcm_t* pcm = OpenPcm(name, SND_PCM_STREAM_PLAYBACK, format, error);
    if (!pcm) return nullptr;
    return std::make_unique<AlsaOutput>(pcm, format);
}

std::unique_ptr<AudioInput> OpenAlsaInput(const std::string& name, const AudioFormat& format, std::string* error) {
    snd_pcm_t* pcm = OpenPcm(name, SND_PCM_STREAM_CAPTURE, format, error);
    if (!pcm) return nullptr;
    return std::make_unique<AlsaInput>(pcm, format);
}

}  // namespace platform::audio

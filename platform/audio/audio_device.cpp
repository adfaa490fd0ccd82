/*
 * Checks the requested format, then picks a backend from an environment variable and returns its
 * device. Playing and recording share the template Open and differ only in the variable and the
 * three opening functions passed in. The variable is read at each open, so a change affects only
 * devices opened later.
 */
#include "platform/audio/audio_device.h"

#include <cstdlib>
#include <string_view>

#include "platform/audio/audio_backends.h"

namespace platform {
namespace {

// Accepts mono or stereo at 1000 to 384000 Hz, so the backends can divide by the channel count.
bool Valid(const AudioFormat& format, std::string* error) {
    if (format.channels >= 1 && format.channels <= 2 && format.sampleRate >= 1000 && format.sampleRate <= 384000)
        return true;
    if (error) *error = "unsupported audio format";
    return false;
}

std::string DeviceSetting(const char* variable) {
    const char* value = std::getenv(variable);
    return value ? value : "";
}

template <class Device, class Alsa, class Null, class File>
std::unique_ptr<Device> Open(const char* variable, const AudioFormat& format, std::string* error, Alsa alsa,
                             Null null, File file) {
    if (!Valid(format, error)) return nullptr;
    const std::string setting = DeviceSetting(variable);
    const std::string_view view = setting;
    if (view.empty()) {
        if (!audio::MachineHasSoundCard()) return null(format);
        return alsa("default", format, error);
    }
    if (view == "null") return null(format);
    // "file:" is five characters long, so "file:a.wav" opens "a.wav".
    if (view.starts_with("file:")) return file(setting.substr(5), format, error);
    if (view.starts_with("alsa:")) return alsa(setting.substr(5), format, error);
    // A setting without a known prefix is itself taken as an ALSA name, such as "hw:1,0".
    return alsa(setting, format, error);
}

}  // namespace

std::unique_ptr<AudioOutput> OpenAudioOutput(const AudioFormat& format, std::string* error) {
    return Open<AudioOutput>("KX_AUDIO_OUTPUT", format, error, audio::OpenAlsaOutput, audio::OpenNullOutput,
                             audio::OpenFileOutput);
}

std::unique_ptr<AudioInput> OpenAudioInput(const AudioFormat& format, std::string* error) {
    return Open<AudioInput>("KX_AUDIO_INPUT", format, error, audio::OpenAlsaInput, audio::OpenNullInput,
                            audio::OpenFileInput);
}

}  // namespace platform

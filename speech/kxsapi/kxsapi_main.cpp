// kxsapi and kxsapiw: one source, built twice (KXSAPI_WIDE 0 and 1).
#include <string>
#include <vector>

#include "platform/signals/signals.h"
#include "speech/kxsapi/speaker.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv, argv + argc);
    kxsapi::InstallSpeakerCrashLog(arguments, KXSAPI_WIDE != 0);
    // A caller that ends a speaker gets the stopped result, after what was said is closed off.
    static int32_t stop = 0;
    platform::StopOnTerminate(&stop);
    return kxsapi::RunSpeaker(arguments, KXSAPI_WIDE != 0, &stop);
}

#include "kxdrv32/voice/voice_line.h"

#include <cstdarg>
#include <cstdio>

#include "kxdrv32/fax/class1_frames.h"

namespace voice {

int VoiceCommandOk(VoiceLine& v, std::string_view command, int ticks) {
    fax::FaxLink& link = v.link;
    link.lastCommand = command;
    if (int r = link.port.SendCommand(command)) return r;
    std::string answer;
    if (int r = fax::ReadFinalAnswer(link, ticks, answer)) return r;
    return answer == "OK" || answer == "VCON" ? 0 : fax::kPortErrorAnswer;
}

void VoiceLog(VoiceLine& v, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    v.link.port.Log(text);
}

}  // namespace voice

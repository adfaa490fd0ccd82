#include "kxdrv32/voice/voice_line.h"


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


}  // namespace voice

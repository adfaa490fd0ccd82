/*
 * Holds the line once a session is over while the record's flag asks for it, polling for digits to
 * dial and for a break, then gives back the result it was called with. The session's result and
 * error command are copied before the loop and put back after it, so nothing done during the wait
 * can change them. The second function then reads that stored result to decide if a script keeps
 * the call.
 */
#include "kxdrv32/fax/post_session.h"

#include <string>

#include "kxdrv32/fax/class1_frames.h"

namespace fax {
namespace {

// At about 18 ticks a second this is the 10 minutes of the header.
constexpr int kWaitLimitTicks = 10800;
constexpr int kWaitStepTicks = 2;

// Commands whose text says a session was running; after it they name nothing.
bool SessionCommand(const std::string& text) { return text == "Передача" || text == "AT+FTH=3" || text == "ATA"; }

}  // namespace

int WaitPostSessionCommands(FaxCall& call, int result) {
    FaxLine& line = call.line;
    FaxLink& link = call.link;
    if (!(line.RecordFlags() & kRecordWaitForCommands)) return result;
    const int32_t keptResult = link.sessionResult;
    const std::string keptErrorCommand = call.errorCommand;
    // A conference through the speakerphone needs the voice engine; the line waits for digits.
    link.port.Log("Waiting commands");
    uint32_t start = link.port.Ticks();
    while ((line.RecordFlags() & kRecordWaitForCommands) && !line.BreakRequested() &&
           static_cast<int>(TicksSince(link, start)) < kWaitLimitTicks) {
        line.ShowState(kLineModeUnchanged, kPhaseReadyToBreak);
        if (SessionCommand(link.lastCommand)) link.lastCommand.clear();
        if (line.SendPendingDtmf()) break;
        // Leaving here, as on the DTMF step, still runs the restore below.
        if (link.port.Sleep(kWaitStepTicks * kTickMs)) break;
    }
    line.ClearRecordFlags();
    link.sessionResult = keptResult;
    call.errorCommand = keptErrorCommand;
    return result;
}

bool ScriptGoesOn(FaxCall& call, int kept) {
    if (!call.line.RunsUnderScript() || kept < 0) return false;
    const int32_t result = call.link.sessionResult;
    return kept == 0 || result == kResultNoFaxConnection || result == kResultDisconnected ||
           result == kResultNoFaxAnswer;
}

}  // namespace fax

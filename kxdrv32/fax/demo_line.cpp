/*
 * Plays fax sends and receptions without a modem by stepping the line's display through the phases
 * of a call with timed pauses. Both runs load a page, set its colour flags and push it through
 * SendPage, so a reception reads its file with the same page sender as a send. Once the
 * DemoSession exists, every return goes through End, which resets the display and stores the
 * result of an abort. The speed index must be set before the first page, because the pacing is
 * worked out from it.
 */
#include "kxdrv32/fax/demo_line.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "kxcore32/kxcore32.h"
#include "kxdrv32/fax/capabilities.h"
#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/session_parameters.h"

namespace fax {
namespace {

constexpr int kStepTicks = 54;
constexpr int kTrainingTicks = 72;
constexpr int kPageEndTicks = 36;
constexpr int kMaxClass1Index = 5;
constexpr int kDemoBytesPerIndex = 50;  // simulated port capacity: 50 bytes per 2400 bit/s
constexpr int kPhaseVoiceOpening = 100;
constexpr int kPhaseVoicePlaying = 110;

constexpr char kStatusDialling[] = "Набор номера";
constexpr char kStatusTraining[] = "Определение скорости";
constexpr char kStatusSending[] = "Передача";
constexpr char kStatusReceiving[] = "Прием";
constexpr char kStatusConfirming[] = "Подтверждение";

// Voice messages and scripts are played, everything else is sent as fax pages.
bool IsVoiceMessage(const std::string& path) {
    // Only the extension decides, whatever its case: "Hello.WAV" counts as voice.
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".wav" || extension == ".mix";
}

struct DemoSession {
    explicit DemoSession(FaxCall& faxCall) : call(faxCall), link(faxCall.link), s(faxCall.link.session), line(faxCall.line) {}

    FaxCall& call;
    FaxLink& link;
    FaxSessionParams& s;
    FaxLine& line;

    // A non-zero result of Sleep becomes kPortAbort, which ends the session at whatever step it
    // occurs.
    int Pause(int ticks) { return link.port.Sleep(ticks * kTickMs) ? kPortAbort : 0; }
    void Status(std::string_view text) {
        if (link.showStatus) link.showStatus(text);
    }
    void ShowPage(int page, int pages) {
        PageDisplay display;
        display.page = page;
        display.pages = pages;
        display.rate = BitRateOfIndex(s.SpeedIndex);
        display.resolution = s.ResolutionCode;
        display.rotated = s.RotatePage != 0;
        line.ShowPage(display);
    }
    // The colour coding a page of the document travels with.
    void TakePageColour() {
        // Pages of one document may differ, so the flags of the page before are cleared first. Bit
        // 0x20 sets both flags and wins over 0x10, which sets kSessionColour alone.
        s.SessionFlags &= ~(kSessionColour | kSessionFullColour);
        if (s.ResolutionCode & 0x20) s.SessionFlags |= kSessionColour | kSessionFullColour;
        else if (s.ResolutionCode & 0x10) s.SessionFlags |= kSessionColour;
    }
    // The page goes through the line coder onto the simulated port, paced by its capacity.
    int SendPage() {
        // Index 0 gives a capacity of 50 bytes, index 5 gives 300.
        line.SetDemoPortCapacity(kDemoBytesPerIndex * (s.SpeedIndex + 1));
        s.MinLineBits = MinimumLineBits(s.ScanTimeIndex, s.SpeedIndex);
        int r = call.sendPages->SendPageData(nullptr);
        // An abort keeps its own code so that End can tell it from a failure; other negative codes
        // become kSessionFailed, and zero or more counts as sent.
        return r == kPortAbort ? kPortAbort : (r < 0 ? kSessionFailed : 0);
    }
    int SpeedIndexOf(int32_t setting) const {
        // A setting of 0 selects the top index, 5; a code that maps to a higher index is cut to 5.
        return setting ? std::min(SpeedIndexOfCode(setting), kMaxClass1Index) : kMaxClass1Index;
    }
    // What every demonstration session does at its end.
    int End(int result) {
        // Takes back the capacity that SendPage set for the last page.
        line.SetDemoPortCapacity(0);
        line.SetSessionMarkers(kTransferIdle);
        Status("");
        // Under a script the line keeps the state it shows, unless the session was aborted.
        if (result == kPortAbort || !line.RunsUnderScript()) line.ShowState(kLineModeIdle, 0);
        // A voice message gets here without sendPages ever being checked, so it may be null.
        if (call.sendPages) call.sendPages->ReleasePageBitmaps();
        if (result == kPortAbort) StoreSessionResult(link, kResultUserAbort);
        return result;
    }
};

int PlayDemoVoice(DemoSession& d, const std::string& file, bool dialled) {
    int tenths = VoiceFileTime(file.c_str());
    d.line.ShowState(kLineModeUnchanged, kPhaseVoiceOpening);
    if (dialled && d.Pause(kStepTicks)) return kPortAbort;
    d.line.ShowState(kLineModeUnchanged, kPhaseVoicePlaying);
    // Playing a voice message needs the voice engine; the line shows its length instead.
    SessionLog(d.link, "Voice playback is not available: \"%s\" is shown, not played", file.c_str());
    // The page field shows whole seconds: 127 tenths appear as 12, and a negative length as 0.
    d.ShowPage(std::max(tenths, 0) / 10, 0);
    return 0;
}

}  // namespace

int RunDemoSend(FaxCall& call, int firstPage, int mode, std::string_view dialString, const std::string& document) {
    DemoSession d(call);
    FaxSessionParams& s = d.s;
    d.link.sessionResult = kResultOk;
    int page = firstPage > 0 ? firstPage : 1;
    bool voice = IsVoiceMessage(document);
    int pageCount = 0;
    if (!voice) {
        if (!call.sendPages) return d.End(kSessionFailed);
        // A send on call skips this check. It ends after one page whatever the page count is, as
        // the loop below treats that page as the last.
        if (mode != kSendOnCall && call.sendPages->CheckDocument(document, page)) return d.End(kSessionFailed);
        pageCount = call.sendPages->PageCount();
    }
    s.RemoteFine = s.ResolutionCode & 1;
    s.FineMode = s.ResolutionCode;
    s.SpeedIndex = d.SpeedIndexOf(call.settings.maxSendRate);
    d.ShowPage(0, pageCount);
    d.line.ShowFileName(document);
    SessionLog(d.link, "\"%s\" is transmitting", document.c_str());
    bool dialled = !dialString.empty();
    d.line.ShowState(kLineModeSending, dialled ? kPhaseDialling : kPhaseConnecting);
    if (dialled) {
        // The number takes the place of the document's name on the display, cut to 127 characters.
        d.line.ShowFileName(std::string(dialString.substr(0, 127)));
        d.Status(kStatusDialling);
        // Only half the estimated dialling time is played: an estimate of 80 ticks gives a pause
        // of 40.
        if (d.Pause(EstimateDialTime(dialString, s.DialPauseTicks) / 2)) return d.End(kPortAbort);
    }
    d.line.ShowState(kLineModeUnchanged, kPhaseConnecting);
    // Voice must leave before the page steps, which use sendPages without a check.
    if (voice) return d.End(PlayDemoVoice(d, document, dialled));

    if (d.Pause(kStepTicks)) return d.End(kPortAbort);
    d.line.ShowState(kLineModeUnchanged, kPhaseFaxAnswer);
    s.RotatePage = s.RotateDocument;
    // The loop expects its page to be loaded already: this call does it for the first page, the
    // one at the loop's end for the others.
    if (call.sendPages->LoadPage(document, page)) return d.End(kSessionFailed);
    if (d.Pause(kStepTicks)) return d.End(kPortAbort);
    d.line.ShowState(kLineModeUnchanged, kPhaseTraining);
    d.Status(kStatusTraining);
    if (d.Pause(kStepTicks)) return d.End(kPortAbort);
    for (;;) {
        d.line.SetSessionMarkers(kTransferSending);
        d.TakePageColour();
        d.line.ShowState(kLineModeUnchanged, kPhaseSendingPage);
        d.ShowPage(page, pageCount);
        d.Status(kStatusSending);
        d.line.ResetPageView();
        int r = d.SendPage();
        if (r) return d.End(r);
        // Counts from the page the send began with: started at page 3, the count is 2 once page 4
        // has gone.
        call.pagesDone = page - (firstPage > 0 ? firstPage : 1) + 1;
        s.RotatePage = 0;
        if (d.Pause(kPageEndTicks)) return d.End(kPortAbort);
        // Polled and on-call sends stop after one page. The comparison is >= so that a start
        // beyond the document's end stops too.
        bool last = page >= pageCount || mode == kSendPoll || mode == kSendOnCall;
        d.line.ShowState(kLineModeUnchanged, last ? kPhaseSendEnd : kPhasePageSent);
        if (d.Pause(kStepTicks)) return d.End(kPortAbort);
        if (last) return d.End(0);
        ++page;
        if (call.sendPages->LoadPage(document, page)) return d.End(kSessionFailed);
    }
}

int RunDemoReceive(FaxCall& call, const std::string& inFolder, std::string* receivedFile) {
    DemoSession d(call);
    FaxSessionParams& s = d.s;
    d.link.sessionResult = kResultOk;
    std::string demo = inFolder + "Demo.tif";
    if (!std::filesystem::exists(demo)) demo = inFolder + "Demo.kxf";
    // Set before the document is checked, so the caller gets the path even when the run fails.
    if (receivedFile) *receivedFile = demo;
    if (!call.sendPages || call.sendPages->CheckDocument(demo, 1)) return d.End(kSessionFailed);
    int pageCount = call.sendPages->PageCount();
    s.RemoteFine = s.ResolutionCode & 1;
    s.FineMode = s.ResolutionCode;
    s.SpeedIndex = d.SpeedIndexOf(call.settings.maxRecRate);
    d.ShowPage(0, 0);
    d.line.ShowFileName(demo);
    d.line.ShowState(kLineModeReceiving, kPhaseAnswering);
    if (d.Pause(kStepTicks)) return d.End(kPortAbort);
    d.line.ShowState(kLineModeUnchanged, kPhaseRxTraining);
    if (d.Pause(kTrainingTicks)) return d.End(kPortAbort);
    for (int page = 1; page <= pageCount; ++page) {
        if (call.sendPages->LoadPage(demo, page)) return d.End(kSessionFailed);
        d.TakePageColour();
        d.line.SetSessionMarkers(kTransferReceiving);
        d.line.ShowState(kLineModeUnchanged, kPhaseReceivingPage);
        // The total grows with the page: the second page shows as 2 of 2, whatever the file holds.
        d.ShowPage(page, page);
        d.Status(kStatusReceiving);
        d.line.ResetPageView();
        if (page == 1) d.line.ActivateOnFirstPage();
        d.line.CreateViewMapping();
        int r = d.SendPage();
        // Closed before the result is looked at, so a failed or aborted page does not leave the
        // mapping open.
        d.line.CloseViewMapping();
        if (r) return d.End(r);
        call.pagesDone = page;
        if (d.Pause(kPageEndTicks)) return d.End(kPortAbort);
        // Printing follows the pause, so an abort during it leaves the page unprinted although
        // pagesDone already counts it.
        d.line.PrintReceivedPage(demo, page);
        d.line.ShowState(kLineModeUnchanged, page == pageCount ? kPhaseReceiveEnd : kPhasePageReceived);
        d.Status(kStatusConfirming);
        if (d.Pause(kStepTicks)) return d.End(kPortAbort);
    }
    return d.End(0);
}

}  // namespace fax

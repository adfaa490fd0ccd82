/*
 * Runs a reception from its start to the hang-up, leaving the steps that differ between protocols
 * to the function pointers of ReceiveProtocol. RunReceiveSession clears the call, lets runPhases
 * do the work and then ends the session, also after an abort at the start. The phases share one
 * ReceiveSession: they count good pages in it, and leave the failure, the port code and the return
 * value there for the helpers below and the session's end to read.
 */
#include "kxdrv32/fax/receive_session.h"

#include <string>

#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/post_session.h"
#include "kxdrv32/fax/session_parameters.h"

namespace fax {
namespace {

constexpr int kStartPauseTicks = 10;
constexpr int kHangUpReadTicks = 18;

constexpr char kStatusReceiving[] = "Прием";
constexpr char kStatusError[] = "Ошибка";

// Clears the session for a new call: 0, or kPortAbort.
int StartReceiveSession(ReceiveSession& r, const ReceiveProtocol& protocol) {
    FaxLink& link = r.link;
    FaxSessionParams& s = r.s;
    // An abort in this pause returns before anything is cleared, so the counts of pages and
    // documents are still those from before.
    if (r.mode == kReceiveAnswer && link.port.Sleep(kStartPauseTicks * kTickMs)) return kPortAbort;
    s.Ecm = FaxEcmState{};
    s.CarrierOn = 0;
    link.sessionResult = kResultOk;
    r.call.pagesDone = 0;
    r.call.documentsDone = 0;
    protocol.clearSession(r);
    return 0;
}

// What every session end does, whatever the result.
int EndReceiveSession(ReceiveSession& r, const ReceiveProtocol& protocol) {
    FaxLink& link = r.link;
    if (r.ret == kPortAbort) StoreSessionResult(link, kResultUserAbort);
    if (protocol.endCall) protocol.endCall(r);
    // CloseReceivedDocument sets goodPages back to 0, so this counts the pages since the last
    // closed document.
    r.call.pagesDone = r.goodPages;
    if (r.pages.HasFile()) {
        std::string path = r.pages.FilePath();
        if (DeleteEmptyFaxFile(path, kReceivedFormatTiff) == 0) r.line.ReceivedFileKept(path);
    }
    r.pages.SetModemCorrects(false);
    // The wait comes before the hang-up below, because digits can be dialled only while the call
    // is up.
    int kept = WaitPostSessionCommands(r.call, r.ret);
    // With a follow-up mode pending, the record flags, the end state and the line itself are left
    // alone; just the transfer markers are reset.
    if (!r.line.FollowUpModePending()) {
        if (kept == 0) link.lastCommand.clear();
        else if (kept != kPortAbort) r.Status(kStatusError);
        r.line.ClearRecordFlags();
        if (kept != kPortAbort) r.line.ShowState(kLineModeUnchanged, kPhaseReceiveEnd);
        // An abort here replaces `kept`, so lineStays and the caller see the abort and not the
        // session's own result.
        if (r.mode == kReceiveWaitForCall && r.line.RunPostSessionCommand() == kPortAbort) kept = kPortAbort;
        if (r.mode != kReceiveTurnaround && !r.line.KeepsConnection() &&
            !(protocol.lineStays && protocol.lineStays(r, kept))) {
            std::string ignored;
            link.port.ReadResponse(kHangUpReadTicks, ignored);
            r.line.HangUp();
        }
    }
    r.line.SetSessionMarkers(kTransferIdle);
    return kept;
}

}  // namespace

bool CanReceive(FaxCall& call) {
    if (call.receivePages) return true;
    StoreSessionResult(call.link, kResultFileCreate);
    return false;
}

int RunReceiveSession(ReceiveSession& r, const ReceiveProtocol& protocol) {
    if (StartReceiveSession(r, protocol) == kPortAbort) r.ret = kPortAbort;
    else protocol.runPhases(r);
    return EndReceiveSession(r, protocol);
}

int AwaitCall(ReceiveSession& r) {
    if (r.mode != kReceiveWaitForCall) return 0;
    int waited = r.line.WaitForCall();
    if (waited == kPortAbort) return kPortAbort;
    if (waited == 0) return 0;
    r.ret = waited;  // the wait stored its result (or was cancelled)
    return 1;
}

void EndPolled(ReceiveSession& r, int sent) {
    TakeTurnaroundResult(r.call, sent);
    r.ret = sent == kPortAbort ? kPortAbort : kSessionTurnedAround;
}

void ShowReceivedPage(ReceiveSession& r, int page, int pages, bool ecm) {
    PageDisplay display;
    display.page = page;
    display.pages = pages;
    display.rate = BitRateOfIndex(r.s.SpeedIndex);
    display.resolution = r.s.ResolutionCode;
    display.ecm = ecm;
    r.line.ShowPage(display);
}

int BeginReceivedPage(ReceiveSession& r, bool ecm, ReceivedPageFacts& facts) {
    // A failed start returns before `facts` and the page codes are touched.
    if (r.pages.BeginPage()) return 1;
    facts = r.pages.Facts();
    r.s.PostPageCode = 0;
    r.s.RtcDetected = 0;
    r.line.ResetPageView();
    r.line.ShowState(kLineModeReceiving, kPhaseReceivingPage);
    ShowReceivedPage(r, facts.pages, facts.pages, ecm);
    r.line.ShowFileName(r.pages.FilePath());
    r.Status(kStatusReceiving);
    r.link.lastCommand = kStatusReceiving;
    return 0;
}

void CloseReceivedDocument(ReceiveSession& r) {
    r.line.ReceivedFileKept(r.pages.FilePath());
    // The page count and the path are handed over before CloseDocument and before goodPages
    // restarts for the next document.
    r.line.EndDocument(r.pages.FilePath(), kResultOk, r.goodPages);
    r.pages.CloseDocument();
    ++r.call.documentsDone;
    r.goodPages = 0;
}

int DropPage(ReceiveSession& r) { return DropReceivedPage(r.pages); }

int32_t ReceiveFailureResult(ReceiveSession& r, int32_t (*unnamed)(ReceiveSession& r)) {
    // A failure named by a phase wins even over an abort in portCode; `unnamed` is asked when both
    // are 0.
    if (r.failure) return r.failure;
    if (r.portCode) return r.portCode == kPortAbort ? kResultUserAbort : PortFailureResult(r.portCode);
    return unnamed(r);
}

void StoreReceiveResult(ReceiveSession& r, int32_t result) {
    StoreSessionResult(r.link, result);
    // The return follows the stored result, not the argument: if a failure was stored earlier, a
    // later kResultOk still ends in kSessionFailed.
    r.ret = r.link.sessionResult == kResultOk ? 0 : kSessionFailed;
}

}  // namespace fax

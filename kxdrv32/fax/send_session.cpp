/*
 * Runs a fax send from the check of the first document to the hang-up, while the phases in between
 * come from a SendProtocol. RunSendSession goes through EndSendSession whether the start fails or
 * the phases run, so reporting and cleanup sit in one place. The verdict functions turn the
 * remote's answer on a page into a SendStep; they read `follows`, which must be set before the
 * verdict, and when they return kNextPage that page is already loaded. All steps share one
 * SendSession, and its `ret` tells the end how the call went.
 */
#include "kxdrv32/fax/send_session.h"

#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/hdlc_exchange.h"
#include "kxdrv32/fax/page_data_end.h"
#include "kxdrv32/fax/post_session.h"
#include "kxdrv32/fax/session_parameters.h"

namespace fax {
namespace {

constexpr int kHangUpReadTicks = 18;

constexpr char kStatusError[] = "Ошибка";

// Clears the session for a new call and checks the first document. 0, or kSessionFailed with the
// result stored, or kPortAbort.
int StartSendSession(SendSession& t, int firstPage, const SendProtocol& protocol) {
    FaxLink& link = t.link;
    link.lastCommand.clear();
    link.sessionResult = kResultOk;
    CloseDataStream(link);
    t.call.pagesDone = 0;
    t.call.documentsDone = 0;
    protocol.clearSession(t);
    t.page = firstPage > 0 ? firstPage : 1;
    // Any mode but polling needs a document, and an empty list fails here, before Document() would
    // index it.
    if (t.mode != kSendPoll) {
        if (!t.call.sendPages || t.documents.empty()) {
            StoreSessionResult(link, kResultNoPage);
            return kSessionFailed;
        }
        if (t.call.sendPages->CheckDocument(t.Document(), t.page)) {
            StoreSessionResult(link, kResultReadError);
            return kSessionFailed;
        }
        if (protocol.documentChecked) protocol.documentChecked(t);
        t.pageCount = t.call.sendPages->PageCount();
        t.line.ShowFileName(t.Document());
    }
    PageDisplay display;
    display.pages = t.pageCount;
    display.resolution = protocol.startResolution(t);
    t.line.ShowPage(display);
    t.line.ClearSessionTime();
    // A nonzero code from here becomes `ret`, and the session goes to its end with no phase run.
    return protocol.ready(t);
}

// What every session end does, whatever the result.
int EndSendSession(SendSession& t, const SendProtocol& protocol) {
    FaxLink& link = t.link;
    if (protocol.endCall) protocol.endCall(t);
    if (t.ret == kPortAbort) StoreSessionResult(link, kResultUserAbort);
    // Every document the call did not get to is reported as not sent, in a record of its own.
    if (t.ret == kSessionFailed && t.mode != kSendPoll)
        ReportDocumentsNotSent(t.line, link, t.documents, t.document + 1);
    // After a poll the pages are the ones the receive session took.
    if (t.ret != kSessionTurnedAround) t.call.pagesDone = t.confirmedPages;
    // Document() indexes the list unchecked, so a poll or an empty list must yield an empty name
    // instead.
    t.call.currentDocument = t.mode == kSendPoll || t.documents.empty() ? std::string() : t.Document();
    // `kept`, not `ret`, is what the whole session returns; `ret` only goes in as the outcome so
    // far.
    int kept = WaitPostSessionCommands(t.call, t.ret);
    if (!t.line.FollowUpModePending()) {
        if (kept == 0) link.lastCommand.clear();
        else if (kept != kPortAbort) t.Status(kStatusError);
    }
    SetFaxPortMode(link, false);
    t.line.ClearRecordFlags();
    // The line is left up for a call the remote made, for a line that keeps its connection, and
    // where the protocol hands the call on. lineStays is asked last, so it is not called when an
    // earlier condition has decided.
    if (t.mode != kSendOnCall && !t.line.KeepsConnection() && !(protocol.lineStays && protocol.lineStays(t, kept))) {
        std::string ignored;
        link.port.ReadResponse(kHangUpReadTicks, ignored);
        t.line.HangUp();
    }
    t.s.Ecm = FaxEcmState{};
    t.line.SetSessionMarkers(kTransferIdle);
    if (t.call.sendPages) t.call.sendPages->ReleasePageBitmaps();
    return kept;
}

// The next page loaded, or the document's or the call's end.
SendStep StepAfterPage(SendSession& t) {
    // Acts on the stored `follows` and does not recompute it. Only kNextPage loads anything; a
    // next document is left to StartNextDocument.
    switch (t.follows) {
        case AfterPage::kEnd: return SendStep::kAllSent;
        case AfterPage::kNextDocument: return SendStep::kNextDocument;
        case AfterPage::kNextPage: break;
    }
    return LoadSendPage(t, t.page + 1) ? SendStep::kFailed : SendStep::kNextPage;
}

// The result of the document just finished: refused pages make it a failure.
int32_t DocumentResult(const SendSession& t) { return t.rejectedPages ? kResultTooManyErrors : kResultOk; }

}  // namespace

int RunSendSession(SendSession& t, int firstPage, const SendProtocol& protocol) {
    if (int r = StartSendSession(t, firstPage, protocol)) {
        t.ret = r;
        return EndSendSession(t, protocol);
    }
    if (t.mode == kSendOnCall) {
        // A polled document on the call a caller made: the modem is connected already.
        t.connected = true;
        t.line.ShowState(kLineModeSending, kPhaseFaxAnswer);
    }
    protocol.runPhases(t);
    return EndSendSession(t, protocol);
}

int LoadSendPage(SendSession& t, int page) {
    // Set before the load, so after a failure `page` names the page that could not be loaded.
    t.page = page;
    int r = t.call.sendPages->LoadPage(t.Document(), page);
    if (r) StoreSessionResult(t.link, kResultNoPage);
    return r;
}

PageDisplay SendPageDisplay(const SendSession& t) {
    PageDisplay display;
    display.page = t.page;
    display.pages = t.pageCount;
    display.rate = BitRateOfIndex(t.s.SpeedIndex);
    display.rotated = t.s.RotatePage != 0;
    return display;
}

// With two documents in the list, page 3 of 3 gives kNextDocument in the first and kEnd in the
// second; page 2 of 3 gives kNextPage in either.
AfterPage FollowingPage(const SendSession& t) {
    if (t.page < t.pageCount) return AfterPage::kNextPage;
    return t.LastDocument() ? AfterPage::kEnd : AfterPage::kNextDocument;
}

SendStep PageConfirmed(SendSession& t) {
    ++t.confirmedPages;
    t.pageRepeats = 0;
    // Repeats may have flipped the rotation for this page alone, so the next page starts from the
    // document's setting again.
    t.s.RotatePage = t.s.RotateDocument;
    return StepAfterPage(t);
}

SendStep PageRefused(SendSession& t, bool callGoesOn) {
    FaxSessionParams& s = t.s;
    // With maxPagesRep 2, the first and second refusals send the page again and the third counts
    // it as rejected; with 0 the first one does. When the call does not go on, the repeat counter
    // is not touched.
    if (callGoesOn && ++t.pageRepeats <= t.settings.maxPagesRep) {
        // The rotation flips on each repeat, so a second repeat goes out in the orientation of the
        // first attempt.
        if (t.settings.rtnRotatePage) s.RotatePage = !s.RotatePage;
        return LoadSendPage(t, t.page) ? SendStep::kFailed : SendStep::kNextPage;
    }
    ++t.rejectedPages;
    SessionLog(t.link, "Page %d refused by the receiver and not sent", t.page);
    t.pageRepeats = 0;
    s.RotatePage = s.RotateDocument;
    // Without a call to go on with, kAllSent leads to the end; the rejected page counted above
    // makes EndAllSent store a failure.
    return callGoesOn ? StepAfterPage(t) : SendStep::kAllSent;
}

int StartNextDocument(SendSession& t) {
    // The record needs the finished document's name and counts, so it must be written before the
    // index moves and the counters are cleared.
    t.line.EndDocument(t.Document(), DocumentResult(t), t.confirmedPages);
    ++t.call.documentsDone;
    ++t.document;
    t.confirmedPages = 0;
    t.rejectedPages = 0;
    t.pageRepeats = 0;
    if (t.call.sendPages->CheckDocument(t.Document(), 1)) return 1;
    t.pageCount = t.call.sendPages->PageCount();
    t.s.RotatePage = t.s.RotateDocument;
    if (LoadSendPage(t, 1)) return 1;
    t.line.ShowFileName(t.Document());
    return 0;
}

void EndPoll(SendSession& t, int received) {
    TakeTurnaroundResult(t.call, received);
    // kSessionTurnedAround also keeps EndSendSession from overwriting pagesDone with this
    // session's own count.
    t.ret = received == kPortAbort ? kPortAbort : kSessionTurnedAround;
    t.connected = false;
}

void EndAllSent(SendSession& t) {
    if (t.rejectedPages) {
        StoreSessionResult(t.link, kResultTooManyErrors);
        t.ret = kSessionFailed;
    } else {
        t.ret = 0;
    }
}

int32_t SendFailureResult(const SendSession& t) {
    return t.pagesSent ? kResultDisconnected : kResultNoFaxConnection;
}

void StoreSendFailure(SendSession& t) {
    // The most specific cause wins: a result named by a step, then the modem's code, then the
    // default that depends on whether page data went out.
    if (t.failure) StoreSessionResult(t.link, t.failure);
    else if (t.portCode) StorePortFailure(t.link, t.portCode);
    else StoreSessionResult(t.link, SendFailureResult(t));
    t.ret = kSessionFailed;
}

}  // namespace fax

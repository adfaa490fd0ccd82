// The skeleton both receivers run on, the Class 1 one and the one of the modems that run T.30
// themselves: the wait for the call, the received document and its pages, the polled document
// sent on the call, the result a failure leaves, the session's start and its end. Each protocol
// keeps its phases and hands the skeleton the few steps it does its own way.
#pragma once

#include <cstdint>
#include <string_view>

#include "kxdrv32/fax/fax_call.h"

namespace fax {

struct ReceiveSession {
    ReceiveSession(FaxCall& faxCall, int receiveMode)
        : call(faxCall), link(faxCall.link), s(faxCall.link.session), line(faxCall.line), settings(faxCall.settings),
          pages(*faxCall.receivePages), mode(receiveMode) {}

    FaxCall& call;
    FaxLink& link;
    FaxSessionParams& s;
    FaxLine& line;
    const FaxCallSettings& settings;
    ReceivePages& pages;
    const int mode;

    bool pageBad = false;
    int goodPages = 0;     // pages of the current document the file keeps
    bool endSeen = false;  // the end of the documents was announced and its page taken
    int32_t failure = 0;   // the result a failure stores; 0: the protocol's rule decides it
    int portCode = 0;      // the code of the step that failed, when it was the modem's
    int ret = 0;

    void Status(std::string_view text) const {
        if (link.showStatus) link.showStatus(text);
    }
};

// The steps a receiver does its own way, in the order the skeleton takes them.
struct ReceiveProtocol {
    // The protocol's session state for a new call, once the call's own is cleared.
    void (*clearSession)(ReceiveSession& r);
    // The phases of the call, from the answer (or the wait for the call) to the end.
    void (*runPhases)(ReceiveSession& r);
    // The protocol's end of the call and of its session state, before the received file is kept;
    // may be null.
    void (*endCall)(ReceiveSession& r) = nullptr;
    // The line stays up after the session (the post-session commands returned `kept`) where the
    // protocol hands the call on; may be null.
    bool (*lineStays)(ReceiveSession& r, int kept) = nullptr;
};

// The call has nowhere to receive to: the result is stored. False then.
bool CanReceive(FaxCall& call);

// The whole reception: the start, the protocol's phases, the end. 0 at a normal end,
// kSessionFailed with the result stored, kSessionTurnedAround when a polled document was sent,
// or kPortAbort.
int RunReceiveSession(ReceiveSession& r, const ReceiveProtocol& protocol);

// Waits for a call where the mode asks for it: 0 when the receiver is to answer, kPortAbort, or 1
// when the wait ended the session (its result in r.ret).
int AwaitCall(ReceiveSession& r);

// The polled document went on the call, its send returning `sent`; the call is over.
void EndPolled(ReceiveSession& r, int sent);

// What the line shows of the page in hand.
void ShowReceivedPage(ReceiveSession& r, int page, int pages, bool ecm);

// A page begins in the received file and on the line: 0, or 1 with the result stored. `facts`
// are the document's with the new page.
int BeginReceivedPage(ReceiveSession& r, bool ecm, ReceivedPageFacts& facts);

// The document is complete: kept (as a PDF where the settings ask), its record now, and the next
// one gets a file of its own.
void CloseReceivedDocument(ReceiveSession& r);

// Takes the page just received out of the document again (the sender trained again, or the page
// was refused): the copy sent again takes its place. 0, or -1 with the result stored.
int DropPage(ReceiveSession& r);

// The failure phase's result: the one the failure named, else its port code's, else the
// protocol's `unnamed` rule.
int32_t ReceiveFailureResult(ReceiveSession& r, int32_t (*unnamed)(ReceiveSession& r));

// Stores the session's result (unless one is stored already); the session's return follows it.
void StoreReceiveResult(ReceiveSession& r, int32_t result);

}  // namespace fax

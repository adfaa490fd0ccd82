// The skeleton both transmitters run on, the Class 1 one and the one of the modems that run T.30
// themselves: the documents of the call and the page in hand, the remote's verdict on a page and
// what follows it, the result a failure leaves, the session's start and its end. Each protocol
// keeps its phases and hands the skeleton the few steps it does its own way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kxdrv32/fax/fax_call.h"

namespace fax {

// What follows the page in hand: the document's next page, the call's next document, or the end.
enum class AfterPage { kNextPage, kNextDocument, kEnd };

// Where a send goes after the remote's verdict on a page.
enum class SendStep { kNextPage, kNextDocument, kAllSent, kFailed };

struct SendSession {
    SendSession(FaxCall& faxCall, int sendMode, std::string_view dialString, const std::vector<std::string>& list)
        : call(faxCall), link(faxCall.link), s(faxCall.link.session), line(faxCall.line), settings(faxCall.settings),
          mode(sendMode), dial(dialString), documents(list) {}

    FaxCall& call;
    FaxLink& link;
    FaxSessionParams& s;
    FaxLine& line;
    const FaxCallSettings& settings;
    const int mode;
    const std::string dial;
    const std::vector<std::string>& documents;

    size_t document = 0;
    int page = 1;
    int pageCount = 0;
    AfterPage follows = AfterPage::kEnd;
    bool connected = false;  // the call is ours to end: a failure ends it the protocol's way
    bool pagesSent = false;  // page data went out: a failure is 20, not 18
    int pageRepeats = 0;
    int confirmedPages = 0;  // of the current document
    int rejectedPages = 0;   // of the current document: refused and not sent again successfully
    int32_t failure = 0;     // the result a failure stores; 0: 18 before any page, else 20
    int portCode = 0;        // the code of the step that failed, when it was the modem's
    int ret = 0;

    const std::string& Document() const { return documents[document]; }
    bool LastDocument() const { return document + 1 >= documents.size(); }
    void Status(std::string_view text) const {
        if (link.showStatus) link.showStatus(text);
    }
};

// The steps a transmitter does its own way, in the order the skeleton takes them.
struct SendProtocol {
    // The protocol's session state for a new call, once the call's own is cleared.
    void (*clearSession)(SendSession& t);
    // The first document was checked (not when polling): what the protocol takes from it; may be
    // null.
    void (*documentChecked)(SendSession& t) = nullptr;
    // The resolution code the line shows before the first page.
    int (*startResolution)(const SendSession& t);
    // The last step before the call: 0, or kSessionFailed (the result stored) or kPortAbort.
    int (*ready)(SendSession& t);
    // The phases of the call, from the dial (or the call already made, shown as connected) to the
    // end.
    void (*runPhases)(SendSession& t);
    // The protocol's end of the call, before the skeleton's; may be null.
    void (*endCall)(SendSession& t) = nullptr;
    // The line stays up after the session (the post-session commands returned `kept`) where the
    // protocol hands the call on; may be null.
    bool (*lineStays)(SendSession& t, int kept) = nullptr;
};

// The whole send: the start, the protocol's phases, the end. 0 when every document was sent,
// kSessionFailed with the result stored, kSessionTurnedAround after polling, or kPortAbort.
int RunSendSession(SendSession& t, int firstPage, const SendProtocol& protocol);

// Loads the page to send next; 0, or the loader's code with the result stored.
int LoadSendPage(SendSession& t, int page);

// What the line shows of the page in hand; the protocol adds its resolution and error correction.
PageDisplay SendPageDisplay(const SendSession& t);

// What follows the page just loaded, by the pages and documents left.
AfterPage FollowingPage(const SendSession& t);

// The remote took the page: on to what follows it, the next page loaded.
SendStep PageConfirmed(SendSession& t);

// The remote refused the page (RTN, PIN): it goes again, loaded, while repeats are left and
// `callGoesOn`; a page refused beyond them was not sent, whatever follows.
SendStep PageRefused(SendSession& t, bool callGoesOn);

// The protocol's event for a step; `nextPage` is the one that leads to the page loaded.
template <class Event>
Event SendStepEvent(SendStep step, Event nextPage) {
    switch (step) {
        case SendStep::kNextPage: return nextPage;
        case SendStep::kNextDocument: return Event::kNextDocument;
        case SendStep::kAllSent: return Event::kAllSent;
        case SendStep::kFailed: break;
    }
    return Event::kFailed;
}

// The document just finished gets its record; the next one is checked and its first page
// loaded. 0, or nonzero with the result stored.
int StartNextDocument(SendSession& t);

// Polling: the receive session that took what the called station holds returned `received`
// and ended the call.
void EndPoll(SendSession& t, int received);

// Everything went: refused pages make the session a failure.
void EndAllSent(SendSession& t);

// The result of a failure that named none: 18 before any page data went, 20 after.
int32_t SendFailureResult(const SendSession& t);

// The failure phase's result, once the protocol ended the call.
void StoreSendFailure(SendSession& t);

}  // namespace fax

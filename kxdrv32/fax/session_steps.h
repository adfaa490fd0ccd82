// The phase table every fax session runs on: a session is a loop of phases, each ending in an
// event, and the table says where each event leads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kxdrv32/fax/fax_results.h"
#include "kxdrv32/fax/session_parameters.h"

namespace fax {

template <class Phase, class Event>
struct SessionTransition {
    Phase from;
    Event event;
    Phase to;
};

// An abort ends the session at once; a failure goes through the failure phase (which ends it);
// an event the table does not list for the phase is a failure, so the session never goes on blindly.
template <class Phase, class Event, std::size_t N>
Phase NextSessionPhase(const SessionTransition<Phase, Event> (&table)[N], Phase from, Event event) {
    if (event == Event::kAborted) return Phase::kEnd;
    if (event == Event::kFailed) return from == Phase::kFailed ? Phase::kEnd : Phase::kFailed;
    for (const auto& t : table)
        if (t.from == from && t.event == event) return t.to;
    return Phase::kFailed;
}

// A step failed: the session goes to its failure phase, which stores `result` (0: the session's
// own rule decides it). The session names its event type PhaseEvent.
template <class Session>
typename Session::PhaseEvent Fail(Session& session, int32_t result = 0) {
    if (result) session.failure = result;
    return Session::PhaseEvent::kFailed;
}

// A step failed with a negative code: an abort ends the session at once; any other fails it, the
// code deciding the result unless the remote's end stored one already.
template <class Session>
typename Session::PhaseEvent FailWithCode(Session& session, int code) {
    if (code == kPortAbort) return Session::PhaseEvent::kAborted;
    if (code != kSessionEndedByRemote) session.portCode = code;
    return Session::PhaseEvent::kFailed;
}

// Runs the phases from `phase` to the end, logging each step with `direction` ("Tx", "Rx").
// RunPhase, PhaseName and EventName are the session's own, found beside its Phase type.
template <class Session, class Phase, class Event, std::size_t N>
void RunSessionPhases(Session& session, FaxLink& link, const char* direction,
                      const SessionTransition<Phase, Event> (&table)[N], Phase phase) {
    while (phase != Phase::kEnd) {
        Event event = RunPhase(session, phase);
        Phase next = NextSessionPhase(table, phase, event);
        SessionLog(link, "%s %s -> %s (%s)", direction, PhaseName(phase), PhaseName(next), EventName(event));
        if (event == Event::kAborted) session.ret = kPortAbort;
        phase = next;
    }
}

}  // namespace fax

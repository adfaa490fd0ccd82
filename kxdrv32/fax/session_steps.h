// The phase table both Class 1 sessions run on: a session is a loop of phases, each ending in an
// event, and the table says where each event leads.
#pragma once

#include <cstddef>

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

// The fax sessions over a modem that runs T.30 itself (Class 2, Class 2.0 and 2.1): the engine
// dials or answers, lets the modem negotiate, and moves the pages with AT+FDT and AT+FDR, the
// modem reporting the remote's id, the session parameters and each page's outcome.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kxdrv32/fax/class1_sessions.h"
#include "kxdrv32/fax/class2_commands.h"
#include "kxdrv32/fax/fax_call.h"

namespace fax {

// Sends `documents` from `firstPage` of the first one, modes as for Class1Send. 0 when every
// document was sent, 1 with the result stored (documents the call did not get to are reported as
// not sent), kSessionTurnedAround after polling, or kPortAbort.
int Class2FamilySend(FaxCall& call, Class2Dialect dialect, int firstPage, int mode, std::string_view dialString,
                     const std::vector<std::string>& documents);
// Receives into the line's received file, modes as for Class1Receive. 0 at a normal end, 1 with
// the result stored, kSessionTurnedAround when a polled document was sent, or kPortAbort.
int Class2FamilyReceive(FaxCall& call, Class2Dialect dialect, int mode);

inline int Class2Send(FaxCall& call, int firstPage, int mode, std::string_view dialString,
                      const std::vector<std::string>& documents) {
    return Class2FamilySend(call, Class2Dialect::kClass2, firstPage, mode, dialString, documents);
}
inline int Class20Send(FaxCall& call, int firstPage, int mode, std::string_view dialString,
                       const std::vector<std::string>& documents) {
    return Class2FamilySend(call, Class2Dialect::kClass20, firstPage, mode, dialString, documents);
}
inline int Class2Receive(FaxCall& call, int mode) { return Class2FamilyReceive(call, Class2Dialect::kClass2, mode); }
inline int Class20Receive(FaxCall& call, int mode) { return Class2FamilyReceive(call, Class2Dialect::kClass20, mode); }

}  // namespace fax

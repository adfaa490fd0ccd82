// The switch of scheduled sending: while it is on, the engine of each line sends the jobs of the
// schedule when their time comes.
#pragma once

#include <QWidget>

namespace movrafax {

bool WT_ScheduledSendingOn();
// Switches scheduled sending for the current line, keeps the state for the next start, and tells
// the line's engine to read its settings again.
void WT_SetScheduledSending(bool on);
// After a job was put into the schedule while scheduled sending is off: tip 1 asks whether to
// switch it on. True when it is on afterwards.
bool WT_OfferScheduledSending(QWidget* form);

}  // namespace movrafax

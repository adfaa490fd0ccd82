// A scheduled job of the send wizard put into the schedule file: its time window checked and the
// job with its detail written by the core library.
#pragma once

#include "movrafax/send_wizard/schedule_job_model.h"

namespace movrafax {

// False (the user told why) when the job's latest start is not after its earliest.
bool ScheduleWindowOpens(const TScheduleChoice& choice);
// The job into the schedule, one record for each address; false (the user told why) when it could
// not be written.
bool PutScheduleJob(const TScheduleChoice& choice, const std::vector<TScheduleAddress>& addresses);

}  // namespace movrafax

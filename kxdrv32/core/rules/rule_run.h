// Applies the message rules of Service/incalls.kxt to the records of the session that just ended.
#pragma once

struct LineContext;

// 0, 1 when there is no rule file (or the log book cannot be opened: event 55), -141 when the
// e-mail tasks cannot be written.
int RunMessageRules(LineContext* ctx);

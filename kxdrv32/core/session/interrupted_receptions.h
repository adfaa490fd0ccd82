// Receptions that the end of the engine cut off (killed, a power cut): the received file keeps
// the pages that came whole, but the session never wrote its record, so no program shows the
// message. At start the engine writes their records.
#pragma once

#include <cstdint>

struct LineContext;

// The result of a reception that broke off.
constexpr int32_t kResultReceptionCut = 20;

// Finds the fax files of the lines' receive folders that came in since the newest record of the
// log book (by its own order; in a log book without records, since it was last written; at any
// time when there is no log book) and that no record names, and writes a record for each, oldest
// first: an incoming fax with result kResultReceptionCut, the pages the file holds and the file's
// time, marked new. A file that holds no readable page is left alone. Logged on `ctx`; returns
// the number of records written.
int RecordInterruptedReceptions(LineContext* ctx);

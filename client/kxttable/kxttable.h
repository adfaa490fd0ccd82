// libkxttable.so: the sending time-table graphs the main program asks for by name. The suite has
// no time-table editor and keeps no graphs: the library answers every call with "none" and its
// editor with "cancelled", which are the callers' own paths for a library without graphs.
#pragma once

#include <stdint.h>

#include "platform/binder/exports.h"

// The editor of graph `graph`, centred at (x, y) in the form's colour: -1 = cancelled.
KX_EXPORT int32_t Set_time_tabl(int32_t colour, int32_t x, int32_t y, int32_t graph);
// The number of graphs.
KX_EXPORT int32_t Get_size_spis(void);
// Fills one counted-text name (256 bytes) per graph into the buffers `names` points to; the number
// of names filled.
KX_EXPORT int32_t get_spis_graph(uint8_t** names);

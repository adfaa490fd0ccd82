/*
 * Answers each call with a constant; the name buffers stay untouched.
 */
#include "client/kxttable/kxttable.h"

KX_EXPORT int32_t Set_time_tabl(int32_t, int32_t, int32_t, int32_t) { return -1; }

KX_EXPORT int32_t Get_size_spis(void) { return 0; }

KX_EXPORT int32_t get_spis_graph(uint8_t**) { return 0; }

// Marks the functions a shared library of the suite exports: C names, so that callers bind them
// by name, and default visibility, since our shared libraries hide everything else.
#pragma once

#ifdef __cplusplus
#define KX_EXTERN_C extern "C"
#else
#define KX_EXTERN_C
#endif

#define KX_EXPORT KX_EXTERN_C __attribute__((visibility("default")))

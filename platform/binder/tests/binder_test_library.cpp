// A library to bind in the binder tests: two exports, and one function it keeps to itself.
#include "platform/binder/exports.h"

int KeptInside(int value) { return value + 1; }

KX_EXPORT int KxTestTwice(int value) { return 2 * value; }
KX_EXPORT const char* KxTestName() { return "binder test library"; }

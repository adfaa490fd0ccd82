// A library to bind in the binder tests: two exports, and one function it keeps to itself.
#include "platform/binder/binder.h"
#include "platform/binder/exports.h"

int KeptInside(int value) { return value + 1; }

KX_EXPORT int KxTestTwice(int value) { return 2 * value; }
KX_EXPORT const char* KxTestName() { return "binder test library"; }

// Counts its calls in a static that starts again whenever the library is loaded anew.
KX_EXPORT int KxTestCount() {
    static int calls = 0;
    return ++calls;
}
KX_EXPORT bool KxTestKeepLoaded() { return platform::KeepLibraryLoaded(reinterpret_cast<const void*>(&KeptInside)); }

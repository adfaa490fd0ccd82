// No exception crosses an exported function: an export's body runs through Guarded, which turns
// a failed allocation and anything else thrown into the export's own result codes.
#pragma once

#include <new>
#include <utility>

namespace kxcore32 {

template <typename Result, typename Body>
Result Guarded(Result noMemory, Result fault, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (const std::bad_alloc&) {
        return noMemory;
    } catch (...) {
        return fault;
    }
}

}  // namespace kxcore32

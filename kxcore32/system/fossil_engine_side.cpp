// The engine's side of the modem byte stream, for its byte-pipe mode: attach to the port's block,
// serve the rings, and leave with an end code.
#include <algorithm>
#include <memory>

#include "kxcore32/kxcore32.h"
#include "kxcore32/system/export_guard.h"
#include "kxcore32/system/fossil_block.h"

namespace {

using namespace kxcore32;

// An engine that finds another's mark waits this long before it calls the port busy: long enough
// for a program that only looks whether an engine lives.
constexpr int kEngineMarkWaitMs = 1000;

}  // namespace

KX_EXPORT int32_t FossilEngineAttach(int32_t port, uint32_t* mappingOut, MMFossilBlock** viewOut) {
    return Guarded<int32_t>(MODEM_ERR_CREATE, MODEM_ERR_CREATE, [&]() -> int32_t {
        if (mappingOut) *mappingOut = 0;
        if (viewOut) *viewOut = nullptr;
        auto mapping = std::make_shared<FossilMapping>();
        if (int error = OpenFossilBlock(port, false, mapping.get())) return error;
        if (!TakeEngineMark(mapping.get(), kEngineMarkWaitMs)) return MODEM_ERR_BUSY;
        if (!SetFlagsUnless(mapping->block(), MM_FOSSIL_ENGINE_ATTACHED,
                            MM_FOSSIL_ENGINE_ATTACHED | MM_FOSSIL_ENGINE_READY))
            return MODEM_ERR_BUSY;
        MMFossilBlock* block = mapping->block();
        const uint32_t handle = AddFossilMapping(std::move(mapping));
        if (!handle) return MODEM_ERR_CREATE;
        if (mappingOut) *mappingOut = handle;
        if (viewOut) *viewOut = block;
        return MODEM_OK;
    });
}

KX_EXPORT int32_t FossilEngineReady(uint32_t mapping) {
    return Guarded<int32_t>(0, 0, [&]() -> int32_t {
        std::shared_ptr<FossilMapping> m = FindFossilMapping(mapping);
        if (!m) return 0;
        SetFlags(m->block(), MM_FOSSIL_ENGINE_READY);
        return 1;
    });
}

KX_EXPORT int32_t FossilEngineClientPresent(uint32_t mapping) {
    return Guarded<int32_t>(0, 0, [&]() -> int32_t {
        std::shared_ptr<FossilMapping> m = FindFossilMapping(mapping);
        // A program that died keeps its bit but loses its mark.
        return m && (LoadFlags(m->block()) & MM_FOSSIL_CLIENT) && ClientAlive(m->port) ? 1 : 0;
    });
}

KX_EXPORT int32_t FossilEngineTakeTransmit(uint32_t mapping, uint8_t* out, int32_t capacity) {
    return Guarded<int32_t>(-1, -1, [&]() -> int32_t {
        std::shared_ptr<FossilMapping> m = FindFossilMapping(mapping);
        if (!m || !out || capacity < 0) return -1;
        return static_cast<int32_t>(TakeTransmit(m->block(), out, static_cast<size_t>(capacity)));
    });
}

KX_EXPORT int32_t FossilEngineReceiveRoom(uint32_t mapping) {
    return Guarded<int32_t>(-1, -1, [&]() -> int32_t {
        std::shared_ptr<FossilMapping> m = FindFossilMapping(mapping);
        return m ? static_cast<int32_t>(ReceiveRoom(m->block())) : -1;
    });
}

KX_EXPORT int32_t FossilEnginePutReceive(uint32_t mapping, const uint8_t* bytes, int32_t count) {
    return Guarded<int32_t>(-1, -1, [&]() -> int32_t {
        std::shared_ptr<FossilMapping> m = FindFossilMapping(mapping);
        if (!m || (!bytes && count > 0) || count < 0) return -1;
        return static_cast<int32_t>(PutReceive(m->block(), bytes, static_cast<size_t>(count)));
    });
}

KX_EXPORT int32_t FossilEngineSetOutputQueued(uint32_t mapping, int32_t queued) {
    return Guarded<int32_t>(0, 0, [&]() -> int32_t {
        std::shared_ptr<FossilMapping> m = FindFossilMapping(mapping);
        if (!m) return 0;
        if (queued)
            SetFlags(m->block(), MM_FOSSIL_OUTPUT_QUEUED);
        else
            ClearFlags(m->block(), MM_FOSSIL_OUTPUT_QUEUED);
        return 1;
    });
}

KX_EXPORT int32_t FossilEngineDetach(uint32_t mapping, int32_t endCode) {
    return Guarded<int32_t>(0, 0, [&]() -> int32_t {
        std::shared_ptr<FossilMapping> m = RemoveFossilMapping(mapping);
        if (!m) return 0;
        MMFossilBlock* block = m->block();
        if (endCode == 0) {
            ReplaceEngineFlags(block, 0);
        } else {
            // The end code is in place before the flag that tells the program to read it.
            StoreStatus(block, endCode);
            ReplaceEngineFlags(block, MM_FOSSIL_ENGINE_ENDED);
        }
        m->memory.Unmap();
        m->engineMark.Release();
        return 1;
    });
}

// The program's side of the modem byte stream: ModemOpen starts a hidden engine in its byte-pipe
// mode for the port and exchanges bytes with it through the port's MMFossilBlock.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "kxcore32/kxcore32.h"
#include "kxcore32/system/export_guard.h"
#include "kxcore32/system/fossil_block.h"
#include "kxcore32/system/movra_paths.h"
#include "platform/clock/clock.h"
#include "platform/process/command_line.h"
#include "platform/process/process.h"

namespace kxcore32 {
namespace {

constexpr uint32_t kOpenWaitMs = 20000;
constexpr int kOpenPollMs = 200;
constexpr int kStreamPollMs = 50;
// A program that takes a port someone else just left waits this long for the old engine to go.
constexpr uint32_t kPreviousEngineWaitMs = 3000;
constexpr int kMarkWaitMs = 500;
constexpr const char kEngineProgram[] = "kxdrv32";
// Exit codes from here on tell a process that a signal ended.
constexpr int kSignalExitBase = 128;

constexpr uint32_t kServing = MM_FOSSIL_ENGINE_ATTACHED | MM_FOSSIL_ENGINE_READY;
constexpr uint32_t kEngineBits = MM_FOSSIL_ENGINE_ATTACHED | MM_FOSSIL_ENGINE_READY | MM_FOSSIL_ENGINE_ENDED |
                                 MM_FOSSIL_OUTPUT_QUEUED;

// The handles this process gave out: a handle that is not one of them is ignored, not followed.
struct LiveHandles {
    std::mutex lock;
    std::set<const ModemHandle*> handles;
};

LiveHandles& Live() {
    static LiveHandles live;
    return live;
}

std::shared_ptr<FossilMapping> MappingOf(const ModemHandle* handle) {
    if (!handle) return nullptr;
    std::lock_guard guard(Live().lock);
    if (!Live().handles.count(handle)) return nullptr;
    return FindFossilMapping(handle->mapping);
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

uint32_t Elapsed(uint32_t since) { return platform::TickCount() - since; }

// The flag word as the program may trust it: an engine that died without a word (a crash) is
// neither attached nor serving any more.
uint32_t EffectiveFlags(const FossilMapping& mapping) {
    uint32_t flags = LoadFlags(mapping.block());
    if ((flags & kServing) && !(flags & MM_FOSSIL_ENGINE_ENDED) && !EngineAlive(mapping.port))
        flags &= ~(kServing | MM_FOSSIL_OUTPUT_QUEUED);
    return flags;
}

bool Serving(const FossilMapping& mapping) {
    const uint32_t flags = EffectiveFlags(mapping);
    return (flags & kServing) == kServing && !(flags & MM_FOSSIL_ENGINE_ENDED) && FossilIndexesValid(mapping.block());
}

void CloseHandle(ModemHandle* handle) {
    {
        std::lock_guard guard(Live().lock);
        if (!Live().handles.erase(handle)) return;
    }
    if (std::shared_ptr<FossilMapping> mapping = RemoveFossilMapping(handle->mapping)) {
        // The engine stops once the program's bit is gone; the block goes with its last user.
        ClearFlags(mapping->block(), MM_FOSSIL_CLIENT);
        mapping->memory.Unmap();
        mapping->clientMark.Release();
    }
    delete handle;
}

// True once the started engine has ended by a signal; an engine that ended by itself is not.
bool EngineCrashed(platform::Process& engine) {
    int exitCode = 0;
    return !engine.Running() && engine.Wait(0, &exitCode) && exitCode >= kSignalExitBase;
}

}  // namespace

// The engine's command: its program, the arguments, and "/$<process id>" when one is given.
std::vector<std::string> EngineCommand(const char* arguments, uint32_t processId) {
    std::vector<std::string> argv = platform::SplitCommandLine(std::string("kxdrv32 ") + (arguments ? arguments : ""));
    argv[0] = MakeProgramFilePath(kEngineProgram);
    if (processId) argv.push_back("/$" + std::to_string(processId));
    return argv;
}

int StartEngine(const char* arguments, uint32_t processId, platform::Process* process) {
    const int error = process->Start(EngineCommand(arguments, processId));
    return error ? platform::WindowsErrorCode(error) : 0;
}

}  // namespace kxcore32

using namespace kxcore32;

KX_EXPORT int32_t StartEngineForPort(const char* arguments, uint32_t processId) {
    return Guarded<int32_t>(8, 31, [&]() -> int32_t {
        platform::Process engine;
        const int result = StartEngine(arguments, processId, &engine);
        engine.Detach();
        return result;
    });
}

KX_EXPORT int32_t ModemOpenFossilFile(int32_t port, int32_t create, uint32_t* mappingOut, MMFossilBlock** viewOut) {
    return Guarded<int32_t>(MODEM_ERR_CREATE, MODEM_ERR_CREATE, [&]() -> int32_t {
        if (mappingOut) *mappingOut = 0;
        if (viewOut) *viewOut = nullptr;
        auto mapping = std::make_shared<FossilMapping>();
        if (int error = OpenFossilBlock(port, create != 0, mapping.get())) return error;
        MMFossilBlock* block = mapping->block();
        const uint32_t handle = AddFossilMapping(std::move(mapping));
        if (!handle) return MODEM_ERR_CREATE;
        if (mappingOut) *mappingOut = handle;
        if (viewOut) *viewOut = block;
        return MODEM_OK;
    });
}

KX_EXPORT int32_t ModemCloseFossilFile(uint32_t mapping) {
    return Guarded<int32_t>(0, 0, [&]() -> int32_t { return RemoveFossilMapping(mapping) ? 1 : 0; });
}

KX_EXPORT int32_t ModemOpen(int32_t port, ModemHandle** handleOut, int32_t /*reserved*/) {
    return Guarded<int32_t>(MODEM_ERR_CREATE, MODEM_ERR_CREATE, [&]() -> int32_t {
        if (!handleOut) return MODEM_ERR_CREATE;
        *handleOut = nullptr;
        auto mapping = std::make_shared<FossilMapping>();
        if (int error = OpenFossilBlock(port, true, mapping.get())) return error;
        // One program a port: the mark says who holds it, and dies with its holder.
        if (!TakeClientMark(mapping.get(), kMarkWaitMs)) return MODEM_ERR_BUSY;
        MMFossilBlock* block = mapping->block();
        // Holding the mark, a program bit found in the block is a dead program's: gone, it tells
        // an engine still serving that program to stop.
        ClearFlags(block, MM_FOSSIL_CLIENT);

        // An engine left from the port's last session may still be winding down; one that died
        // left a stale block, which this session replaces.
        const uint32_t waitStart = platform::TickCount();
        while ((LoadFlags(block) & kEngineBits) && EngineAlive(port)) {
            if (Elapsed(waitStart) > kPreviousEngineWaitMs) return MODEM_ERR_BUSY;
            Sleep(kStreamPollMs);
        }
        ResetFossilBlock(block);
        SetFlags(block, MM_FOSSIL_CLIENT);
        const uint32_t start = platform::TickCount();

        auto handle = std::make_unique<ModemHandle>();
        handle->block = block;
        handle->mapping = AddFossilMapping(mapping);
        if (!handle->mapping) return MODEM_ERR_CREATE;
        {
            std::lock_guard guard(Live().lock);
            Live().handles.insert(handle.get());
        }
        ModemHandle* opened = handle.release();

        char arguments[32];
        std::snprintf(arguments, sizeof arguments, "/!o /#%d", port);
        platform::Process engine;
        if (StartEngine(arguments, static_cast<uint32_t>(getpid()), &engine) != 0) {
            CloseHandle(opened);
            return MODEM_ERR_START_ENGINE;
        }
        for (;;) {
            const uint32_t flags = LoadFlags(block);
            if ((flags & kServing) == kServing && !(flags & MM_FOSSIL_ENGINE_ENDED)) break;
            // An engine that has given up (it set its end code, or crashed before it served) is
            // not waited for. One that ended by itself may have handed the port's command to the
            // engine that runs the line already, which serves the block in its stead.
            if ((flags & MM_FOSSIL_ENGINE_ENDED) || EngineCrashed(engine) || Elapsed(start) > kOpenWaitMs) {
                CloseHandle(opened);
                engine.Detach();
                return MODEM_ERR_TIMEOUT;
            }
            Sleep(kOpenPollMs);
        }
        engine.Detach();
        *handleOut = opened;
        return MODEM_OK;
    });
}

KX_EXPORT int32_t ModemWrite(ModemHandle* handle, const uint8_t* bytes, int32_t count, int32_t timeoutMs) {
    return Guarded<int32_t>(MODEM_ERR_NOT_READY, MODEM_ERR_NOT_READY, [&]() -> int32_t {
        std::shared_ptr<FossilMapping> mapping = MappingOf(handle);
        if (!mapping || !Serving(*mapping)) return MODEM_ERR_NOT_READY;
        if (count <= 0 || !bytes) return MODEM_OK;
        const uint32_t start = platform::TickCount();
        size_t done = 0;
        for (;;) {
            done += PutTransmit(mapping->block(), bytes + done, static_cast<size_t>(count) - done);
            if (done == static_cast<size_t>(count)) return MODEM_OK;
            // The ring is full: what is stored stays published while the engine drains it.
            Sleep(kStreamPollMs);
            if (!Serving(*mapping)) return MODEM_ERR_NOT_READY;
            if (Elapsed(start) > static_cast<uint32_t>(std::max(timeoutMs, 0)) &&
                TransmitUsed(mapping->block()) == MM_FOSSIL_RING_CAPACITY)
                return MODEM_ERR_TIMEOUT;
        }
    });
}

KX_EXPORT int32_t ModemRead(ModemHandle* handle, uint8_t* buffer, int32_t capacity, int32_t* countOut,
                            int32_t timeoutMs) {
    return Guarded<int32_t>(MODEM_ERR_NOT_READY, MODEM_ERR_NOT_READY, [&]() -> int32_t {
        std::shared_ptr<FossilMapping> mapping = MappingOf(handle);
        if (!mapping || !Serving(*mapping)) return MODEM_ERR_NOT_READY;
        if (countOut) *countOut = 0;
        const uint32_t start = platform::TickCount();
        while (ReceiveUsed(mapping->block()) == 0) {
            if (timeoutMs <= 0) return MODEM_ERR_TIMEOUT;
            Sleep(kStreamPollMs);
            if (!Serving(*mapping)) return MODEM_ERR_NOT_READY;
            if (ReceiveUsed(mapping->block()) == 0 && Elapsed(start) > static_cast<uint32_t>(timeoutMs))
                return MODEM_ERR_TIMEOUT;
        }
        const size_t taken = buffer && capacity > 0 ? TakeReceive(mapping->block(), buffer, static_cast<size_t>(capacity)) : 0;
        if (countOut) *countOut = static_cast<int32_t>(taken);
        return MODEM_OK;
    });
}

KX_EXPORT int32_t ModemGetStatus(ModemHandle* handle, int32_t* valueOut) {
    return Guarded<int32_t>(0, 0, [&]() -> int32_t {
        std::shared_ptr<FossilMapping> mapping = MappingOf(handle);
        if (!mapping) return 0;
        const MMFossilBlock* block = mapping->block();
        const uint32_t flags = EffectiveFlags(*mapping);
        if (flags & MM_FOSSIL_ENGINE_ENDED) {
            if (valueOut) *valueOut = LoadStatus(block);
            return MODEM_STATUS_ENDED;
        }
        uint32_t status = flags;
        if (TransmitUsed(block)) status |= MM_FOSSIL_OUTPUT_QUEUED;
        if (ReceiveUsed(block)) status |= MM_FOSSIL_RECEIVE_WAITING;
        return static_cast<int32_t>(status);
    });
}

KX_EXPORT int32_t ModemClose(ModemHandle* handle) {
    return Guarded<int32_t>(0, 0, [&]() -> int32_t {
        if (handle) CloseHandle(handle);
        return 0;
    });
}

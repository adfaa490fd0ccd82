// The MMFossilBlock as both its sides use it: the ring and flag operations, the liveness marks of
// the program and the engine that hold a port, and the table of mapped blocks behind the
// library's mapping handles.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>

#include "kxcore32/system/mm_fossil_block.h"
#include "platform/lock/named_mutex.h"
#include "platform/shm/shared_memory.h"

namespace kxcore32 {

// One mapped block. A side that holds the port keeps its mark, a lock the kernel drops when the
// process dies, so the other side can tell a crashed peer from a live one.
struct FossilMapping {
    int port = 0;
    platform::SharedMemory memory;
    platform::NamedMutex clientMark;
    platform::NamedMutex engineMark;
    MMFossilBlock* block() const { return static_cast<MMFossilBlock*>(memory.data()); }
};

std::string FossilBlockName(int port);

// 0, or MODEM_ERR_ABSENT / MODEM_ERR_CREATE, with the block mapped into `mapping`.
int OpenFossilBlock(int port, bool create, FossilMapping* mapping);

// Mapping handles: ModemHandle.mapping, and the engine side's handle.
uint32_t AddFossilMapping(std::shared_ptr<FossilMapping> mapping);
std::shared_ptr<FossilMapping> FindFossilMapping(uint32_t handle);
std::shared_ptr<FossilMapping> RemoveFossilMapping(uint32_t handle);

// The marks. Take waits at most `timeoutMs`; Alive is true while some process holds the mark.
bool TakeClientMark(FossilMapping* mapping, int timeoutMs);
bool TakeEngineMark(FossilMapping* mapping, int timeoutMs);
bool ClientAlive(int port);
bool EngineAlive(int port);

// The flag word, by atomic operations only.
uint32_t LoadFlags(const MMFossilBlock* block);
void SetFlags(MMFossilBlock* block, uint32_t bits);
void ClearFlags(MMFossilBlock* block, uint32_t bits);
void StoreFlags(MMFossilBlock* block, uint32_t value);
// Replaces the engine's bits by `bits`, leaving the program's bit as it is.
void ReplaceEngineFlags(MMFossilBlock* block, uint32_t bits);
// Sets `bits` only while none of `refused` is set; false when one was.
bool SetFlagsUnless(MMFossilBlock* block, uint32_t bits, uint32_t refused);

int32_t LoadStatus(const MMFossilBlock* block);
void StoreStatus(MMFossilBlock* block, int32_t status);

// Zeroes the block for a new session (only while nobody else uses its rings).
void ResetFossilBlock(MMFossilBlock* block);

// The rings. Put stores what fits and publishes its write index; Take copies what is there, up
// to `capacity`, and publishes its read index. A ring whose indexes are out of range (a damaged
// block) neither gives nor takes anything.
size_t PutTransmit(MMFossilBlock* block, const uint8_t* bytes, size_t count);
size_t TakeTransmit(MMFossilBlock* block, uint8_t* out, size_t capacity);
size_t PutReceive(MMFossilBlock* block, const uint8_t* bytes, size_t count);
size_t TakeReceive(MMFossilBlock* block, uint8_t* out, size_t capacity);
size_t TransmitUsed(const MMFossilBlock* block);
size_t ReceiveUsed(const MMFossilBlock* block);
size_t ReceiveRoom(const MMFossilBlock* block);
// False when an index is out of range.
bool FossilIndexesValid(const MMFossilBlock* block);

}  // namespace kxcore32

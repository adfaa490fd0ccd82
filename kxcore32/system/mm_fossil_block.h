// MMFossilBlock: the shared memory "MovraFax_MMFossil<port>" through which a program uses a modem
// port the engine drives: a flag word, the engine's end code, and two rings of bytes, one each
// way. 16422 bytes, little-endian. ModemHandle: the program's own record of an opened block.
//
// Each index has one writer: the program writes the transmit write index and the receive read
// index, the engine the other two. A ring is empty when its indexes are equal and full when
// (write + 1) mod 8193 is the read index, so it holds at most 8192 bytes. The writer of a ring
// stores its bytes before it publishes the write index (release); the reader reads the index
// before the bytes (acquire), and publishes its read index after it has taken them. The flag word
// changes only by atomic operations, never by a read-modify-write that could lose the other
// side's bit.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MM_FOSSIL_NAME_FORMAT "Global\\MovraFax_MMFossil%d"
#define MM_FOSSIL_BLOCK_BYTES 16422
#define MM_FOSSIL_RING_BYTES 8193
#define MM_FOSSIL_RING_CAPACITY (MM_FOSSIL_RING_BYTES - 1)

// Flag word bits. 0x001 is the program's; the others are the engine's.
#define MM_FOSSIL_CLIENT 0x001         // a program holds the port; cleared, it tells the engine to stop
#define MM_FOSSIL_ENGINE_ATTACHED 0x010
#define MM_FOSSIL_ENGINE_READY 0x020   // the modem is set up and the rings are served
#define MM_FOSSIL_ENGINE_ENDED 0x040   // the status field holds the engine's end code
#define MM_FOSSIL_OUTPUT_QUEUED 0x100  // the engine's port output still holds bytes
// ModemGetStatus adds this one: bytes wait in the receive ring.
#define MM_FOSSIL_RECEIVE_WAITING 0x200

// Result codes of the modem byte stream.
#define MODEM_OK 0
#define MODEM_ERR_SECURITY 11
#define MODEM_ERR_BUSY 1001
#define MODEM_ERR_CREATE 1002
#define MODEM_ERR_ABSENT 1003
#define MODEM_ERR_START_ENGINE 1004
#define MODEM_ERR_NOT_READY 1005
#define MODEM_ERR_TIMEOUT 1006
// ModemGetStatus once the engine has ended; the end code goes to its value.
#define MODEM_STATUS_ENDED 64

// 16422 is not a multiple of 4: the record is packed to 2 bytes so its size is the block's. The
// 32-bit words still sit at multiples of 4 from the block's start, which a mapping aligns.
#pragma pack(push, 2)
typedef struct MMFossilBlock {
    uint32_t flags;
    int32_t status;             // the engine's end code, valid with MM_FOSSIL_ENGINE_ENDED
    uint8_t zero8[12];
    uint32_t transmitWrite;     // program: the next free byte of the transmit ring
    uint32_t transmitRead;      // engine: the next byte for the modem
    uint32_t receiveWrite;      // engine
    uint32_t receiveRead;       // program
    uint8_t transmitRing[MM_FOSSIL_RING_BYTES];  // program to modem
    uint8_t receiveRing[MM_FOSSIL_RING_BYTES];   // modem to program
} MMFossilBlock;
#pragma pack(pop)

// The program's record of an open port: allocated by ModemOpen, freed by ModemClose.
typedef struct ModemHandle {
    uint32_t reserved;        // zero
    uint32_t mapping;         // the library's handle of the mapped block
    MMFossilBlock* block;
} ModemHandle;

#ifdef __cplusplus
}  // extern "C"
static_assert(sizeof(MMFossilBlock) == MM_FOSSIL_BLOCK_BYTES);
static_assert(offsetof(MMFossilBlock, status) == 4);
static_assert(offsetof(MMFossilBlock, zero8) == 8);
static_assert(offsetof(MMFossilBlock, transmitWrite) == 20);
static_assert(offsetof(MMFossilBlock, transmitRead) == 24);
static_assert(offsetof(MMFossilBlock, receiveWrite) == 28);
static_assert(offsetof(MMFossilBlock, receiveRead) == 32);
static_assert(offsetof(MMFossilBlock, transmitRing) == 36);
static_assert(offsetof(MMFossilBlock, receiveRing) == 8229);
static_assert(offsetof(ModemHandle, mapping) == 4);
static_assert(offsetof(ModemHandle, block) == 8);
#endif

// The log book logbook.mlg in the data folder's Service folder: a plain sequence of 812-byte
// records. Record 0 is the header, records 1 and up are sessions kept as a ring. Every program that
// reads or rewrites the file uses these two records; the lock that guards the file is
// LockLogBook (client/common/log_lock.h).
#pragma once

#include <stddef.h>
#include <stdint.h>

#pragma pack(push, 1)

// Start of a session in local time.
struct TLogDateTime {
  uint16_t Year;
  uint16_t Month;
  uint16_t Day;
  uint16_t Hour;
  uint16_t Minute;
  uint16_t Second;
};

// Texts are Windows-1251, NUL-terminated within their field, except Comment (a length byte, then
// at most 63 characters).
struct TLogRecord {
  char Phone[64];          // dialled number, or the caller's number
  char Destination[64];    // company the document went to or came from
  char Addressee[74];      // person addressed
  char FileName[256];      // full path of the session's message file, empty when none
  char Description[64];    // the document's description
  uint16_t Result;         // session result code (error-text code; 0 normal end)
  uint16_t Speed;          // bit/s
  uint16_t Resolution;     // 0 standard; non-zero fine; bits 4-5 a colour document
  TLogDateTime Start;
  uint16_t DurationMin;
  uint16_t DurationSec;
  uint16_t Pages;
  uint16_t Pages2;
  uint32_t Protocol;       // bit 31: the fax session ran with ECM
  uint32_t Protocol2;
  uint16_t Flags;          // kLogFlag... bits
  uint8_t CommentLength;
  char Comment[63];
  char RemoteId[22];
  char Sender[64];
  int32_t Serial;          // given by the writer; unique and increasing within one file
  int32_t UserId;          // network user owning the record; 0 for this PC
  uint8_t PackedPhone[26]; // the number in kxcore32's packed phone form
  uint8_t Reserved742[6];
  int32_t JobRef1;
  int32_t JobRef2;
  uint32_t Flags2;
  uint16_t Line;           // 1-based
  int32_t CallerValue;     // valid when kLogFlag2CallerValue is set
  int16_t RingType;
  uint8_t Reserved768[44];
};

struct TLogBookHeader {
  uint8_t Reserved0[708];
  int32_t LastSerial;  // serial of the most recent record; 0 in a new file
  int32_t NextSlot;    // record to overwrite next once the ring is full; 1 while the file grows
  uint8_t Reserved716[96];
};

#pragma pack(pop)

inline constexpr size_t kLogRecordSize = 812;
inline constexpr const char* kLogBookFileName = "logbook.mlg";

// Flags.
inline constexpr uint16_t kLogFlagNew = 0x0001;        // the message has not been opened yet
inline constexpr uint16_t kLogFlagMarkP = 0x0006;      // either bit: marker "P"
inline constexpr uint16_t kLogFlagMarkD = 0x0008;
inline constexpr uint16_t kLogFlagOutgoing = 0x0010;
inline constexpr uint16_t kLogFlagSentFromHere = 0x0020;
inline constexpr uint16_t kLogFlagQueued = 0x0040;
inline constexpr uint16_t kLogFlagMarkS = 0x1000;
inline constexpr uint16_t kLogFlagMarkRC = 0x2000;
inline constexpr uint16_t kLogFlagAutoAnswer = 0x4000;

// Flags2.
inline constexpr uint32_t kLogFlag2ServerNotice = 0x00000002;
inline constexpr uint32_t kLogFlag2CallerValue = 0x00010000;

// Protocol.
inline constexpr uint32_t kLogProtocolEcm = 0x80000000u;

static_assert(sizeof(TLogDateTime) == 12);
static_assert(sizeof(TLogRecord) == kLogRecordSize);
static_assert(sizeof(TLogBookHeader) == kLogRecordSize);
static_assert(offsetof(TLogRecord, Phone) == 0);
static_assert(offsetof(TLogRecord, Destination) == 64);
static_assert(offsetof(TLogRecord, Addressee) == 128);
static_assert(offsetof(TLogRecord, FileName) == 202);
static_assert(offsetof(TLogRecord, Description) == 458);
static_assert(offsetof(TLogRecord, Result) == 522);
static_assert(offsetof(TLogRecord, Speed) == 524);
static_assert(offsetof(TLogRecord, Resolution) == 526);
static_assert(offsetof(TLogRecord, Start) == 528);
static_assert(offsetof(TLogRecord, DurationMin) == 540);
static_assert(offsetof(TLogRecord, DurationSec) == 542);
static_assert(offsetof(TLogRecord, Pages) == 544);
static_assert(offsetof(TLogRecord, Pages2) == 546);
static_assert(offsetof(TLogRecord, Protocol) == 548);
static_assert(offsetof(TLogRecord, Protocol2) == 552);
static_assert(offsetof(TLogRecord, Flags) == 556);
static_assert(offsetof(TLogRecord, CommentLength) == 558);
static_assert(offsetof(TLogRecord, Comment) == 559);
static_assert(offsetof(TLogRecord, RemoteId) == 622);
static_assert(offsetof(TLogRecord, Sender) == 644);
static_assert(offsetof(TLogRecord, Serial) == 708);
static_assert(offsetof(TLogRecord, UserId) == 712);
static_assert(offsetof(TLogRecord, PackedPhone) == 716);
static_assert(offsetof(TLogRecord, Reserved742) == 742);
static_assert(offsetof(TLogRecord, JobRef1) == 748);
static_assert(offsetof(TLogRecord, JobRef2) == 752);
static_assert(offsetof(TLogRecord, Flags2) == 756);
static_assert(offsetof(TLogRecord, Line) == 760);
static_assert(offsetof(TLogRecord, CallerValue) == 762);
static_assert(offsetof(TLogRecord, RingType) == 766);
static_assert(offsetof(TLogRecord, Reserved768) == 768);
static_assert(offsetof(TLogBookHeader, LastSerial) == offsetof(TLogRecord, Serial));
static_assert(offsetof(TLogBookHeader, NextSlot) == offsetof(TLogRecord, UserId));

// Phone book files: a .bkx book is a plain sequence of 1121-byte records, record 0 the header
// (TBookHeader), records 1..n the subscribers (TAbonRecord); a .tkx transfer file is a sequence of
// 1125-byte TAbonTransferRecords. Texts are Windows-1251 short strings (a length byte, then the
// characters) unless marked otherwise; integers little-endian.
#pragma once

#include <stddef.h>
#include <stdint.h>

#pragma pack(push, 1)

struct TAbonRecord {
  uint8_t Company[64];       // short string 63
  uint8_t LastName[64];      // short string 63
  uint8_t FirstName[64];     // short string 63
  uint8_t MiddleName[64];    // short string 63 (patronymic)
  uint8_t Fax[128];          // short string 127; several numbers separated by ";"
  uint8_t Phone[128];        // short string 127; several numbers separated by ";"
  uint8_t Reserved512[6];    // byte 512 is zeroed whenever the fields are scrambled
  uint8_t PhoneKind;         // 0 none, 1 work, 2 home, 3 mobile
  uint8_t Priority;          // sending priority; 0 reads as 8
  uint8_t Reserved520[2];
  uint8_t FilePath[256];     // short string 255
  char Notes[258];           // NUL-terminated, at most 257 characters
  uint8_t AreaCode[11];      // short string 10
  uint8_t CountryCode[6];    // short string 5
  uint8_t Title[64];         // short string 63
  uint8_t Reserved1117[2];
  int16_t TimeTableGraph;
};

struct TBookHeader {
  uint8_t PasswordCheck[64];  // short string 63; empty: the book has no password
  uint8_t FontName[64];       // short string 63
  uint8_t FontStyle;          // bits: 0 bold, 1 italic, 2 underline, 3 strike-out
  int32_t FontSize;           // points; 0 reads as 8
  int32_t FontColor;
  uint8_t FontPitch;
  uint8_t GridFlag;
  uint8_t Reserved139[53];
  uint8_t GlobalMark[11];     // short string 10: "GLOBAL" in a global book
  uint8_t Reserved203[309];
  int32_t OneTouchCapacity;
  uint8_t Reserved516[2];
  int32_t ListColor;          // COLORREF
  uint8_t Reserved522[470];
  int32_t ColumnWidths[11];
  uint8_t Reserved1036[17];
  uint8_t ColumnOrder[10];
  uint8_t Reserved1063[54];
  uint16_t ColumnMask;
  uint8_t Reserved1119[2];
};

struct TAbonTransferRecord {
  TAbonRecord Record;   // scrambled like a record of the target book
  int32_t TargetIndex;  // record to replace, or -1 to append
};

// One entry of a TIdList: a record number of a book and the caller's id for it.
struct TIdPair {
  int32_t Index;
  int32_t Id;
};

#pragma pack(pop)

inline constexpr size_t kBookRecordSize = 1121;
inline constexpr size_t kTransferRecordSize = 1125;

static_assert(sizeof(TAbonRecord) == kBookRecordSize);
static_assert(sizeof(TBookHeader) == kBookRecordSize);
static_assert(sizeof(TAbonTransferRecord) == kTransferRecordSize);
static_assert(offsetof(TAbonRecord, LastName) == 64);
static_assert(offsetof(TAbonRecord, FirstName) == 128);
static_assert(offsetof(TAbonRecord, MiddleName) == 192);
static_assert(offsetof(TAbonRecord, Fax) == 256);
static_assert(offsetof(TAbonRecord, Phone) == 384);
static_assert(offsetof(TAbonRecord, Reserved512) == 512);
static_assert(offsetof(TAbonRecord, PhoneKind) == 518);
static_assert(offsetof(TAbonRecord, Priority) == 519);
static_assert(offsetof(TAbonRecord, FilePath) == 522);
static_assert(offsetof(TAbonRecord, Notes) == 778);
static_assert(offsetof(TAbonRecord, AreaCode) == 1036);
static_assert(offsetof(TAbonRecord, CountryCode) == 1047);
static_assert(offsetof(TAbonRecord, Title) == 1053);
static_assert(offsetof(TAbonRecord, TimeTableGraph) == 1119);
static_assert(offsetof(TBookHeader, FontName) == 64);
static_assert(offsetof(TBookHeader, FontStyle) == 128);
static_assert(offsetof(TBookHeader, FontSize) == 129);
static_assert(offsetof(TBookHeader, FontColor) == 133);
static_assert(offsetof(TBookHeader, FontPitch) == 137);
static_assert(offsetof(TBookHeader, GridFlag) == 138);
static_assert(offsetof(TBookHeader, GlobalMark) == 192);
static_assert(offsetof(TBookHeader, OneTouchCapacity) == 512);
static_assert(offsetof(TBookHeader, ListColor) == 518);
static_assert(offsetof(TBookHeader, ColumnWidths) == 992);
static_assert(offsetof(TBookHeader, ColumnOrder) == 1053);
static_assert(offsetof(TBookHeader, ColumnMask) == 1117);
static_assert(offsetof(TAbonTransferRecord, TargetIndex) == 1121);

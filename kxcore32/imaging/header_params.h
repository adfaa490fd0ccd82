// HeaderParams: the 680-byte record with which a program asks for pages stamped with the header
// line, and TCoverFieldValues, the field values handed to the cover-page renderer.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Header kinds.
enum HeaderKind {
    kHeaderNone = 0,      // no header
    kHeaderSettings = 1,  // from the settings, at the current local time
    kHeaderGiven = 2,     // bytes 0-551 from the caller (time and header word included)
    kHeaderGivenAll = 3,  // bytes 0-679 from the caller
};

// The header word (ShortHeader): bits 0-1 style (0 full two-line header, 1 short with the
// addressee, 2 short with the destination, 3 short without either), bit 2 over the top of the page,
// bit 3 with bit 2 transparently, bit 4 the band from a cover-header template.
#define HEADER_STYLE_MASK 0x3
#define HEADER_OVER_PAGE 0x4
#define HEADER_TRANSPARENT 0x8
#define HEADER_FROM_TEMPLATE 0x10

#pragma pack(push, 1)

typedef struct HeaderTime {  // the fields of a SYSTEMTIME
    uint16_t year;
    uint16_t month;
    uint16_t dayOfWeek;
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t milliseconds;
} HeaderTime;

typedef struct HeaderParams {
    int32_t kind;
    int32_t reserved;
    int32_t line;             // selects the section User<line> for the own fax number
    char addressee[128];      // Windows-1251
    char destination[128];
    int32_t english;          // 1 English templates, 0 national ones
    int32_t headerOff;
    int32_t headerWord;
    HeaderTime time;
    char templatePath[256];   // cover-header template document
    char remoteNumber[128];   // handed to the cover-page renderer
} HeaderParams;

#pragma pack(pop)

// In memory only: the renderer's input (null texts are empty).
typedef struct TCoverFieldValues {
    const char* addressee;
    const char* destination;
    const char* sender;
    const char* ownFaxId;
    uint16_t pages;
    uint16_t currentPage;
    HeaderTime time;
    const char* remoteNumber;
} TCoverFieldValues;

#ifdef __cplusplus
}  // extern "C"
static_assert(sizeof(HeaderParams) == 680);
static_assert(offsetof(HeaderParams, addressee) == 12);
static_assert(offsetof(HeaderParams, destination) == 140);
static_assert(offsetof(HeaderParams, english) == 268);
static_assert(offsetof(HeaderParams, headerOff) == 272);
static_assert(offsetof(HeaderParams, headerWord) == 276);
static_assert(offsetof(HeaderParams, time) == 280);
static_assert(offsetof(HeaderParams, templatePath) == 296);
static_assert(offsetof(HeaderParams, remoteNumber) == 552);
#endif

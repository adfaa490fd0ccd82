// libkxwab.so: row-by-row access to a desktop address book, for programs that import contacts.
// Linux has no system address book of that kind, so the library is always "not available": it
// never logs on, every row operation fails with E_FAIL and no country is known. The exports and
// the record keep their layout so that a program written against them links and runs.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/binder/exports.h"

#define KX_S_OK 0
#define KX_E_FAIL ((int32_t)0x80004005)
#define KX_E_INVALIDARG ((int32_t)0x80070057)

// One contact: each text a length byte and a character area (the room), holding at most room - 1
// characters and a NUL. Windows-1251.
struct WabRowRecord {
  uint8_t Company[1 + 63];
  uint8_t Surname[1 + 63];
  uint8_t GivenName[1 + 63];
  uint8_t MiddleName[1 + 63];
  uint8_t Title[1 + 63];
  uint8_t PrimaryFax[1 + 127];
  uint8_t HomeFax[1 + 127];
  uint8_t BusinessFax[1 + 127];
  uint8_t PrimaryPhone[1 + 127];
  uint8_t HomePhone[1 + 127];
  uint8_t BusinessPhone[1 + 127];
  uint8_t MobilePhone[1 + 127];
  uint8_t Pager[1 + 127];
  uint8_t StateOrProvince[1 + 10];
  uint8_t Country[1 + 32];
  uint8_t Comment[1 + 255];
  uint8_t DistributionList;  // 1 for a distribution list
  uint8_t Reserved;
  int32_t CountryCode;
  int32_t Reserved2[2];
};
static_assert(offsetof(WabRowRecord, Comment) == 1388);
static_assert(offsetof(WabRowRecord, DistributionList) == 1644);
static_assert(offsetof(WabRowRecord, CountryCode) == 1648);
static_assert(sizeof(WabRowRecord) == 1660);

// Opens the address book (a file, or null for the user's own). E_FAIL: no address book is
// available here.
KX_EXPORT int32_t LogOn(const char* fileName);
typedef int32_t (*LogOnProc)(const char* fileName);
// Closes it; always 1.
KX_EXPORT int32_t LogOff(void);
typedef int32_t (*LogOffProc)(void);
// Clears the record and fills it from row `row` (from 0); E_FAIL while not logged on.
KX_EXPORT int32_t GetAddressBookRows(WabRowRecord* record, int32_t row);
typedef int32_t (*GetAddressBookRowsProc)(WabRowRecord* record, int32_t row);
// The address book's own details dialog of a row; E_FAIL while not logged on.
KX_EXPORT int32_t DetailsRow(uint32_t window, int32_t row);
typedef int32_t (*DetailsRowProc)(uint32_t window, int32_t row);
// The address book's new-contact dialog; E_INVALIDARG while no address book is open.
KX_EXPORT int32_t ShowNewDialog(uint32_t window);
typedef int32_t (*ShowNewDialogProc)(uint32_t window);
// Deletes a row's contact; E_FAIL while not logged on.
KX_EXPORT int32_t DeleteEntry(int32_t row);
typedef int32_t (*DeleteEntryProc)(int32_t row);
// The dialling code of a country by its name in the system's country list; 0 when it is not in
// the list (here the list is empty).
KX_EXPORT int32_t GetCountryCode(const char* countryName);
typedef int32_t (*GetCountryCodeProc)(const char* countryName);

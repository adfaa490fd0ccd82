// The key table of a line's settings: section, key, default, capacity and how the value read is
// held. The readers walk it in order; rules that tie several keys together follow in code.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "kxdrv32/core/settings/line_settings.h"

enum class Sec : uint8_t {
  User, UserN, Receive, ReceiveN, Send, SendN, ModemN, MovraDrv, MovraDrvN, History, Voice, VoiceN,
  SnoopN, EMail, Print, Sounds, TtsN, ModemFeaturesN,
};

// How an integer read is held.
enum class Conv : uint8_t {
  Store,
  Clamp,           // to p1 .. p2
  Seconds,         // ticks: x 18
  Minutes,         // ticks: x 1080
  NonzeroAs,       // nonzero becomes p1
  ReplaceOutside,  // outside p1 .. p2 becomes p3
  EcmMaxRepOut,    // below 1 becomes 4, above 20 becomes 20
  MaxRate,         // speed code of an upper rate limit
  MinRate,         // speed code of a lower rate limit
  ResetSpeed,      // bit/s from the speed table
  EmulCidTime,     // ms outside 110 .. 5000 becomes 110, then ticks
  AonGain,         // 256 - v, then 1 .. 256
  AonNumberLength, // outside 5 .. 8 becomes 7, then plus 1
  InputLevel,      // above 1 divided by 5
  DownerAnalis,    // x 9 / 5
  NonzeroIsOne,
  ZeroIsOne,
  HandoffParam,    // bit 0 clear keeps only bit 2
};

// How a text read is held.
enum class TextConv : uint8_t {
  Store,
  DefaultWhenEmpty,
  MessageName,    // the default unless the seven characters after the first are digits
  ReceiveFolder,  // empty: the data folder's In/; a trailing '/' is added
};

struct ReadValues {
  LineSettings& line;
  EngineSettings& wide;
};
using IntField = int32_t* (*)(ReadValues&);
using TextField = std::string* (*)(ReadValues&);

struct SettingKey {
  Sec section;
  const char* name;
  IntField intField;    // one of intField and textField is set
  TextField textField;
  int32_t intDefault;
  const char* textDefault;
  int capacity;
  Conv conv;
  int32_t p1, p2, p3;
  TextConv textConv;
  bool lettered;   // base key and A..D variants, which default to the base value read
  bool fastOnly;   // read by the in-memory reader only
};

std::span<const SettingKey> LineSettingKeys();
// The section name of a key for line n.
std::string SectionName(Sec section, int line);
// The value held for an integer read.
int32_t ConvertValue(Conv conv, int32_t value, int32_t p1, int32_t p2, int32_t p3);

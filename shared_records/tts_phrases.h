// The spoken texts of a line's TTS section ([TTS<n>]) that the settings dialog offers and the
// engine speaks while the section holds none, in the two languages the suite ships.
#pragma once

#include <string_view>

struct TtsPhraseDefault {
  const char* key;
  const char* russian;
  const char* english;
};

inline constexpr TtsPhraseDefault kTtsPhraseDefaults[] = {
    {"aonform", "%NP", "%NP"},
    {"number", "номер", "number"},
    {"nonumber", "не определён", "not identified"},
    {"allfaxin", "всего принятых факсов %d", "faxes received in all: %d"},
    {"allwavin", "всего принятых голосовых сообщений %d", "voice messages received in all: %d"},
    {"newfaxin", "новых факсов %d", "new faxes: %d"},
    {"newwavin", "новых голосовых сообщений %d", "new voice messages: %d"},
    {"refrain", "%DWeek, %Time, %NP", "%DWeek, %Time, %NP"},
};

// The default of a key in the user's language; null for a key without one.
inline const char* TtsPhraseDefaultText(std::string_view key, bool english) {
  for (const TtsPhraseDefault& phrase : kTtsPhraseDefaults)
    if (key == phrase.key) return english ? phrase.english : phrase.russian;
  return nullptr;
}

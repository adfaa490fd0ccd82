/*
 * Builds the set of captions in two layers: a table gives each caption its built-in text, and the
 * same table says under which section and key a language file may replace it. Reading starts from
 * a copy of the built-in set and overwrites single fields, so each failure on the way leaves a
 * complete set.
 */
#include "companions/kxaview/controller_texts.h"

#include <filesystem>

#include "platform/codepage/codepage.h"
#include "platform/binder/binder.h"
#include "platform/ini/ini.h"
#include "platform/paths/data_folders.h"

namespace kxaview {
namespace {

// Ties one field of ControllerTexts to its default and its place in the language file. The section
// is written with its brackets, and capacity is the limit handed to ReadString.
struct TextEntry {
    const char* builtIn;
    const char* key;
    const char* section;
    size_t capacity;
    std::string ControllerTexts::*field;
};

// The programs' names are the suite's common ones; the engine's commands are the engine's texts.
const TextEntry kTexts[] = {
    {"Жypнал", "cApplication1", "[Common]", 59, &ControllerTexts::logBook},
    {"Телефонный спpавочник", "cApplication2", "[Common]", 59, &ControllerTexts::phoneBook},
    {"Менеджеp сообщений", "cApplication3", "[Common]", 59, &ControllerTexts::manager},
    {"Расписание", "cApplication4", "[Common]", 59, &ControllerTexts::schedule},
    {"Редактоp сценаpиев", "cApplication5", "[Common]", 59, &ControllerTexts::scriptEditor},
    {"Закрыть MovraEngine", "MSG_EXIT", "[MovraDrv]", 79, &ControllerTexts::closeEngine},
    {"Поднять трубку", "MSG_ONLINE", "[MovraDrv]", 79, &ControllerTexts::offHook},
    {"Режим автоматического ответа", "MSG_AutoAnswer", "[MovraDrv]", 79, &ControllerTexts::autoAnswer},
    {"Start (принять факс)", "MSG_Start", "[MovraDrv]", 79, &ControllerTexts::receive},
    {"Ответить на звонок", "MSG_Answer", "[MovraDrv]", 79, &ControllerTexts::answer},
    {"Stop", "MSG_Stop", "[MovraDrv]", 79, &ControllerTexts::stop},
    {"Прием и передача сообщений в автоматическом режиме будут невозможны", "WarningExit", "[MovraDrv]", 79,
     &ControllerTexts::exitWarning},
};

ControllerTexts MakeBuiltIn() {
    ControllerTexts texts;
    for (const TextEntry& entry : kTexts) texts.*entry.field = entry.builtIn;
    return texts;
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid.
const ControllerTexts& BuiltInControllerTexts() {
    static const ControllerTexts builtIn = MakeBuiltIn();
    return builtIn;
}

ControllerTexts ReadControllerTexts(const std::string& dataFolder, const std::string& language) {
    ControllerTexts texts = BuiltInControllerTexts();
    // Compared in upper case, so "russian" and "Russian" both keep the built-in texts.
    const std::string upper = platform::Cp1251UpperText(platform::Utf8ToCp1251(language));
    // A language names a file of the data folder, never a path elsewhere.
    if (upper.empty() || upper == "RUSSIAN" || language.find('/') != std::string::npos || language == "." ||
        language == "..")
        return texts;
    const std::string path = platform::LanguageFilePath(dataFolder, platform::ProgramFolder(), language);
    if (path.empty()) return texts;
    const std::shared_ptr<const platform::IniSnapshot> file = platform::IniFile(path).Snapshot();
    for (const TextEntry& entry : kTexts) {
        // Cuts the brackets off: "[Common]" has 8 characters, so 6 are taken from position 1,
        // giving "Common".
        const std::string_view section = std::string_view(entry.section).substr(1, std::string_view(entry.section).size() - 2);
        const std::string value = file->ReadString(section, entry.key, "", entry.capacity);
        // The default is empty, so a missing key and a key with an empty value both keep the
        // built-in text.
        if (!value.empty()) texts.*entry.field = value;
    }
    return texts;
}

}  // namespace kxaview

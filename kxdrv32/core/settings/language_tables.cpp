/*
 * Holds the engine's texts as complete, read-only sets and swaps one set for another. The rows of
 * kTexts drive this: they give the built-in set and tell LoadLanguage which key to look up, how
 * long its text may be and what to do without it. LoadLanguage builds a new set under gLoadLock
 * and then stores it in gTexts, from which readers take a shared pointer without that lock.
 * gLastLanguage remembers what was loaded, so repeated calls with the same language skip the file.
 */
#include "kxdrv32/core/settings/language_tables.h"

#include <atomic>
#include <mutex>

#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/core/settings/settings_file.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/data_folders.h"

namespace {

// Chooses what stands in for a key the language file lacks: a visible mark, or quietly the
// built-in text.
enum class Fallback { Mark, BuiltIn };

// A row's index is its EngineTextId, so a text added, removed or moved in the enum needs the same
// change in the table.
struct TextEntry {
  const char* section;
  const char* key;
  // Counted in CP1251 bytes, one per character, because FindIniText cuts before it converts to
  // UTF-8. "Занято" counts as 6 here although it takes 12 bytes in memory.
  int capacity;
  const char* builtIn;
  Fallback missing;  // Mark: "?" + key, and the key is added to the language file
};

// In EngineTextId order.
const TextEntry kTexts[kEngineTextCount] = {
    {"MovraDrv", "MSG_HOOK", 31, "Сброс", Fallback::Mark},
    {"MovraDrv", "MSG_PREP", 31, "Инициализация", Fallback::Mark},
    {"MovraDrv", "MSG_BUSY", 31, "Занято", Fallback::Mark},
    {"MovraDrv", "MSG_NO_ANSWER", 31, "Нет ответа", Fallback::Mark},
    {"MovraDrv", "MSG_NO_DIALTONE", 31, "Не подключен", Fallback::Mark},
    {"MovraDrv", "MSG_DIALING", 31, "Набор номера", Fallback::Mark},
    {"MovraDrv", "MSG_WAITCON", 31, "Соединение", Fallback::Mark},
    {"MovraDrv", "MSG_WAITRING", 31, "Ожидание звонка", Fallback::Mark},
    {"MovraDrv", "MSG_STRANSMIT", 31, "Определение скорости", Fallback::Mark},
    {"MovraDrv", "MSG_TRANSMIT", 31, "Передача", Fallback::Mark},
    {"MovraDrv", "MSG_RECEIVE", 31, "Прием", Fallback::Mark},
    {"MovraDrv", "MSG_RFET", 31, "Подтверждение", Fallback::Mark},
    {"MovraDrv", "MSG_ERRDISCON", 31, "Ошибка", Fallback::Mark},
    {"MovraDrv", "MSG_NOCONNECT", 31, "Факс-связь не установлена", Fallback::Mark},
    {"MovraDrv", "MSG_PREPPAGE", 31, "Подготовка", Fallback::Mark},
    {"MovraDrv", "MSG_HANDSEND", 31, "Ручная передача", Fallback::Mark},
    {"MovraDrv", "MSG_HANDRECEIVE", 31, "Ручной прием", Fallback::Mark},
    {"MovraDrv", "MSG_CORRECTION", 31, "Коррекция", Fallback::Mark},
    {"MovraDrv", "MSG_RECORDING", 31, "Запись", Fallback::Mark},
    {"MovraDrv", "MSG_IsOnLine", 31, "Модем на линии", Fallback::Mark},
    {"MovraDrv", "ErrorTimer", 79, "MovraEngine - НЕТ ДОСТУПНЫХ ТАЙМЕРОВ", Fallback::Mark},
    {"MovraDrv", "ErrorMem", 79, "MovraEngine - НЕ ХВАТАЕТ ПАМЯТИ", Fallback::Mark},
    {"MovraDrv", "ErrorOpenFile", 79, "MovraEngine - НЕ ОТКРЫТЬ ФАЙЛ НА ЧТЕНИЕ", Fallback::Mark},
    {"MovraDrv", "ErrorComBusyOrAbsent", 79, " Порт используется другой программой или отсутствует", Fallback::Mark},
    {"MovraDrv", "ErrorComBusy", 79, " Порт используется другой программой", Fallback::Mark},
    {"MovraDrv", "ErrorComBusy1", 79, " Порт занят", Fallback::Mark},
    {"MovraDrv", "ErrorComAbsent", 79, " Порт отсутствует", Fallback::Mark},
    {"MovraDrv", "ErrorDrv", 79, " Программа повреждена", Fallback::Mark},
    {"MovraDrv", "WarningExit", 79, "Прием и передача сообщений в автоматическом режиме будут невозможны", Fallback::Mark},
    {"MovraDrv", "Msg_restart", 79, "Перезапуск Windows: превышено допустимое число ошибок доступа к модему", Fallback::Mark},
    {"MovraDrv", "MSG_EXIT", 39, "Закрыть MovraEngine", Fallback::Mark},
    {"MovraDrv", "MSG_OPEN", 39, "Выбрать файл для передачи", Fallback::Mark},
    {"MovraDrv", "MSG_SEND", 39, "Передать факс в ручном режиме", Fallback::Mark},
    {"MovraDrv", "MSG_SRECEIVE", 39, "Принять факс", Fallback::Mark},
    {"MovraDrv", "MSG_ONLINE", 39, "Поднять трубку", Fallback::Mark},
    {"MovraDrv", "MSG_OFFLINE", 39, "Опустить трубку", Fallback::Mark},
    {"MovraDrv", "MSG_VISIBLE", 39, "Открыть файл", Fallback::Mark},
    {"MovraDrv", "MSG_HELP", 39, "Справка", Fallback::Mark},
    {"MovraDrv", "MSG_STATUS", 39, "Фазы обмена", Fallback::Mark},
    {"MovraDrv", "MSG_BW", 39, "Градации серого", Fallback::Mark},
    {"MovraDrv", "MSG_COLOR", 39, "Градации серого", Fallback::Mark},
    {"MovraDrv", "MSG_CLEARON", 39, "Режим очистки", Fallback::Mark},
    {"MovraDrv", "MSG_CLEAROFF", 39, "Режим очистки", Fallback::Mark},
    {"MovraDrv", "MSG_CORRECTON", 39, "Режим коррекции", Fallback::Mark},
    {"MovraDrv", "MSG_CORRECTOFF", 39, "Режим коррекции", Fallback::Mark},
    {"MovraDrv", "MSG_SCROLLON", 39, "Скроллинг изображения", Fallback::Mark},
    {"MovraDrv", "MSG_SCROLLOFF", 39, "Скроллинг изображения", Fallback::Mark},
    {"MovraDrv", "MSG_MASH", 39, "Масштаб изображения", Fallback::Mark},
    {"MovraDrv", "MSG_DEBUGOPEN", 39, "Отладочное окно", Fallback::Mark},
    {"MovraDrv", "MSG_DEBUGCLOSE", 39, "Отладочное окно", Fallback::Mark},
    {"MovraDrv", "MSG_ADDINFO", 39, "Дополнительная информация об обмене", Fallback::Mark},
    {"MovraDrv", "MSG_PLAYWAV", 39, "Воспроизвести звуковой файл через модем", Fallback::Mark},
    {"MovraDrv", "MSG_PLAYWAVSTOP", 39, "Остановить воспроизведение", Fallback::Mark},
    {"MovraDrv", "MSG_PLAYDIRECT", 39, "Устройство воспроизведения", Fallback::Mark},
    {"MovraDrv", "MSG_PLAYQUALITY", 39, "Качество воспроизведения", Fallback::Mark},
    {"MovraDrv", "MSG_RECWAV", 39, "Записать звук через модем", Fallback::Mark},
    {"MovraDrv", "MSG_RECWAVSTOP", 39, "Остановить запись", Fallback::Mark},
    {"MovraDrv", "MSG_RECDIRECT", 39, "Устройство записи", Fallback::Mark},
    {"MovraDrv", "MSG_RECQUALITY", 39, "Качество записи", Fallback::Mark},
    {"MovraDrv", "MSG_Unknown", 39, "Неизвестный", Fallback::Mark},
    {"MovraDrv", "MSG_AutoAnswer", 39, "Режим автоматического ответа", Fallback::Mark},
    {"MovraDrv", "MSG_Start", 39, "Start (принять факс)", Fallback::Mark},
    {"MovraDrv", "MSG_Answer", 39, "Ответить на звонок", Fallback::Mark},
    {"MovraDrv", "MSG_Stop", 39, "Stop", Fallback::Mark},
    {"MovraDrv", "MSG_I", 39, "Прием - ", Fallback::Mark},
    {"MovraDrv", "MSG_O", 39, "Передача - ", Fallback::Mark},
    {"MovraDrv", "MSG_W", 39, "Ожидание звонка - ", Fallback::Mark},
    {"MovraDrv", "Titl1", 87,
     "        %02i/%02i/%4i %02i:%02i:%02i    ОТ: %-25s   ФАКС: %-21s Страница %i/%i", Fallback::Mark},
    {"MovraDrv", "Titl2", 39, "        КОМУ: %-52.52s  КУДА: %-30.30s", Fallback::Mark},
    {"Common", "MovraFaxHelp", 63, "movrafax.hlp", Fallback::BuiltIn},
    {"Common", "cApplication1", 59, "Жypнал", Fallback::BuiltIn},
    {"Common", "cApplication2", 59, "Телефонный спpавочник", Fallback::BuiltIn},
    {"Common", "cApplication3", 59, "Менеджеp сообщений", Fallback::BuiltIn},
    {"Common", "cApplication4", 59, "Расписание", Fallback::BuiltIn},
    {"Common", "cApplication5", 59, "Редактоp сценаpиев", Fallback::BuiltIn},
};

// Makes a fresh set on each call. The initializer of gTexts runs this before main, which works
// because kTexts holds only constants.
std::shared_ptr<const EngineTexts> MakeBuiltIn() {
  auto texts = std::make_shared<EngineTexts>();
  for (int i = 0; i < kEngineTextCount; ++i) texts->text[i] = kTexts[i].builtIn;
  return texts;
}

// Starts with the built-in set, so a reader never meets a null pointer. A replaced set lives on
// until its last holder lets go of it.
std::atomic<std::shared_ptr<const EngineTexts>> gTexts{MakeBuiltIn()};
std::mutex gLoadLock;  // one load at a time
// Upper-cased name of the language whose file was last read; used only under gLoadLock.
std::string gLastLanguage;
// Follows the setting, not the outcome of a load: it turns false once another language is named,
// even if that file can't be read. Atomic because RussianTextsChosen reads it without the lock.
std::atomic<bool> gRussian{true};

}  // namespace

// This set is separate from gTexts and is kept until the program ends, so the returned reference
// outlives any language change.
const EngineTexts& BuiltInEngineTexts() {
  static const std::shared_ptr<const EngineTexts> builtIn = MakeBuiltIn();
  return *builtIn;
}

// A caller that needs several matching texts should take one pointer and read them all through it;
// a later load doesn't alter that set.
std::shared_ptr<const EngineTexts> CurrentEngineTexts() { return gTexts.load(); }

// The id indexes the table unchecked, so it must be below kEngineTextCount. The pointers lead to
// string literals and stay valid.
EngineTextKey EngineTextKeyOf(EngineTextId id) { return {kTexts[id].section, kTexts[id].key, kTexts[id].builtIn}; }

// Returns a copy, made while the temporary pointer still keeps the set alive. Two calls in a row
// may read from different sets.
std::string EngineText(EngineTextId id) { return gTexts.load()->text[id]; }

bool RussianTextsChosen() { return gRussian; }

// Clearing gLastLanguage matters as much as the texts: otherwise the next LoadLanguage with the
// same language would return early and leave the built-in set in place.
void ResetEngineTexts() {
  std::lock_guard lock(gLoadLock);
  gTexts = MakeBuiltIn();
  gLastLanguage.clear();
  gRussian = true;
}

// The lock is held through the file work, so a second thread arriving with the same language
// waits, then finds it already loaded and returns.
void LoadLanguage() {
  std::lock_guard lock(gLoadLock);
  const std::string chosen = ProfileString(SettingsFilePath(), "User", "Language", "", 63);
  // Folding case in CP1251 makes "English" and "ENGLISH" the same language for the comparisons
  // below. The path is still built from the name as the user wrote it.
  std::string language = platform::Cp1251ToUtf8(platform::Cp1251UpperText(platform::Utf8ToCp1251(chosen)));
  if (language.empty() || language == "RUSSIAN") {
    gRussian = true;
    return;
  }
  gRussian = false;
  // Edits to a language file that is already loaded are therefore not seen until another language
  // is loaded or the texts are reset.
  if (language == gLastLanguage) return;
  // A language names a file of the data or the program folder, never a path elsewhere.
  const std::string path = platform::LanguageFilePath(DataFilePath("", ""), ProgramFilePath(""), chosen);
  if (path.empty()) return;
  // The loop below searches this one copy of the file, so the keys it adds on disk don't affect
  // the lookups still to come.
  std::optional<std::string> file = ReadIniFileBytes(path);
  if (!file) return;
  // Recorded only after the file was read. When it has no path or can't be read, the old name
  // stays and the next call tries again.
  gLastLanguage = language;

  auto texts = std::make_shared<EngineTexts>(*gTexts.load());
  for (int i = 0; i < kEngineTextCount; ++i) {
    const TextEntry& entry = kTexts[i];
    std::string value;
    if (entry.missing == Fallback::BuiltIn) {
      // The built-in text applies only when the key is absent. A key that is present with nothing
      // after "=" gives an empty text.
      FindIniText(entry.section, entry.key, entry.builtIn, value, entry.capacity, *file);
    } else {
      // With an empty default, an absent key and an empty one look alike, and both get the mark:
      // without a text for MSG_BUSY the user sees "?MSG_BUSY". A key added here with no value is
      // thus still marked at the next load, until someone fills it in.
      FindIniText(entry.section, entry.key, "", value, entry.capacity, *file);
      if (value.empty()) {
        value = std::string("?") + entry.key;
        // So that a translator finds the key; a failed write changes nothing shown.
        ProfileWrite(path, entry.section, entry.key, "");
      }
    }
    texts->text[i] = std::move(value);
  }
  gTexts = std::shared_ptr<const EngineTexts>(std::move(texts));
}

/*
 * Turns a numeric result code into a text in the user's language and packs a finished text into a
 * caller's byte buffer. One constant table holds, for each code, the language-file keys and the
 * default texts. ErrorMessageText finds a row there and asks the language file for its one or two
 * texts, while ErrorTextKeys walks the same table, so a new row reaches both without further
 * changes. StoreErrorMessage does not use the table and takes whatever text it is given. The code
 * keeps no state between calls; the language file belongs to the caller.
 */
#include "client/kxlib/error_texts.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "client/common/lang_ini.h"
#include "client/common/lang_sections.h"
#include "client/common/text_utils.h"
#include "platform/codepage/codepage.h"

namespace kx {

namespace {

// A row's text is one language text, or two: joined with a blank, or the second put in place of
// the "%s" of the first.
enum class TJoin { Blank, Format };

// One row of the table. Different codes may share a key, as 9 and 19, 11 and 12, or 59 and 99 do,
// so a key does not lead back to one code.
struct TErrorText {
  uint32_t code;
  const char* key;
  const char* text;
  // Null marks a row with a single text. When it is set, text2 must be set as well, because it is
  // used as the default for this key.
  const char* key2 = nullptr;
  const char* text2 = nullptr;
  // Read only when key2 is set. Rows with two texts get the blank unless they say otherwise; code
  // 34 is the one that asks for Format.
  TJoin join = TJoin::Blank;
};

// The texts of codes 7, 25 and 90 carry Latin "p" and "y" inside Russian words, as the language
// files have always stored them.
constexpr TErrorText kErrorTexts[] = {
    {0, "lbResultCaption1", "Нормальное завершение"},
    {1, "ErDrv1", "Не открыть файл факсимильного сообщения"},
    {2, "ErDrv2", "Ошибка чтения файла факсимильного сообщения"},
    {3, "ErDrv3", "Не создать файл факсимильного сообщения"},
    {4, "ErDrv4", "Ошибка записи файла факсимильного сообщения"},
    {5, "ErDrv5", "Данный тип модема программой не поддерживается"},
    {6, "ErDrv6", "Неверно задана система команд для голоса или факса"},
    {7, "ErDrv7", "Выбpанный тип голосовых команд не поддеpживается модемом"},
    {8, "lbResultCaption2", "Прервано пользователем"},
    {9, "ErDLL19", "Неверный формат файла"},
    {19, "ErDLL19", "Неверный формат файла"},
    {10, "ErDrv10", "Нет такой страницы"},
    {11, "ErDrv11", "Ошибка при выделении памяти"},
    {12, "ErDrv11", "Ошибка при выделении памяти"},
    {13, "ErCreate", "Не создать файл"},
    {14, "ErWrite", "Ошибка записи файла"},
    {15, "ErDrv15", "Абонент не отвечает"},
    {16, "ErDrv16", "Номер абонента занят"},
    {18, "ErDrv18", "Ошибка установки связи"},
    {20, "ErDrv20", "Ошибка разъединения"},
    {21, "ErDrv21", "Неисправен порт модема"},
    {22, "ErDrv22", "Непредвиденная ошибка при выводе данных в модем"},
    {23, "ErDrv23", "Команда не распознана модемом"},
    {25, "ErDrv25", "Модем не обнаpyжил гyдок в линии"},
    {26, "ErDrv26", "Непредвиденная ошибка при чтении данных из модема"},
    {27, "ErDrv27", "Слишком много ошибок при приеме"},
    {28, "ErDrv28", "Превышено заданное число повторов в режиме ECM"},
    {29, "ErDrv29", "Нет ответа от факса"},
    {30, "ErDrv30", "Порт модема используется другой программой"},
    {31, "ErDrv31", "Порт модема отсутствует"},
    {32, "ErDrv32", "Порт модема занят другой программой или отсутствует"},
    {33, "ErDrv33", "Ошибка инициализации драйвера порта модема"},
    {34, "ErDrv34", "Недопустимое значение параметра \"%s\"", "csdManSend", "Команда начала передачи факса при установленном соединении", TJoin::Format},
    {35, "ErDrv35", "Ошибка в дополнительной строке инициализации"},
    {36, "ErDrv36", "Набор номера заблокирован модемом в соответствии с требованиями региональных установок модема (код страны)"},
    {37, "ErDrv37", "Повторный набор номера временно заблокирован модемом в соответствии с требованиями региональных установок модема (код страны)"},
    {38, "ErDrv38", "Входящий звонок без ответа"},
    {39, "ErDrv39", "Программное распознавание сигналов в линии выключено, передача голосового сообщения невозможна"},
    {42, "ErOpen", "Не открыть файл", "ERScn1", "расписания movrfax3.kxs"},
    {43, "ErCreate", "Не создать файл", "ERScn1", "расписания movrfax3.kxs"},
    {44, "ErWrite", "Ошибка записи файла", "ERScn1", "расписания movrfax3.kxs"},
    {45, "ErAcc", "Ошибка доступа файла", "ERScn1", "расписания movrfax3.kxs"},
    {46, "ErOpen", "Не открыть файл", "ERScn2", "расписания movrfax2.kxs"},
    {47, "ErCreate", "Не создать файл", "ERScn2", "расписания movrfax2.kxs"},
    {48, "ErWrite", "Ошибка записи файла", "ERScn2", "расписания movrfax2.kxs"},
    {49, "ErAcc", "Ошибка доступа файла", "ERScn2", "расписания movrfax2.kxs"},
    {50, "ErOpen", "Не открыть файл", "ErGraf", "Графиков"},
    {51, "ErDrv51", "Ошибка чтения файла графиков"},
    {53, "ErAcc", "Ошибка доступа файла", "ErGraf", "Графиков"},
    {54, "ErDrv54", "Несоответствие файлов movrfax1.kxs и movrfax2.kxs"},
    {55, "ErDrv55", "Не открыть файл журнала"},
    {56, "ErDrv56", "Ошибка файла movrfax2.kxs расписания"},
    {59, "ErDrv59", "Ошибка при работе с изображением"},
    {99, "ErDrv59", "Ошибка при работе с изображением"},
    {60, "ErDrv60", "Не создать файл голосового сообщения"},
    {61, "ErDrv61", "Не открыть файл голосового сообщения"},
    {62, "ErDrv62", "Неверный формат файла голосового сообщения"},
    {63, "ErDrv63", "Этот формат файла голосового сообщения не поддерживается"},
    {64, "ErDrv64", "Обнаружен ответ факса при передаче телефонограммы"},
    {65, "ErDrv65", "Обнаружен ответ модема"},
    {66, "ErDrv66", "Модем обнаружил сигналы \"Занято\" во время воспроизведения"},
    {67, "ErDrv67", "Обрыв связи или принято слишком короткое сообщение"},
    {68, "ErDrv68", "Обнаружен сигнал факса при выключенном режиме приема факса"},
    {69, "ErDrv69", "Подняли трубку на телефоне, включенном в модем или параллельном"},
    {70, "ErDrv70", "Не прервать Voice-прием"},
    {71, "ErDrv71", "Модем не поддерживает голосовые функции"},
    {72, "ErDrv72", "Модем не поддерживает режим спикерфона"},
    {73, "ErDrv73", "Не открыть пакетный файл (MIX)"},
    {75, "ErDrv75", "Не открыть файл сценария дистанционного управления автоответчиком"},
    {76, "ErDrv76", "Абонент ответил, но прием факса не начал"},
    {77, "ErDrv77", "Звонок проигнорирован. Номер входит в черный список"},
    {78, "ErDrv78", "Звонок проигнорирован. Номер не входит в белый список"},
    {80, "ErDrv80", "Формат голосовых данных не поддерживается модемом"},
    {81, "ErDrv81", "Недопустимое значение уровня записи или воспроизведения"},
    {82, "ErDrv82", "Выбрано недопустимое устройство записи или воспроизведения"},
    {83, "ErDrv83", "Превышено одно из ограничений при работе со сценарием дистанционного управления"},
    {84, "ErDrv84", "Исчерпано число попыток ввода команд (в дистанционном управлении)"},
    {90, "ErDrv90", "Системное yстpойство воспpоизведения занято"},
    {100, "ErDrv100", "Невозможно инициализировать TAPI"},
    {101, "ErDrv101", "Выбранный модем отсутствует (возможно, удален из системы)"},
    {102, "ErDrv102", "Модем занят другим приложением"},
    {103, "ErDrv103", "Невозможно подключиться к модему"},
    {104, "ErDrv104", "Невозможно завершить сеанс работы модема"},
    {110, "ErDrv110", "Неверный формат телефонного номера"},
    {111, "ErDrv111", "Недопустимый код страны"},
    {112, "ErDrv112", "Используемая телефонная карта отсутствует в списке"},
    {113, "ErDrv113", "Ошибка TAPI-адресации"},
    {114, "ErDrv114", "Нет адресата для передачи запроса \"Данные\""},
    {115, "ErDrv115", "Ошибка передачи запроса \"Данные\""},
    {116, "ErDrv116", "Ошибка установки связи в режиме \"Данные\""},
    {117, "ErDrv117", "Неверная команда адаптивного ответа"},
    {119, "ErDrv119", "Запрос модема в режиме \"Данные\" успешно передан"},
    {170, "ErDrv170", "Модем не способен работать в автономном режиме"},
    {171, "ErDrv171", "Ошибка загрузки из памяти модема"},
    {180, "ErDrv180", "Ошибка при работе с TTS"},
};

// A linear search in which the first match wins, so the rows need not be sorted (19 stands right
// after 9, and 99 after 59) but a code must not be entered twice. Codes in the gaps, such as 17 or
// 24, give null. The pointer leads into the constant table and stays valid.
const TErrorText* FindErrorText(uint32_t code) {
  for (const TErrorText& row : kErrorTexts) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

// GetLangString takes the default before the key, the reverse of the order here; keep that in mind
// when calling it directly.
std::string Text(const TLangFile& lang, const char* key, const char* def) {
  return lang.GetLangString(def, key, lsMovraFax);
}

}  // namespace

// Each part of a two-part text is looked up by its own key and joined afterwards, so a language
// file can translate one part and leave the other at its default.
std::string ErrorMessageText(const TLangFile& lang, uint32_t code) {
  const TErrorText* row = FindErrorText(code);
  // The cast makes large codes readable as negative numbers: with the default text, 17 gives
  // "Ошибка 17" and 0xFFFFFFFF gives "Ошибка -1".
  if (!row) return Text(lang, "cError", "Ошибка") + " " + std::to_string(static_cast<int32_t>(code));
  std::string text = Text(lang, row->key, row->text);
  if (!row->key2) return text;
  std::string second = Text(lang, row->key2, row->text2);
  // Code 42, for example, gives "Не открыть файл расписания movrfax3.kxs" from the default texts.
  if (row->join == TJoin::Blank) return text + " " + second;
  // Code 34 comes here: the name of the command replaces the "%s", and the quotation marks around
  // it belong to the first text.
  return ReplacePercentS(text, {second});
}

// The general error text comes first, then the rows in table order. Repeated keys are not removed:
// "ErDLL19" appears twice, and "ERScn1" four times, for codes 42 to 45. A caller that needs each
// key once has to filter the list.
std::vector<TLangKey> ErrorTextKeys() {
  const std::string section = LanguageSectionName(lsMovraFax);
  std::vector<TLangKey> keys{{section, "cError", "Ошибка"}};
  for (const TErrorText& row : kErrorTexts) {
    keys.push_back({section, row.key, row.text});
    if (row.key2) keys.push_back({section, row.key2, row.text2});
  }
  return keys;
}

// The buffer must hold one byte more than the text, for the length in front: a `maximum` of 80
// needs 81 bytes. No NUL is written after the text, so a reader has to go by the length byte.
void StoreErrorMessage(const std::string& text, uint8_t* buffer, int32_t maximum) {
  if (!buffer) return;
  // Converted before the cut, so the limits count Windows-1251 bytes, one per character. Cutting
  // the UTF-8 text instead could split a Cyrillic letter, which takes two bytes there.
  std::string bytes = platform::Utf8ToCp1251(text);
  // Because just the low byte of `maximum` counts, 300 allows 44 characters, 256 allows none and
  // -1 allows 255. The limit of 255 also makes the length fit the single byte written next.
  size_t length = std::min<size_t>({bytes.size(), 255, static_cast<size_t>(maximum & 0xFF)});
  buffer[0] = static_cast<uint8_t>(length);
  std::memcpy(buffer + 1, bytes.data(), length);
}

}  // namespace kx

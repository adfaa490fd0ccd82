#include "client/common/line_status_texts.h"

#include "client/common/lang_unit.h"

namespace kx {
namespace {

// One row: the codes from..to (both included) show this text.
struct CodeText {
  int32_t from, to;
  const char* key;  // nullptr: the text is fixed
  const char* def;
};

constexpr CodeText kPhaseTexts[] = {
    {0, 15, nullptr, ""},
    {128, 143, nullptr, ""},
    {16, 16, "cDialing", "Набор номера"},
    {20, 20, "cWaitFax", "Ожидание ответа"},
    {21, 21, "cIsFax", "Обнаружен ответ факса"},
    {22, 22, "cSpeed", "Определение скорости обмена"},
    {148, 148, "cSpeed", "Определение скорости обмена"},
    {32, 32, "cSendPage", "Передача страницы"},
    {34, 34, "cRepPage", "Исправление ошибок"},
    {36, 36, "cEndPage", "Завершение передачи страницы"},
    {37, 37, "cEndBlock", "Завершение передачи блока"},
    {64, 79, "cBreak", "Завершение сеанса связи"},
    {176, 191, "cBreak", "Завершение сеанса связи"},
    {100, 100, "cPrepVoiceSend", "Подготовка к передаче голоса"},
    {110, 110, "cVoiceSend", "Передача голосового файла"},
    {112, 112, "cRing", "Гудок в линию"},
    {146, 146, "cAnswer", "Ответ"},
    {160, 160, "cRecPage", "Прием страницы"},
    {162, 162, "cRecPageECM", "Повторный прием"},
    {174, 174, "cNextPage", "Модем обнаружил окончание страницы"},
    {175, 175, "cNextPageECM", "Запрос на продолжение"},
    {200, 200, "cPrepRecord", "Подготовка к записи голоса"},
    {210, 210, "cVoiceRecord", "Запись голоса"},
    {212, 212, "cLine", "Анализ сигнала в линии"},
    {214, 214, "cMaximization", "Максимизация"},
    {266, 266, "cClass", "Определение факс-класса"},
    {267, 267, "cModemType", "Тип модема определен"},
    {500, 500, "cReadyToStart", "Готов к старту"},
    {502, 502, "cReadyToBreak", "Готов к разъединению"},
    {600, 600, "cHangUp", "\"Трубка\" поднята"},
    {602, 602, "cSpeakerPhone", "Разговор через модем"},
    {-1, -1, nullptr, "???"},
};

constexpr CodeText kStateTexts[] = {
    {0, 0, nullptr, ""},
    {1, 1, "cStWaitRing", "Ожидание звонка"},
    {2, 2, "cTransm", "Передача"},
    {3, 3, "cReceive", "Прием"},
    {4, 4, "cStNoDriver", "Исполнительный модуль не загружен"},
    {5, 5, "cStModemInit", "Инициализация модема"},
    {6, 6, "cStOnline", "Модем на линии"},
    {7, 7, "cStImit", "Имитация гудков"},
    {8, 8, "cStRemControl", "Дистанционное управление"},
    {9, 9, "cStLoading", "Загрузка сообщений"},
    {-2, -2, "cStModemNotFound", "Модем не обнаружен"},
    {-1, -1, nullptr, "---"},
};

template <size_t N>
const CodeText* Find(const CodeText (&table)[N], int32_t code) {
  for (const CodeText& row : table)
    if (code >= row.from && code <= row.to) return &row;
  return nullptr;
}

std::string Text(const CodeText& row) {
  return row.key ? GetLangConst(row.def, row.key, lsMovraFax) : std::string(row.def);
}

std::string OtherCode(int32_t code) {
  return GetLangConst("X-параметр", "cStXPar", lsMovraFax) + " " + std::to_string(code);
}

}  // namespace

std::string GetPhaseText(int32_t code) {
  if (code >= 256 && code <= 263) {
    // One ">" for each step of the initialisation.
    std::string text = GetLangConst("Инициализация модема", "cStModemInit", lsMovraFax) + " ";
    return text + std::string(static_cast<size_t>(code - 256), '>');
  }
  if (code >= 384 && code <= 499) {
    return GetLangConst("Обнаружено звонков:", "cRingFound", lsMovraFax) + " " + std::to_string(code - 384);
  }
  const CodeText* row = Find(kPhaseTexts, code);
  return row ? Text(*row) : OtherCode(code);
}

std::string GetLineStateText(int32_t state) {
  const CodeText* row = Find(kStateTexts, state);
  return row ? Text(*row) : OtherCode(state);
}

std::string GetLinePanelStateText(int32_t state, bool withoutOwnEngine) {
  constexpr int32_t kStateNoEngine = 4;
  return state == kStateNoEngine && withoutOwnEngine ? std::string() : GetLineStateText(state);
}

std::vector<TLangKey> LineStatusTextKeys() {
  const std::string section = LanguageSectionName(lsMovraFax);
  std::vector<TLangKey> keys{{section, "cStXPar", "X-параметр"}, {section, "cRingFound", "Обнаружено звонков:"}};
  for (const CodeText& row : kPhaseTexts)
    if (row.key) keys.push_back({section, row.key, row.def});
  for (const CodeText& row : kStateTexts)
    if (row.key) keys.push_back({section, row.key, row.def});
  return keys;
}

}  // namespace kx

#include "movrafax/settings/settings_tree.h"

#include <algorithm>

#include "client/common/lang_unit.h"

namespace movrafax {

namespace {

struct TNodeRow {
  int level;
  const char* key;  // null: a fixed text
  const char* text;
  int section;
  const char* page;
};

// Section 0 is COMMON, 1 MOVRAFAX, 5 DLL. The row of the stand-alone mode node follows "Свойства".
const TNodeRow kModemRows[] = {
    {1, "cPageModem", "Модем", 1, ""},
    {2, "cPageModem0", "Взаимодействие с модемом", 1, "shMdm0"},
    {3, "cPageTr1c", "Дополнительные", 1, "shMdm0b"},
    {3, "cPageModem0a", "Ведение протокола", 1, "shMdm0a"},
    {2, "cPageModem1a", "Свойства", 1, "shMdm1"},
};
const TNodeRow kStandAloneRow = {2, "cPageModem3", "Автономный режим", 1, ""};

const TNodeRow kRows[] = {
    {1, "cPageFol", "Папки и файлы", 1, ""},
    {2, "cPageFol0", "Служебные папки", 1, "shFol0"},
    {2, "cPageFol1", "Служебные файлы", 1, "shFol1"},
    {2, "cPageFol2", "Редакторы", 1, "shFol2"},
    {2, "cPageFol3", "Формирование имен", 1, "shFol3"},
    {1, "cReceive", "Прием", 1, ""},
    {2, "cPageRec0", "Ручной", 1, "shRec0"},
    {2, "cPageRec1", "Автоматический", 1, "shRec1"},
    {3, "cPageRec1b", "Адаптивный ответ", 1, "shRec1a"},
    {3, "cpdRingMode", "Различение звонков", 1, "shRec1b"},
    {3, "cPageAON2", "Имитация сигнала вызова", 1, "shAON2"},
    {3, "cPageFwd0", "Действия после приема", 1, "shFwd0b"},
    {4, "cPageFwd0a", "Почтовый сервер", 1, "shFwd0a"},
    {1, "cTransm", "Передача", 1, ""},
    {2, "cCommon", "Общие", 0, "shTr0"},
    {2, "cPageTr1", "Набор номера", 1, "shTr1"},
    {3, "cPageTr1a", "Отображение номера", 1, "shTr1a"},
    {3, "cPageTr1b", "Автоматический повтоp", 1, "shTr1b"},
    {3, "cPageTr1c", "Дополнительные", 1, "shTr1c"},
    {1, "cFax", "Факс", 0, ""},
    {2, "cCommon", "Общие", 0, "shFax0"},
    {3, "cPageFax0a", "Дополнительные", 1, "shFax0a"},
    {2, "cPageFax1", "Ограничение скорости", 1, "shFax1"},
    {2, "cPageFax2", "Коppекция ошибок (ECM)", 1, "shFax2"},
    {2, "cPageFax4", "Формат", 1, "shFax4"},
    {2, "cPageFax3", "Оформление", 1, "shHeader2"},
    {1, "cPageVoice", "Голос", 1, ""},
    {2, "cCommon", "Общие", 0, "shVoice0"},
    {2, "cPageVoice1", "Формирование сигналов", 1, "shVoice1"},
    {2, "cPageVoice2", "Распознавание сигналов", 1, "shVoice2"},
    {2, "cPageVoice4", "Запись разговора", 1, "shVoice4"},
    {2, "cPageVoice3", "Устройства", 1, "shVoice3"},
    {1, nullptr, "Определение номера звонящего", 1, ""},
    {2, "cCommon", "Общие", 0, "shAON0"},
    {2, "cPageAON5", "Отображение и озвучивание", 1, "shAON5"},
    {2, "cPageAON1", "Сигналы (АОН)", 1, "shAON1"},
    {2, "cPageAON3", "Фильтрация по спискам", 1, "shAON3"},
    {2, "cPageAON4", "Переопределение", 1, "shAON4"},
    {2, "cPageTr1c", "Дополнительные", 1, "shAON6"},
    {1, "cPageTTS", "Преобразование текста в речь (TTS)", 1, ""},
    {2, "cCommon", "Общие", 0, "shTTS0"},
    {2, "cPageFax0a", "Дополнительные", 1, "shTTS1"},
    {1, "cPagePrint", "Печать", 1, ""},
    {2, "cCommon", "Общие", 0, "shPrint"},
    {2, "cCardLine1", "Квитанция сеанса передачи", 5, "shPrintTT"},
    {1, "cPageInterFace", "Интерфейс", 1, ""},
    {2, "cPageInterFace0", "Вид", 1, "shMisc0"},
    {2, "cPageInterFace1", "Звуки", 1, "shSnd0"},
    {2, "cPageInterFace2", "Горячие клавиши", 1, "shSCut"},
    {1, "cPageMisc2", "Исполнительный модуль (драйвер)", 1, ""},
    {2, "cCommon", "Общие", 0, "shMisc2"},
    {1, "cPageMisc", "Разное", 1, ""},
    {2, "cCommon", "Общие", 0, "shMisc1"},
    {2, "cPagePurge", "Автоматическая очистка", 1, "shPurge"},
    {2, "cPageSnoop", "Регистрация звонков", 1, ""},
    {3, "cCommon", "Общие", 0, "shSnoop"},
    {3, "cPageModem0", "Взаимодействие с модемом", 1, "shSnoop3"},
    {3, "cPageVoice2", "Распознавание сигналов", 1, "shSnoop1"},
    {3, "cPageSnoop1", "Набираемый номер", 1, "shSnoop2"},
    {3, "cPageAON5", "Отображение и озвучивание", 1, "shSnoop4"},
};

void Add(std::vector<TSettingsNode>& nodes, std::vector<std::string>& path, const TNodeRow& row,
         const char* page) {
  TSettingsNode node;
  node.level = row.level;
  node.text = row.key ? kx::GetLangConst(row.text, row.key, row.section) : std::string(row.text);
  node.page = page;
  path.resize(row.level - 1);
  path.push_back(node.text);
  if (!node.page.empty()) {
    for (size_t i = 0; i < path.size(); ++i) node.caption += (i ? kCaptionJoint : "") + path[i];
  }
  nodes.push_back(std::move(node));
}

}  // namespace

std::vector<TSettingsNode> BuildSettingsTree(bool standAlone, bool clockModem) {
  std::vector<TSettingsNode> nodes;
  std::vector<std::string> path;
  for (const TNodeRow& row : kModemRows) Add(nodes, path, row, row.page);
  if (standAlone) Add(nodes, path, kStandAloneRow, clockModem ? "shMdm3" : "shMdm4");
  for (const TNodeRow& row : kRows) Add(nodes, path, row, row.page);
  return nodes;
}

std::vector<std::string> SettingsPageNames() {
  std::vector<std::string> pages;
  for (const TSettingsNode& node : BuildSettingsTree(true, true))
    if (!node.page.empty()) pages.push_back(node.page);
  pages.push_back("shMdm4");
  return pages;
}

}  // namespace movrafax

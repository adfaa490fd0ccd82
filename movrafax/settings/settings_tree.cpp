/*
 * Turns static tables of rows into the list of nodes that the settings dialog shows, and creates
 * the page objects that keep their own values. The tree is flat: a row's level and its place in
 * the table are all that says whose child it is. Add walks the rows in order with a running path
 * of node texts, from which it makes each page's caption. BuildSettingsTree runs the modem rows,
 * the optional stand-alone row and the remaining rows through one shared path, so their order
 * matters. SettingsPageNames reads its names from a tree built the same way.
 */
#include "movrafax/settings/settings_tree.h"

#include <algorithm>

#include "client/common/lang_sections.h"
#include "client/common/lang_unit.h"
#include "movrafax/settings/pages/page_email_delivery.h"
#include "movrafax/settings/pages/page_file_naming.h"
#include "movrafax/settings/pages/page_hot_keys.h"
#include "movrafax/settings/pages/page_dialing.h"
#include "movrafax/settings/pages/page_editors.h"
#include "movrafax/settings/pages/page_engine_life.h"
#include "movrafax/settings/pages/page_fax_header.h"
#include "movrafax/settings/pages/page_log_book.h"
#include "movrafax/settings/pages/page_message_rules.h"
#include "movrafax/settings/pages/page_misc.h"
#include "movrafax/settings/pages/page_number_display.h"
#include "movrafax/settings/pages/page_printing.h"
#include "movrafax/settings/pages/page_receipt.h"
#include "movrafax/settings/pages/page_program_view.h"
#include "movrafax/settings/pages/page_send_general.h"
#include "movrafax/settings/pages/page_service_folders.h"
#include "movrafax/settings/pages/page_sounds.h"

namespace movrafax {

namespace {

// One node of the tree before its text is looked up. Its parent is the nearest row above with a
// smaller level. A group has an empty page string, not null, because Add copies the pointer into a
// std::string.
struct TNodeRow {
  int level;
  const char* text;
  const char* key;  // null: a fixed text
  int section;
  const char* page;
};

using enum kx::LanguageSection;

// Section 0 is COMMON, 1 MOVRAFAX, 5 DLL. The row of the stand-alone mode node follows "Свойства".
const TNodeRow kModemRows[] = {
    {1, "Модем", "cPageModem", lsMovraFax, ""},
    {2, "Взаимодействие с модемом", "cPageModem0", lsMovraFax, "shMdm0"},
    {3, "Дополнительные", "cPageTr1c", lsMovraFax, "shMdm0b"},
    {3, "Ведение протокола", "cPageModem0a", lsMovraFax, "shMdm0a"},
    {2, "Свойства", "cPageModem1a", lsMovraFax, "shMdm1"},
};
// Kept apart from the tables because its page depends on the modem: the empty page here is not
// used, and BuildSettingsTree passes the name instead.
const TNodeRow kStandAloneRow = {2, "Автономный режим", "cPageModem3", lsMovraFax, ""};

// The first row must be of level 1, since the path still holds the modem branch when this table
// starts. Moving a row moves it to another parent, and its caption changes with it. Texts repeat
// ("Общие" stands under many groups), so a node with a page is told apart by its page name, which
// occurs once.
const TNodeRow kRows[] = {
    {1, "Папки и файлы", "cPageFol", lsMovraFax, ""},
    {2, "Служебные папки", "cPageFol0", lsMovraFax, "shFol0"},
    {2, "Служебные файлы", "cPageFol1", lsMovraFax, "shFol1"},
    {2, "Редакторы", "cPageFol2", lsMovraFax, "shFol2"},
    {2, "Формирование имен", "cPageFol3", lsMovraFax, "shFol3"},
    {1, "Прием", "cReceive", lsMovraFax, ""},
    {2, "Ручной", "cPageRec0", lsMovraFax, "shRec0"},
    {2, "Автоматический", "cPageRec1", lsMovraFax, "shRec1"},
    {3, "Адаптивный ответ", "cPageRec1b", lsMovraFax, "shRec1a"},
    {3, "Различение звонков", "cpdRingMode", lsMovraFax, "shRec1b"},
    {3, "Имитация сигнала вызова", "cPageAON2", lsMovraFax, "shAON2"},
    {3, "Действия после приема", "cPageFwd0", lsMovraFax, "shFwd0b"},
    {4, "Почтовый сервер", "cPageFwd0a", lsMovraFax, "shFwd0a"},
    {1, "Передача", "cTransm", lsMovraFax, ""},
    {2, "Общие", "cCommon", lsCommon, "shTr0"},
    {2, "Набор номера", "cPageTr1", lsMovraFax, "shTr1"},
    {3, "Отображение номера", "cPageTr1a", lsMovraFax, "shTr1a"},
    {3, "Автоматический повтоp", "cPageTr1b", lsMovraFax, "shTr1b"},
    {3, "Дополнительные", "cPageTr1c", lsMovraFax, "shTr1c"},
    {1, "Факс", "cFax", lsCommon, ""},
    {2, "Общие", "cCommon", lsCommon, "shFax0"},
    {3, "Дополнительные", "cPageFax0a", lsMovraFax, "shFax0a"},
    {2, "Ограничение скорости", "cPageFax1", lsMovraFax, "shFax1"},
    {2, "Коppекция ошибок (ECM)", "cPageFax2", lsMovraFax, "shFax2"},
    {2, "Формат", "cPageFax4", lsMovraFax, "shFax4"},
    {2, "Оформление", "cPageFax3", lsMovraFax, "shHeader2"},
    {1, "Голос", "cPageVoice", lsMovraFax, ""},
    {2, "Общие", "cCommon", lsCommon, "shVoice0"},
    {2, "Формирование сигналов", "cPageVoice1", lsMovraFax, "shVoice1"},
    {2, "Распознавание сигналов", "cPageVoice2", lsMovraFax, "shVoice2"},
    {2, "Запись разговора", "cPageVoice4", lsMovraFax, "shVoice4"},
    {2, "Устройства", "cPageVoice3", lsMovraFax, "shVoice3"},
    {1, "Определение номера звонящего", "cPageAON", lsMovraFax, ""},
    {2, "Общие", "cCommon", lsCommon, "shAON0"},
    {2, "Отображение и озвучивание", "cPageAON5", lsMovraFax, "shAON5"},
    {2, "Сигналы (АОН)", "cPageAON1", lsMovraFax, "shAON1"},
    {2, "Фильтрация по спискам", "cPageAON3", lsMovraFax, "shAON3"},
    {2, "Переопределение", "cPageAON4", lsMovraFax, "shAON4"},
    {2, "Дополнительные", "cPageTr1c", lsMovraFax, "shAON6"},
    {1, "Преобразование текста в речь (TTS)", "cPageTTS", lsMovraFax, ""},
    {2, "Общие", "cCommon", lsCommon, "shTTS0"},
    {2, "Дополнительные", "cPageFax0a", lsMovraFax, "shTTS1"},
    {1, "Печать", "cPagePrint", lsMovraFax, ""},
    {2, "Общие", "cCommon", lsCommon, "shPrint"},
    {2, "Квитанция сеанса передачи", "cCardLine1", lsDll, "shPrintTT"},
    {1, "Интерфейс", "cPageInterFace", lsMovraFax, ""},
    {2, "Вид", "cPageInterFace0", lsMovraFax, "shMisc0"},
    {2, "Звуки", "cPageInterFace1", lsMovraFax, "shSnd0"},
    {2, "Горячие клавиши", "cPageInterFace2", lsMovraFax, "shSCut"},
    {1, "Исполнительный модуль (драйвер)", "cPageMisc2", lsMovraFax, ""},
    {2, "Общие", "cCommon", lsCommon, "shMisc2"},
    {1, "Разное", "cPageMisc", lsMovraFax, ""},
    {2, "Общие", "cCommon", lsCommon, "shMisc1"},
    {2, "Автоматическая очистка", "cPagePurge", lsMovraFax, "shPurge"},
    {2, "Регистрация звонков", "cPageSnoop", lsMovraFax, ""},
    {3, "Общие", "cCommon", lsCommon, "shSnoop"},
    {3, "Взаимодействие с модемом", "cPageModem0", lsMovraFax, "shSnoop3"},
    {3, "Распознавание сигналов", "cPageVoice2", lsMovraFax, "shSnoop1"},
    {3, "Набираемый номер", "cPageSnoop1", lsMovraFax, "shSnoop2"},
    {3, "Отображение и озвучивание", "cPageAON5", lsMovraFax, "shSnoop4"},
};

// Appends one node and leaves `path` holding the texts from the top group down to it, ready for
// the next row. `page` is used in place of row.page.
void Add(std::vector<TSettingsNode>& nodes, std::vector<std::string>& path, const TNodeRow& row,
         const char* page) {
  TSettingsNode node;
  node.level = row.level;
  // The text is looked up at every build, so nodes built earlier keep the words they were given
  // then.
  node.text = row.key ? kx::GetLangConst(row.text, row.key, row.section) : std::string(row.text);
  node.page = page;
  // Cuts the path back to the row's ancestors. After "Адаптивный ответ" (level 3) the path has
  // three texts; "Различение звонков", also level 3, cuts it to "Прием" and "Автоматический" and
  // then adds itself. A level may be at most one deeper than the row before: a skipped level would
  // make resize add an empty text, which would show up in the caption. Level 0 would ask for a
  // huge size.
  path.resize(row.level - 1);
  path.push_back(node.text);
  // A group gets no caption, but its text is already in the path and so heads the captions of its
  // children.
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
  // Must come between the two tables: the path still begins with "Модем" here, whereas after kRows
  // this level 2 row would fall under "Разное". `clockModem` has no effect when `standAlone` is
  // false.
  if (standAlone) Add(nodes, path, kStandAloneRow, clockModem ? "shMdm3" : "shMdm4");
  for (const TNodeRow& row : kRows) Add(nodes, path, row, row.page);
  return nodes;
}

// Makes new objects on every call and hands `parent` to each constructor. The result holds plain
// pointers, and destroying the vector deletes no page. Nothing here links a page to its row in
// kRows, so a new page needs an entry in both places.
std::vector<TSettingsPage*> CreateSettingsPages(QWidget* parent) {
  std::vector<TSettingsPage*> pages;
  pages.push_back(new TPageServiceFolders(parent));
  pages.push_back(new TPageFileNaming(parent));
  pages.push_back(new TPageEmailDelivery(parent));
  pages.push_back(new TPageMessageRules(parent));
  pages.push_back(new TPageFaxHeader(parent));
  pages.push_back(new TPageSendGeneral(parent));
  pages.push_back(new TPageDialing(parent));
  pages.push_back(new TPageNumberDisplay(parent));
  pages.push_back(new TPageLogBook(parent));
  pages.push_back(new TPageHotKeys(parent));
  pages.push_back(new TPageProgramView(parent));
  pages.push_back(new TPageSounds(parent));
  pages.push_back(new TPageEngineLife(parent));
  pages.push_back(new TPageMisc(parent));
  pages.push_back(new TPageEditors(parent));
  pages.push_back(new TPagePrinting(parent));
  pages.push_back(new TPageReceipt(parent));
  return pages;
}

// Groups are left out by their empty page name. Nothing removes duplicates, so each name comes
// once only as long as the tables give no page to two nodes.
std::vector<std::string> SettingsPageNames() {
  std::vector<std::string> pages;
  for (const TSettingsNode& node : BuildSettingsTree(true, true))
    if (!node.page.empty()) pages.push_back(node.page);
  // A tree holds one of the two stand-alone pages, and the one built above has shMdm3, so the
  // other name is added by hand at the end.
  pages.push_back("shMdm4");
  return pages;
}

}  // namespace movrafax

#include "logbook/journal_tree.h"

#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "logbook/columns.h"
#include "logbook/journals.h"
#include "platform/ini/ini.h"

namespace logbook {

using kx::lsCommon;
using kx::lsLogBook;
using kx::lsServer;

using kx::GetLangConst;

namespace {

std::string Numbered(const std::string& key, int n) { return key + std::to_string(n); }

// The keys of a user journal by its own number, and of its journal number.
const char* const kUserKeys[] = {"UserJournal",      "UserJournalMask", "UserJournalHours",
                                 "cUserJournalPBox", "UserJournalLine", "UserJournalLineEx"};

std::vector<std::string> JournalNumberKeys(int journal) {
  std::vector<std::string> keys = {Numbered("Color", journal), Numbered("Color_", journal), Numbered("FieldFlags", journal)};
  for (int i = 0; i < kColumnCount; ++i) {
    keys.push_back("SecW" + std::to_string(journal) + "_" + std::to_string(i));
    keys.push_back("Loc" + std::to_string(journal) + "_" + std::to_string(i));
  }
  return keys;
}

// Makes key `to` hold what `from` holds, or removes it when `from` has nothing.
void MoveKey(platform::IniEditor& e, const std::string& from, const std::string& to) {
  constexpr const char* kMissing = "\x01";
  const std::string value = e.ReadString("Report", from, kMissing);
  if (value == kMissing) e.DeleteKey("Report", to);
  else if (e.ReadString("Report", to, kMissing) != value) e.WriteString("Report", to, value);
}

}  // namespace

std::vector<std::string> ReadUserJournalNames() {
  std::vector<std::string> names;
  for (int k = 1;; ++k) {
    std::string name = kx::ReadIniString("Report", Numbered("UserJournal", k), "");
    if (name.empty()) break;
    names.push_back(std::move(name));
  }
  return names;
}

std::vector<TJournalNode> BuildJournalNodes(const TViewerMode& mode) {
  std::vector<TJournalNode> nodes;
  nodes.push_back({-1, GetLangConst("Журнал", "cNewJournal", lsLogBook), kNodeFolder, 5, 0});
  nodes.push_back({0, GetLangConst("Общий", "cJName0", lsLogBook), kNodeBuiltIn, 1, 'C'});
  nodes.push_back({0, GetLangConst("Встроенные отчеты", "cReports", lsLogBook), kNodeFolder, 2, 0});
  nodes.push_back({2, GetLangConst("Входящие сессии", "cJName1", lsLogBook), kNodeBuiltIn, 6, 'I'});
  nodes.push_back({2, GetLangConst("Исходящие сессии", "cJName2", lsLogBook), kNodeBuiltIn, 7, 'O'});
  nodes.push_back({2, GetLangConst("Новые сообщения", "cJName3", lsLogBook), kNodeBuiltIn, 8, 'N'});
  nodes.push_back({2, GetLangConst("Принятые сообщения", "cJName5", lsLogBook), kNodeBuiltIn, 6, 'R'});
  nodes.push_back({2, GetLangConst("Отправленные сообщения", "cJName6", lsLogBook), kNodeBuiltIn, 7, 'S'});
  if (mode.HasDeletedJournal())
    nodes.push_back({2, GetLangConst("Удаленные записи", "cJName7", lsServer), kNodeBuiltIn, 9, 0});
  const int base = static_cast<int>(nodes.size());
  nodes.push_back({0, GetLangConst("Настраиваемые отчеты", "cJName4", lsLogBook), kNodeFolder, 2, 0});
  for (const std::string& name : ReadUserJournalNames()) nodes.push_back({base, name, kNodeUserJournal, 1, 0});
  nodes.push_back({base, GetLangConst("Создать новый", "cJNew", lsCommon), kNodeCreateNew, 4, 0});
  return nodes;
}

std::string JournalTitle(const std::vector<TJournalNode>& nodes, int journal, const std::string& archiveName) {
  std::string title = GetLangConst("Журнал", "cApplication1", lsCommon) + " [";
  if (!archiveName.empty()) title += archiveName + " - ";
  if (journal >= kJournalIncoming) title += GetLangConst("Отчет", "cNewReport", lsCommon) + ": ";
  if (journal >= 0 && journal < static_cast<int>(nodes.size())) title += nodes[journal].text;
  return title + "]";
}

std::string WindowCaption(const std::string& productTitle, const std::string& journalTitle) {
  return productTitle + ": " + journalTitle;
}

std::string ReadProgramTitle() { return kx::ReadIniString("History", "Title", "MovraFax"); }

std::string NewJournalName(const std::vector<TJournalNode>& nodes, int start) {
  const std::string report = GetLangConst("Отчет", "cNewReport", lsCommon);
  for (int n = start < 1 ? 1 : start;; ++n) {
    const std::string name = report + " " + std::to_string(n);
    bool taken = false;
    for (const TJournalNode& node : nodes) taken = taken || (node.value == kNodeUserJournal && node.text == name);
    if (!taken) return name;
  }
}

bool RenameUserJournal(int k, const std::string& name) {
  if (name.empty() || k < 1) return false;
  return kx::WriteIniStringIfChanged("Report", Numbered("UserJournal", k), name);
}

void DeleteUserJournal(int k, int count, int base) {
  if (!kx::MainIni || k < 1 || k > count) return;
  platform::IniFile(kx::MainIni->FileName()).Update([&](platform::IniEditor& e) {
    for (int n = k; n < count; ++n) {
      for (const char* key : kUserKeys) MoveKey(e, Numbered(key, n + 1), Numbered(key, n));
      const std::vector<std::string> from = JournalNumberKeys(base + n + 1), to = JournalNumberKeys(base + n);
      for (size_t i = 0; i < from.size(); ++i) MoveKey(e, from[i], to[i]);
    }
    for (const char* key : kUserKeys) e.DeleteKey("Report", Numbered(key, count));
    for (const std::string& key : JournalNumberKeys(base + count)) e.DeleteKey("Report", key);
  });
}

}  // namespace logbook

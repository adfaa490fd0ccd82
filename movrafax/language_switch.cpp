/*
 * Lists the available languages and sets window texts again after a change. OnLanguageTexts stores
 * each caption routine in a child object of its owner, under one shared object name, so RetextAll
 * can find the routines by walking the object tree and they disappear with their owner.
 * ReopenLanguageFile has to come before RetextAll, because the routines use whichever language is
 * open when they run.
 */
#include "movrafax/language_switch.h"

#include <QObject>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "client/common/lang_unit.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "movrafax/main_texts.h"

namespace movrafax {

bool LanguageSwitched = false;

namespace {

constexpr const char* kTextsName = "kxLanguageTexts";

// Empty until NoteLanguageFiles runs, which keeps "not noted" apart from a noted false.
std::optional<bool> languageFilesNoted;

// Keeps a caption routine with the object it names.
class TLanguageTexts : public QObject {
 public:
  TLanguageTexts(QObject* owner, std::function<void()> setTexts) : QObject(owner), setTexts_(std::move(setTexts)) {
    setObjectName(kTextsName);
  }
  void Run() const { setTexts_(); }

 private:
  std::function<void()> setTexts_;
};

}  // namespace

void NoteLanguageFiles() { languageFilesNoted = WT_HasLanguageFiles(); }

bool LanguageFilesAtStart() { return languageFilesNoted.value_or(WT_HasLanguageFiles()); }

std::vector<std::string> LanguageChoices(const std::string& dataFolder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dataFolder, error)) {
    const std::string file = entry.path().filename().string();
    // The length test drops a file called just ".lng". "ENGLISH.v2.LNG" passes and becomes
    // "English", since the name is cut at its first dot.
    if (file.size() <= 4 || kx::LowerAscii(file.substr(file.size() - 4)) != ".lng") continue;
    std::string name = kx::LowerAscii(file.substr(0, file.find('.')));
    if (name.empty()) continue;
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  // Taking Russian out of the sorted names and putting it in front keeps it first and single, and
  // offers it even when the folder has no file for it or cannot be read.
  std::erase(names, "Russian");
  names.insert(names.begin(), "Russian");
  return names;
}

void ReopenLanguageFile() {
  if (kx::MainIni) kx::InitLanguage(*kx::MainIni, kx::DataPath);
}

void OnLanguageTexts(QObject* owner, std::function<void()> setTexts) {
  // The first run comes before the move, which would leave setTexts without its target.
  setTexts();
  new TLanguageTexts(owner, std::move(setTexts));
}

void RetextAll(QObject* root) {
  auto run = [](QObject* object) {
    // The object name alone does not prove the type, and the class has no Q_OBJECT macro, so the
    // check is a dynamic_cast.
    if (const auto* texts = dynamic_cast<const TLanguageTexts*>(object)) texts->Run();
  };
  // The search is recursive and includes direct children, which is how the routines owned by root
  // itself are reached.
  for (QObject* object : root->findChildren<QObject*>(kTextsName)) run(object);
}

}  // namespace movrafax

/*
 * Deals with file names held in settings: one function offers to clear a name whose file is gone,
 * the other lets the user pick a new one. Both change the caller's string in place, and only after
 * a Yes or a chosen file; saving the setting is left to the caller.
 */
#include "movrafax/file_choice.h"

#include "client/common/lang_unit.h"
#include "client/common/library_calls.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/product_names.h"
#include "client/common/text_utils.h"
#include "platform/paths/data_folders.h"

namespace movrafax {

using kx::GetLangConst;
using kx::lsCommon;
using kx::lsMovraFax;

namespace {

constexpr size_t kNameChars = 255;
constexpr int kScriptKind = 8;
constexpr int kVoiceKind = 5;
constexpr int kModemSpeechKind = 14;

std::string KindWord(int kind) {
  switch (kind) {
    case 1: return GetLangConst("бланка", "cFile1", lsMovraFax);
    case 2: return GetLangConst("логотипа", "cFile2", lsMovraFax);
    case 3: return GetLangConst("подписи", "cFile3", lsMovraFax);
    default: return GetLangConst("реплики", "cFile4", lsMovraFax);
  }
}

}  // namespace

void WT_CheckSettingFile(std::string& pathField, int kind) {
  // An empty field means no file is set, so it raises no question, and neither does a file that
  // exists.
  if (pathField.empty() || kx::FileExists(pathField)) return;
  kx::TMessageBoxRequest box;
  box.caption = std::string(kx::kProductTitle);
  box.kind = kx::mdError;
  box.text = kx::ReplacePercentS(
      GetLangConst("Файл %s %s, указанный в настройках, отсутствует. Удалить ссылку на этот файл?", "cCorrect", lsMovraFax),
      {KindWord(kind), pathField});
  box.buttons = {{kx::mrYes, GetLangConst("Да", "cYes", lsCommon)}, {kx::mrNo, GetLangConst("Нет", "cNo", lsCommon)}};
  if (kx::ShowMessageBoxEx(box) == kx::mrYes) pathField.clear();
}

bool WT_SelectFile(int kind, std::string& name, uint32_t owner, bool modemSpeech) {
  // The dialog works on a copy, so a cancelled choice leaves the caller's name as it was, even
  // when the copy was preset to the service folder.
  std::string file = name;
  if (file.empty() && kind == kScriptKind) file = platform::SubfolderPath(kx::DataPath, platform::kServiceFolderName);
  if (kind == kVoiceKind && modemSpeech) kind = kModemSpeechKind;
  if (kx::CallExecuteOpenDlg(owner, file, kNameChars, kind) == 0) return false;
  name = file;
  return true;
}

}  // namespace movrafax

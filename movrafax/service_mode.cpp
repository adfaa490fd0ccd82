/*
 * Has the privileged helper install the engine's service and turns the helper's exit code into
 * success or a message for the user.
 */
#include "movrafax/service_mode.h"

#include <string>

#include "client/common/lang_sections.h"
#include "client/common/lang_unit.h"
#include "client/common/message_dialogs.h"
#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "install/common/elevated_helper.h"

namespace movrafax {

namespace {

// pkexec's own exits: the user was not allowed, or dismissed the prompt.
constexpr int kNotAuthorised = 127, kDismissed = 126;

}  // namespace

bool WT_RequestServiceMode(bool atBoot) {
  // Trailing slashes are cut, though a lone "/" is kept: "/opt/app//" becomes "/opt/app".
  std::string folder = kx::ProgramPath;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const kxinstall::TElevatedHelper helper(folder);
  const int exit = helper.Run(atBoot ? kxinstall::kActionServiceInstallAuto : kxinstall::kActionServiceInstall, {});
  if (exit == kxinstall::kHelperDone) return true;
  std::string text;
  // These two exits mean that permission was refused or the prompt closed, so the text speaks of
  // administrator rights. Any other code is appended as a number, for instance " (3)", to tell the
  // failures apart.
  if (exit == kNotAuthorised || exit == kDismissed)
    text = kx::GetLangConst("Для этого действия нужны права администратора: оно не выполнено.", "cpdServiceNoRights",
                            kx::lsMovraFax);
  else
    text = kx::GetLangConst("Не удалось настроить исполнительный модуль как службу", "cpdServiceFailed", kx::lsMovraFax) +
           " (" + std::to_string(exit) + ")";
  kx::ShowErrorMsg(text);
  return false;
}

}  // namespace movrafax

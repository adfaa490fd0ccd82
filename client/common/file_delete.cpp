#include "client/common/file_delete.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <cstdio>

#include "client/common/ini_file.h"
#include "client/common/lang_unit.h"
#include "client/common/text_utils.h"
#include "client/common/user_message.h"

namespace kx {

namespace {

bool ConfirmDelete(const std::string& file) {
  return AskUserYesNo(ReplacePercentS(GetLangConst("Удалить файл: %s?", "msgDeleteFile", lsCommon), {file}));
}

}  // namespace

bool DeleteToRecycleBin(const std::string& file, bool confirm) {
  if (confirm && !ConfirmDelete(file)) return false;
  // Without the user's data folder the trash of this Qt lands relative to the current folder:
  // make sure it exists, and take nothing but a place in a real trash for success.
  QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
  QString source = QString::fromStdString(file);
  QString inTrash;
  if (!QFile::moveToTrash(source, &inTrash)) return false;
  if (QDir::isAbsolutePath(inTrash) && inTrash.contains("Trash")) return true;
  QFile::rename(inTrash, source);
  return false;
}

bool DeleteFileEx(const std::string& file, bool confirm, bool force, const TIniFile* settings) {
  bool toTrash = settings ? settings->ReadBool("History", "UseRecycleBin", true) : true;
  if (toTrash && !force) return DeleteToRecycleBin(file, confirm);
  if (confirm && !ConfirmDelete(file)) return false;
  return std::remove(file.c_str()) == 0;
}

}  // namespace kx

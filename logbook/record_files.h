// The message files of records: which may be erased, renaming one (on disk and in every record
// that names it), and rewriting the description a document carries, its modification time kept.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>

#include "client/common/document_description.h"
#include "shared_records/logbook_record.h"
#include "logbook/log_book_access.h"
#include "logbook/viewer_mode.h"

namespace logbook {

// The demonstration documents are never erased, nor service messages, nor in client mode another
// user's files. The file must exist.
bool MayEraseFile(const TLogRecord& record, const TViewerMode& mode, TLogBookAccess& access);

enum class TFileRename {
  kRenamed,
  kUnchanged,  // the same name, or the new name's folder does not exist: nothing done, no message
  kExists,     // "Файл с таким именем существует"
  kFailed,     // "Невозможно переименовать файл"
};
struct TFileRenameResult {
  TFileRename outcome = TFileRename::kUnchanged;
  int recordsChanged = 0;
};
// Renames the file under the log book lock, refusing an existing target in the rename itself, and
// writes the new name into every record of the log book that names the old one.
TFileRenameResult RenameMessageFile(const TLogBookAccess& access, const std::string& oldPath, const std::string& newPath);

using kx::TDescriptionCalls;
using kx::TDescriptionWrite;
using kx::WriteDocumentDescription;

// The first `maxChars` characters of a UTF-8 text.
std::string CutToChars(const std::string& text, size_t maxChars);

}  // namespace logbook

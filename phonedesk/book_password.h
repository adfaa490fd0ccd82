// Setting and removing a book's password: the book rewritten with its new check string, every
// record's text fields scrambled with the key of that check string. The check string, the key
// and the scrambling are kxabon's (book_files.h). A book password hides the records from a
// casual look; it is no encryption.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "shared_records/book_records.h"

namespace phonedesk {

// Writes a whole file in one step (kx::ReplaceFileAtomically); tests put a failing one in.
using TWholeFileWriter = std::function<bool(const std::string& path, std::string_view bytes, std::string* error)>;
TWholeFileWriter ReplacingWriter();

// Rewrites the book at `path` with the check string `check` (empty: no password) under the
// book's lock, as a new file renamed over the book; file paths of the records are kept as they
// are. Removing a password keeps the protected book as its .bak; setting one removes an older
// .bak, so no plain copy of the book is left. `header` gets the header written. A failure
// leaves the book as it was.
bool ChangeBookPassword(const std::string& path, const std::string& check, TBookHeader* header, std::string* error,
                        const TWholeFileWriter& write = ReplacingWriter());

}  // namespace phonedesk

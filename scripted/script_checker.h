// The syntax checker of answering scripts: the rules of the script language applied line by line
// to the editor's text, each fault an entry "line/column message" (line and column 1-based).
// It is the editor's own reading, stricter than the engine's in places (it wants file names in
// quotes, knows only 33 of the engine's verbs, limits code lengths to 20) and looser in others (any
// end character of variable-length codes).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace scripted {

using TErrorList = std::vector<std::string>;

// Where the checker looks for the files a script names: a bare name lies in
// <dataFolder>Service/.
struct TCheckContext {
  std::string dataFolder;
};

// Checks the whole text (lines ended by CR LF, LF or CR); the list is cleared first. True when it
// holds at least one entry afterwards.
bool CheckScript(std::string_view text, TErrorList& errors, const TCheckContext& context);

// The 33 operation words the checker knows, in lower case.
const std::vector<std::string>& OperationWords();

// The pure text functions of the checker, on Windows-1251 text (one byte per character).
// The n-th (1-based) maximal run of characters outside `separators`; empty when there is none.
std::string ExtractWord(int n, std::string_view text, std::string_view separators);
// Its 1-based start, 0 when there is none.
int WordStart(int n, std::string_view text, std::string_view separators);
// At least two characters, "%" and then one of the script's variable names (ASCII case ignored).
bool IsScriptVariable(std::string_view text);
// Some character outside 0-9 (false for an empty text).
bool HasNonDigit(std::string_view text);
// Not empty and free of < > " [ ] | * ?.
bool IsValidFileName(std::string_view name);
// True for a name beginning with "\" or holding "%"; otherwise the name (quotes dropped) must
// exist, a bare name in the Service folder of the data folder.
bool ScriptFileExists(std::string_view cp1251Name, const TCheckContext& context);
// "line/column message".
void AddScriptError(int line, int column, std::string_view message, TErrorList& errors);

// Line and column of an entry ("12/5 message"); false when it does not begin with them.
bool ParseErrorEntry(std::string_view entry, int& line, int& column);

}  // namespace scripted

/*
 * Converts the editor's UTF-8 text to Windows-1251, so that one byte is one column, and goes
 * through its lines in three passes. The first turns closed bracket headers into sections, the
 * second gives every line starting with "=" to the nearest section above it, and the third checks
 * the commands and the operation lines below them. The order matters: goto looks its target up in
 * the complete section list, and codes are measured against what the section's mode command
 * stored. Faults go into one shared list in the order they are found, so entries are not sorted by
 * line. Words, quoted pieces and columns rest on the same few text functions, and names of files
 * are looked up on disk.
 */
#include "scripted/script_checker.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "client/common/paths.h"
#include "client/common/text_utils.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/data_folders.h"
#include "scripted/editor_texts.h"

namespace scripted {

namespace {

// MessageText uses the value as an index into kMessages, so a new member needs its row at the same
// position or the messages after it shift.
enum class TMessage {
  SBr, ErrStart, InvalidCommand, ModeFirst, AfterMode, DefaultAfterMode, ModeMiss, InvalidChar,
  InvalidCommandLength, InvalidBreak, InvalidCancel, InvalidOperation, NumCommand, Param, InvalidParam, RErParam,
  QuoteMiss, QuoteMissOrIllegalVar, IllegalVar, InvalidFileName, InvalidPathName, FileNotExists, InvalidSection,
};

// The three strings are handed to Text as they stand. A message may hold %d places, as the one for
// RErParam does; AddRange fills them.
struct TMessageText {
  const char* def;
  const char* key;
  const char* header;
};

// In the order of TMessage.
constexpr TMessageText kMessages[] = {
    {"Пропущена ]", "scemSBr", "[scripted]"},
    {"Перед секцией START могут располагаться только комментарии", "scemErrStart", "[scripted]"},
    {"Неизвестная команда", "scemInvalidCommand", "[scripted]"},
    {"Команда mode должна быть описана первой в секции", "scemModeFirst", "[scripted]"},
    {"После команды mode не должно быть операций", "scemAfterMode", "[scripted]"},
    {"Команда default должна быть описана сразу после команды mode", "scemDefaultAfterMode", "[scripted]"},
    {"В начале секции пропущена обязательная команда mode", "scemModeMiss", "[scripted]"},
    {"Неизвестный символ в команде", "scemInvalidChar", "[scripted]"},
    {"Неверная длина команды", "scemInvalidCommandLength", "[scripted]"},
    {"Использование заключительного символа в команде недопустимо", "scemInvalidBreak", "[scripted]"},
    {"Использование символа отмены в команде недопустимо", "scemInvalidCancel", "[scripted]"},
    {"Неизвестная операция", "scemInvalidOperation", "[scripted]"},
    {"В команде не может быть больше 64 операций", "scemNumCommand", "[scripted]"},
    {"Пропущен обязательный параметр", "scemParam", "[scripted]"},
    {"Недопустимый параметр", "scemInvalidParam", "[scripted]"},
    {"Значение параметра должно находиться в интервале от %d до %d", "scemRErParam", "[scripted]"},
    {"Пропущена \"", "scemQuoteMiss", "[scripted]"},
    {"Пропущена \" или неверное имя переменной", "scemQuoteMissOrIllegalVar", "[scripted]"},
    {"Неверное имя переменной", "scemIllegalVar", "[scripted]"},
    {"Неверное имя файла", "scemInvalidFileName", "[scripted]"},
    {"Указана несуществующая папка", "scemInvalidPathName", "[scripted]"},
    {"Файл не существует", "scemFileNotExists", "[scripted]"},
    {"Указана несуществующая секция", "scemInvalidSection", "[scripted]"},
};

std::string MessageText(TMessage message) {
  const TMessageText& m = kMessages[static_cast<int>(message)];
  return Text(m.def, m.key, m.header);
}

// The limit applies to one command's body, not to a section: CheckScript starts a new counter for
// each command.
constexpr int kMostOperations = 64;
constexpr int kMostCodeLength = 20;

// The names stand without the leading "%", which IsScriptVariable cuts off before it compares.
const char* const kVariableNames[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "LastRecFile", "DTMF", "Phone",
                                      "EmailText", "EmailAddress", "EmailSubj", "EmailFromAddress", "EmailFromName",
                                      "CompletionCode", "StartSectionRep", "AnswerFile", "LastPlayedFile",
                                      "ExecResult", "ExecAndWaitResult"};

const char* const kSetOptionWords[] = {
    "sendfax_on",         "sendfax_off",         "recfax_on",          "recfax_off",
    "forwarding_on",      "forwarding_off",      "abortplay_on",       "abortplay_off",
    "breakiffaxerror_on", "breakiffaxerror_off", "silencerecognition_on", "silencerecognition_off"};

// Column (1-based) of the first occurrence of `what` in `text`; 0 for an empty or absent text.
int Column(std::string_view text, std::string_view what) {
  // A search for an empty text would succeed at position 0 and mark column 1, so the empty case is
  // answered first.
  if (what.empty()) return 0;
  const size_t at = text.find(what);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string TrimRight(std::string_view text) {
  // Only blanks are trimmed; a tab counts as part of the text.
  const size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : TrimRight(text.substr(first));
}

bool ToInt(std::string_view text, long long& value) {
  // The whole text must be one number: "12a" stops before the end and fails. A number too large
  // for long long also fails, and then value keeps what it held.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool IsCodeCharacter(char c) {
  // Raising the letter first lets a to d pass as A to D.
  const char u = platform::Cp1251Upper(c);
  return u == '#' || u == '*' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'D');
}

bool IsCancelCharacter(char c) {
  return c == '#' || c == '*' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'D') || (c >= 'a' && c <= 'd');
}

// One section with its commands in script order. CheckModeCommand fills the code rules below from
// the mode command, and CheckCode reads them for the commands that follow.
struct TSection {
  std::string name;
  int headerLine = 0;  // 1-based
  // Stays false until a mode parameter is accepted; CheckCode makes no length or end character
  // test before that.
  bool fixedKnown = false;
  // Tells which rule holds once fixedKnown is set: true for codes closed by endCharacter, false
  // for codes of exactly length characters.
  bool variable = false;
  // Keeps the number from the mode command even when it lies outside the allowed range, so codes
  // are still compared with it.
  int length = -1;
  char endCharacter = 0;
  // 0 means that no cancel character was given.
  char cancelCharacter = 0;
  struct Command {
    // The line without its leading "=", so index i in it is column i + 2 in the editor.
    std::string text;
    int line;
  };
  std::vector<Command> commands;
};

// One operation line as the checks read it.
class TOperationLine {
 public:
  // The line is kept untrimmed, since columns are counted from its real start.
  explicit TOperationLine(std::string text) : s_(std::move(text)) {}
  const std::string& Str() const { return s_; }
  // Splits at blanks only, so a quoted text holding blanks is spread over several words and its
  // first word still begins with the quote.
  std::string Word(int n) const { return ExtractWord(n, s_, " "); }
  // Splits at quotes: play "a.wav" 1 gives the pieces 'play ', 'a.wav' and ' 1'. Neighbouring
  // quotes act as one separator, so empty quotes give no piece of their own.
  std::string Piece(int n) const { return ExtractWord(n, s_, "\""); }
  std::string Quoted() const { return Piece(2); }
  bool HasQuote() const { return s_.find('"') != std::string::npos; }
  // The closing quote of the first quoted text.
  bool Closed() const { return !Piece(3).empty() || (!s_.empty() && s_.back() == '"'); }
  // The numbers behind the operand. After a quoted text this is all that follows the closing
  // quote, otherwise just the third word, so a second number can be found only in the quoted form.
  std::string Tail() const { return TrimRight(HasQuote() ? Piece(3) : Word(3)); }
  // Searches from the start of the line and gives 0 for an empty text; an entry about a word that
  // is absent therefore carries column 0 where it is marked this way.
  int At(std::string_view what) const { return Column(s_, what); }
  int End() const { return static_cast<int>(s_.size()); }
  // The column just behind the quoted text, where the closing quote stands or is due: in play
  // "a.wav the name starts at 7 and has 5 characters, which gives 12.
  int After() const { return At(Quoted()) + static_cast<int>(Quoted().size()); }
  // The first word after the closing quote of the first quoted text.
  std::string AfterQuoteWord() const { return ExtractWord(1, Piece(3), " "); }

 private:
  std::string s_;
};

// Applies the operation rules and collects the entries. It holds references only, so the error
// list, context and section vector must outlive it; sections may still be added after construction
// because the vector itself is referenced, not its elements.
class TChecker {
 public:
  TChecker(TErrorList& errors, const TCheckContext& context, const std::vector<TSection>& sections)
      : errors_(errors), context_(context), sections_(sections) {}

  void Add(int line, int column, TMessage message) { AddScriptError(line, column, MessageText(message), errors_); }
  // A file the script names and the Service folder lacks: the entry names it.
  void AddMissingFile(int line, int column, const std::string& name) {
    AddScriptError(line, column, MessageText(TMessage::FileNotExists) + ": " + name, errors_);
  }
  // The bounds are passed in the order in which the message names them, low before high.
  void AddRange(int line, int column, long long low, long long high) {
    AddScriptError(line, column, FillNumbers(MessageText(TMessage::RErParam), {low, high}), errors_);
  }

  void CheckOperationLine(const std::string& text, int index, int& counter);

 private:
  // An empty word passes. Whether the number is required is decided by the caller.
  void Digits(const TOperationLine& l, int n, const std::string& word) {
    if (!word.empty() && HasNonDigit(word)) Add(n, l.At(word), TMessage::InvalidParam);
  }
  // Optional like the word in Digits. The whole word is compared, so "01" is reported.
  void ZeroOrOne(const TOperationLine& l, int n, const std::string& word) {
    if (!word.empty() && word != "0" && word != "1") Add(n, l.At(word), TMessage::InvalidParam);
  }
  bool FileMissing(std::string_view name) const { return !ScriptFileExists(name, context_); }
  bool FolderMissing(std::string_view name) const;
  void FileOrVariable(const TOperationLine& l, int n, bool play);
  void QuotedDigitsOrCommand(const TOperationLine& l, int n, bool modemCommand);
  void Record(const TOperationLine& l, int n);
  void Append(const TOperationLine& l, int n);
  void Speakerphone(const TOperationLine& l, int n);

  TErrorList& errors_;
  const TCheckContext& context_;
  const std::vector<TSection>& sections_;
};

bool TChecker::FolderMissing(std::string_view name) const {
  // The same names are exempt as in ScriptFileExists: a leading backslash or a "%" anywhere means
  // the path is not looked up.
  if (!name.empty() && (name[0] == '\\' || name.find('%') != std::string_view::npos)) return false;
  std::string path = platform::Cp1251ToUtf8(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  const std::string folder = kx::ExtractFilePath(path);
  // A bare name has no folder part and so is not reported here.
  return !folder.empty() && !kx::FolderExists(folder);
}

// Accepts "*", a variable or a quoted name, followed by a required time. It does not stop at the
// first fault: a bare record yields one entry for the operand and another for the time.
void TChecker::Record(const TOperationLine& l, int n) {
  const std::string w2 = l.Word(2);
  const bool quoted = !w2.empty() && w2[0] == '"';
  if (w2 != "*" && !IsScriptVariable(w2) && !quoted) Add(n, l.At(w2), TMessage::QuoteMissOrIllegalVar);
  if (quoted) {
    if (!l.Closed()) {
      Add(n, l.After(), TMessage::QuoteMiss);
    } else {
      const std::string name = l.Quoted();
      if (!IsValidFileName(name)) Add(n, l.At(name), TMessage::InvalidFileName);
      // Only the folder has to exist, not the file itself, unlike in the operations that use
      // FileMissing.
      if (FolderMissing(name)) Add(n, l.At(name), TMessage::InvalidPathName);
    }
  }
  const std::string tail = l.Tail();
  const std::string time = ExtractWord(1, tail, " ");
  if (time.empty()) {
    // Points just past the end of the line, where the time would have to be written: column 7 for
    // a bare record.
    Add(n, l.End() + 1, TMessage::Param);
  } else if (HasNonDigit(time)) {
    Add(n, l.At(time), TMessage::InvalidParam);
  }
  if (quoted) ZeroOrOne(l, n, ExtractWord(2, tail, " "));
}

// play, say_file and send_email: a file in quotes or a variable, then numbers.
void TChecker::FileOrVariable(const TOperationLine& l, int n, bool play) {
  const std::string w2 = l.Word(2);
  if (IsScriptVariable(w2)) {
    // A variable's value is not known while checking, so no file is looked up and only the number
    // behind it is tested.
    Digits(l, n, l.Word(3));
    return;
  }
  if (w2.empty() || w2[0] != '"') {
    Add(n, l.At(w2), TMessage::QuoteMissOrIllegalVar);
    return;
  }
  if (!l.Closed()) {
    // Without the closing quote the name's end is unknown, so neither the file nor the numbers are
    // checked.
    Add(n, l.After(), TMessage::QuoteMiss);
    return;
  }
  const std::string name = l.Quoted();
  if (FileMissing(name)) AddMissingFile(n, l.At(name), name);
  const std::string tail = l.Tail();
  Digits(l, n, ExtractWord(1, tail, " "));
  // Only play has its second number checked. A fault there is marked directly behind the closing
  // quote, not at the number.
  if (play) {
    const std::string second = ExtractWord(2, tail, " ");
    if (!second.empty() && HasNonDigit(second)) Add(n, l.After() + 1, TMessage::InvalidParam);
  }
}

// play_dtmf and run_modem_cmd: a quoted text that must not be empty, then a word.
void TChecker::QuotedDigitsOrCommand(const TOperationLine& l, int n, bool modemCommand) {
  const std::string w2 = l.Word(2);
  if (w2.empty() || w2[0] != '"') {
    Add(n, l.At(w2), TMessage::QuoteMiss);
    return;
  }
  if (!l.Closed()) {
    Add(n, l.After(), TMessage::QuoteMiss);
    return;
  }
  const std::string quoted = l.Quoted();
  // Reached with run_modem_cmd "": the line ends in a quote, which satisfies Closed, yet there is
  // no second piece.
  if (quoted.empty()) {
    Add(n, l.End(), TMessage::Param);
    return;
  }
  const std::string after = l.AfterQuoteWord();
  if (modemCommand) {
    // The prefix must be all upper or all lower case; "At" is reported.
    if (quoted.compare(0, 2, "AT") != 0 && quoted.compare(0, 2, "at") != 0) Add(n, l.At(quoted), TMessage::InvalidParam);
    Digits(l, n, after);
  } else {
    // Only 0 to 9 pass, so "*" and "#" inside the quotes are reported.
    if (HasNonDigit(quoted)) Add(n, l.At(quoted), TMessage::InvalidParam);
    if (!after.empty() && after[0] != '0' && after[0] != '1') Add(n, l.At(after), TMessage::InvalidParam);
  }
}

// Checks two operands, each a variable or a quoted file name. A missing file or closing quote in
// the first does not end the check, so both operands can be reported at once.
void TChecker::Append(const TOperationLine& l, int n) {
  const std::string w2 = l.Word(2);
  const bool variable = IsScriptVariable(w2);
  if (!variable && (w2.empty() || w2[0] != '"')) {
    Add(n, l.At(w2), TMessage::QuoteMissOrIllegalVar);
    return;
  }
  if (!variable) {
    if (!l.Closed()) {
      Add(n, l.After(), TMessage::QuoteMiss);
    } else if (FileMissing(l.Quoted())) {
      AddMissingFile(n, l.At(l.Quoted()), l.Quoted());
    }
  }
  const std::string w3 = l.Word(3);
  if (IsScriptVariable(w3)) return;
  if (w3.empty() || w3[0] != '"') {
    Add(n, l.At(w3), TMessage::QuoteMissOrIllegalVar);
    return;
  }
  // With both names quoted, as in append "a.wav" "b.wav", the pieces are 'append ', 'a.wav', a
  // blank and 'b.wav'; the second name is therefore piece 4, and piece 5 is whatever follows its
  // closing quote.
  const std::string second = l.Piece(4);
  // A final quote counts as closing only if there is text before it. In append "a.wav" " the last
  // quote merely opens the second name, and piece 4 is empty.
  const bool closed = !l.Piece(5).empty() || (!l.Str().empty() && l.Str().back() == '"' && !second.empty());
  if (!closed) {
    Add(n, l.At(second) + static_cast<int>(second.size()), TMessage::QuoteMiss);
  } else if (FileMissing(second)) {
    AddMissingFile(n, l.At(second), second);
  }
}

// Three numbers are required, in words 2 to 4.
void TChecker::Speakerphone(const TOperationLine& l, int n) {
  for (int w = 2; w <= 4; ++w) {
    const std::string word = l.Word(w);
    if (word.empty()) {
      Add(n, l.End(), TMessage::Param);
      // When one word is missing the later ones are missing too, so a single entry is enough.
      return;
    }
    if (HasNonDigit(word)) {
      Add(n, l.At(word), TMessage::InvalidParam);
      continue;
    }
    // The first number may have any size; only the two after it are held to 0 to 100.
    if (w == 2) continue;
    long long value = 0;
    // The word is known to be all digits here, so this fails only for a number too large for long
    // long.
    if (!ToInt(word, value)) {
      Add(n, l.At(word), TMessage::InvalidParam);
    } else if (value < 0 || value > 100) {
      AddRange(n, l.At(word), 0, 100);
    }
  }
}

// Checks one line of a command's body. index is 0-based, while entries use index + 1. counter
// belongs to the caller and runs through the whole body.
void TChecker::CheckOperationLine(const std::string& text, int index, int& counter) {
  const TOperationLine l(text);
  const int n = index + 1;
  const std::string verb = kx::LowerAscii(l.Word(1));
  // Blank lines and comments leave before the counter is raised, so they do not use up operations.
  // Blanks in front of the verb or the semicolon do not matter.
  if (verb.empty() || verb[0] == ';') return;
  const auto& words = OperationWords();
  if (std::find(words.begin(), words.end(), verb) == words.end()) {
    // An unknown verb ends the check and is not counted either.
    Add(n, 1, TMessage::InvalidOperation);
    return;
  }
  // The 65th operation and every one after it gets this entry, and its parameters are still
  // checked.
  if (++counter > kMostOperations) Add(n, 1, TMessage::NumCommand);

  const std::string w2 = l.Word(2);
  if (verb == "record") {
    Record(l, n);
  } else if (verb == "play" || verb == "say_file" || verb == "send_email") {
    FileOrVariable(l, n, verb == "play");
  } else if (verb == "receive" || verb == "send") {
    // receive also takes a bare "*" in place of a quoted name; send does not.
    if (verb == "receive" && w2 == "*") return;
    if (w2.empty() || w2[0] != '"') {
      Add(n, l.At(w2), TMessage::QuoteMiss);
    } else if (!l.Closed()) {
      Add(n, l.After(), TMessage::QuoteMiss);
    } else if (verb == "receive") {
      if (!IsValidFileName(l.Quoted())) Add(n, l.At(l.Quoted()), TMessage::InvalidFileName);
    } else if (FileMissing(l.Quoted())) {
      AddMissingFile(n, l.At(l.Quoted()), l.Quoted());
    }
  } else if (verb == "play_new" || verb == "play_back") {
    Digits(l, n, w2);
    ZeroOrOne(l, n, l.Word(3));
  } else if (verb == "play_prev" || verb == "play_next" || verb == "play_agn") {
    // The second word has to be there, but its content is not checked; only the third is limited
    // to 0 or 1.
    if (w2.empty()) {
      Add(n, l.End(), TMessage::Param);
      return;
    }
    ZeroOrOne(l, n, l.Word(3));
  } else if (verb == "wait_cmd") {
    Digits(l, n, w2);
    Digits(l, n, l.Word(3));
  } else if (verb == "goto") {
    const std::string name = l.Quoted();
    if (name.empty()) {
      // An unquoted target is marked where it starts, column 6 in goto Menu; without any target
      // the last character of the line is marked.
      Add(n, w2.empty() ? l.End() : WordStart(2, text, " "), TMessage::QuoteMiss);
      return;
    }
    // A target may stand above or below the current section, since all headers were collected
    // before any body is checked.
    const bool known = std::any_of(sections_.begin(), sections_.end(),
                                   [&](const TSection& s) { return kx::SameText(s.name, name); });
    if (!known) Add(n, l.At(name), TMessage::InvalidSection);
    // The waiting time stands after the closing quote, behind a blank.
    Digits(l, n, Trim(l.Piece(3)));
  } else if (verb == "exec") {
    // Only the presence of a quoted text is checked; the program it names is not looked up.
    if (l.Quoted().empty()) Add(n, l.End(), TMessage::Param);
  } else if (verb == "send_rep_in" || verb == "send_rep_out") {
    Digits(l, n, w2);
  } else if (verb == "send_sched" || verb == "else" || verb == "endif" || verb == "handoff") {
    // These verbs take no parameter, so a second word is itself the fault.
    if (!w2.empty()) Add(n, l.End() + 1, TMessage::InvalidParam);
  } else if (verb == "if") {
  } else if (verb == "set_protected") {
    if (w2.empty()) {
      Add(n, l.End(), TMessage::Param);
    } else {
      Digits(l, n, w2);
    }
  } else if (verb == "set_greeting" || verb == "delete") {
    if (IsScriptVariable(w2)) return;
    if (!w2.empty() && w2[0] == '"') {
      if (!l.Closed()) {
        Add(n, l.After(), TMessage::QuoteMiss);
      } else if (FileMissing(l.Quoted())) {
        AddMissingFile(n, l.At(l.Quoted()), l.Quoted());
      }
    } else {
      Add(n, l.At(w2), TMessage::QuoteMissOrIllegalVar);
    }
  } else if (verb == "speakerphone") {
    Speakerphone(l, n);
  } else if (verb == "play_rep_info") {
    long long value = 0;
    if (w2.empty()) {
      Add(n, l.End(), TMessage::Param);
    } else if (HasNonDigit(w2) || !ToInt(w2, value)) {
      Add(n, l.At(w2), TMessage::InvalidParam);
    } else if (value < 1 || value > 15) {
      AddRange(n, l.At(w2), 1, 15);
    }
  } else if (verb == "play_dtmf" || verb == "run_modem_cmd") {
    QuotedDigitsOrCommand(l, n, verb == "run_modem_cmd");
  } else if (verb == "set_var") {
    // Only the variable's name is checked, not the value behind it.
    if (w2.empty()) {
      Add(n, l.End() + 1, TMessage::Param);
    } else if (!IsScriptVariable(w2)) {
      Add(n, l.At(w2), TMessage::IllegalVar);
    }
  } else if (verb == "set_option") {
    if (w2.empty()) {
      Add(n, l.End() + 1, TMessage::Param);
    } else if (std::none_of(std::begin(kSetOptionWords), std::end(kSetOptionWords),
                            [&](const char* word) { return kx::SameText(word, w2); })) {
      Add(n, l.At(w2), TMessage::InvalidParam);
    }
  } else if (verb == "append") {
    Append(l, n);
  } else if (verb == "exec_and_wait") {
    // The number and the text behind it are tested separately, so a bare exec_and_wait yields two
    // entries, both at column 14.
    if (w2.empty()) {
      Add(n, l.End() + 1, TMessage::Param);
    } else if (HasNonDigit(w2)) {
      Add(n, l.At(w2), TMessage::InvalidParam);
    }
    if (l.Word(3).empty()) Add(n, l.End() + 1, TMessage::Param);
  } else if (verb == "say") {
    if (w2.empty() || w2[0] != '"') {
      Add(n, l.At(w2), TMessage::QuoteMiss);
    } else if (!l.Closed()) {
      Add(n, l.After(), TMessage::QuoteMiss);
    } else if (l.Quoted().empty()) {
      Add(n, l.End(), TMessage::Param);
    } else {
      Digits(l, n, l.AfterQuoteWord());
    }
  }
}

// Empty lines are kept, because the index of a line plus one must stay the line number the editor
// shows: "a", CR LF, CR LF, "b" gives three lines.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Runs one step past the last character so that a final line without a line end is stored too.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
      // A text that ends in a line break gets no extra empty line, and an empty text gives no
      // lines at all.
      if (i == text.size() && start == i) break;
      lines.emplace_back(text.substr(start, i - start));
      // Skips the LF of a CR LF pair, which would otherwise count as a second line break.
      if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  return lines;
}

// The mode command of a section: its kind, length, end and cancel characters and its greeting.
void CheckModeCommand(TChecker& checker, TSection& section, const TSection::Command& command, const TCheckContext& context) {
  const std::string& text = command.text;
  const int n = command.line;
  // The slash separates here as well, so that mode 4/# yields 4 as the parameter and # as the
  // cancel character.
  const std::string parameter = ExtractWord(2, text, " /");
  if (parameter.empty()) {
    // The text lacks its "=", hence 2 and not 1 to point just past the line: =mode has 5
    // characters and the mark is column 6.
    checker.Add(n, static_cast<int>(text.size()) + 2, TMessage::Param);
    return;
  }
  const int p = WordStart(2, text, " /");
  const bool digits = !HasNonDigit(parameter);
  // Allowed are one character of any kind or two digits. This also keeps the later conversion to a
  // number from failing.
  if (parameter.size() > 2 || (parameter.size() == 2 && !digits)) {
    checker.Add(n, p + 1, TMessage::InvalidParam);
    return;
  }
  // A single character that is not a digit makes the codes variable in length and is itself their
  // end character: mode # ends them with #.
  if (!digits) {
    section.fixedKnown = true;
    section.variable = true;
    section.endCharacter = parameter[0];
  } else {
    section.fixedKnown = true;
    section.variable = false;
    section.length = std::stoi(parameter);
    // mode 25 is reported at column 7 with the bounds 1 and 20. The check goes on, so a cancel
    // character or greeting is still read.
    if (section.length < 1 || section.length > kMostCodeLength) checker.AddRange(n, p + 1, 1, kMostCodeLength);
  }
  // Puts the "=" back so that columns found in this string match the editor's line.
  const std::string line = "=" + text;
  // The slash is sought in the second blank-separated word only; one in the path of the greeting
  // does not announce a cancel character.
  if (ExtractWord(2, text, " ").find('/') != std::string::npos) {
    const std::string cancel = ExtractWord(3, text, " /");
    if (cancel.size() != 1 || !IsCancelCharacter(cancel[0])) {
      // A lone "/" has nothing behind it: the mark points just past it.
      const int column = cancel.empty() ? Column(line, "/") + 1 : Column(line, cancel);
      checker.Add(n, column, TMessage::InvalidParam);
      // The greeting is not checked after this, but the section already knows its kind and length,
      // so its codes are.
      return;
    }
    section.cancelCharacter = cancel[0];
  }
  // The greeting is the rest of the line, blanks included: in mode 4/# my hello.wav it starts at
  // 10 in the text, which is column 11 in the editor.
  if (const int greetingStart = WordStart(3, text, " "); greetingStart > 0) {
    const std::string greeting = TrimRight(text.substr(greetingStart - 1));
    if (!greeting.empty() && !ScriptFileExists(greeting, context)) checker.AddMissingFile(n, greetingStart + 1, greeting);
  }
}

// Tests one code against the section's mode. The tests are independent, so a code can get several
// entries.
void CheckCode(TChecker& checker, const TSection& section, const TSection::Command& command) {
  const std::string& text = command.text;
  const std::string line = "=" + text;
  const int n = command.line;
  // Goes over the whole text and not just the first word, so a blank is reported as well. Only the
  // first wrong character is: =12x gives one entry at column 4.
  for (size_t i = 0; i < text.size(); ++i) {
    if (!IsCodeCharacter(text[i])) {
      checker.Add(n, static_cast<int>(i) + 2, TMessage::InvalidChar);
      break;
    }
  }
  // The length is that of the first word alone; whatever follows a blank does not count.
  const std::string code = ExtractWord(1, text, " ");
  if (section.fixedKnown && !section.variable && static_cast<int>(code.size()) != section.length)
    checker.Add(n, 2, TMessage::InvalidCommandLength);
  if (section.fixedKnown && section.variable && text.find(section.endCharacter) != std::string::npos)
    checker.Add(n, Column(line, std::string(1, section.endCharacter)), TMessage::InvalidBreak);
  if (section.cancelCharacter && code.find(section.cancelCharacter) != std::string::npos)
    checker.Add(n, Column(line, std::string(1, section.cancelCharacter)), TMessage::InvalidCancel);
}

}  // namespace

// The words are in lower case because CheckOperationLine lowers the verb before searching. A word
// added here without a branch there is accepted with its parameters unchecked.
const std::vector<std::string>& OperationWords() {
  static const std::vector<std::string> words = {
      "record",     "play",          "receive",       "send",          "play_new",     "play_back",    "play_prev",
      "play_next",  "play_agn",      "wait_cmd",      "goto",          "exec",         "send_rep_in",  "send_rep_out",
      "send_sched", "set_protected", "set_greeting",  "speakerphone",  "play_rep_info", "play_dtmf",   "run_modem_cmd",
      "send_email", "set_var",       "set_option",    "append",        "delete",       "if",           "else",
      "endif",      "handoff",       "exec_and_wait", "say",           "say_file"};
  return words;
}

std::string ExtractWord(int n, std::string_view text, std::string_view separators) {
  const int start = WordStart(n, text, separators);
  if (start == 0) return {};
  const size_t from = static_cast<size_t>(start - 1);
  // The word ends at the next separator, or at the end of the text if none follows.
  const size_t end = text.find_first_of(separators, from);
  return std::string(text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
}

// Alternates between skipping separators and skipping a word. For the second word of "play", two
// blanks and "x" it passes 0, 4 and 6 and returns 7. An n below 1 matches no word and gives 0.
int WordStart(int n, std::string_view text, std::string_view separators) {
  size_t p = 0;
  for (int count = 0; p < text.size();) {
    p = text.find_first_not_of(separators, p);
    if (p == std::string_view::npos) return 0;
    if (++count == n) return static_cast<int>(p) + 1;
    p = text.find_first_of(separators, p);
    if (p == std::string_view::npos) return 0;
  }
  return 0;
}

bool IsScriptVariable(std::string_view text) {
  if (text.size() < 2 || text[0] != '%') return false;
  // The rest is compared as a whole, so %1 is a variable but %10 is not.
  const std::string_view name = text.substr(1);
  return std::any_of(std::begin(kVariableNames), std::end(kVariableNames),
                     [&](const char* known) { return kx::SameText(known, name); });
}

bool HasNonDigit(std::string_view text) {
  // Letters above 127 count as non-digits whether char is signed or not: they fall below '0' in
  // one case and above '9' in the other.
  return std::any_of(text.begin(), text.end(), [](char c) { return c < '0' || c > '9'; });
}

// Backslashes, slashes and colons are allowed, so a name with a path passes.
bool IsValidFileName(std::string_view name) { return !name.empty() && name.find_first_of("<>\"[]|*?") == std::string_view::npos; }

bool ScriptFileExists(std::string_view cp1251Name, const TCheckContext& context) {
  if (!cp1251Name.empty() && (cp1251Name[0] == '\\' || cp1251Name.find('%') != std::string_view::npos)) return true;
  std::string name = platform::Cp1251ToUtf8(cp1251Name);
  // The greeting of a mode command arrives with its quotes, names from operation lines without
  // them. The size test keeps a lone quote from being taken for both ends.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  // Has to come before the search for "/" below, or a name with a Windows path would be taken for
  // a bare one.
  std::replace(name.begin(), name.end(), '\\', '/');
  // An empty name counts as missing.
  if (name.empty()) return false;
  if (name.find('/') == std::string::npos)
    return kx::FileExists(platform::SubfolderFilePath(context.dataFolder, platform::kServiceFolderName, name));
  // A name with a folder in it is used as written and is not joined to the data folder.
  return kx::FileExists(name);
}

void AddScriptError(int line, int column, std::string_view message, TErrorList& errors) {
  errors.push_back(std::to_string(line) + "/" + std::to_string(column) + " " + std::string(message));
}

// Reads back what AddScriptError writes: in "12/5 message" the slash is at 2 and the blank at 4,
// giving 12 and 5. line and column are set only on success.
bool ParseErrorEntry(std::string_view entry, int& line, int& column) {
  const size_t slash = entry.find('/');
  const size_t blank = entry.find(' ');
  // A blank before the first slash means the slash belongs to the wording, as in "see a/b".
  // Slashes after the numbers do no harm, since the first one decides.
  if (slash == std::string_view::npos || blank == std::string_view::npos || blank < slash) return false;
  long long l = 0, c = 0;
  if (!ToInt(entry.substr(0, slash), l) || !ToInt(entry.substr(slash + 1, blank - slash - 1), c)) return false;
  line = static_cast<int>(l);
  column = static_cast<int>(c);
  return true;
}

bool CheckScript(std::string_view utf8Text, TErrorList& errors, const TCheckContext& context) {
  errors.clear();
  const std::vector<std::string> lines = SplitLines(platform::Utf8ToCp1251(utf8Text));
  std::vector<TSection> sections;
  // Messages are UTF-8; the entries' columns count the script's single-byte characters.
  TChecker checker(errors, context, sections);

  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Only a bracket in the very first column starts a header; an indented one is treated as an
    // ordinary line.
    if (line.empty() || line[0] != '[') continue;
    const size_t close = line.find(']');
    if (close == std::string::npos) {
      checker.Add(static_cast<int>(i) + 1, static_cast<int>(line.size()) + 1, TMessage::SBr);
      // No section is made, so the lines below stay with the section before it.
      continue;
    }
    TSection section;
    // Takes what lies between the brackets: for [Menu] the closing one is at 5, which leaves 4
    // characters. Text behind it is ignored.
    section.name = line.substr(1, close - 1);
    section.headerLine = static_cast<int>(i) + 1;
    sections.push_back(std::move(section));
  }
  // A command belongs to the last section whose header stands above it.
  int owner = -1;
  // Headers and lines both run downwards, so owner only moves forward and one pass is enough.
  for (size_t i = 0; i < lines.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    while (owner + 1 < static_cast<int>(sections.size()) && sections[owner + 1].headerLine <= n) ++owner;
    const std::string& line = lines[i];
    if (line.empty() || line[0] != '=') continue;
    // No header stands above this line. The command is reported and dropped, and its parameters
    // are not checked.
    if (owner < 0) {
      checker.Add(n, static_cast<int>(line.size()) + 1, TMessage::ErrStart);
      continue;
    }
    sections[owner].commands.push_back({line.substr(1), n});
  }

  for (size_t s = 0; s < sections.size(); ++s) {
    TSection& section = sections[s];
    bool hasMode = false;
    // The line before the next header, 1-based. Used as a 0-based bound it is exclusive and takes
    // in exactly that line.
    const int sectionEnd = s + 1 < sections.size() ? sections[s + 1].headerLine - 1 : static_cast<int>(lines.size());
    for (size_t m = 0; m < section.commands.size(); ++m) {
      const TSection::Command& command = section.commands[m];
      const int bodyEnd = m + 1 < section.commands.size() ? section.commands[m + 1].line - 1 : sectionEnd;
      const int n = command.line;
      // A blank right behind "=" spoils the command, and its body is skipped with it.
      if (!command.text.empty() && command.text[0] == ' ') {
        checker.Add(n, 1, TMessage::InvalidCommand);
        continue;
      }
      const std::string word = kx::LowerAscii(ExtractWord(1, command.text, " "));
      bool checkBody = true;
      if (word == "mode") {
        // Set even if the parameter turns out to be wrong, so that a faulty mode command is not
        // reported as missing too.
        hasMode = true;
        // m counts every command line of the section, including one skipped as invalid above.
        if (m != 0) checker.Add(n, 1, TMessage::ModeFirst);
        CheckModeCommand(checker, section, command, context);
        // Under mode only blank lines and comments may stand, so each other line is reported here
        // and not passed to CheckOperationLine.
        for (int b = n; b < bodyEnd; ++b) {
          const std::string firstWord = ExtractWord(1, lines[b], " ");
          if (!firstWord.empty() && firstWord[0] != ';') checker.Add(b + 1, 1, TMessage::AfterMode);
        }
        checkBody = false;
      } else if (word == "default") {
        if (m != 1) checker.Add(n, 1, TMessage::DefaultAfterMode);
        const std::string count = ExtractWord(2, command.text, " ");
        // The number is optional. The added 1 makes up for the "=" missing from the text.
        if (!count.empty() && HasNonDigit(count)) checker.Add(n, WordStart(2, command.text, " ") + 1, TMessage::InvalidParam);
      } else if (word == "begin" || word == "break" || word == "sendfax" || word == "recfax") {
      } else if (!hasMode) {
        checkBody = false;  // a code before the mode command is not checked, nor is its body
      } else {
        CheckCode(checker, section, command);
      }
      if (!checkBody) continue;
      int counter = 0;
      for (int b = n; b < bodyEnd; ++b) checker.CheckOperationLine(lines[b], b, counter);
    }
    // Reported at the header, since there is no command line to point to.
    if (!hasMode) checker.Add(section.headerLine, 1, TMessage::ModeMiss);
  }
  return !errors.empty();
}

}  // namespace scripted

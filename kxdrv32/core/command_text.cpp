/*
 * Turns a command text into a ParsedCommand, applies it to a line's context and posts the matching
 * window messages. ParseCommandText walks a shortened copy of the text token by token: ReadSwitch
 * takes a switch, any other token becomes the document of a send job, and each reader returns the
 * position where the next one starts. ParseEngineCommand copies the result into the LineContext
 * and gEngine. PostCommandMessages reads the request fields and the command code back from the
 * context, so the text has to be applied before it runs.
 */
#include "kxdrv32/core/command_text.h"

#include <array>

#include "kxdrv32/core/engine_hooks.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/engine_settings.h"
#include "kxdrv32/core/settings/file_helpers.h"
#include "platform/msg/msg.h"

namespace {

constexpr size_t kWorkingCopyMax = 399;
constexpr uint32_t kJobFlagsGiven = 0x80000000u;
constexpr int32_t kMinPageBufferKB = 64;

// UTF-8 bytes of the form 10xxxxxx continue a character; counting the other bytes therefore counts
// characters.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }


// A token of the text that begins with '/' is a switch, unless it names a file by its absolute
// path: no switch has a second '/' before its first ':'.
bool IsAbsolutePath(std::string_view text, size_t start, size_t end) {
  std::string_view token = text.substr(start, end - start);
  size_t colon = token.find(':');
  // The search starts at 1 to pass the leading slash, and a missing character gives npos, the
  // largest value. "/home/a.tif" has a slash at 5 and no colon, so it is a path; "/s:/tmp/a" has
  // its colon at 2 before the slash at 3, so it is a switch; "/r" compares npos with npos and is a
  // switch too.
  return token.find('/', 1) < colon;
}

// Folds ASCII letters only, whatever the locale; bytes of UTF-8 characters and signs such as '!'
// pass unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  // Gives '\0' past the end, so the readers can look at the next character without checking the
  // length first.
  char At(size_t p) const { return p < text_.size() ? text_[p] : '\0'; }

  void SkipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  // End of the token that starts at p.
  size_t TokenEnd(size_t p) const {
    while (p < text_.size() && text_[p] != ' ') ++p;
    return p;
  }

  // An argument at p: quoted (then `quoted` is set and reading goes on right behind the closing
  // quote) or plain up to the next blank.
  size_t Argument(size_t p, std::string* out, bool* quoted) {
    // lastQuoted_ is raised here and not lowered by a plain argument; ParseCommandText clears it
    // before each switch.
    if (At(p) == '"') {
      *quoted = lastQuoted_ = true;
      return ParseQuotedArgument(text_, p, out);
    }
    *quoted = false;
    size_t end = TokenEnd(p);
    *out = std::string(text_.substr(p, end - p));
    return end;
  }

  // A decimal number at p, by the leading-digits rule; returns the position behind its digits.
  size_t Number(size_t p, int32_t* value) const {
    *value = LeadingNumber(text_.substr(p, TokenEnd(p) - p));
    // LeadingNumber yields only the value, so sign and digits are walked again for the position:
    // for "12:5" it ends on the colon, which lets the caller look for a second part.
    if (At(p) == '-' || At(p) == '+') ++p;
    while (p < text_.size() && text_[p] >= '0' && text_[p] <= '9') ++p;
    return p;
  }
  // A number after an optional colon.
  size_t NumberAfterColon(size_t p, int32_t* value) const { return Number(At(p) == ':' ? p + 1 : p, value); }

  // The readers take and return positions and leave this one alone; SkipBlanks and
  // ParseCommandText move it.
  size_t pos_ = 0;
  bool lastQuoted_ = false;  // the last argument read was quoted

 private:
  // A view, not a copy: the string given to the constructor must outlive the Tokenizer.
  std::string_view text_;
};

// ":first[:last]" behind a quoted document.
size_t ReadPageRange(Tokenizer& t, size_t colon, EngineJobBlock& job) {
  int32_t page = 0;
  size_t q = t.Number(colon + 1, &page);
  job.firstPage = static_cast<uint16_t>(page);
  // Without a second number lastPage keeps what the caller set before: ":3:7" gives pages 3 to 7,
  // ":3" gives 3 to 255.
  if (t.At(q) == ':') {
    q = t.Number(q + 1, &page);
    job.lastPage = static_cast<uint16_t>(page);
  }
  return q;
}

// The job a number switch gives: the number, and a dialling location after a quoted one.
size_t ReadNumber(Tokenizer& t, size_t p, ParsedCommand& c, bool onlyQuoted) {
  std::string number;
  bool quoted = false;
  p = t.Argument(p, &number, &quoted);
  // Only a quoted number can carry a location. "123":2 in quotes gives number 123 and location 2,
  // while a plain 123:2 is taken whole as the number, because a plain argument runs to the next
  // blank.
  if (quoted && t.At(p) == ':') {
    int32_t location = 0;
    p = t.Number(p + 1, &location);
    c.job.location = location;
  }
  // With onlyQuoted set, a plain argument is read past but dropped, and the job's number stays as
  // it was.
  if (quoted || !onlyQuoted) c.job.number = number;
  return p;
}

// One switch token at p (the slash); returns where reading goes on.
size_t ReadSwitch(Tokenizer& t, size_t p, ParsedCommand& c) {
  const char letter = Lower(t.At(p + 1));
  // Behind the slash and the letter. Each case returns how far it read, and ParseCommandText skips
  // what is left of the token.
  size_t q = p + 2;
  const bool colon = t.At(q) == ':';
  auto job = [&c](int32_t code) { c.jobCode = code; };
  int32_t n = 0;
  switch (letter) {
    case 's': {
      job(kJobSend);
      bool quoted = false;
      q = t.Argument(colon ? q + 1 : q, &c.job.file, &quoted);
      // The full range is set before a page range is looked for, since ReadPageRange may set just
      // the first page.
      c.job.firstPage = 1;
      c.job.lastPage = 255;
      if (quoted && t.At(q) == ':') q = ReadPageRange(t, q, c.job);
      return q;
    }
    case 't': {
      // /tc fills the remote number text instead of the number. Neither form of /t sets a job
      // code, so another token has to name the job.
      if (Lower(t.At(q)) == 'c') {
        q += 1;
        bool quoted = false;
        return t.Argument(t.At(q) == ':' ? q + 1 : q, &c.job.remoteNumberText, &quoted);
      }
      return ReadNumber(t, colon ? q + 1 : q, c, false);
    }
    case 'd':
      job(kJobDial);
      return colon ? ReadNumber(t, q + 1, c, false) : q;
    case 'o':
      job(kJobPolling);
      return colon ? ReadNumber(t, q + 1, c, true) : q;
    case 'r': job(kJobReceive); return q;
    case 'k': job(kJobListen); return q;
    case 'l': job(kJobGoOnline); return q;
    case 'i': job(kJobModemDetect); return q;
    case 'z': job(kJobModemSetup); return q;
    case 'v':
      job(kJobRecord);
      // -1 stands for /v without a number, which keeps it apart from a given 0.
      c.job.voiceValue = -1;
      if (colon) {
        q = t.Number(q + 1, &n);
        c.job.voiceValue = n;
      }
      return q;
    case 'u':
      job(kJobMemoryModem);
      c.usrSubCommand = 1;
      if (colon) {
        q = t.Number(q + 1, &n);
        c.usrSubCommand = n;
      }
      return q;
    case '!':
      if (Lower(t.At(q)) == 'o') job(kJobPortLending);
      return q;
    case 'w':
      c.job.kind = Lower(t.At(q)) == 'f' ? 8 : 4;
      return q;
    case 'x':
      q = t.NumberAfterColon(q, &n);
      c.job.userNumber = n;
      // Tells a user number of 0 from a text without /x.
      c.job.userGiven = 1;
      return q;
    case 'a':
      q = t.NumberAfterColon(q, &n);
      // The top bit marks the flags as given: /a:5 stores 0x80000005, and even /a:0 leaves a value
      // other than 0.
      c.job.flags = static_cast<int32_t>(static_cast<uint32_t>(n) | kJobFlagsGiven);
      if (t.At(q) == ':') {
        bool quoted = false;
        q = t.Argument(q + 1, &c.job.senderText, &quoted);
      }
      return q;
    case 'g':
      q = t.NumberAfterColon(q, &n);
      c.viewScale = n;
      return q;
    case 'b': c.stop = true; return q;
    case 'c': c.apply = true; return q;
    case 'e': c.exit = true; return q;
    case 'q': c.answer = true; return q;
    case '-':
      if (Lower(t.At(q)) == 'l') c.endDial = true;
      return q;
    case 'y': {
      bool quoted = false;
      q = t.Argument(colon ? q + 1 : q, &c.keys, &quoted);
      // Cut to kInjectedKeysMax characters. keysGiven is set even for an empty argument, so
      // ParseEngineCommand still raises the key request.
      c.keys = FirstCharacters(c.keys, kInjectedKeysMax);
      c.keysGiven = true;
      return q;
    }
    case 'j':
      q = t.NumberAfterColon(q, &n);
      c.newMessageFlag = n;
      return q;
    case 'h': c.showWindows = true; return q;
    case 'm':
      q = t.NumberAfterColon(q, &n);
      // A smaller size is ignored: /m:32 leaves pageBufferKB as it was, and 0 there means the
      // engine's buffer size is not touched.
      if (n >= kMinPageBufferKB) c.pageBufferKB = n;
      return q;
    case 'p':
      c.desktop = true;
      q = t.NumberAfterColon(q, &n);
      c.privateTestNumber = n > 0 ? n : 0;
      return q;
    case '#':
      q = t.NumberAfterColon(q, &n);
      if (c.lineNumber == 0) c.lineNumber = n > 0 ? n : -1;
      return q;
    default:  // "~", "&" and unknown letters: nothing here
      return q;
  }
}

// Maps a job code to the window command that starts it. A job code set in ReadSwitch needs an
// entry here, or PostCommandMessages posts nothing for it; the array size has to grow with the
// list.
constexpr std::array<JobCommandEntry, 11> kJobCommands = {{
    {kJobPortLending, kCmdLendPort, JobParam::kNone},
    {kJobDial, kCmdDial, JobParam::kJobBlock},
    {kJobModemDetect, kCmdModemDetect, JobParam::kNone},
    {kJobListen, kCmdListen, JobParam::kNone},
    {kJobGoOnline, kCmdGoOnline, JobParam::kNone},
    {kJobPolling, kCmdPolling, JobParam::kJobBlock},
    {kJobReceive, kCmdReceiveNow, JobParam::kNone},
    {kJobSend, kCmdSend, JobParam::kJobBlock},
    {kJobMemoryModem, kCmdMemoryModem, JobParam::kSubCommand},
    {kJobRecord, kCmdRecord, JobParam::kNone},
    {kJobModemSetup, kCmdModemSetup, JobParam::kNone},
}};

}  // namespace

// Copies characters until the delimiter or the limit. If the limit or the end of the text comes
// first, the returned position is that of the next unread byte, not one behind a delimiter.
// Doubling works for '"' alone; another delimiter ends the argument at its first appearance.
size_t ParseDelimitedArgument(std::string_view text, size_t pos, std::string* out, size_t limit, char delimiter) {
  out->clear();
  size_t p = pos + 1;
  size_t characters = 0;
  while (p < text.size() && characters < limit) {
    if (text[p] == delimiter) {
      // A doubled quote inside quotes is one quote.
      if (delimiter == '"' && p + 1 < text.size() && text[p + 1] == '"') {
        *out += '"';
        // Both quotes are passed but one character is counted: "a""b" in the text gives a"b, three
        // characters.
        p += 2;
        ++characters;
        continue;
      }
      return p + 1;
    }
    *out += text[p];
    // A character counts at its first byte, so the limit can stop this loop in the middle of one;
    // the loop below then adds its remaining bytes, and the result stays whole UTF-8.
    if (!IsContinuation(text[p])) ++characters;
    ++p;
  }
  while (p < text.size() && IsContinuation(text[p])) *out += text[p++];
  return p;
}

size_t ParseQuotedArgument(std::string_view text, size_t quotePos, std::string* out) {
  return ParseDelimitedArgument(text, quotePos, out, kWorkingCopyMax, '"');
}

// Touches nothing but its result, which is why LineCommandNumber can call it just to look. Later
// tokens overwrite jobCode but leave other fields standing: "/s:a.tif /d:123" ends as a dial job
// whose file is still a.tif.
ParsedCommand ParseCommandText(std::string_view text) {
  ParsedCommand c;
  // Declared before the Tokenizer, which keeps a view of it.
  const std::string working = FirstCharacters(text, kWorkingCopyMax);
  Tokenizer t(working);
  while (true) {
    t.SkipBlanks();
    if (t.AtEnd()) break;
    const size_t p = t.pos_;
    const char first = t.At(p);
    if (first == '/' && !IsAbsolutePath(working, p, t.TokenEnd(p))) {
      t.lastQuoted_ = false;
      // For "/rxyz" reading returns behind the r and the rest, xyz, is skipped. For /s:"a b.tif"/r
      // it stops behind the closing quote, and /r is read as the next switch.
      size_t q = ReadSwitch(t, p, c);
      // The rest of a switch's token belongs to it; behind a quoted argument reading goes on.
      t.pos_ = t.lastQuoted_ ? q : t.TokenEnd(q);
      continue;
    }
    // A bare document makes the text a send job, replacing the code of an earlier job switch.
    c.jobCode = kJobSend;
    c.job.firstPage = 1;
    c.job.lastPage = 255;
    // An unquoted name takes no page range: a colon in it belongs to the file name.
    if (first != '"') {
      const size_t end = t.TokenEnd(p);
      c.job.file = working.substr(p, end - p);
      t.pos_ = end;
      continue;
    }
    size_t q = ParseQuotedArgument(working, p, &c.job.file);
    if (t.At(q) == ':') q = ReadPageRange(t, q, c.job);
    t.pos_ = q;
  }
  // The lengths are cut once all tokens are read, since a later token may replace the same field.
  c.job.file = FirstCharacters(c.job.file, kJobFileMax);
  c.job.number = FirstCharacters(c.job.number, kJobNumberMax);
  c.job.senderText = FirstCharacters(c.job.senderText, kJobTextMax);
  c.job.remoteNumberText = FirstCharacters(c.job.remoteNumberText, kJobTextMax);
  return c;
}

bool ParseEngineCommand(LineContext* ctx, std::string_view text, bool startUp) {
  // Without a context nothing is applied, not even the engine-wide effects.
  if (!ctx) return false;
  ParsedCommand c = ParseCommandText(text);
  // Requests are raised when the text has them and otherwise left as they are, so one from an
  // earlier text stays pending.
  if (c.answer) ctx->answerRequest = kAnswerRequested;
  if (c.stop) ctx->stopRequest = kStopRequested;
  if (c.exit) ctx->exitRequest = kExitRequested;
  if (c.apply) ctx->applyRequest = kApplyRequested;
  if (c.viewScale) ctx->viewScaleRequest = c.viewScale;
  if (c.endDial) ctx->endDialFlag = 1;
  if (c.keysGiven) {
    ctx->keyRequest = kKeyRequested;
    // The hook may be unset. Keys that cannot be delivered are then logged; an empty key text
    // passes silently.
    if (gModemLayer.injectDtmfKeys) {
      gModemLayer.injectDtmfKeys(ctx, c.keys);
    } else if (!c.keys.empty()) {
      LogText(ctx, "!! DTMF keys cannot be given to the line: no modem layer");
    }
  }
  if (c.newMessageFlag == 1) gEngine.newMessageFlag = 0;
  if (c.newMessageFlag == 2) ctx->callerIdWindowRequest = 0;
  if (c.pageBufferKB) gEngine.pageBufferSize = c.pageBufferKB * 1024;
  // At any other time these switches are parsed but have no effect.
  if (startUp) {
    if (c.showWindows) gEngine.showLineWindows = true;
    if (c.desktop) gEngine.forceDesktop = true;
    if (c.privateTestNumber) gEngine.privateTestNumber = c.privateTestNumber;
  }
  // Leaves before the job fields are touched: a text such as "/b" keeps the context's job block
  // and command code.
  if (c.jobCode == kJobNone) return false;
  // A job replaces a stop or apply request of the same text, wherever it stands (" /r /b": a
  // manual reception breaks the wait it starts from). A stop pressed before the engine took a job
  // is the sender's to take back (WithdrawEngineCommand).
  ctx->stopRequest = 0;
  ctx->applyRequest = 0;
  ctx->usrSubCommand = c.usrSubCommand;
  // Moves the strings out of c, so c.job must not be read after this.
  ctx->job = std::move(c.job);
  ctx->commandCode = c.jobCode;
  return true;
}

int LineCommandNumber(std::string_view text) {
  int32_t line = ParseCommandText(text).lineNumber;
  return line > 0 ? line : 1;
}

// A linear search; kJobNone has no entry, so a context without a job gives null.
const JobCommandEntry* FindJobCommand(int32_t jobCode) {
  for (const JobCommandEntry& entry : kJobCommands)
    if (entry.jobCode == jobCode) return &entry;
  return nullptr;
}

int64_t JobCommandParam(const LineContext* ctx, const JobCommandEntry& entry) {
  return entry.param == JobParam::kSubCommand ? ctx->usrSubCommand : 0;
}

void PostCommandMessages(LineContext* ctx, uint32_t lineWindow) {
  using platform::PostMessage;
  using platform::WM_COMMAND;
  // The fields are read but not cleared here, so a second call posts the same messages again
  // unless something resets them between.
  if (ctx->answerRequest) PostMessage(lineWindow, WM_COMMAND, kCmdAnswer, 0);
  if (ctx->stopRequest) PostMessage(lineWindow, WM_COMMAND, kCmdStop, 0);
  if (ctx->applyRequest) PostMessage(lineWindow, WM_COMMAND, kCmdApplySettings, 0);
  if (int32_t scale = ctx->viewScaleRequest) PostMessage(lineWindow, WM_COMMAND, kCmdViewScale, scale);
  if (const JobCommandEntry* entry = FindJobCommand(ctx->commandCode))
    PostMessage(lineWindow, WM_COMMAND, static_cast<uint64_t>(entry->windowCommand), JobCommandParam(ctx, *entry));
  if (ctx->exitRequest) {
    // Exit goes to the tray window instead of the line window. The restart flag is cleared before
    // the close is posted, so it is already 0 when that message is handled.
    gEngine.restartFlag = 0;
    PostMessage(gEngine.trayWindow, platform::WM_CLOSE, 0, 0);
  }
}

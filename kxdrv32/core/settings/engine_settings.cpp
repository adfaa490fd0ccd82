/*
 * Reads a line's settings from the ini file and turns the raw keys into values that agree with
 * each other. A KeySource supplies the keys, either from file bytes held in memory or through the
 * profile functions. ReadTable fills fresh structures from the key table, ApplyRules then adjusts
 * them in a fixed order, and ReadLine puts them into the context under its lock. The schedule
 * flag, the record counters and the main context's log flags are updated after that, outside the
 * lock. RecountRings repeats only the ring part from the stored texts.
 */
#include "kxdrv32/core/settings/engine_settings.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <new>
#include <thread>

#include "kxdrv32/core/engine_clock.h"
#include "kxdrv32/core/engine_frame.h"
#include "kxdrv32/core/line_context.h"
#include "kxdrv32/core/settings/engine_log.h"
#include "kxdrv32/core/settings/settings_file.h"
#include "kxdrv32/core/settings/settings_keys.h"
#include "platform/paths/data_folders.h"
#include "shared_records/tts_phrases.h"

// While this is null, an entry that names a time table does not apply, and only entries without a
// table number (or with 0) count.
bool (*gIsTimeTableOpen)(int table) = nullptr;

// --- Rings ----------------------------------------------------------------------------------

int ParseRingsText(std::string_view text, bool (*isTimeTableOpen)(int table)) {
  // The entries are tried from left to right and the first that applies decides. With "3:2;5" the
  // result is 3 while time table 2 is open and 5 while it is closed. An entry without a table
  // always applies, so nothing after it is reached.
  size_t start = 0;
  while (true) {
    size_t end = text.find(';', start);
    std::string_view entry = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    entry = entry.substr(0, 511);
    size_t colon = entry.find(':');
    int table = colon == std::string_view::npos ? 0 : LeadingNumber(entry.substr(colon + 1));
    if (table == 0 || (isTimeTableOpen && isTimeTableOpen(table))) {
      int count = LeadingNumber(entry);
      // A count below 1 does not mean an immediate answer: it becomes 99, the same value as when
      // no entry applies.
      return count < 1 ? 99 : count;
    }
    if (end == std::string_view::npos) return 99;
    start = end + 1;
  }
}

int ParseRingsText(std::string_view text) { return ParseRingsText(text, gIsTimeTableOpen); }

namespace {

// Has to stay equal to the 99 that ParseRingsText returns.
constexpr int kNever = 99;
constexpr int kFlowControlHardware = 2, kFlowControlSoftware = 1;

// Counts forced to "never" once the voice gating has run.
void ApplyNeverAnswer(LineSettings& s) {
  // Ring type 0 is forced to "never" only when pCid is set, and a direct script saves it only
  // together with bit 0 of the answer mode. The variants below have neither condition.
  if (s.pCid && !(s.answerMode[0] & 0x34) && s.aonCalls == 0 &&
      (s.directToScript[0] == 0 || !(s.answerMode[0] & 1)))
    s.rings[0] = kNever;
  // A variant keeps its count if one of the bits 0x34, a direct script or aonCalls gives it
  // something to do.
  for (int t = 1; t < kRingTypes; ++t) {
    if (!(s.answerMode[t] & 0x34) && s.directToScript[t] == 0 && s.aonCalls == 0)
      s.rings[t] = kNever;
  }
}

void CountRings(LineSettings& s) {
  // Overwrites all the counts, including those forced to "never", so ApplyNeverAnswer has to run
  // again after each call.
  for (int t = 0; t < kRingTypes; ++t) s.rings[t] = ParseRingsText(s.ringsText[t]);
}

// --- Key sources ----------------------------------------------------------------------------

class KeySource {
 public:
  virtual ~KeySource() = default;
  // The default is handed down with each request, so a caller can pass one key's value as the
  // default of another. ReadTable does this for the lettered keys.
  virtual std::string Text(const std::string& section, std::string_view key,
                           std::string_view defaultText, int n) = 0;
  virtual int32_t Int(const std::string& section, std::string_view key, int32_t defaultNumber) = 0;
};

class MemorySource : public KeySource {
 public:
  // Only a view is kept: the bytes must outlive the source. ReadLineSettingsFast holds them in a
  // local variable until ReadLine has returned.
  explicit MemorySource(std::string_view text) : text_(text) {}
  std::string Text(const std::string& section, std::string_view key, std::string_view defaultText,
                   int n) override {
    std::string out;
    FindIniText(section, key, defaultText, out, n, text_);
    return out;
  }
  int32_t Int(const std::string& section, std::string_view key, int32_t defaultNumber) override {
    return FindIniInt(section, key, defaultNumber, text_);
  }

 private:
  std::string_view text_;
};

class ProfileSource : public KeySource {
 public:
  // Owns its path, unlike the memory source, and passes it on with each key.
  explicit ProfileSource(std::string path) : path_(std::move(path)) {}
  std::string Text(const std::string& section, std::string_view key, std::string_view defaultText,
                   int n) override {
    return ProfileString(path_, section, key, defaultText, static_cast<size_t>(n));
  }
  int32_t Int(const std::string& section, std::string_view key, int32_t defaultNumber) override {
    return ProfileInt(path_, section, key, defaultNumber);
  }

 private:
  std::string path_;
};

bool SevenDigitsAfterFirst(const std::string& name) {
  // The first character may be anything and the next seven must be digits; what follows is not
  // looked at. "M0001234.wav" passes, while "hello.wav" gets the key's default name.
  if (name.size() < 8) return false;
  return std::all_of(name.begin() + 1, name.begin() + 8, [](char c) { return c >= '0' && c <= '9'; });
}

std::string ConvertText(TextConv conv, std::string value, const char* defaultText) {
  switch (conv) {
    case TextConv::Store: break;
    case TextConv::DefaultWhenEmpty:
      if (value.empty()) value = defaultText;
      break;
    case TextConv::MessageName:
      if (value.empty() || !SevenDigitsAfterFirst(value)) value = defaultText;
      break;
    case TextConv::ReceiveFolder:
      // An empty folder becomes the data folder's own incoming folder. Others get a closing slash,
      // except those that end in '*', which stay as written.
      if (value.empty()) value = DataFolderPath(platform::kInFolderName);
      else if (value.back() != '/' && value.back() != '*') value += '/';
      break;
  }
  return value;
}

// The cadence table of MinDronDrof / MaxDronDrof: 32 comma-separated numbers after an optional
// prefix ending in ':' or '='.
std::array<uint8_t, 32> ParseCadenceTable(std::string_view text) {
  // Numbers that are missing stay 0, so "x=5,10" gives 5, 10 and thirty zeros. Each number is
  // stored in one byte, and 300 would be kept as 44.
  std::array<uint8_t, 32> table{};
  if (text.empty()) return table;
  size_t prefix = text.find_first_of(":=");
  if (prefix != std::string_view::npos) text.remove_prefix(prefix + 1);
  for (size_t i = 0; i < table.size() && !text.empty(); ++i) {
    table[i] = static_cast<uint8_t>(LeadingNumber(text));
    size_t comma = text.find(',');
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return table;
}

// What a read leaves besides the settings themselves.
struct ReadOutcome {
  // Kept apart from the settings because a change has to go through SetScheduleOn, which logs it.
  int32_t scheduleOn = 0;
  bool voiceCapable = false;
};

void ReadTable(KeySource& src, int line, bool fast, LineSettings& s, EngineSettings& w) {
  static constexpr char kLetters[] = "ABCD";
  ReadValues values{s, w};
  for (const SettingKey& key : LineSettingKeys()) {
    // A field whose key is skipped keeps the value it had before the table was read.
    if (key.fastOnly && !fast) continue;
    std::string section = SectionName(key.section, line);
    if (key.textField) {
      std::string* field = key.textField(values);
      // The unconverted base text is the default for the lettered keys. If key K is "3" and KB is
      // absent, element 2 also gets "3"; the conversion then runs on each element separately.
      std::string base = src.Text(section, key.name, key.textDefault, key.capacity);
      if (key.lettered) {
        for (int t = 1; t < kRingTypes; ++t)
          field[t] = ConvertText(key.textConv,
                                 src.Text(section, std::string(key.name) + kLetters[t - 1], base,
                                          key.capacity),
                                 key.textDefault);
      }
      // The base text is moved away here, so this has to come after the loop that still uses it as
      // a default.
      field[0] = ConvertText(key.textConv, std::move(base), key.textDefault);
    } else {
      int32_t* field = key.intField(values);
      // The raw number, not the converted one, is the default for the letters. Otherwise an
      // inherited value would be converted twice.
      int32_t raw = src.Int(section, key.name, key.intDefault);
      field[0] = ConvertValue(key.conv, raw, key.p1, key.p2, key.p3);
      if (key.lettered) {
        for (int t = 1; t < kRingTypes; ++t)
          field[t] = ConvertValue(key.conv, src.Int(section, std::string(key.name) + kLetters[t - 1], raw),
                                  key.p1, key.p2, key.p3);
      }
    }
  }
}

// The keys the table cannot express alone, and the rules that tie keys together.
ReadOutcome ApplyRules(LineContext* ctx, KeySource& src, LineSettings& s, EngineSettings& w) {
  const int line = ctx->lineNumber;
  ReadOutcome out;

  // Keys read here rather than from the table.
  // Until the user picks the header's language, it is the language the user works in.
  std::string language = src.Text("User", "Language", "", 63);
  for (char& c : language) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // An empty language counts as Russian.
  const bool english = !language.empty() && language != "RUSSIAN";
  if (src.Int("User", "HeaderLanguage", -1) == -1) s.headerLanguage = english ? 1 : 0;
  // The spoken texts too, where the line's speech section holds none.
  if (english) {
    const std::string tts = SectionName(Sec::TtsN, line);
    const std::pair<const char*, std::string*> phrases[] = {
        {"aonform", &s.ttsAonForm},   {"number", &s.ttsNumber},     {"nonumber", &s.ttsNoNumber},
        {"allfaxin", &s.ttsAllFaxIn}, {"allwavin", &s.ttsAllWavIn}, {"newfaxin", &s.ttsNewFaxIn},
        {"newwavin", &s.ttsNewWavIn}, {"refrain", &s.ttsRefrain}};
    // A marker that no ordinary phrase equals: getting it back shows that the key is absent, and
    // only then is the English phrase put in.
    constexpr std::string_view kAbsent = "\x01";
    for (const auto& [key, field] : phrases)
      if (src.Text(tts, key, kAbsent, 127) == kAbsent) *field = TtsPhraseDefaultText(key, true);
  }
  std::string dateFormat = src.Text("Send", "HeaderDateFormat", "dd.MM.yy", 255);
  // Only the first character of the format decides, and the comparison is case-sensitive; an empty
  // format gives 'A'.
  w.headerDateOrder = (!dateFormat.empty() && dateFormat[0] == 'd') ? 'E' : 'A';
  out.scheduleOn = src.Int(SectionName(Sec::SendN, line), "ScheduleOn", 0);
  // The memory modem's option word is written unsigned; its bit 31 (a modem with a memory) must
  // survive the read, which a signed number would saturate away.
  s.usrOption = static_cast<int32_t>(LeadingBits(src.Text(SectionName(Sec::ModemFeaturesN, line), "USROption", "0", 32)));
  w.minDronDrof = ParseCadenceTable(src.Text("MovraDrv", "MinDronDrof", "", 255));
  w.maxDronDrof = ParseCadenceTable(src.Text("MovraDrv", "MaxDronDrof", "", 255));
  int32_t minutes = src.Int("Voice", "Minutes", 30);
  int32_t hours = src.Int("Voice", "Hours", 0);
  // The limit is counted in units of 1/18 second: 1080 a minute and 64800 an hour. The defaults of
  // 0 hours and 30 minutes give 32400. The sum is made in 64 bits and clamped, so large numbers in
  // the file cannot overflow it.
  s.voiceTimeLimit = static_cast<int32_t>(std::clamp<int64_t>(
      int64_t{hours} * 64800 + int64_t{minutes} * 1080, INT32_MIN, INT32_MAX));
  // A speakTone of 5 becomes "-5"; the leading '-' is what lets AcceptVoiceMessage take it without
  // looking for a file.
  w.speakToneText = "-" + std::to_string(w.speakTone);
  w.recToneText = "-" + std::to_string(w.recTone);

  // Fields derived from one key.
  s.headerLayout1 = s.shortHeader & 3;
  // ShortHeader packs several values: bits 0-1, bits 2-3 and bit 4. A value of 0x16 gives layouts
  // 2 and 1 and sets the short flag.
  s.headerLayout2 = (s.shortHeader >> 2) & 3;
  s.headerShortFlag = (s.shortHeader & 0x10) != 0;
  s.answerSetupFlag = (s.options & 0x2) != 0;
  s.callSetupFlag = (s.options & 0x4) != 0;
  s.qualityM2 = s.qualityM;
  if (s.directAcceptRingMode) s.acceptRingMode = 0;
  if (!s.pollingOn) s.pollingFile.clear();
  for (int i = 0; i < 3; ++i) {
    // Sound i survives only when beepAfterSend is on and its own mask bit is set: bits 23, 24 and
    // 25 for the three sounds.
    if (!s.beepAfterSend || !((s.soundMask >> (23 + i)) & 1)) s.sound[i].clear();
  }
  std::string voiceName = s.ttsName;
  std::transform(voiceName.begin(), voiceName.end(), voiceName.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (voiceName.find("digalo") != std::string::npos) s.ttsOptions |= 0x10;
  if (s.usResetTime == 0) s.usResetTime = static_cast<int32_t>(CurrentFullTime());
  if (s.convert2Pdf) {
    if (s.correctionInpFaxPage == 0) s.correctionInpFaxPage = 1;
    s.colorTiffRecompression = 6;
  }
  // A negative AonTime3 has no meaning: the readers take it as a request for the long first
  // interval and drop it.
  if (s.aonTime3 < 0) {
    s.aonTime1 = 500;
    s.aonTime3 = 0;
  }

  // Rings.
  CountRings(s);

  // Scripts and greetings.
  for (int t = 0; t < kRingTypes; ++t) {
    if (s.scriptOn[t] == 0) s.scriptId[t].clear();
  }
  // Each flag and its text are made to agree in both directions: a cleared flag empties the text,
  // and an empty text clears the flag. Later code may test either one.
  if (!(s.voiceSend & 0x4)) s.introFaxRepl.clear();
  if (s.introFaxRepl.empty()) s.voiceSend &= ~0x4;
  if (!(s.voiceSend & 0x8)) s.introWavRepl.clear();
  if (s.introWavRepl.empty()) s.voiceSend &= ~0x8;
  if (!(s.answerMode[0] & 0x4)) s.answRepl[0].clear();
  if (s.answRepl[0].empty()) s.answerMode[0] &= ~0x4;
  // Without bit 0 only the bits 0x60 of the answer mode remain. A mode of 0x46 sets aonType to 3
  // and becomes 0x40. The test of 0x40 comes first, although the mask would keep that bit.
  if (!(s.answerMode[0] & 1)) {
    if (s.answerMode[0] & 0x40) s.aonType = 3;
    s.answerMode[0] &= 0x60;
  }
  // Bit 0 is the main switch of voiceSend; without it the other bits are dropped too.
  if (!(s.voiceSend & 1)) s.voiceSend = 0;

  // Window rectangles.
  const ScreenRect& desk = gEngineFrame.desktop;
  // A window whose corner lies outside the desktop goes to the desktop's left or top edge, and its
  // size is limited to that of the desktop.
  if (s.x < desk.left || s.x > desk.right) s.x = desk.left;
  if (s.y < desk.top || s.y > desk.bottom) s.y = desk.top;
  s.dX = std::min(s.dX, desk.right - desk.left);
  s.dY = std::min(s.dY, desk.bottom - desk.top);
  // Positions below these limits mean "not placed": the window is then set relative to x and y,
  // which must already have been corrected above.
  if (s.tX < -49) s.tX = s.x + 20;
  if (s.tY < -4) s.tY = s.y + 80;

  // The private test mode's number overrides the line's modem.
  bool forcedVoice = false;
  if (int32_t p = gEngineFrame.privateTestNumber; p > 0) {
    // The digits are read from the right. 4215 gives modemChip 5, autoReceive 1 (which also turns
    // the schedule off), faxClass 2 and comPort 4. A 9 in the units or hundreds place stands for
    // -1. This comes before the fax class and flow control rules so that they work on the
    // overridden values.
    int units = p % 10, tens = p / 10 % 10, hundreds = p / 100 % 10;
    s.modemChip = units == 9 ? -1 : units;
    forcedVoice = units == 9;
    s.autoReceive = tens;
    if (tens) out.scheduleOn = 0;
    s.faxClass = hundreds == 9 ? -1 : hundreds;
    s.comPort = p / 1000;
    w.eMailOption = 0;
  }
  if (s.comPort) s.modemName.clear();
  // V.34 is tested before classes 4 and 5 are rewritten to 1 and 3. A class 4 line therefore keeps
  // V.34 although its class ends as 1; the markers remember which class was set.
  if (s.faxClass == 1 || s.faxClass == 2) s.v34FaxEnabled = 0;
  s.class10Marker = s.faxClass == 4;
  if (s.class10Marker) s.faxClass = 1;
  s.class21Marker = s.faxClass == 5;
  if (s.class21Marker) s.faxClass = 3;

  // Flow control.
  if (s.faxFlowControl) {
    // An explicit choice wins. In the automatic cases below only the hardware choice is also
    // written back to faxFlowControl; with the software choice that field stays 0.
    s.effectiveFlowControl = s.faxFlowControl;
  } else if (s.v34FaxEnabled || s.modemChip == 0 || s.modemChip == 160) {
    s.effectiveFlowControl = s.faxFlowControl = kFlowControlHardware;
  } else {
    s.effectiveFlowControl = kFlowControlSoftware;
  }

  // SnoopMode is cleaned on reading.
  int32_t snoop = s.snoopMode;
  // Bits 0x1 and 0x100 are the two main switches, and 0x8 and 0x800 each depend on one of them.
  // 0x809 becomes 0x9, because 0x800 has no 0x100 beside it.
  if (!(snoop & 0x1) && !(snoop & 0x100)) snoop = 0;
  if (!(snoop & 0x1)) snoop &= ~0x8;
  if (!(snoop & 0x100)) snoop &= ~0x800;
  // Bit 0x20000 stays only when 0x10000 is clear and the modem chip is 35 or the chip code in use
  // is 83.
  if ((snoop & 0x10000) || (s.modemChip != 35 && ctx->chipCodeInUse != 83)) snoop &= ~0x20000;
  s.snoopMode = snoop;

  // Voice gating.
  out.voiceCapable = s.modemChip != 0 || forcedVoice;
  // A modemChip of -1 counts as voice capable; only 0 does not.
  if (!out.voiceCapable) {
    s.modemChip = 0;
    s.snoopMode = 0;
  }
  s.voiceFunctions = out.voiceCapable && s.useKxFunctions != 0;
  // Clearing aonCalls and the direct scripts here also decides the rings: ApplyNeverAnswer later
  // finds no reason left to answer, unless bit 0x20 of the answer mode is still set.
  if (!s.voiceFunctions) {
    s.voiceSend = 0;
    s.answerMode[0] &= 0x60;
    s.snoopMode = 0;
    s.introductoryHooters = 0;
    s.aonCalls = 0;
    s.directToScript.fill(0);
  }

  // Ring-type variants.
  for (int t = 1; t < kRingTypes; ++t) {
    // A ring type without its own parameters copies type 0. This has to follow the voice gating,
    // so that the copies carry the cleaned values.
    if (s.useDistRingPar[t] == 0) {
      s.answerMode[t] = s.answerMode[0];
      s.answRepl[t] = s.answRepl[0];
      s.scriptId[t] = s.scriptId[0];
      s.ringsText[t] = s.ringsText[0];
      s.rings[t] = s.rings[0];
    }
    // A variant with its own parameters still depends on bit 0 of type 0; without it only the bits
    // 0x60 are kept.
    if (!(s.answerMode[0] & 1)) s.answerMode[t] &= 0x60;
    if (!(s.answerMode[t] & 0x4)) s.answRepl[t].clear();
    if (s.answRepl[t].empty()) s.answerMode[t] &= ~0x4;
  }
  // Comes last of the ring rules because it judges the final answer modes, scripts and aonCalls.
  ApplyNeverAnswer(s);

  // Values that name another key's value.
  if (s.toneType == 15) s.toneType = s.aonType;
  if (s.aonModemFormat == -1) s.aonModemFormat = s.aonUseModemSetting;
  // -1 means "as the general setting"; a switch of 1 becomes 3, so both low bits are set, and 0
  // stays 0.
  if (s.snoopShowAonPanel == -1) s.snoopShowAonPanel = 3 * s.showAonPanel;
  if (s.snoopSpeakAon == -1) s.snoopSpeakAon = 3 * s.speakAon;

  // After a restart with this flag the line neither receives by itself nor runs its schedule,
  // whatever the file says.
  if (gEngineFrame.restartFlag) {
    s.autoReceive = 0;
    out.scheduleOn = 0;
  }
  return out;
}

// Counters only grow: a re-read never lowers them.
void TakeCounter(std::atomic<uint32_t>& counter, int32_t read) {
  // A counter at 0 or 1 counts as not yet set and takes the number read. One at 120 stays there
  // when the file says 100. If another thread changes the counter in between, the exchange fails,
  // loads the new value and the test is repeated.
  uint32_t value = static_cast<uint32_t>(read);
  uint32_t current = counter.load();
  while ((current < 2 || current < value) && !counter.compare_exchange_weak(current, value)) {
  }
}

// Log flags of the main context follow the served lines, so that the common log is written
// whenever any line logs.
void MergeMainLogFlags() {
  LineContext* mainContext = gEngineFrame.contexts[0];
  if (!IsMultiLine() || !mainContext) return;
  int32_t protocol = 0, fullProtocol = 0;
  for (int line = 1; line <= gEngineFrame.lineSlots; ++line) {
    LineContext* ctx = gEngineFrame.contexts[line];
    if (!ctx || !((static_cast<uint32_t>(gEngineFrame.lineMask.load()) >> (line - 1)) & 1u)) continue;
    // Each line's lock is released before the next is taken, and all of them before the main
    // context's, so two settings locks are never held together here.
    std::lock_guard lock(ctx->settingsLock);
    if (ctx->settings.protocol) protocol = 1;
    fullProtocol |= ctx->settings.fullProtocol;
  }
  std::lock_guard lock(mainContext->settingsLock);
  mainContext->settings.protocol = protocol;
  mainContext->settings.fullProtocol = fullProtocol;
}

// One read of a line's settings: everything is read into fresh values first and replaces the
// context's settings whole, so a line never holds half of one read and half of another.
void ReadLine(LineContext* ctx, KeySource& src, bool fast) {
  // The engine settings start from a copy of the current ones, so fields that this read does not
  // touch keep their values.
  LineSettings s;
  EngineSettings w;
  {
    std::lock_guard lock(gEngineFrame.settingsLock);
    w = gEngineFrame.settings;
  }
  ReadTable(src, ctx->lineNumber, fast, s, w);
  ReadOutcome out = ApplyRules(ctx, src, s, w);

  // Saved now because s is moved into the context below.
  int32_t recordNumberRead = s.recordNumberRead, wavRecordNumberRead = s.wavRecordNumberRead;
  {
    std::lock_guard lock(ctx->settingsLock);
    // A demo value of -1 leaves the context's own flag alone.
    if (s.demo != -1) ctx->demo = s.demo;
    ctx->voiceFlag = out.voiceCapable ? 1 : 0;
    // Values above 3 count as 0 for the value in use, while the setting itself keeps the number
    // read.
    ctx->voiceRecDirectInUse = s.voiceRecDirect > 3 ? 0 : s.voiceRecDirect;
    ctx->voicePlayDirectInUse = s.voicePlayDirect > 3 ? 0 : s.voicePlayDirect;
    if (!s.voiceFunctions) ctx->voiceModeValues.fill(0);
    ctx->settings = std::move(s);
  }
  {
    std::lock_guard lock(gEngineFrame.settingsLock);
    gEngineFrame.settings = std::move(w);
  }
  gEngineFrame.receivedFaxFormat = kReceivedFaxTiff;
  TakeCounter(gEngineFrame.recordNumber, recordNumberRead);
  TakeCounter(gEngineFrame.wavRecordNumber, wavRecordNumberRead);
  // Has to run after the line's settings lock is released: SetScheduleOn may log, and writing the
  // log takes that lock again to test the protocol setting.
  SetScheduleOn(ctx, out.scheduleOn);
  MergeMainLogFlags();
}

}  // namespace

void ReadStartSettings() {
  std::string path = SettingsFilePath();
  EngineSettings& w = gEngineFrame.settings;
  // The lock is held over all the reads, so no other thread sees only some of these values
  // renewed.
  std::lock_guard lock(gEngineFrame.settingsLock);
  w.ntService = ProfileInt(path, "MovraDrv", "NTService", 0);
  w.fastIniRead = ProfileInt(path, "MovraDrv", "FastIniRead", 1);
  w.linesMask = ProfileInt(path, "MovraDrv", "LinesMask", 0xffff);
  w.anotherShow = ProfileInt(path, "MovraDrv", "AnotherShow", 2);
  w.autoRun = ProfileInt(path, "User", "AutoRun", 0);
  // At least one line is always served, even when the file holds 0 or a negative number.
  w.lineSlots = std::clamp(ProfileInt(path, "MovraDrv", "LineSlots", 1), 1, kMaxLineSlots);
}

int ReadLineSettingsProfile(LineContext* ctx) {
  ProfileSource src(SettingsFilePath());
  ReadLine(ctx, src, false);
  return 0;
}

int ReadLineSettingsFast(LineContext* ctx) {
  std::string path = SettingsFilePath();
  std::optional<std::string> bytes = ReadIniFileBytes(path);
  // Up to seven further tries, 25 ms apart, bridge the moment when another program is replacing or
  // holding the file.
  for (int retry = 0; !bytes && retry < 7; ++retry) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    bytes = ReadIniFileBytes(path);
  }
  try {
    if (!bytes) {
      // Unreadable for ~200 ms: a line read before keeps what it has; a new one takes defaults.
      if (ctx->settingsReadFromMemory) return 0;
      // With an empty text every key is absent, so each field gets its default.
      MemorySource src("");
      ReadLine(ctx, src, true);
      return 0;
    }
    ctx->settingsReadFromMemory = true;
    MemorySource src(*bytes);
    ReadLine(ctx, src, true);
    return 0;
  } catch (const std::bad_alloc&) {
    // When memory runs out, the line is read again key by key, without the whole file in memory.
    return ReadLineSettingsProfile(ctx);
  }
}

void ReloadLineSettings(LineContext* ctx) {
  int32_t fast;
  {
    // The flag is copied and the lock released first, because ReadLine takes the same lock.
    std::lock_guard lock(gEngineFrame.settingsLock);
    fast = gEngineFrame.settings.fastIniRead;
  }
  if (fast) ReadLineSettingsFast(ctx);
  else ReadLineSettingsProfile(ctx);
}

void RecountRings(LineContext* ctx) {
  std::lock_guard lock(ctx->settingsLock);
  LineSettings& s = ctx->settings;
  // Same order as in ApplyRules: count, copy type 0 to the types without their own parameters,
  // then force "never". The ini file is not read again; the stored texts are judged by the time
  // tables open now.
  CountRings(s);
  for (int t = 1; t < kRingTypes; ++t) {
    if (s.useDistRingPar[t] == 0) s.rings[t] = s.rings[0];
  }
  ApplyNeverAnswer(s);
}

void SetScheduleOn(LineContext* ctx, int on) {
  // The exchange returns the old value in one step, so when two threads set the same state only
  // one of them logs the change.
  int32_t was = ctx->scheduleOn.exchange(on);
  if (was && !on) {
    LogText(ctx, "- Scheduler Off -");
  } else if (!was && on) {
    LogText(ctx, "- Scheduler On -");
    // Turning the scheduler on clears the time of the next job; setting it to on again while it is
    // on changes nothing.
    ctx->scheduleNextJobTime = 0;
  }
}

void ReadScheduleOn(LineContext* ctx) {
  // Reads this one key and leaves the rest of the line's settings as they are.
  SetScheduleOn(ctx, ProfileInt(SettingsFilePath(), SectionName(Sec::SendN, ctx->lineNumber),
                                "ScheduleOn", 0));
}

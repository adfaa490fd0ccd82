/*
 * Brings a line's context to a known state before a job and finds what the job needs.
 * ResetSessionState empties the per-call fields and copies the line's settings into ctx->session,
 * so later settings reads do not alter a running session. TakeSessionTexts fills the company and
 * addressee from the status record and so has to run after the reset, which clears both.
 * ResolveVoiceMessage needs those two texts, because FindSubscriber matches phonebook records
 * against them as well as against the number.
 */
#include "kxdrv32/core/session_preparation.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "kxdrv32/core/command_text.h"
#include "kxdrv32/core/engine_hooks.h"
#include "kxdrv32/core/engine_state.h"
#include "kxdrv32/core/line_context.h"
#include "shared_records/line_record.h"
#include "kxdrv32/core/run_loop.h"
#include "kxdrv32/core/settings/file_helpers.h"
#include "kxdrv32/core/settings/message_names.h"
#include "kxdrv32/fax/hdlc_frames.h"
#include "platform/codepage/codepage.h"
#include "platform/msg/msg.h"

namespace {

constexpr int32_t kRingLimit = 180;
// TakeText writes from byte 1, so 126 characters and the final zero end at byte 127. A text of 127
// characters therefore goes whole into the session, but its copy in the record loses the last
// character.
constexpr int kSessionTextMax = 127, kTakenTextMax = 126;
constexpr int32_t kJobAllowsTexts = 2;

// A short string of a phonebook record (a length byte, then Windows-1251 characters) as UTF-8.
std::string ShortText(const uint8_t* field, size_t capacity) {
  // The capacity counts the length byte too. A length byte larger than the field is cut to what
  // the field can hold: with capacity 6 and a stored 200, five characters are read.
  size_t length = std::min<size_t>(field[0], capacity - 1);
  return platform::Cp1251ToUtf8(std::string_view(reinterpret_cast<const char*>(field + 1), length));
}

std::string LowerExtension(std::string_view name) {
  // The dot counts only after the last slash, so "a.b/file" has no extension. The result keeps its
  // dot and is in lower case, ready to compare with ".wav".
  size_t dot = name.rfind('.');
  size_t slash = name.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string ext(name.substr(dot));
  for (char& c : ext) c = platform::Cp1251Lower(c);
  return ext;
}

// A voice message file is taken by its kind, a spoken text when the job allows texts, a tone or a
// sequence the line plays itself, or any file that is there.
bool AcceptVoiceMessage(std::string_view file, int32_t jobFlags) {
  if (file.empty()) return false;
  // The first character decides before the extension or the disk is looked at, because a tone or
  // sequence names no file.
  if (file.front() == '-' || file.front() == '~') return true;
  std::string ext = LowerExtension(file);
  if (ext == ".wav" || ext == ".mix" || ext == ".txt") return true;
  if (file.front() == '"' && (jobFlags & kJobAllowsTexts)) return true;
  return FileExists(file);
}

// A stored number as the digits that are dialled: every ';' stands for the record's prefix.
std::string DialledDigits(const std::string& stored, const std::string& prefix) {
  // With the prefix "7495", a stored ";1234567" becomes "74951234567". A number without ';' gets
  // no prefix.
  std::string expanded;
  for (char c : stored) {
    if (c == ';') {
      expanded += prefix;
    } else {
      expanded += c;
    }
  }
  return KeepDigits(expanded);
}


// The record of a phonebook that names the job's subscriber, or false. Books with a password are
// stored scrambled and are not searched.
bool FindSubscriber(LineContext* ctx, const std::string& book, const std::string& dialled, TAbonRecord* found) {
  std::ifstream in(book, std::ios::binary);
  TBookHeader header;
  if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return false;
  if (header.PasswordCheck[0] != 0) return false;
  std::string country, region;
  {
    // The defaults are copied and the lock is released before the book is read, so a slow file
    // does not hold up other users of the settings.
    std::lock_guard lock(gEngine.settingsLock);
    country = gEngine.settings.country;
    region = gEngine.settings.region;
  }
  const std::string number = KeepDigits(dialled);
  const std::string name = ctx->session.addressee;
  const std::string company = ctx->session.company;
  TAbonRecord record;
  // The records follow the header without gaps. An incomplete record at the end makes the read
  // fail and ends the search. The first record that passes the tests below wins.
  while (in.read(reinterpret_cast<char*>(&record), sizeof record)) {
    std::string recordCountry = ShortText(record.CountryCode, 6);
    std::string recordArea = ShortText(record.AreaCode, 11);
    // Country and area fall back separately: a record with its own area code but no country code
    // gets the engine's country in front of its own area.
    std::string prefix = KeepDigits((recordCountry.empty() ? country : recordCountry) +
                                    (recordArea.empty() ? region : recordArea));
    std::string fax = DialledDigits(ShortText(record.Fax, 128), prefix);
    std::string phone = DialledDigits(ShortText(record.Phone, 128), prefix);
    // A number without digits matches nothing; otherwise it would equal the empty fax or phone
    // field of a record. Either of the two numbers is enough for a match.
    if (number.empty() || (fax != number && phone != number)) continue;
    // An empty addressee leaves the name out of the comparison.
    if (!name.empty()) {
      std::string recordName = ShortText(record.LastName, 64) + " " + ShortText(record.FirstName, 64) + " " +
                               ShortText(record.MiddleName, 64);
      if (FirstCharacters(recordName, 63) != name) continue;
    }
    // The company is compared even when the session has none; then only records with an empty
    // company match.
    if (ShortText(record.Company, 64) != company) continue;
    *found = record;
    return true;
  }
  return false;
}

// Takes one next-session text of the record: the text into `out`, the record's first byte 0 and
// the text again one byte on.
void TakeText(char* field, std::string& out) {
  // The text is copied out first because the field is then overwritten with the same text shifted
  // by one byte. Taking a field that is already in its taken form gives an empty text, since its
  // first byte is 0.
  std::string text(field, strnlen(field, kSessionTextMax));
  out = platform::Cp1251ToUtf8(text);
  field[0] = 0;
  size_t taken = std::min<size_t>(text.size(), kTakenTextMax);
  std::memcpy(field + 1, text.data(), taken);
  field[1 + taken] = 0;
}

}  // namespace

void ResetSessionState(LineContext* ctx) {
  CheckMemoryLimit(ctx);
  ctx->demoJob = ctx->demo;
  {
    std::lock_guard lock(ctx->log.lock);
    ctx->log.maxItemsPerMessage = kLogMaxItemsPerMessage;
  }

  SessionState& w = ctx->session;
  ctx->resultDetail = 0;
  w.resultCode = 0;
  w.pagesSent = w.pagesReceived = 0;
  // The fax session's fields of one call; what the modem was found to do stays.
  fax::FaxSessionParams& fax = ctx->faxSession;
  fax.DialPauseTicks = 36;
  fax.CallAnswered = 0;
  fax.FaxToneDuringIntro = 0;
  fax.SessionFlags = 0;
  fax.Ecm.EcmMode = 0;
  fax.Ecm.EcmPpsPending = 0;
  fax.Ecm.EcmFramesTotal = 0;
  fax.RotatePage = 0;
  fax.V17Mode = 0;
  fax.V34Active = 0;
  fax.V34ChannelState = 0;
  fax.V34ControlRate = 0;
  fax.CoverDestination[0] = 0;
  fax.CoverAddressee[0] = 0;
  // The last call's caller and remote belong to its record, not to this session's.
  fax.RemoteId[0] = 0;
  {
    // The whole caller information is replaced under the lock, so a thread that holds textsLock
    // sees either the last call's values or empty ones, not a mixture.
    std::lock_guard lock(ctx->textsLock);
    ctx->callerId = CallerIdInfo{};
  }
  ctx->faxPageCounters = fax::FaxPageCounters{};
  w.busyMark = 0;
  w.receivedFile.clear();
  w.company.clear();
  w.addressee.clear();
  w.senderText.clear();
  w.description.clear();
  w.dialNumber.clear();
  w.remoteNumberText.clear();
  w.voiceMessage.clear();
  w.voiceAbon = TAbonRecord{};

  int32_t v34;
  {
    // ReadLine in engine_settings.cpp replaces ctx->settings whole under this same lock, so
    // holding it for the full copy gives the session values from a single read.
    std::lock_guard lock(ctx->settingsLock);
    const LineSettings& s = ctx->settings;
    w.tollSaver = s.tollSaver;
    w.flushProtocol = s.flushProtocol;
    w.silenceVol = s.silenceVol;
    w.silenceLen = s.silenceLen;
    w.aonMeandr = s.aonMeandr;
    w.aonTime1 = s.aonTime1;
    w.aonTime2 = s.aonTime2;
    w.aonRetries = s.snoopAonRetries;
    // Without bit 0x100000 both blocking times are 0, whatever the settings hold.
    const bool blocking = (s.snoopMode & 0x100000) != 0;
    w.blockingT1 = blocking ? s.blockingT1 : 0;
    w.blockingT3 = blocking ? s.blockingT3 : 0;
    w.headerOff = s.headerOff;
    w.headerLanguage = s.headerLanguage;
    w.shortHeader = s.shortHeader;
    w.headerLayout1 = s.headerLayout1;
    w.headerLayout2 = s.headerLayout2;
    w.translateNumber = s.translateNumber;
    w.minRecTime = s.minRecTime;
    w.lineDirectIn = s.lineDirectIn;
    w.aonLevel2 = s.aonLevel2;
    w.qualityM = s.qualityM;
    w.rLevelM = s.rLevelM;
    w.wLevelM = s.wLevelM;
    w.voiceRecDirect = s.voiceRecDirect;
    w.voicePlayDirect = s.voicePlayDirect;
    w.introductoryHooters = s.introductoryHooters;
    w.inputLevel = s.inputLevel;
    w.wavFormat = s.wavFormat;
    w.recordAfterDial = s.recordAfterDial;
    w.conference = s.conference;
    w.aondGroup = s.aondGroup;
    w.companyName = s.company;
    // The greeting and the script are taken from element 0, the entry for the plain ring type;
    // elements 1 and up hold the variants.
    w.answRepl = s.answRepl[0];
    w.concludingRepl = s.concludingRepl;
    w.scriptId = s.scriptId[0];
    w.introWavRepl = s.introWavRepl;
    w.introFaxRepl = s.introFaxRepl;
    v34 = s.v34FaxEnabled;
  }

  const int rings = RingsForRingType(ctx);
  w.ringsNow = w.ringsWaiting = w.ringsTollSaver = rings;
  ctx->ringsToAnswer = rings;
  w.ringState = 1;
  w.ringLimit = kRingLimit;
  // A line may have no status record, so its use is guarded here and again below.
  LineRecord* record = ctx->statusRecord;
  if (record) record->callValues[kCallValueRingType] = 0;

  // The speeds found for V.34 hold only while V.34 stays as it was.
  if (v34 != w.v34Used) {
    fax.ModemMaxSendCode = 0;
    fax.ModemMaxRecvCode = 0;
  }
  // This has to follow the comparison above, which needs the value of the previous session. Only
  // the two lowest bits go on to the fax session: 5 gives 1.
  w.v34Used = v34;
  fax.V34Allowed = static_cast<uint32_t>(v34) & 3u;

  fax::InitT30FrameTemplates(fax);
  if (gSessionReset.fax) gSessionReset.fax(ctx);
  if (record) record->faxSessionValue = 0;
  w.modemResetCommand = "ATZ";
  if (gSessionReset.voice) gSessionReset.voice(ctx);
}

void TakeSessionTexts(LineContext* ctx) {
  LineRecord* record = ctx->statusRecord;
  // Without a record the company, the addressee and the cover texts stay as the reset left them,
  // empty.
  if (!record) return;
  TakeText(record->company, ctx->session.company);
  TakeText(record->addressee, ctx->session.addressee);
  SetCoverTexts(ctx);
}

void SetCoverTexts(LineContext* ctx) {
  // The texts are UTF-8: a long one is cut before a whole character.
  auto copy = [](char (&field)[128], const std::string& text) {
    // At most 127 bytes are copied. If byte 127 of a longer text is the second byte of a two-byte
    // letter, the cut moves back to 126 and the letter is dropped whole.
    size_t n = std::min(text.size(), sizeof field - 1);
    while (n > 0 && n < text.size() && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(field, text.data(), n);
    field[n] = 0;
  };
  copy(ctx->faxSession.CoverAddressee, ctx->session.addressee);
  copy(ctx->faxSession.CoverDestination, ctx->session.company);
}

int ResolveDialLocation(LineContext* ctx) {
  // A setting of -1 asks for the current location. Without a currentDialLocation function the
  // result is 0 and the session's location is unchanged.
  int32_t setting = ReadSetting(ctx, [](const LineSettings& s) { return s.lineLocationId; });
  if (setting != -1) {
    ctx->session.dialLocation = setting;
    return 0;
  }
  if (!gModemLayer.currentDialLocation) return 0;
  int32_t location = 0;
  int error = gModemLayer.currentDialLocation(ctx, &location);
  if (error == 0) ctx->session.dialLocation = location;
  return error;
}

int JobCommandMessage(const LineContext* ctx, JobMessage* out) {
  // The message is filled only when an entry is found; on 0 the caller's structure is untouched.
  const JobCommandEntry* entry = FindJobCommand(ctx->commandCode);
  if (!entry) return 0;
  out->message = platform::WM_COMMAND;
  out->wParam = static_cast<uint64_t>(entry->windowCommand);
  out->lParam = JobCommandParam(ctx, *entry);
  return 1;
}

int ResolveVoiceMessage(LineContext* ctx, const std::string& file, const std::string& number, int32_t jobFlags) {
  SessionState& w = ctx->session;
  // Cleared first, so that each return of 0 below leaves no message of an earlier job behind.
  w.voiceMessage.clear();
  // A ".bkx" file is searched as a phonebook and is not played itself; other names are judged
  // directly by AcceptVoiceMessage.
  if (LowerExtension(file) != ".bkx") {
    if (!AcceptVoiceMessage(file, jobFlags)) return 0;
    w.voiceMessage = file;
    return 1;
  }
  TAbonRecord record;
  if (!FindSubscriber(ctx, file, number, &record)) return 0;
  // The subscriber is kept before the message is judged, so voiceAbon is filled even when the
  // record's file is then refused and the result is 0.
  w.voiceAbon = record;
  std::string message = ShortText(record.FilePath, sizeof record.FilePath);
  if (!AcceptVoiceMessage(message, jobFlags)) return 0;
  w.voiceMessage = message;
  return 1;
}

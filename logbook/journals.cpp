#include "logbook/journals.h"

#include <string>

#include "client/common/file_kinds.h"
#include "client/common/main_ini.h"

namespace logbook {

namespace {

bool Has(int32_t mask, int32_t bit) { return (mask & bit) != 0; }

std::string Numbered(const char* key, int k) { return key + std::to_string(k); }

int32_t ResultBit(uint16_t result) {
  switch (result) {
    case kResultOk: return mask::kResultOk;
    case kResultStopped: return mask::kResultStop;
    case kResultBusy: return mask::kResultBusy;
    case kResultNoAnswer: return mask::kResultNoAnswer;
    case kResultDisconnect: return mask::kResultDisconnect;
    default: return mask::kResultOther;
  }
}

}  // namespace

TJournalFilter ReadJournalFilter(int journal, const TViewerMode& mode, double now) {
  TJournalFilter filter;
  const int k = journal - mode.UserJournalBase();
  if (k <= 0) return filter;
  filter.mask = kx::ReadIniInteger("Report", Numbered("UserJournalMask", k), -1);
  const int32_t hours = kx::ReadIniInteger("Report", Numbered("UserJournalHours", k), 24);
  filter.mailbox = kx::ReadIniInteger("Report", Numbered("cUserJournalPBox", k), 0);
  const std::string oldLine = Numbered("UserJournalLine", k);
  if (kx::MainIni && kx::MainIni->ValueExists("Report", oldLine)) {
    const int32_t line = kx::ReadIniInteger("Report", oldLine, 1);
    filter.lineMask = line >= 1 && line <= 32 ? static_cast<int32_t>(1u << (line - 1)) : 0;
    kx::MainIni->DeleteKey("Report", oldLine);
  } else {
    filter.lineMask = kx::ReadIniInteger("Report", Numbered("UserJournalLineEx", k), -1);
  }
  if (Has(filter.mask, mask::kLastHours)) filter.cutOff = now - hours / 24.0;
  return filter;
}

int32_t BuiltInJournalMask(int journal) {
  switch (journal) {
    case kJournalGeneral: return static_cast<int32_t>(0xF00EFFFFu);
    case kJournalIncoming: return static_cast<int32_t>(0xF00EFFFDu);
    case kJournalOutgoing: return static_cast<int32_t>(0xF00EFFFEu);
    case kJournalNew: return 0x0000FD03;
    case kJournalReceived: return 0x3008FFB7;
    case kJournalSent: return 0x3008FFBB;
    default: return 0;
  }
}

bool MaskAdmits(const TLogRecord& record, const TJournalFilter& filter, const TViewerMode& mode,
                TLogBookAccess& access) {
  const int32_t m = filter.mask;
  if (Has(m, mask::kRingTypeFilter) && (m & mask::kRingTypes) != mask::kRingTypes) {
    if (record.RingType < 0 || record.RingType > 4 || !Has(m, 1 << (23 + record.RingType))) return false;
  }
  if (Has(m, mask::kMailbox) && record.UserId != filter.mailbox) return false;
  if (mode.multiLine && Has(m, mask::kLineFilter)) {
    if (record.Line < 1 || record.Line > 32 || !(static_cast<uint32_t>(filter.lineMask) & (1u << (record.Line - 1))))
      return false;
  }
  if (Has(m, mask::kLastHours) && RecordStart(record) < filter.cutOff) return false;
  if (Has(m, mask::kFirstRecordOnly) && (record.Flags & kFlagFurtherRecord)) return false;
  if ((record.Flags & kLogFlagMarkS) && !Has(m, mask::kService)) return false;
  if ((record.Flags & kLogFlagMarkRC) && !Has(m, mask::kRemoteControl)) return false;
  if (!Has(m, (record.Flags2 & kFlag2CallRegistration) ? mask::kCallRegistration : mask::kNotCallRegistration))
    return false;
  const bool outgoing = record.Flags & kLogFlagOutgoing;
  if (!Has(m, outgoing ? mask::kOutgoing : mask::kIncoming)) return false;
  if (!Has(m, (record.Flags & kLogFlagNew) ? mask::kNew : mask::kNotNew)) return false;
  if (!Has(m, (record.Flags & kLogFlagSentFromHere) ? mask::kSentFile : mask::kReceivedFile)) return false;
  const std::string file = RecordFile(record);
  if (file.empty()) {
    if (!Has(m, mask::kNoFile)) return false;
  } else {
    if (!Has(m, kx::IsWaveFile(file) ? mask::kVoiceFile : mask::kFaxFile)) return false;
    if (!Has(m, mask::kMissingFile) && !access.FileExistsCached(file)) return false;
  }
  return Has(m, ResultBit(record.Result));
}

bool JournalAdmits(int journal, const TLogRecord& record, const TJournalFilter& filter, const TViewerMode& mode,
                   TLogBookAccess& access) {
  const int base = mode.UserJournalBase();
  switch (journal) {
    case kJournalGeneral: return true;
    case kJournalIncoming: return !(record.Flags & kLogFlagOutgoing);
    case kJournalOutgoing: return (record.Flags & kLogFlagOutgoing) != 0;
    case kJournalNew: {
      if (!(record.Flags & kLogFlagNew) || (record.Flags & kLogFlagSentFromHere)) return false;
      if (mode.client) return true;
      if (mode.server && record.UserId != 0) return true;
      return access.FileExistsCached(RecordFile(record));
    }
    case kJournalReceived: return !RecordFile(record).empty() && !(record.Flags & kLogFlagSentFromHere);
    case kJournalSent: return !RecordFile(record).empty() && (record.Flags & kLogFlagSentFromHere);
    case kJournalDeleted:
      if (base == 8) return false;
      return (record.Flags & kFlagMarkedDeleted) != 0;
    case 9:
      if (base == 9) return false;
      return MaskAdmits(record, filter, mode, access);
    default: return MaskAdmits(record, filter, mode, access);
  }
}

}  // namespace logbook

#include "logbook/list_items.h"

#include "client/common/file_kinds.h"
#include "client/common/log_texts.h"
#include "client/common/paths.h"
#include "client/common/short_string.h"
#include "logbook/journal_loader.h"
#include "platform/codepage/codepage.h"

namespace logbook {

namespace {

template <size_t N>
std::string Text(const char (&field)[N]) {
  return platform::Cp1251ToUtf8(kx::FieldText(field));
}

}  // namespace

TListItem TListItemFiller::FillListItem(RowCacheEntry& entry, const std::vector<int>& shownIds) {
  TListItem item;
  TLogRecord record;
  if (!access_.ReadLogRecord(record, entry.RecordNumber, true) || record.Serial != entry.Serial) return item;
  if (!entry.FileKnown) {
    FillRowCacheEntry(entry, record, mode_, access_);
    // A new message whose file has gone loses its new mark when it is first shown.
    if ((record.Flags & kLogFlagNew) && !entry.FilePresent && !mode_.client && (!mode_.server || record.UserId == 0)) {
      TLogRecord cleared = record;
      cleared.Flags = static_cast<uint16_t>(cleared.Flags & ~kLogFlagNew);
      if (access_.WriteLogRecord(cleared, entry.RecordNumber)) {
        record = cleared;
        entry.Flags = cleared.Flags;
        if (OwnWrite) OwnWrite();
      }
    }
  }
  const bool noFile = !entry.FilePresent && !entry.FileDeleted;
  item.image = RecordIconIndex(record, noFile);
  item.stateImage = RecordStateIcon(entry, mode_);
  item.texts.reserve(shownIds.size());
  for (int id : shownIds) item.texts.push_back(ColumnText(id, entry, record));
  item.filled = true;
  return item;
}

std::string TListItemFiller::ColumnText(int id, const RowCacheEntry& entry, const TLogRecord& record) {
  const bool voice = IsVoiceRecord(record);
  const bool noFile = !entry.FilePresent && !entry.FileDeleted;
  const std::string file = RecordFile(record);
  switch (id) {
    case colDate: return std::string(DirectionMark(record.Flags & kLogFlagOutgoing)) + " " + kx::LogDateText(record.Start);
    case colTime: return entry.SameSession ? std::string() : kx::LogTimeText(record.Start);
    case colDuration: return kx::LogDurationText(record);
    case colFile:
      if (file.empty()) return {};
      return std::string(DirectionMark(record.Flags & kLogFlagSentFromHere)) + " " +
             (ShowFullPaths ? file : kx::ExtractFileName(file));
    case colPhone: return TrimBlanks(Text(record.Phone));
    case colDestination: return Text(record.Destination);
    case colResult: return results_.ResultText(record.Result);
    case colPages: return PagesText(record, voice, noFile);
    case colSpeed: return voice || record.Speed == 0 ? std::string() : std::to_string(record.Speed);
    case colResolution:
      if (voice) return record.Speed == 0 ? std::string() : std::to_string(record.Speed);
      return kx::ResolutionText(record.Resolution != 0, !noFile);
    case colAttributes: return AttributesText(record, voice, mode_.multiLine);
    case colFaxId: return TrimBlanks(Text(record.RemoteId));
    case colDescription: {
      const bool present = mode_.client ? entry.FilePresent && entry.FileState == kRowFileOwn &&
                                              record.UserId == mode_.OwnUserId()
                                        : entry.FilePresent;
      return DescriptionText(present, record);
    }
    case colAddressee: return Text(record.Addressee);
    case colComment: return platform::Cp1251ToUtf8(kx::ShortStringText(&record.CommentLength, 64));
    case colSender: return TrimBlanks(Text(record.Sender));
    case colUser: return UserNameText(record.UserId, true, mode_, OwnUserName);
    default: return {};
  }
}

}  // namespace logbook

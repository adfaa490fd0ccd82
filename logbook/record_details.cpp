#include "logbook/record_details.h"

#include <cstdio>
#include <cstring>

#include "client/common/lang_unit.h"
#include "client/common/log_texts.h"
#include "client/common/main_ini.h"
#include "client/common/short_string.h"
#include "logbook/log_book_access.h"
#include "logbook/record_texts.h"
#include "platform/codepage/codepage.h"

namespace logbook {

using kx::lsCommon;
using kx::lsLogBook;
using kx::lsMovraFax;
using kx::lsPhoneBook;
using kx::lsServer;

using kx::GetLangConst;

namespace {

template <size_t N>
std::string Text(const char (&field)[N]) {
  return platform::Cp1251ToUtf8(kx::FieldText(field));
}

constexpr uint32_t kFlag2Delivered = 0x08000000;

std::string LineName(int line) {
  return kx::ReadIniString("LineName", std::to_string(line),
                           GetLangConst("Линия", "cLines", lsMovraFax) + " " + std::to_string(line));
}

}  // namespace

std::string SpeedText(const TLogRecord& record, bool voice, bool noFile) {
  if (voice || noFile) return {};
  std::string speed = record.Speed == 0 ? std::string() : std::to_string(record.Speed);
  const bool ecm = record.Protocol & kLogProtocolEcm;
  if (speed.empty()) speed = "-";
  return speed + "/" + (ecm ? GetLangConst("Есть", "cECM", lsLogBook) : GetLangConst("Нет", "cNoECM", lsLogBook));
}

std::string LineQualityText(const TLogRecord& record) {
  if (!(record.Protocol & kLogProtocolEcm)) return {};
  const double good = record.Protocol & ~kLogProtocolEcm;
  const double bad = record.Protocol2;
  if (good == 0) return "100%";
  char text[32];
  std::snprintf(text, sizeof text, "%5.1f%%", 100.0 * (1.0 - bad / (good + bad)));
  return text;
}

TRecordDetails DetailsOf(const TLogRecord& record, bool present, const std::string& description,
                         const TViewerMode& mode, const std::string& userText) {
  TRecordDetails d;
  const bool voice = IsVoiceRecord(record);
  const std::string file = RecordFile(record);
  const bool noFile = file.empty();
  d.incoming = !(record.Flags & kLogFlagOutgoing);
  if (d.incoming) {
    d.toCaption = GetLangConst("Звонил", "caplbFor2", lsLogBook) + ":";
    d.forCaption = GetLangConst("Организация", "cCompany", lsCommon) + ":";
    d.to = Text(record.Addressee);
    d.forText = Text(record.Destination);
  } else {
    d.toCaption = GetLangConst("Куда", "cTo", lsCommon) + ":";
    d.forCaption = GetLangConst("Кому", "cAttn", lsCommon) + ":";
    d.to = Text(record.Destination);
    d.forText = Text(record.Addressee);
  }
  d.phone = Text(record.Phone);
  d.fileName = file;
  d.description = description;
  (void)present;
  d.comment = platform::Cp1251ToUtf8(std::string(record.Comment, std::min<size_t>(record.CommentLength, sizeof record.Comment)));
  d.speed = SpeedText(record, voice, noFile);
  d.csi = Text(record.RemoteId);
  if (voice) {
    d.pageTimeCaption = GetLangConst("Длительность записи", "cRecTime", lsCommon) + ":";
    d.qualityCaption = GetLangConst("Частота", "cFreq", lsCommon) + ":";
  } else {
    d.pageTimeCaption = GetLangConst("Число страниц", "capcbPage", lsLogBook) + ":";
    d.qualityCaption = GetLangConst("Разрешение", "cQuality", lsMovraFax) + ":";
  }
  if (!noFile) {
    if (voice) {
      const int tenths = record.Pages;
      d.pageTime = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " +
                   GetLangConst("с", "cSec", lsCommon);
      d.quality = std::to_string(record.Speed);
    } else {
      d.pageTime = (record.Flags & kLogFlagOutgoing) ? std::to_string(record.Pages2) + "/" + std::to_string(record.Pages)
                                                     : std::to_string(record.Pages);
      d.quality = kx::ResolutionText(record.Resolution != 0, true);
    }
  }
  const std::string date = kx::LogDateText(record.Start);
  if (!date.empty()) {
    d.date = date + " (" + kx::LogTimeText(record.Start) + ")";
    d.entryId = std::to_string(record.Serial);
    d.duration = kx::LogDurationText(record);
    d.lineQuality = LineQualityText(record);
    d.ringLine = RingTypeText(record.RingType);
    if (mode.multiLine) d.ringLine = (record.Line == 0 ? std::string("-") : LineName(record.Line)) + "/" + d.ringLine;
    d.user = mode.Network() ? userText : std::to_string(record.UserId);
  }
  d.showUser = mode.Network() || record.UserId != 0;
  return d;
}

bool DetailsFileDeleted(const RowCacheEntry& row, const TLogRecord& record, const TViewerMode& mode) {
  if (mode.client) return !row.FilePresent && (record.UserId == mode.OwnUserId() || record.UserId == 0);
  if (mode.server) return row.FileDeleted && (record.UserId == 0 || (record.Flags & kLogFlagSentFromHere));
  return row.FileDeleted != 0;
}

std::vector<TStateIcon> StateIcons(const TLogRecord& record, const RowCacheEntry& row, bool fileDeleted,
                                   bool notYetTaken) {
  (void)row;
  std::vector<TStateIcon> icons;
  auto add = [&](bool holds, int state, std::string hint) {
    if (holds) icons.push_back({state, std::move(hint)});
  };
  const uint16_t f = record.Flags;
  const uint32_t f2 = record.Flags2;
  const bool delivered = f2 & kFlag2Delivered;
  add(fileDeleted, 1, GetLangConst("Удален", "cGrdel", lsPhoneBook));
  add(f & 0x8000, 6, GetLangConst("Удаленные записи", "cJName7", lsServer));
  add(notYetTaken, 10, GetLangConst("Сообщение еще не получено", "cStateNotTaken", lsLogBook));
  add(f & kLogFlagNew, 0, GetLangConst("Новое сообщение", "cNewMessage", lsLogBook));
  add(f & kLogFlagMarkRC, 4, GetLangConst("Дистанционное управление", "cStRemControl", lsMovraFax));
  add(f & kLogFlagMarkS, 2, GetLangConst("Служебные файлы", "cPageFol1", lsMovraFax));
  add(f2 & 0x02000000, 7, GetLangConst("Регистрация звонков", "cPageSnoop", lsMovraFax));
  add(f & 0x0100, 3, GetLangConst("Запись с линии в ручном режиме", "cStateLocalRec", lsLogBook));
  add(f2 & 0x00010000, 8,
      GetLangConst("Перенаправление принятого сообщения на другой телефонный номер", "cStateFwd", lsLogBook));
  add(f2 & 0x00000002, 9, GetLangConst("Переложенное сообщение", "cStateCopied", lsLogBook));
  if (f2 & 0x00100000)
    icons.push_back(delivered ? TStateIcon{102, GetLangConst("Уведомление о принятом сообщении передано по электронной почте",
                                                             "cMailDelivered", lsLogBook)}
                              : TStateIcon{104, GetLangConst("Уведомление о принятом сообщении подготовлено к отправке по электронной почте", "cMail", lsLogBook)});
  if (f2 & 0x00040000)
    icons.push_back(delivered ? TStateIcon{103, GetLangConst("Принятое сообщении передано по электронной почте",
                                                             "cMailWAttachDelivered", lsLogBook)}
                              : TStateIcon{105, std::string()});
  if (f2 & 0x00020000)
    icons.push_back(delivered ? TStateIcon{106, GetLangConst("Принятое сообщение перенаправлено на другой телефонный номер",
                                                             "cFwdDelivered", lsLogBook)}
                              : TStateIcon{107, GetLangConst("Cформировано задание в расписании для перенаправления сообщения на другой телефонный номер", "cFwdCreated", lsLogBook)});
  if (icons.size() > 10) icons.resize(10);
  return icons;
}

}  // namespace logbook

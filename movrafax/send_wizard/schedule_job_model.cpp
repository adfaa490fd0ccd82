/*
 * Turns delivery options and recipients into fixed-size schedule records. BookRecipients reads a
 * phone book into addresses, and MakeScheduleJob joins one address with the choice shared by the
 * whole job, storing text as CP1251 and clamping most numbers to the range their field allows. The
 * date, time and priority rules depend on their arguments alone, while TakeDefaultJobLimits copies
 * from the global Settings. It has to run before MakeScheduleJob, or the attempt and failure
 * limits stay at 0.
 */
#include "movrafax/send_wizard/schedule_job_model.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "client/common/short_string.h"
#include "movrafax/phone_numbers.h"
#include "movrafax/program_settings.h"
#include "shared_records/book_records.h"
#include "platform/codepage/codepage.h"

namespace movrafax {

namespace {

constexpr uint32_t kFlagHeaderOff = 1u << 20;
constexpr uint32_t kFlagHeaderAbove3 = 1u << 17;
constexpr uint32_t kFlagRotate = 1u << 21;
constexpr uint32_t kFlagReplaceGreeting = 1u << 29;

// Milliseconds are dropped. MakeScheduleJob calls this only for a limit that is switched on, so
// the other one keeps all-zero fields.
ScheduleTime TimeOf(const QDateTime& moment) {
  const QDate d = moment.date();
  const QTime t = moment.time();
  return {static_cast<uint16_t>(d.year()), static_cast<uint16_t>(d.month()), static_cast<uint16_t>(d.day()),
          static_cast<uint16_t>(t.hour()), static_cast<uint16_t>(t.minute()), static_cast<uint16_t>(t.second())};
}

// Taking the array by reference lets N be deduced, so the field's own size goes along with it.
template <size_t N>
void SetText(char (&field)[N], const std::string& utf8) {
  kx::SetFieldText(field, platform::Utf8ToCp1251(utf8));
}

}  // namespace

std::vector<TScheduleAddress> BookRecipients(const std::string& path, bool withoutHeader, bool byPhone, bool fallback,
                                             std::string* error) {
  std::vector<TScheduleAddress> recipients;
  std::ifstream book(path, std::ios::binary);
  if (!book) {
    if (error) *error = path + ": " + std::strerror(errno);
    return recipients;
  }
  const auto text = [](const uint8_t* field, size_t size) { return platform::Cp1251ToUtf8(kx::ShortStringText(field, size)); };
  TAbonRecord record{};
  // Each pass overwrites the same record. A partial record at the end of the file fails the read
  // and ends the loop without being used.
  for (int64_t index = 0; book.read(reinterpret_cast<char*>(&record), sizeof record); ++index) {
    if (index == 0 && !withoutHeader) continue;
    const std::string fax = text(record.Fax, sizeof record.Fax), phone = text(record.Phone, sizeof record.Phone);
    std::string number = byPhone ? phone : fax;
    // With byPhone off, an empty fax and a phone of 555123, the fallback makes 555123 the number.
    if (number.empty() && fallback) number = byPhone ? fax : phone;
    // Tested before formatting, so an entry holding only a country or area code does not count as
    // having a number.
    if (number.empty()) continue;
    TScheduleAddress address;
    address.dialNumber =
        WT_FormatPhone(text(record.CountryCode, sizeof record.CountryCode), text(record.AreaCode, sizeof record.AreaCode), number);
    address.company = text(record.Company, sizeof record.Company);
    address.bookGraph = std::max<int>(0, record.TimeTableGraph);
    // A stored priority of 0 counts as unset and becomes 8, the same default as the choice's
    // startPriority.
    address.bookPriority = record.Priority == 0 ? 8 : record.Priority;
    address.addressee = text(record.FirstName, sizeof record.FirstName);
    const std::string last = text(record.LastName, sizeof record.LastName);
    if (!last.empty()) address.addressee += (address.addressee.empty() ? "" : " ") + last;
    recipients.push_back(std::move(address));
  }
  return recipients;
}

QDate EarliestDateRule(QDate date, QDate today) { return date < today ? today : date; }

QDate LatestDateRule(QDate earliest, QDate latest) { return latest < earliest ? earliest.addDays(1) : latest; }

QTime LatestTimeRule(QDate earliestDate, QTime earliest, QDate latestDate, QTime latest) {
  return earliestDate == latestDate && latest < earliest ? earliest.addSecs(3600) : latest;
}

// Lowers the two values but never raises them: a start of 5 turns a minimum of 8 into 5 and leaves
// a step of 1 alone.
void PriorityBounds(int start, int& minimum, int& step) {
  minimum = std::min(minimum, start);
  step = std::min(step, start);
}

void TakeDefaultJobLimits(TScheduleChoice& choice) {
  choice.mostAttempts = Settings.RepeatCount;
  choice.secondsBetweenAttempts = Settings.RetryInterval;
  // In the order of the schedule's failure counters.
  choice.failureLimits = {Settings.NEr15, Settings.NEr16, Settings.NEr18, Settings.NEr20,
                          Settings.NErXX, Settings.NEr66, Settings.NEr76};
}

bool WindowNeverOpens(const TScheduleChoice& choice) {
  return choice.earliestOn && choice.latestOn && choice.latest <= choice.earliest;
}

void MakeScheduleJob(const TScheduleChoice& choice, const TScheduleAddress& address, ScheduleJob& job,
                     ScheduleJobDetail& detail) {
  // Both records are cleared first because the options that are off are simply not written below
  // and must read as zero.
  std::memset(&job, 0, sizeof job);
  std::memset(&detail, 0, sizeof detail);
  if (choice.earliestOn) job.startTime = TimeOf(choice.earliest);
  if (choice.latestOn) job.expiryTime = TimeOf(choice.latest);
  // kBookTimeTable is a marker, not a graph number, so it is replaced by the address's own graph
  // before the value is narrowed to 16 bits.
  job.timeTable = static_cast<int16_t>(choice.timeTable == kBookTimeTable ? address.bookGraph : choice.timeTable);
  const int priority = choice.bookPriority ? address.bookPriority : choice.startPriority;
  job.priority = job.initialPriority = static_cast<int8_t>(std::clamp(priority, 0, kPriorityMax));
  job.flags = SCHEDULE_TIMED | (address.headerOff ? kFlagHeaderOff : 0) | (address.headerAbove3 ? kFlagHeaderAbove3 : 0) |
              (address.rotate ? kFlagRotate : 0) | (choice.replaceGreeting ? kFlagReplaceGreeting : 0);
  job.lineMask = choice.lines;
  SetText(detail.document, address.document);
  SetText(detail.description, address.description);
  SetText(detail.dialNumber, address.dialNumber);
  SetText(detail.company, address.company);
  SetText(detail.addressee, address.addressee);
  detail.firstPage = static_cast<uint16_t>(std::max(1, address.firstPage));
  detail.lastPage = static_cast<uint16_t>(std::max(0, address.lastPage));
  // The interval is kept in minutes: 2 hours and 30 minutes give 150.
  if (choice.repeat) detail.minutesBetweenRepetitions = static_cast<uint16_t>(choice.hours * 60 + choice.minutes);
  detail.priorityStep = static_cast<uint8_t>(std::clamp(choice.priorityStep, 0, kPriorityMax));
  detail.lowestPriority = static_cast<int8_t>(std::clamp(choice.minPriority, 0, kPriorityMax));
  if (choice.recordAnswer) detail.voiceSeconds = static_cast<uint16_t>(std::max(0, choice.answerSeconds));
  // Keeps a value from wrapping when narrowed to 16 bits: 70000 becomes 65535, and -1 becomes 0,
  // which sets no limit.
  const auto count = [](int value) { return static_cast<uint16_t>(std::clamp(value, 0, 0xFFFF)); };
  detail.mostAttempts = count(choice.mostAttempts);
  detail.secondsBetweenAttempts = count(choice.secondsBetweenAttempts);
  for (size_t c = 0; c < choice.failureLimits.size(); ++c) detail.failureLimits[c] = count(choice.failureLimits[c]);
  // The record counts all deliveries, the choice only the further ones: 3 repeats give 4, and a
  // job without repetition gives 1.
  detail.repetitions = static_cast<uint16_t>(choice.repeat ? std::clamp(choice.repeats, 1, 999) + 1 : 1);
}

}  // namespace movrafax

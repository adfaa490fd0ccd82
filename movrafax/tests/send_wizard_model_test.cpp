// What the send wizard decides without its window: recent files and recipients, the label
// texts, the side panel's steps, and the cover-page block another process reads.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "client/common/main_ini.h"
#include "movrafax/send_wizard/cover_page_mapping.h"
#include "movrafax/send_wizard/schedule_job_model.h"
#include "movrafax/send_wizard/send_wizard_model.h"
#include "movrafax/tests/settings_fixture.h"
#include "platform/testing/test_env.h"

namespace movrafax {
namespace {

// Exercises the wizard's decisions as plain functions and small models, with no window opened. The
// history tests load, change and store lists, the step tests turn a panel input into counts and
// pictures, and the schedule tests pass the user's choices through date, time and priority rules
// into the job records. The fixture supplies ini settings and real files, which matter because
// loading the recent files skips missing ones. The cover-page test needs a second process, since
// its block is shared memory found by name.
class WizardModel : public testing::SettingsFixture {
 protected:
  // The same n gives the same path and rewrites the file, so tests can call this again to name an
  // earlier document. It also recreates a file that was deleted.
  std::string File(int n) {
    const std::string path = folder_.path() + "doc" + std::to_string(n) + ".tif";
    std::ofstream(path) << n;
    return path;
  }
};

// Entry 0 is the fixed "Нет" line, so a new file lands at index 1 and a full list has 11 entries:
// that line and ten files.
TEST_F(WizardModel, AnEleventhRecentFileDropsTheOldestAndAListedOneMovesToTheTop) {
  TRecentFiles files;
  int index = -1;
  files.Load("Нет", "OldFile", index);
  EXPECT_EQ(files.paths(), std::vector<std::string>{"Нет"});
  for (int n = 1; n <= 11; ++n) EXPECT_EQ(files.Add(File(n)), 1);
  ASSERT_EQ(files.size(), 11u);
  EXPECT_EQ(files.paths()[1], File(11));
  EXPECT_EQ(files.paths()[10], File(2)) << "the first one dropped";
  // The order is now 5, 11, 10, 9, 8, 7, 6, 4, 3, 2, and Save writes it as OldFile1 to OldFile10.
  files.Add(File(5));
  EXPECT_EQ(files.paths()[1], File(5));
  EXPECT_EQ(files.paths()[2], File(11));
  EXPECT_EQ(files.size(), 11u) << "not listed twice";

  files.Save("OldFile", 1);
  EXPECT_EQ(kx::ReadIniString("History", "OldFile1", ""), File(5));
  EXPECT_EQ(kx::ReadIniInteger("History", "OldFileIndex", -1), 1);
  // The stored keys now read 5, 11 (deleted), 10, 5 (repeat), 8, empty. Loading keeps 5, 10 and 8
  // and stops at key 6, so the files stored after it are not reached.
  std::filesystem::remove(File(11));
  kx::WriteIniStringIfChanged("History", "OldFile4", File(5));
  kx::WriteIniStringIfChanged("History", "OldFile6", "");
  TRecentFiles again;
  again.Load("Нет", "OldFile", index);
  EXPECT_EQ(again.paths(), (std::vector<std::string>{"Нет", File(5), File(10), File(8)}))
      << "missing files and repeats are skipped; the list ends at the first empty key";
}

TEST_F(WizardModel, RecentRecipientsKeepTenAndTheTopIsNotRepeated) {
  TRecentRecipients recent;
  // Stored entries are number, company and addressee joined by "$". "$Co$" therefore has no number
  // and "555$$Ivan" no company, and such gaps load as "-".
  recent.Load({"$Co$", "555$$Ivan", "777$Firm$Anna"});
  ASSERT_EQ(recent.entries().size(), 3u);
  EXPECT_EQ(recent.entries()[0].number, "-");
  EXPECT_EQ(recent.entries()[1].company, "-") << "an empty company comes back as \"-\"";
  EXPECT_EQ(recent.entries()[2].addressee, "Anna");

  // A recipient with nothing filled in is ignored and does not become a blank entry.
  recent.Add({"", "", ""});
  EXPECT_EQ(recent.entries().size(), 3u);
  recent.Add({"777", "firm", "anna"});
  EXPECT_EQ(recent.entries()[0].number, "777") << "the same recipient, any case, moves to the top";
  EXPECT_EQ(recent.entries().size(), 3u);
  const auto before = recent.Store();
  recent.Add({"777", "Firm", "Anna"});
  EXPECT_EQ(recent.Store(), before) << "re-entering the top recipient changes nothing";

  // Ten new recipients push out the three older ones. The newest, 109, is on top and 100 is last
  // at index 9, which Select then moves to the top.
  for (int n = 0; n < 10; ++n) recent.Add({std::to_string(100 + n), "C", "A"});
  ASSERT_EQ(recent.entries().size(), 10u);
  EXPECT_EQ(recent.entries()[0].number, "109");
  EXPECT_EQ(recent.Store()[0], "109$C$A");
  recent.Select(9);
  EXPECT_EQ(recent.entries()[0].number, "100");
}

TEST_F(WizardModel, PageAndSizeLabels) {
  // The third argument is shown in brackets unless it is zero. The fourth is in thousandths of the
  // unit: 1250 gives 1.25, while 40 is left out of the label.
  EXPECT_EQ(PageLabelText(1, 5, 0, 40, "с"), "1/5");
  EXPECT_EQ(PageLabelText(3, 5, 2, 0, "с"), "3/5 [2]");
  EXPECT_EQ(PageLabelText(2, 2, 0, 1250, "с"), "2/2  (1.25 с)");
  EXPECT_EQ(FileSizeText(0), "");
  // 1047552 is 1023 * 1024, still shown in kB; one more kB reaches 1048576 and switches the label
  // to MB.
  EXPECT_EQ(FileSizeText(1047552), "1023 kB");
  EXPECT_EQ(FileSizeText(1048576), "1 MB");
  EXPECT_EQ(FileSizeText(1536 * 1024), "1.5 MB");
  EXPECT_TRUE(IsDialNumber("5551234"));
  // A lone tone or pulse letter is not a number, whatever its case and with blanks around it.
  EXPECT_FALSE(IsDialNumber("t"));
  EXPECT_FALSE(IsDialNumber(" P "));
  EXPECT_FALSE(IsDialNumber(""));
}

TEST_F(WizardModel, TheSidePanelCountsTheStepsOfTheChosenAction) {
  TStepPanelInput schedule;
  schedule.numberEmpty = false;
  // Without a chosen action the count follows expectedAction; once action is set, as with
  // waSchedule below, it decides the count itself.
  schedule.expectedAction = waNone;
  EXPECT_EQ(GetStepCount(schedule), 5) << "no action will be pressed: the schedule's road";
  TStepPanelInput expected;
  EXPECT_EQ(GetStepCount(expected), 3) << "the action the action sheet will press";
  schedule.action = waSchedule;
  EXPECT_EQ(GetStepCount(schedule), 5);
  const TStepPanelState address = StepPanelFor(wsAddrSheet, schedule);
  EXPECT_EQ(address.step, 4);
  // Steps before the current one are ready, the current one is drawn by its state, and later ones
  // are still to come. With a count of 3, the last two of the five places stay empty.
  EXPECT_EQ(StepPictures(address.step, 5, address.state),
            (std::array<TStepPicture, 5>{spReady, spReady, spReady, spPartlyReady, spToCome}));
  TStepPanelInput send;
  send.action = waAutoTrans;
  EXPECT_EQ(GetStepCount(send), 3);
  EXPECT_EQ(StepPanelFor(wsAddrSheet, send).step, 3);
  EXPECT_EQ(StepPictures(3, 3, 0), (std::array<TStepPicture, 5>{spReady, spReady, spNotReady, spNone, spNone}));
  // The send window has a single step, whose state goes from 1 with only the document present to 2
  // once the number is given too.
  send.sendWindowActive = true;
  send.fileExists = true;
  EXPECT_EQ(GetStepCount(send), 1);
  EXPECT_EQ(StepPanelFor(wsExpressSheet, send).state, 1);
  send.numberEmpty = false;
  EXPECT_EQ(StepPanelFor(wsExpressSheet, send).state, 2);
  EXPECT_EQ(ActionOfLastSendMode(2), waAutoTrans);
  // A stored mode that matches no action gives waNone.
  EXPECT_EQ(ActionOfLastSendMode(7), waNone);
  EXPECT_EQ(LastSendModeOf(waEMail), 5);
  EXPECT_FALSE(IsStoredResult(swrCancelled));
  EXPECT_FALSE(IsStoredResult(swrPrint));
  EXPECT_TRUE(IsStoredResult(swrAutoSend));
}

TEST(CoverPageBlock, AnotherProcessReadsTheValuesOfTheDocumentNamedInTheBlock) {
  platform::testing::IsolatedObjects objects;
  TCoverPageBlock block;
  ASSERT_TRUE(block.Open());
  const std::string document = "/home/u/Факсы/Счёт.tif";
  // The 300-character destination is cut to 128 in the block. The page count is packed: the low
  // word of 0x30005 is 5, which the child checks with a mask.
  block.Fill(document, {"Иван Петров", std::string(300, 'd'), "Movra", "+7 812 5550000"}, 0x30005, "5551234");
  // The child would inherit the parent's mapping, so it opens the block by name to take the path
  // an unrelated process would. The parent keeps its block open until the child has ended.
  const pid_t child = fork();
  if (child == 0) {
    platform::SharedMemory reader;
    if (!reader.Open(kCoverPageMappingName)) _exit(2);
    const auto* seen = static_cast<const TCoverPageMapping*>(reader.data());
    // The document path matches in spite of the different letter case, and a different path must
    // not match. The addressee is compared as Windows-1251 bytes.
    const bool ok = CoverMappingIsFor(*seen, "/HOME/U/Факсы/Счёт.tif") && !CoverMappingIsFor(*seen, "/home/u/x.tif") &&
                    std::string(seen->addressee) == "\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2" &&
                    std::string(seen->destination).size() == 128 && (seen->pageCount & 0xFFFF) == 5 &&
                    std::string(seen->remoteFaxNumber) == "5551234" && seen->time.year >= 2024;
    // A failed expectation in the child would not reach the parent's test result, so the outcome
    // travels in the exit code: 0 for a match, 1 for wrong values, 2 for a block that did not
    // open. _exit skips the destructors and exit handlers copied from the parent.
    _exit(ok ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  // A second opener (the log book viewer's block) is taken over, never refused.
  TCoverPageBlock second;
  EXPECT_TRUE(second.Open());
  EXPECT_EQ(second.view()->documentPath[0], 0) << "zeroed for this run";
  // Both openers close before the name is checked, since either could keep the block in use.
  block.Close();
  second.Close();
  EXPECT_FALSE(platform::SharedMemoryInUse(kCoverPageMappingName)) << "gone once the wizard closed";
}

TEST(ScheduleSheetRules, DatesTimesAndPrioritiesKeepTheJobPossible) {
  // The rules take today as an argument, so a fixed date keeps the results independent of the
  // clock.
  const QDate today(2026, 12, 18);
  EXPECT_EQ(EarliestDateRule(today.addDays(-1), today), today) << "yesterday becomes today";
  EXPECT_EQ(EarliestDateRule(today.addDays(3), today), today.addDays(3));
  // A latest date before the earliest becomes the day after the earliest; an equal date is left
  // alone.
  EXPECT_EQ(LatestDateRule(today.addDays(2), today), today.addDays(3)) << "the latest follows the earliest";
  EXPECT_EQ(LatestDateRule(today, today), today);
  struct Time {
    QTime earliest, latest, result;
  } times[] = {
      {QTime(23, 30), QTime(10, 0), QTime(0, 30)},  // the date stays: a window that never opens
      {QTime(9, 0), QTime(8, 0), QTime(10, 0)},
      {QTime(9, 0), QTime(12, 0), QTime(12, 0)},
  };
  // On one day, a latest time before the earliest becomes the earliest plus an hour: 9:00 gives
  // 10:00. 23:30 wraps to 0:30 because only the time is returned.
  for (const Time& t : times) EXPECT_EQ(LatestTimeRule(today, t.earliest, today, t.latest), t.result);
  EXPECT_EQ(LatestTimeRule(today, QTime(23, 30), today.addDays(1), QTime(10, 0)), QTime(10, 0)) << "another day";
  struct Priority {
    int start, minimum, step, minimumAfter, stepAfter;
  } priorities[] = {{3, 5, 4, 3, 3}, {8, 5, 1, 5, 1}, {0, 16, 16, 0, 0}};
  for (const Priority& p : priorities) {
    int minimum = p.minimum, step = p.step;
    // Minimum and step are changed in place and capped by the start priority: with start 3,
    // minimum 5 and step 4 both become 3.
    PriorityBounds(p.start, minimum, step);
    EXPECT_EQ(minimum, p.minimumAfter) << p.start;
    EXPECT_EQ(step, p.stepAfter) << p.start;
  }
  TScheduleChoice choice;
  choice.earliestOn = choice.latestOn = true;
  choice.earliest = QDateTime(today, QTime(23, 30));
  choice.latest = QDateTime(today, QTime(0, 30));
  EXPECT_TRUE(WindowNeverOpens(choice));
  // Equal limits count as a window that never opens; one minute between them is enough.
  choice.latest = choice.earliest;
  EXPECT_TRUE(WindowNeverOpens(choice));
  choice.latest = choice.earliest.addSecs(60);
  EXPECT_FALSE(WindowNeverOpens(choice));
  choice.earliestOn = false;
  choice.latest = choice.earliest.addSecs(-60);
  EXPECT_FALSE(WindowNeverOpens(choice)) << "one limit alone always opens";
}

TEST(ScheduleSheetRules, TheJobCarriesTheSheetsChoices) {
  TScheduleChoice choice;
  choice.earliestOn = true;
  choice.earliest = QDateTime(QDate(2026, 12, 17), QTime(8, 5, 9));
  choice.repeat = true;
  choice.repeats = 2;
  choice.hours = 1;
  choice.minutes = 30;
  choice.startPriority = 3;
  choice.minPriority = 2;
  choice.priorityStep = 1;
  choice.recordAnswer = true;
  choice.answerSeconds = 40;
  TScheduleAddress address;
  address.document = "/data/Out/fax.tif";
  address.dialNumber = "5551234";
  address.company = "Мовра";
  address.headerOff = true;
  // One pair of records serves all three calls, so the later calls also show that values from an
  // earlier job do not linger.
  ScheduleJob job;
  ScheduleJobDetail detail;
  MakeScheduleJob(choice, address, job, detail);
  EXPECT_EQ(job.startTime.year, 2026);
  EXPECT_EQ(job.startTime.day, 17);
  EXPECT_EQ(job.startTime.minute, 5);
  EXPECT_EQ(job.startTime.second, 9);
  EXPECT_EQ(job.expiryTime.year, 0) << "an unticked limit stays zero";
  EXPECT_EQ(job.priority, 3);
  EXPECT_EQ(job.initialPriority, 3);
  // With no lines chosen the mask has all bits set; the later choice 0x5 is passed through as bits
  // 0 and 2.
  EXPECT_EQ(job.lineMask, -1);
  EXPECT_TRUE(job.flags & (1u << 20)) << "no header line";
  EXPECT_EQ(detail.repetitions, 3) << "repeats + 1";
  // 1 hour and 30 minutes are stored together as 90 minutes.
  EXPECT_EQ(detail.minutesBetweenRepetitions, 90);
  EXPECT_EQ(detail.priorityStep, 1);
  EXPECT_EQ(detail.lowestPriority, 2);
  EXPECT_EQ(detail.voiceSeconds, 40);
  EXPECT_STREQ(detail.document, "/data/Out/fax.tif");
  EXPECT_STREQ(detail.dialNumber, "5551234");
  EXPECT_STREQ(detail.company, "\xCC\xEE\xE2\xF0\xE0") << "Windows-1251";
  // The repeat counts, hours and answer seconds stay filled in the choice, so the ticks alone must
  // turn them off: one repetition, no interval, no recording.
  choice.repeat = choice.recordAnswer = false;
  MakeScheduleJob(choice, address, job, detail);
  EXPECT_EQ(detail.repetitions, 1);
  EXPECT_EQ(detail.minutesBetweenRepetitions, 0);
  EXPECT_EQ(detail.voiceSeconds, 0);
  EXPECT_EQ(detail.mostAttempts, 0) << "no limits asked for";
  EXPECT_FALSE(job.flags & SCHEDULE_INTRODUCTION);
  // The phonebook's file instead of the greeting; the lines and the limits as given.
  choice.replaceGreeting = true;
  choice.lines = 0x5;
  // 70000 does not fit a 16-bit field and would wrap to 4464, so it is held at 65535.
  choice.mostAttempts = 70000;
  choice.secondsBetweenAttempts = 30;
  // Seven different values show that each failure class keeps its own place in the record.
  choice.failureLimits = {1, 2, 3, 4, 5, 6, 7};
  MakeScheduleJob(choice, address, job, detail);
  EXPECT_TRUE(job.flags & SCHEDULE_INTRODUCTION);
  EXPECT_EQ(job.lineMask, 0x5);
  EXPECT_EQ(detail.mostAttempts, 0xFFFF) << "kept within its field";
  EXPECT_EQ(detail.secondsBetweenAttempts, 30);
  for (int c = 0; c < SCHEDULE_FAILURE_CLASSES; ++c) EXPECT_EQ(detail.failureLimits[c], c + 1);
}

}  // namespace
}  // namespace movrafax

// The log book viewer's record layer on log books written by kxlib's writer: the ring walked both
// ways (a wrapped ring of 5 after 8 sessions), the journals' predicate, the rows' shading, the
// selection found again by serial, the file state of a row and the remembered missing folders.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "client/common/date_time.h"
#include "client/common/record_file.h"
#include "logbook/journal_loader.h"
#include "logbook/journals.h"
#include "logbook/tests/logbook_fixture.h"

namespace logbook {
namespace {

using namespace testing;

// Sessions are written through TSuiteFolder, loaded again with LoadJournal, and the rows are
// compared by serial, shade and position. A new log book numbers its records from 1, so session n
// has serial n, and the expected lists rely on that. Later tests call the journal predicates, the
// row filling and TLogBookAccess directly on single records. The shared access_ points at the
// private log book and mode_ keeps its defaults; tests of server, client or several lines build a
// TViewerMode of their own.
class RecordLayer : public ::testing::Test, public TSuiteFolder {
 protected:
  // The TSuiteFolder base is complete before this body runs, so the path is known here, although
  // the log book itself does not exist until a test writes it.
  RecordLayer() { access_.LogPath = LogBook(); }

  // The request is a copy: journal and order are set here, while the caller's other fields, such
  // as the previous rows or the serial to keep, pass through.
  TLoadResult LoadGeneral(bool newestFirst, TLoadRequest request = {}) {
    request.journal = kJournalGeneral;
    request.newestFirst = newestFirst;
    return LoadJournal(access_, mode_, request);
  }
  std::vector<int32_t> RowSerials(const TLoadResult& result) {
    std::vector<int32_t> serials;
    for (const RowCacheEntry& row : result.rows) serials.push_back(row.Serial);
    return serials;
  }
  std::vector<TSession> Sessions(int n) {
    std::vector<TSession> sessions;
    // Session i starts at minute i, so the sessions differ in start time. MakeRecord takes the
    // minute modulo 60, so starts repeat from n = 60 on.
    for (int i = 1; i <= n; ++i) sessions.push_back({"s" + std::to_string(i), 0, 0, "", i});
    return sessions;
  }

  // Remembers missing folders for as long as it lives, which is one test.
  TLogBookAccess access_;
  TViewerMode mode_;
};

TEST_F(RecordLayer, AWrappedRingIsListedOldestFirstAndNewestFirst) {
  Write(Sessions(8), 5);
  // Slots 1-3 hold sessions 6-8, slots 4 and 5 sessions 4 and 5; the oldest slot is 4.
  ASSERT_EQ(FileSerials(), (std::vector<int32_t>{6, 7, 8, 4, 5}));
  ASSERT_EQ(ReadBack().header.NextSlot, 4);
  const TLoadResult oldest = LoadGeneral(false);
  EXPECT_TRUE(oldest.readable);
  // Counts the header as a record: five sessions and the header make 6.
  EXPECT_EQ(oldest.recordCount, 6);
  EXPECT_EQ(RowSerials(oldest), (std::vector<int32_t>{4, 5, 6, 7, 8}));
  // RecordNumber is the slot in the file, not the serial or the row: serial 4 lies in slot 4, and
  // below the newest, serial 8, lies in slot 3.
  EXPECT_EQ(oldest.rows[0].RecordNumber, 4);
  const TLoadResult newest = LoadGeneral(true);
  EXPECT_EQ(RowSerials(newest), (std::vector<int32_t>{8, 7, 6, 5, 4}));
  EXPECT_EQ(newest.rows[0].RecordNumber, 3);
}

// A reload after the engine appended records reads those alone and keeps the rows read before;
// whatever else changed the file (a record rewritten in place, the file replaced) has it read
// whole. Either way the rows are those a first load of the file gives.
TEST_F(RecordLayer, AReloadReadsOnlyTheAppendedRecordsAndOtherwiseTheWholeFile) {
  struct Case {
    const char* name;
    int32_t limit;
    bool newestFirst;
    // Runs between the first load and the reload.
    std::function<void()> change;
    int64_t recordsRead;  // -1: all of them
  };
  // Declared outside the cases because appendTwo reads it by reference when it runs. It must equal
  // the limit the book was first written with, or the ring would go on with another size.
  int32_t limit = 0;
  // After six sessions these get serials 7 and 8. In the ring of 6 they overwrite slots 1 and 2,
  // so the rows become 3 to 8 and the two oldest must go from the kept rows.
  const auto appendTwo = [&] { Write({{"new1", 0, 0, "", 50}, {"new2", kLogFlagOutgoing, 0, "", 51}}, limit); };
  const auto markInPlace = [&] {
    auto lock = kx::LockLogBook(false);
    kx::TRecordFile file(kLogRecordSize);
    // A failed ASSERT in this lambda leaves the lambda alone; the test itself goes on.
    ASSERT_TRUE(file.Open(LogBook(), kx::TRecordFile::Mode::ReadWrite));
    TLogRecord record;
    // Record 0 is the header, so record 2 is the second session.
    ASSERT_TRUE(file.Read(2, &record));
    record.Flags |= kLogFlagNew;
    // The header and the serials stay as they were, so neither shows that a row read before is out
    // of date.
    ASSERT_TRUE(file.Write(2, &record));
  };
  const auto replace = [&] {
    kx::TLogBookImage image = ReadBack();
    // The phones change while header and serials are put back the same, so rows kept from the
    // first load would be wrong although the numbering still fits.
    for (TLogRecord& record : image.records) kx::SetFieldText(record.Phone, "other");
    auto lock = kx::LockLogBook(false);
    ASSERT_TRUE(kx::ReplaceFileAtomically(LogBook(), kx::LogBookBytes(image.header, image.records)));
  };
  const auto appendAndReplace = [&] {
    // The lock taken in replace is released when it returns, so appendTwo can take it. Afterwards
    // the header has moved on as after a plain append, yet the old rows may not be kept.
    replace();
    appendTwo();
  };
  const Case cases[] = {
      {"appended to a growing book", 10000, false, appendTwo, 2},
      {"appended to a growing book, newest first", 10000, true, appendTwo, 2},
      {"appended over the oldest slots of a full ring", 6, false, appendTwo, 2},
      {"appended over the oldest slots of a full ring, newest first", 6, true, appendTwo, 2},
      {"a new mark rewritten in place", 10000, false, markInPlace, -1},
      {"the file replaced", 10000, false, replace, -1},
      {"the file replaced, then records appended", 10000, false, appendAndReplace, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts the case with a new file, so serials begin at 1 again.
    std::filesystem::remove(LogBook());
    limit = c.limit;
    Write(Sessions(6), c.limit);
    TLoadRequest first;
    first.firstLoad = true;
    const TLoadResult before = LoadGeneral(c.newestFirst, first);
    ASSERT_TRUE(before.readable);
    c.change();
    TLoadRequest again;
    // These are pointers into the first result, so before has to stay alive and unchanged until
    // the reload is done.
    again.previous = &before.book;
    again.previousRows = &before.rows;
    const TLoadResult reloaded = LoadGeneral(c.newestFirst, again);
    // Loaded without a previous book, so it is a full read of the same file and serves as the
    // measure for the reload.
    const TLoadResult whole = LoadGeneral(c.newestFirst);
    ASSERT_TRUE(reloaded.readable);
    EXPECT_EQ(reloaded.recordsRead, c.recordsRead < 0 ? whole.recordsRead : c.recordsRead);
    // Must stop the test on a difference, because the memcmp below reads as many bytes from both
    // lists as the full load has.
    ASSERT_EQ(reloaded.rows.size(), whole.rows.size());
    // Compares raw bytes, including any padding, so rows kept from before and rows read anew must
    // be filled in the same way throughout.
    EXPECT_EQ(std::memcmp(reloaded.rows.data(), whole.rows.data(), whole.rows.size() * sizeof(RowCacheEntry)), 0);
    EXPECT_EQ(reloaded.recordCount, whole.recordCount);
  }
}

TEST_F(RecordLayer, RingEdgeCases) {
  struct Case {
    const char* name;
    int sessions;
    int32_t limit;
    int32_t storedNextSlot;  // -1 keeps the writer's
    std::vector<int32_t> oldestFirst;
  };
  // For one past full, session 6 overwrites slot 1 and the next slot is 2, so reading slots 2, 3,
  // 4, 5, 1 gives serials 2 to 6. The two cases with a stored slot check that a value outside the
  // file falls back to slot 1.
  const Case cases[] = {
      {"growing file", 3, 10, -1, {1, 2, 3}},
      {"a stored oldest slot of 0 counts as 1", 3, 10, 0, {1, 2, 3}},
      {"an oldest slot beyond the file counts as 1", 3, 10, 9, {1, 2, 3}},
      {"exactly full: the next slot is 1 again", 5, 5, -1, {1, 2, 3, 4, 5}},
      {"one past full", 6, 5, -1, {2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(LogBook());
    Write(Sessions(c.sessions), c.limit);
    // Zero is a value to store, so -1 marks the cases that leave the header alone.
    if (c.storedNextSlot >= 0) {
      kx::TRecordFile file(kLogRecordSize);
      ASSERT_TRUE(file.Open(LogBook(), kx::TRecordFile::Mode::ReadWrite));
      TLogBookHeader header;
      ASSERT_TRUE(file.Read(0, &header));
      header.NextSlot = c.storedNextSlot;
      ASSERT_TRUE(file.Write(0, &header));
    }
    EXPECT_EQ(RowSerials(LoadGeneral(false)), c.oldestFirst);
    // Newest first must be the exact reverse, so the expected list is derived and not written
    // twice.
    std::vector<int32_t> reversed(c.oldestFirst.rbegin(), c.oldestFirst.rend());
    EXPECT_EQ(RowSerials(LoadGeneral(true)), reversed);
  }
}

TEST_F(RecordLayer, AHeaderOnlyLogBookGivesNoRowsAndNoReadableList) {
  ASSERT_TRUE(CreateEmptyLogBook(LogBook()));
  EXPECT_FALSE(CreateEmptyLogBook(LogBook())) << "an existing log book is never made anew";
  const kx::TLogBookImage image = ReadBack();
  EXPECT_TRUE(image.records.empty());
  EXPECT_EQ(image.header.NextSlot, 1);
  EXPECT_EQ(image.header.LastSerial, 0);
  const TLoadResult result = LoadGeneral(false);
  EXPECT_TRUE(result.locked);
  // The lock was obtained, but a book with no record after its header does not count as readable.
  // The count of 1 below is the header itself.
  EXPECT_FALSE(result.readable);
  EXPECT_EQ(result.recordCount, 1);
  EXPECT_TRUE(result.rows.empty());
}

TEST_F(RecordLayer, RowsOfOneSessionShareTheirShadeAndTheNextSessionSwitchesIt) {
  Write({{"a", 0, 0, "", 1, 1},
         {"a2", kFlagFurtherRecord, 0, "", 1, 1},
         {"b", 0, 0, "", 1, 2},  // the same start on another line
         {"c", 0, 0, "", 2, 2},
         {"c2", kFlagFurtherRecord, 0, "", 2, 2}});
  const TLoadResult oldest = LoadGeneral(false);
  std::vector<int> shades, same;
  for (const RowCacheEntry& row : oldest.rows) {
    shades.push_back(row.Shade);
    same.push_back(row.SameSession);
  }
  EXPECT_EQ(shades, (std::vector<int>{1, 1, 0, 1, 1}));
  EXPECT_EQ(same, (std::vector<int>{0, 1, 0, 0, 1}));
  // Newest first the pass starts at the last row and compares the start only.
  const TLoadResult newest = LoadGeneral(true);
  shades.clear();
  for (const RowCacheEntry& row : newest.rows) shades.push_back(row.Shade);
  // The rows are c2, c, b, a2, a. From the bottom, a, a2 and b share a start and stay 1, since the
  // line is not compared here; c starts later and switches to 0, and c2 keeps it.
  EXPECT_EQ(shades, (std::vector<int>{0, 0, 1, 1, 1}));
}

TEST_F(RecordLayer, AReloadFindsTheSelectionBySerialAndKeepsTheNearestOlderRecord) {
  // Fills the ring exactly, so the next two sessions overwrite its two oldest records.
  Write(Sessions(6), 6);
  TLoadRequest request;
  request.keepSerial = 4;
  request.anchorSerial = 3;
  request.selectedSerials = {4, 5};
  // Two more sessions wrap the ring: serials 1 and 2 go, the rows move.
  Write({{"s7", 0, 0, "", 7}, {"s8", 0, 0, "", 8}}, 6);
  TLoadResult result = LoadGeneral(false, request);
  ASSERT_EQ(RowSerials(result), (std::vector<int32_t>{3, 4, 5, 6, 7, 8}));
  // Before the append serials 4 and 5 were rows 3 and 4; with 1 and 2 gone they are rows 1 and 2.
  // Row numbers kept from the earlier load would select serials 6 and 7.
  EXPECT_EQ(result.selected, (std::vector<int>{1, 2}));
  EXPECT_EQ(result.focus, 1);
  EXPECT_EQ(result.keepRow, 1);
  EXPECT_EQ(result.showRow, 1);

  // The current record gone: nothing is selected; the nearest older record keeps the view.
  request.keepSerial = 9999;
  request.selectedSerials = {9999};
  result = LoadGeneral(false, request);
  EXPECT_TRUE(result.selected.empty());
  // No record has serial 9999, so the nearest one below it, serial 8 in the last row, holds the
  // view.
  EXPECT_EQ(result.keepRow, 5);
  // Newest first the nearest newer one.
  request.keepSerial = 2;
  result = LoadGeneral(true, request);
  // Serial 2 was overwritten. In this order the view stays with serial 3, the lowest that is left.
  EXPECT_EQ(result.rows[result.keepRow].Serial, 3);
  // The first load selects the newest row.
  request = {};
  request.firstLoad = true;
  result = LoadGeneral(true, request);
  EXPECT_EQ(result.selected, (std::vector<int>{0}));
  EXPECT_EQ(result.rows[0].Serial, 8);
}

TEST_F(RecordLayer, BuiltInJournalsAdmitTheirRecords) {
  const std::string fax = MessageFile("f1.tif");
  const std::string voice = MessageFile("v1.wav");
  // Only named here, never created, so it stands for a file deleted after the session.
  const std::string gone = Data() + "In/gone.tif";
  struct Case {
    const char* name;
    TSession session;
    std::vector<int> journals;  // of 1, 3, 4, 5, 6, 7 those that admit it
  };
  // The second and third cases differ just in whether the file exists: without it a new fax leaves
  // journal 5 but stays in 6. The new flag does not bring an outgoing record into 5.
  const Case cases[] = {
      {"incoming without a file", {"1", 0, 16, ""}, {1, 3}},
      {"received fax, new", {"2", kLogFlagNew, 0, fax}, {1, 3, 5, 6}},
      {"received fax whose file is gone, new", {"3", kLogFlagNew, 0, gone}, {1, 3, 6}},
      {"received voice, seen", {"4", 0, 0, voice}, {1, 3, 6}},
      {"outgoing with the sent document", {"5", kLogFlagOutgoing | kLogFlagSentFromHere | kLogFlagNew, 0, fax},
       {1, 4, 7}},
      {"outgoing, busy, no file", {"6", kLogFlagOutgoing, 16, ""}, {1, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TLogRecord record = MakeRecord(c.session);
    // Journals outside the expected list are checked too, so one that admits too much fails as
    // well.
    for (int journal : {1, 3, 4, 5, 6, 7}) {
      const bool wanted = std::find(c.journals.begin(), c.journals.end(), journal) != c.journals.end();
      EXPECT_EQ(JournalAdmits(journal, record, {}, mode_, access_), wanted) << "journal " << journal;
    }
    // The folders admit nothing.
    for (int folder : {0, 2, 8}) EXPECT_FALSE(JournalAdmits(folder, record, {}, mode_, access_));
  }
  // On the server another owner's new message counts without its file; the deleted-records
  // journal is 8 there.
  TViewerMode server;
  server.server = true;
  // The file is gone and the owner is 42; with the local mode a missing file kept a new message
  // out of the new journal.
  const TLogRecord others = MakeRecord({"7", kLogFlagNew, 0, gone, 0, 1, 0, 0, 42});
  EXPECT_TRUE(JournalAdmits(kJournalNew, others, {}, server, access_));
  TLogRecord marked = MakeRecord({"8", kFlagMarkedDeleted});
  EXPECT_TRUE(JournalAdmits(kJournalDeleted, marked, {}, server, access_));
  EXPECT_FALSE(JournalAdmits(9, marked, {}, server, access_)) << "9 is the user journals' folder there";
}

TEST_F(RecordLayer, TheUserJournalMaskTestsEachConditionInTurn) {
  const std::string fax = MessageFile("f2.tif");
  const std::string voice = MessageFile("v2.mix");
  const std::string gone = Data() + "In/gone2.tif";
  TViewerMode multi;
  multi.multiLine = true;
  // The sessions below leave the minute at 0 and so share this start. The cut-offs lie 0.01 day,
  // about 14 minutes, before and after it.
  const double start = RecordStart(MakeRecord({"x"}));
  struct Case {
    const char* name;
    TSession session;
    int32_t mask;
    bool admitted;
    TJournalFilter filter = {};
  };
  // Sets all the mask bits. Most cases then clear a single bit, so a refusal can be traced to the
  // one condition that needs it.
  const int32_t all = -1;
  const Case cases[] = {
      {"all bits admit anything", {"1", kLogFlagNew, 77, fax}, all, true},
      {"no bits admit nothing", {"1"}, 0, false},
      {"ring type 2 wanted, 2 given", {"1", 0, 0, "", 0, 1, 0, 2}, (all & ~mask::kRingTypes) | (1 << 25), true},
      {"ring type 2 wanted, 1 given", {"1", 0, 0, "", 0, 1, 0, 1}, (all & ~mask::kRingTypes) | (1 << 25), false},
      {"ring type out of range with a filter", {"1", 0, 0, "", 0, 1, 0, 7}, (all & ~mask::kRingTypes) | (1 << 23), false},
      {"mailbox 5 wanted, owner 5", {"1", 0, 0, "", 0, 1, 0, 0, 5}, all, true, {all, 5}},
      {"mailbox 5 wanted, owner 6", {"1", 0, 0, "", 0, 1, 0, 0, 6}, all, false, {all, 5}},
      {"line 2 admitted", {"1", 0, 0, "", 0, 2}, all, true, {all, 0, 0x2}},
      {"line 3 not admitted", {"1", 0, 0, "", 0, 3}, all, false, {all, 0, 0x2}},
      {"last hours: started after the cut-off", {"1"}, all, true, {all, 0, -1, start - 0.01}},
      {"last hours: started before the cut-off", {"1"}, all, false, {all, 0, -1, start + 0.01}},
      {"further records excluded", {"1", kFlagFurtherRecord}, all, false},
      {"further records admitted", {"1", kFlagFurtherRecord}, all & ~mask::kFirstRecordOnly, true},
      {"a service message needs its bit", {"1", kLogFlagMarkS}, all & ~mask::kService, false},
      {"remote control needs its bit", {"1", kLogFlagMarkRC}, all & ~mask::kRemoteControl, false},
      {"call registration needs its bit", {"1", 0, 0, "", 0, 1, 0x02000000}, all & ~mask::kCallRegistration, false},
      {"no call registration needs the other", {"1"}, all & ~mask::kNotCallRegistration, false},
      {"incoming refused", {"1"}, all & ~mask::kIncoming, false},
      {"outgoing refused", {"1", kLogFlagOutgoing}, all & ~mask::kOutgoing, false},
      {"new refused", {"1", kLogFlagNew}, all & ~mask::kNew, false},
      {"not new refused", {"1"}, all & ~mask::kNotNew, false},
      {"sent documents refused", {"1", kLogFlagSentFromHere}, all & ~mask::kSentFile, false},
      {"received files refused", {"1"}, all & ~mask::kReceivedFile, false},
      {"no file refused", {"1"}, all & ~mask::kNoFile, false},
      {"fax files refused", {"1", 0, 0, fax}, all & ~mask::kFaxFile, false},
      {"voice files refused", {"1", 0, 0, voice}, all & ~mask::kVoiceFile, false},
      {"a voice file passes without the fax bit", {"1", 0, 0, voice}, all & ~mask::kFaxFile, true},
      {"missing files refused", {"1", 0, 0, gone}, all & ~mask::kMissingFile, false},
      {"present files need no missing bit", {"1", 0, 0, fax}, all & ~mask::kMissingFile, true},
      {"result 0", {"1", 0, 0}, all & ~mask::kResultOk, false},
      {"result 8", {"1", 0, 8}, all & ~mask::kResultStop, false},
      {"result 16", {"1", 0, 16}, all & ~mask::kResultBusy, false},
      {"result 18", {"1", 0, 18}, all & ~mask::kResultNoAnswer, false},
      {"result 20", {"1", 0, 20}, all & ~mask::kResultDisconnect, false},
      {"another result", {"1", 0, 119}, all & ~mask::kResultOther, false},
      {"another result with its bit", {"1", 0, 119}, all & ~mask::kResultOk, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TJournalFilter filter = c.filter;
    // The case's mask replaces the one in its filter, so the masks written inside the filters
    // above have no effect.
    filter.mask = c.mask;
    if (filter.lineMask == 0x0FFFFFFF) filter.lineMask = -1;
    EXPECT_EQ(MaskAdmits(MakeRecord(c.session), filter, multi, access_), c.admitted);
  }
  // The line filter counts only with several lines.
  TJournalFilter lines{all, 0, 0x2};
  // The same line and filter were refused above; the difference is mode_, which has no several
  // lines.
  EXPECT_TRUE(MaskAdmits(MakeRecord({"1", 0, 0, "", 0, 3}), lines, mode_, access_));
}

TEST_F(RecordLayer, AUserJournalsOlderLineKeyBecomesItsLineMaskOnce) {
  Ini().WriteString("Report", "UserJournal1", "Line 3");
  Ini().WriteInteger("Report", "UserJournalLine1", 3);
  // The first user journal has number 9 in this mode, and its settings keys end in 1.
  const TJournalFilter first = ReadJournalFilter(9, mode_, kx::Now());
  EXPECT_EQ(first.lineMask, 0x4);
  EXPECT_EQ(first.mask, -1);
  // Reading has a side effect: the older key is removed once it has been converted, so a second
  // read gives a different line mask.
  EXPECT_FALSE(Ini().ValueExists("Report", "UserJournalLine1"));
  EXPECT_EQ(ReadJournalFilter(9, mode_, kx::Now()).lineMask, -1) << "later loads take UserJournalLineEx1 (all lines)";
  Ini().WriteInteger("Report", "UserJournalMask1", mask::kLastHours | mask::kIncoming);
  Ini().WriteInteger("Report", "UserJournalHours1", 48);
  // A fixed time makes the expected cut-off exact. Times are counted in days, so 48 hours back is
  // now - 2.
  const double now = kx::EncodeDateTime(2024, 3, 5, 12, 0, 0);
  EXPECT_DOUBLE_EQ(ReadJournalFilter(9, mode_, now).cutOff, now - 2);
  EXPECT_EQ(ReadJournalFilter(kJournalIncoming, mode_, now).mask, 0) << "built-in journals admit by number";
}

TEST_F(RecordLayer, TheFileStateOfARowByMode) {
  const std::string fax = MessageFile("f3.tif");
  const std::string gone = Data() + "In/gone3.tif";
  TClientStatusRecord status {};
  status.OwnUserId = 7;
  status.Connected = 1;
  TViewerMode client;
  client.client = true;
  // The mode holds a pointer, so status has to outlive client. Its user number 7 is what makes a
  // record with owner 7 the client's own.
  client.clientStatus = &status;
  TViewerMode server;
  server.server = true;
  struct Case {
    const char* name;
    const TViewerMode* mode;
    TSession session;
    int present, deleted;
    int32_t state;
  };
  // The client cases name a file that is absent on this disk and still expect it present: there
  // the record's missing flag decides, not a look at the disk. A record without a file is neither
  // present nor deleted. A file gone locally keeps the local state, while on the server the state
  // itself becomes deleted.
  const Case cases[] = {
      {"local, present", &mode_, {"1", 0, 0, fax}, 1, 0, kRowFileLocal},
      {"local, gone", &mode_, {"1", 0, 0, gone}, 0, 1, kRowFileLocal},
      {"local, no file", &mode_, {"1"}, 0, 0, kRowFileLocal},
      {"server, present", &server, {"1", 0, 0, fax}, 1, 0, kRowFileOwn},
      {"server, gone", &server, {"1", 0, 0, gone}, 0, 1, kRowFileDeleted},
      {"client, own file on the server", &client, {"1", 0, 0, gone, 0, 1, 0, 0, 7}, 1, 0, kRowFileOwn},
      {"client, another's file", &client, {"1", 0, 0, gone, 0, 1, 0, 0, 8}, 1, 0, kRowFileOther},
      {"client, own sent document", &client, {"1", kLogFlagSentFromHere, 0, gone, 0, 1, 0, 0, 7}, 1, 0, kRowFileOther},
      {"client, missing on the server", &client, {"1", 0, 0, gone, 0, 1, kFlag2FileMissing, 0, 7}, 0, 1,
       kRowFileDeleted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RowCacheEntry entry{};
    FillRowCacheEntry(entry, MakeRecord(c.session), *c.mode, access_);
    // Set in all modes, and for a row without a file too.
    EXPECT_EQ(entry.FileKnown, 1);
    EXPECT_EQ(entry.FilePresent, c.present);
    EXPECT_EQ(entry.FileDeleted, c.deleted);
    EXPECT_EQ(entry.FileState, c.state);
  }
}

TEST_F(RecordLayer, AFolderOnceMissingStaysMissingUntilTheProgramEnds) {
  const std::string share = Data() + "share/";
  // This first failed look is what makes the access object remember the folder.
  EXPECT_FALSE(access_.FileExistsCached(share + "a.tif"));
  fs::create_directories(share);
  platform::IniFile(share + "a.tif").WriteString("x", "y", "z");
  EXPECT_FALSE(access_.FileExistsCached(share + "a.tif")) << "the folder came back, but not for this run";
  // The folder is listed once although two lookups failed on it.
  EXPECT_EQ(access_.MissingFolders(), (std::vector<std::string>{share}));
  // The memory belongs to the object, so a new one looks at the disk again, as after a restart.
  TLogBookAccess fresh;
  EXPECT_TRUE(fresh.FileExistsCached(share + "a.tif"));
  EXPECT_FALSE(fresh.FileExistsCached(share + "b.tif"));
  EXPECT_TRUE(fresh.MissingFolders().empty()) << "a missing file in an existing folder is no missing folder";
}

TEST_F(RecordLayer, RecordsAreReadOneByOneAndRewrittenOnlyWhereTheirSerialStill) {
  Write(Sessions(3), 3);
  TLogRecord record;
  ASSERT_TRUE(access_.ReadLogRecord(record, 2, true));
  EXPECT_EQ(record.Serial, 2);
  // Three sessions and the header.
  EXPECT_EQ(access_.CountLogRecords(true), 4);
  access_.LogBusy = true;
  EXPECT_FALSE(access_.ReadLogRecord(record, 2, true)) << "no reads during a rewrite";
  access_.LogBusy = false;
  record.Flags |= kLogFlagNew;
  // Slot 2 still holds serial 2, the serial in the record, so the write goes through.
  EXPECT_TRUE(access_.WriteLogRecord(record, 2));
  // The ring moves on: slot 2 now holds a newer session; the old row's write is refused.
  Write(Sessions(2), 3);
  record.Flags = 0;
  // The record still carries serial 2 while the slot now has 5; writing it would destroy the newer
  // session.
  EXPECT_FALSE(access_.WriteLogRecord(record, 2));
  ASSERT_TRUE(access_.ReadLogRecord(record, 2, true));
  EXPECT_EQ(record.Serial, 5);
  EXPECT_FALSE(access_.ReadLogRecord(record, 9, true));
  // With the lock already held here, the read below passes false as its last argument and goes on
  // under this lock.
  auto held = kx::LockLogBook(false);
  ASSERT_TRUE(held);
  EXPECT_TRUE(access_.ReadLogRecord(record, 1, false)) << "a caller that holds the lock reads on";
}

TEST_F(RecordLayer, VoiceRecordsAndStartValues) {
  EXPECT_TRUE(IsVoiceRecord(MakeRecord({"1", 0, 0, "/x/v.wav"})));
  EXPECT_FALSE(IsVoiceRecord(MakeRecord({"1", 0, 0, "/x/f.kxf"})));
  // Without a file name the result decides, and 60 is the last value that is not voice.
  EXPECT_FALSE(IsVoiceRecord(MakeRecord({"1", 0, 60, ""})));
  EXPECT_TRUE(IsVoiceRecord(MakeRecord({"1", 0, 61, ""}))) << "a result above 60 without a file";
  TLogRecord bad = MakeRecord({"1"});
  bad.Start = TLogDateTime{2024, 2, 30, 25, 0, 0};
  // February 30 at hour 25 is no valid time, so the start falls back to a fixed date.
  EXPECT_DOUBLE_EQ(RecordStart(bad), kx::EncodeDateTime(2001, 1, 1, 0, 0, 0));
}

}  // namespace
}  // namespace logbook

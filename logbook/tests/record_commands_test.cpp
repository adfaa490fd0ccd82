// The plain units of the record commands: how a file is opened, the send-again copy, the dialled
// number, the subscriber a record adds, the speed-dial place, delimited lines, archive names, the
// purge's dates, the details' texts and the rename of a file that several records share.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "client/common/record_file.h"
#include "client/common/short_string.h"
#include "logbook/log_maintenance.h"
#include "logbook/record_commands.h"
#include "logbook/record_details.h"
#include "logbook/record_files.h"
#include "logbook/tests/logbook_fixture.h"

namespace logbook {
namespace {

using namespace testing;

// The cases call the record command units directly and compare what they return and, where files
// are involved, the bytes and names left in the folder. The fixture classes RecordFiles and
// ServiceFolder inherit TSuiteFolder, so their tests work in a data folder of their own, while the
// plain TEST cases need no installation. Within a test the steps build on one another: a file left
// by one call is what the next call has to avoid or find, so their order matters. Text fields go
// in as CP1251 and are turned back to UTF-8 before a comparison with Cyrillic literals.
std::string ReadFile(const std::string& path) {
  // Binary mode keeps the bytes as they are. A path that cannot be opened reads as an empty string
  // and raises no failure.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// Replaces an existing file but does not create its folder, so callers make the folder first. The
// stream is a temporary that closes at the end of the statement, so the bytes are written out
// before the next line runs.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(RecordCommands, OpenChoosesByTheRealExtension) {
  const struct {
    const char* path;
    TOpenKind kind;
  } cases[] = {{"/d/In/answer.kxa", TOpenKind::kScript}, {"/d/In/ANSWER.KXA", TOpenKind::kScript},
               {"/d/In/notes.txt", TOpenKind::kText},    {"/d/In/f1.tif", TOpenKind::kMessage},
               {"/d/In/v1.wav", TOpenKind::kMessage},    {"/d/In/kxa.txt.tif", TOpenKind::kMessage}};
  // The last extension decides, whatever its case: kxa.txt.tif is a message although script and
  // text extensions stand earlier in its name.
  for (const auto& c : cases) EXPECT_EQ(OpenKindOf(c.path), c.kind) << c.path;
  // The command is a list of arguments, not a shell line: a path with a space stays one argument,
  // and $(x) below arrives letter for letter.
  EXPECT_EQ(OpenCommand(TOpenKind::kScript, "/p", "/d/a b.kxa"), (std::vector<std::string>{"/p/scripted", "/d/a b.kxa"}));
  EXPECT_EQ(OpenCommand(TOpenKind::kText, "/p", "/d/$(x).txt"), (std::vector<std::string>{"xdg-open", "/d/$(x).txt"}));
}

TEST(RecordCommands, NumbersForTheMainProgram) {
  // Without a closed pair of brackets the whole text comes back, as the next two checks show, so a
  // plain number passes through unchanged.
  EXPECT_EQ(BracketedText("Иванов [8 812 1234567]"), "8 812 1234567");
  EXPECT_EQ(BracketedText("123; 456"), "123; 456");
  EXPECT_EQ(BracketedText("[unclosed"), "[unclosed");
  // This phone text holds no number. It gives an empty send number, and MayDial refuses it below
  // just as it refuses an empty phone.
  EXPECT_EQ(SendPhoneText("Ручной прием"), "");
  EXPECT_EQ(SendPhoneText("+7 (812) 1"), "+7 (812) 1");
  TLogRecord record = MakeRecord({"Ручной прием"});
  EXPECT_FALSE(MayDial(record));
  EXPECT_FALSE(MayDial(MakeRecord({""})));
  EXPECT_TRUE(MayDial(MakeRecord({"123"})));
}

// gtest builds a new fixture object for each test, so each one starts with a new installation and
// MainIni is reset when it ends.
class RecordFiles : public ::testing::Test, public TSuiteFolder {};

TEST_F(RecordFiles, SendAgainCopiesAReceivedFileUnderANameOfItsOwn) {
  const std::string file = MessageFile("f0000001.tif");
  // TSuiteFolder makes just Service and In, so the outgoing folder has to be created here before
  // anything is written to it.
  const std::string out = Data() + "OUT/";
  fs::create_directories(out);
  // Takes the plain name beforehand, so the copy must move on to a numbered one, and numbering
  // starts at (2).
  WriteFile(out + "f0000001.tif", "older copy");
  TLogRecord received = MakeRecord({"1", 0, 0, file});
  std::string error;
  const std::string copy = SendAgainFile(received, out, &error);
  EXPECT_EQ(copy, out + "f0000001 (2).tif") << error;
  EXPECT_EQ(ReadFile(copy), ReadFile(file));
  EXPECT_EQ(ReadFile(out + "f0000001.tif"), "older copy") << "an existing copy is never overwritten";
  // The plain name and (2) are both taken by now, so the same call ends at (3).
  EXPECT_EQ(SendAgainFile(received, out, &error), out + "f0000001 (3).tif");
  EXPECT_TRUE(fs::exists(file));
  // An outgoing record sends its own file.
  TLogRecord sent = MakeRecord({"1", kLogFlagOutgoing, 0, file});
  EXPECT_EQ(SendAgainFile(sent, out, &error), file);
}

TEST_F(RecordFiles, MailCopyTakesTheAtNameAndNeverReplacesAFile) {
  const std::string file = MessageFile("f0000002.tif");
  const std::string temp = Data() + "Temp/";
  fs::create_directories(temp);
  WriteFile(temp + "@f0000002.tif", "someone else's");
  std::string seenIn;
  // Stands in for the function that stamps the header: it notes the input path, checks the
  // parameters and writes known bytes to the output path. Its positive result is taken as success,
  // the -9 of the later one as failure.
  const auto addHeader = [&](const char* out, const char* in, const HeaderParams* params) {
    seenIn = in;
    EXPECT_EQ(params->kind, kHeaderGivenAll);
    EXPECT_EQ(params->line, 1);
    EXPECT_EQ(params->headerOff, 0);
    WriteFile(out, "stamped");
    return 0x10000;
  };
  std::string error;
  const std::string copy = MakeMailCopy(file, temp, MailHeaderParams(MakeRecord({"555"})), addHeader, &error);
  EXPECT_EQ(copy, temp + "@f0000002 (2).tif") << error;
  EXPECT_EQ(ReadFile(copy), "stamped");
  EXPECT_EQ(ReadFile(temp + "@f0000002.tif"), "someone else's");
  EXPECT_EQ(seenIn, file);
  // A failed stamp leaves nothing behind.
  const auto failing = [](const char*, const char*, const HeaderParams*) { return -9; };
  EXPECT_EQ(MakeMailCopy(file, temp, HeaderParams {}, failing, &error), "");
  // The two entries are the file placed beforehand and the (2) copy. A third would mean that the
  // failed call had left its output behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp), fs::directory_iterator()), 2);
}

TEST_F(RecordFiles, TheMailHeaderCarriesTheRecordsTexts) {
  TLogRecord record = MakeRecord({"+7 812 555"});
  kx::SetFieldText(record.Addressee, platform::Utf8ToCp1251("Петров"));
  kx::SetFieldText(record.Destination, platform::Utf8ToCp1251("ООО Ромашка"));
  // Hour 24 and minute 61 are out of range on purpose; both must come out as 0 while the year
  // stays.
  record.Start = TLogDateTime {2024, 3, 5, 24, 61, 5};
  const HeaderParams params = MailHeaderParams(record);
  EXPECT_EQ(platform::Cp1251ToUtf8(params.addressee), "Петров");
  EXPECT_EQ(platform::Cp1251ToUtf8(params.destination), "ООО Ромашка");
  EXPECT_STREQ(params.remoteNumber, "+7 812 555");
  EXPECT_EQ(params.time.year, 2024);
  EXPECT_EQ(params.time.hour, 0) << "the start is normalised first";
  EXPECT_EQ(params.time.minute, 0);
}

TEST_F(RecordFiles, TheSubscriberOfARecordAndTheFreeSpeedDialPlace) {
  // The bracketed number is split into country code 7, area code 812 and local number 1234567, and
  // the local part fills both Fax and Phone. Destination becomes the company and Addressee the
  // first name.
  TLogRecord record = MakeRecord({"Сидоров [+7 (812) 1234567]"});
  kx::SetFieldText(record.Destination, platform::Utf8ToCp1251("Завод"));
  kx::SetFieldText(record.Addressee, platform::Utf8ToCp1251("Сидоров"));
  const TAbonRecord abonent = AbonentOfRecord(record);
  EXPECT_EQ(platform::Cp1251ToUtf8(kx::ShortStringText(abonent.Company)), "Завод");
  EXPECT_EQ(platform::Cp1251ToUtf8(kx::ShortStringText(abonent.FirstName)), "Сидоров");
  EXPECT_EQ(kx::ShortStringText(abonent.Fax), "1234567");
  EXPECT_EQ(kx::ShortStringText(abonent.Phone), "1234567");
  EXPECT_EQ(kx::ShortStringText(abonent.AreaCode), "812");
  EXPECT_EQ(kx::ShortStringText(abonent.CountryCode), "7");

  const std::string book = Data() + "onetouch.bkx";
  EXPECT_EQ(FreeSpeedDialPlace(book), 0) << "no book";
  // Nine records for eight places: record 0 is no place, so its empty fax must not count as free,
  // and a result of 0 can mean that there is none.
  std::vector<TAbonRecord> records(9);
  for (int i = 1; i <= 8; ++i) kx::SetShortString(records[i].Fax, std::to_string(i));
  auto write = [&] {
    // The book is the raw records one after another, so the place number is the record's index in
    // the file.
    WriteFile(book, std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(TAbonRecord)));
  };
  write();
  EXPECT_EQ(FreeSpeedDialPlace(book), 0) << "all eight used";
  kx::SetShortString(records[5].Fax, "");
  write();
  EXPECT_EQ(FreeSpeedDialPlace(book), 5);
  kx::SetShortString(records[3].Fax, "");
  // Place 3 comes before 5 and its fax is empty, so the search would stop there if it looked at
  // the fax alone.
  kx::SetShortString(records[3].Phone, "1");
  write();
  EXPECT_EQ(FreeSpeedDialPlace(book), 5) << "a phone alone keeps the place";
}

TEST(LogMaintenance, DelimitedLinesQuoteAsAsked) {
  // With a quote character even the empty field is quoted, and a quote inside a field is doubled.
  // A quote of 0 turns quoting off, and b;c then goes out as it is.
  EXPECT_EQ(DelimitedLine({"a", "b\"c", ""}, ',', '"'), "\"a\",\"b\"\"c\",\"\"\r\n");
  EXPECT_EQ(DelimitedLine({"a", "b;c"}, ';', 0), "a;b;c\r\n");
  EXPECT_EQ(DelimitedLine({"x"}, '\t', '\''), "'x'\r\n");
}

TEST(LogMaintenance, ArchiveNamesArePlainFileNames) {
  // Blanks, Cyrillic letters and inner dots are accepted. Refused are the empty name, a slash, a
  // leading dot and control characters.
  for (const char* name : {"2024", "Архив марта", "a b", "x.y"}) EXPECT_TRUE(ValidArchiveName(name)) << name;
  for (const char* name : {"", "a/b", "..", ".hidden", "../logbook", "a\tb", "a\nb"}) EXPECT_FALSE(ValidArchiveName(name)) << name;
}

TEST(LogMaintenance, PurgeRecordsTheDateFirstAndPurgesOnOrAfterIt) {
  const double today = 45000;
  // Without archiving nothing happens even on the due day. With it and no stored date, the date is
  // written and nothing is purged yet.
  const struct {
    bool archive, hasNext;
    double next;
    bool write, purge;
  } cases[] = {{false, true, today, false, false}, {true, false, 0, true, false}, {true, true, today + 1, false, false},
               {true, true, today, true, true},    {true, true, today - 3, true, true}};
  for (const auto& c : cases) {
    const TPurgeStep step = PurgeStep(c.archive, c.hasNext, c.next, today, 7);
    EXPECT_EQ(step.writeNextDate, c.write);
    EXPECT_EQ(step.purge, c.purge);
    if (step.writeNextDate) {
      // The next date counts from today, not from the date that was due: a purge three days late
      // (44997) still gives 45007, not 45004.
      EXPECT_EQ(step.nextDate, today + 7);
    }
  }
}

class ServiceFolder : public ::testing::Test, public TSuiteFolder {};

TEST_F(ServiceFolder, ArchivesAreTheOtherLogBooksNewestFirst) {
  const std::string service = Data() + "Service/";
  // None of these may be listed: the live log book, the temporary, trash and replacement names
  // although they end in .mlg, and a file of another extension.
  for (const char* name : {"logbook.mlg", "@@temp@@.mlg", "x@@trash@@.mlg", "logbook.mlg.$tmp$abc.mlg", "notes.txt"})
    WriteFile(service + name, "x");
  WriteFile(service + "old.mlg", "x");
  // Set back two days, so the order by age does not hang on files written within the same moment.
  fs::last_write_time(service + "old.mlg", fs::file_time_type::clock::now() - std::chrono::hours(48));
  // The extension is matched in any case and left off the listed name.
  WriteFile(service + "new.MLG", "x");
  std::vector<std::string> names;
  for (const TArchiveEntry& entry : ListArchives(service)) names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{"new", "old"}));
  EXPECT_FALSE(RenameArchive(service, "old", "new.MLG/..")) << "not a plain name";
  WriteFile(service + "taken.mlg", "y");
  EXPECT_FALSE(RenameArchive(service, "old", "taken")) << "never over an existing archive";
  EXPECT_EQ(ReadFile(service + "taken.mlg"), "y");
  EXPECT_TRUE(RenameArchive(service, "old", "2024"));
  EXPECT_TRUE(fs::exists(service + "2024.mlg"));
}

TEST_F(ServiceFolder, ARenamedFileIsFollowedByEveryRecordThatNamesIt) {
  const std::string shared = MessageFile("f0000007.tif");
  const std::string other = MessageFile("f0000008.tif");
  Write({{"1", kLogFlagOutgoing, 0, shared, 1}, {"2", 0, 0, other, 2}, {"3", kLogFlagOutgoing, 0, shared, 3}});
  TLogBookAccess access;
  access.LogPath = LogBook();
  const std::string renamed = Data() + "In/invoice.tif";
  TFileRenameResult result = RenameMessageFile(access, shared, renamed);
  EXPECT_EQ(result.outcome, TFileRename::kRenamed);
  // Counts records, not files: one file was renamed and two records pointed to it.
  EXPECT_EQ(result.recordsChanged, 2);
  EXPECT_FALSE(fs::exists(shared));
  EXPECT_TRUE(fs::exists(renamed));
  std::vector<std::string> files;
  for (const TLogRecord& record : ReadBack().records) files.push_back(RecordFile(record));
  EXPECT_EQ(files, (std::vector<std::string>{renamed, other, renamed}));
  // An existing name is refused and nothing changes.
  result = RenameMessageFile(access, renamed, other);
  EXPECT_EQ(result.outcome, TFileRename::kExists);
  EXPECT_TRUE(fs::exists(renamed));
  EXPECT_EQ(RecordFile(ReadBack().records[0]), renamed);
  // A folder that does not exist leaves the name alone.
  EXPECT_EQ(RenameMessageFile(access, renamed, Data() + "nowhere/x.tif").outcome, TFileRename::kUnchanged);
}

TEST(RecordDetails, SpeedAndLineQualityTexts) {
  TLogRecord record = MakeRecord({"1", 0, 0, "/d/f.tif"});
  record.Speed = 14400;
  // Protocol carries a flag and a number in one field, so the flag is combined with 90 here and
  // stands alone further down, where the quality becomes 100%.
  record.Protocol = kLogProtocolEcm | 90;
  record.Protocol2 = 10;
  EXPECT_EQ(SpeedText(record, false, false), "14400/Есть");
  EXPECT_EQ(LineQualityText(record), " 90.0%");
  record.Protocol = kLogProtocolEcm;
  EXPECT_EQ(LineQualityText(record), "100%");
  record.Protocol = 0;
  record.Speed = 0;
  EXPECT_EQ(SpeedText(record, false, false), "-/Нет");
  EXPECT_EQ(LineQualityText(record), "");
  // Either of the two switches empties the speed text by itself.
  EXPECT_EQ(SpeedText(record, true, false), "");
  EXPECT_EQ(SpeedText(record, false, true), "");
  // The limit counts characters, not bytes: three Cyrillic letters take six bytes in UTF-8, and a
  // cut at three bytes would split a letter.
  EXPECT_EQ(CutToChars("абвгд", 3), "абв");
  EXPECT_EQ(CutToChars("ab", 3), "ab");
}

TEST(RecordDetails, StateIconsInThePanelsOrder) {
  TLogRecord record = MakeRecord({"1", static_cast<uint16_t>(kLogFlagNew | kLogFlagMarkS), 0, "", 0, 1, 0x00100000 | 0x08000000});
  RowCacheEntry row {};
  std::vector<int> states;
  for (const TStateIcon& icon : StateIcons(record, row, true, false)) states.push_back(icon.state);
  // The whole list is compared, so the order of the icons counts as much as which ones appear.
  EXPECT_EQ(states, (std::vector<int>{1, 0, 2, 102}));
}

}  // namespace
}  // namespace logbook

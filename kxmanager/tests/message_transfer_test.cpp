// Copying, moving and renaming messages: no other file is ever destroyed (a replaced one goes to
// the trash), the log book follows a message that moved (read back with the log book reader) and
// never a copy, a held log book lock is reported; and the same through the manager's window: the
// copy dialog, the in-place rename, a drop on the tree.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <sys/wait.h>
#include <unistd.h>

#include "client/common/desktop_app.h"
#include "client/common/log_book_file.h"
#include "client/common/log_lock.h"
#include "client/common/main_ini.h"
#include "client/common/paths.h"
#include "client/common/message_dialogs.h"
#include "client/common/short_string.h"
#include "kxmanager/copy_dialog.h"
#include "kxmanager/manager_main_form.h"
#include "kxmanager/message_transfer.h"
#include "kxmanager/tests/manager_fixture.h"
#include "kxmanager/tests/qt_app.h"
#include "kxmanager/tests/window_fixture.h"
#include "platform/codepage/codepage.h"

namespace kxmanager {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// Runs message transfers on real files in a private data folder, first by calling the transfer
// functions directly, then through the main form with its message boxes answered by a double. The
// log book tests write records that name certain files, transfer one of them, and read back both
// the disk and the records, so a file that moved without its records shows up. Paths are UTF-8 in
// the tests and CP1251 in the records, and the helpers convert in both directions. Files and
// settings are put in place before the form starts, since it reads them from the same folder.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes the parent folders first, so a nested path can be given. The stream is a temporary that
// closes at the end of its statement, so the bytes are on file when the function returns.
void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A log book whose header carries `marker` in its reserved bytes and whose records name `files`.
void WriteLogBook(const std::string& dataPath, const std::vector<std::string>& files, const std::string& marker) {
  TLogBookHeader header{};
  // No terminator is copied: the zeroed header supplies the one that LogBookFiles relies on when
  // it reads the marker back as a C string from the same offset.
  std::memcpy(header.Reserved0 + 202, marker.data(), std::min<size_t>(marker.size(), 255));
  header.NextSlot = 1;
  std::vector<TLogRecord> records;
  int serial = 0;
  for (const std::string& file : files) {
    TLogRecord record{};
    kx::SetFieldText(record.FileName, platform::Utf8ToCp1251(file));
    // Serials run from 1 and the header keeps the last one: four files give 1 to 4 and LastSerial
    // 4, no files give 0.
    record.Serial = ++serial;
    records.push_back(record);
  }
  header.LastSerial = serial;
  WriteFile(kx::LogBookPath(dataPath), kx::LogBookBytes(header, records));
}

// Returns the file names in record order, so tests can pick a record by index. A failed read is an
// EXPECT, since ASSERT can't be used in a function that returns a value.
std::vector<std::string> LogBookFiles(const std::string& dataPath, std::string* marker = nullptr) {
  kx::TLogBookImage image;
  EXPECT_TRUE(kx::ReadLogBook(kx::LogBookPath(dataPath), image));
  if (marker) *marker = std::string(reinterpret_cast<const char*>(image.header.Reserved0 + 202));
  std::vector<std::string> files;
  for (const TLogRecord& record : image.records) files.push_back(platform::Cp1251ToUtf8(kx::FieldText(record.FileName)));
  return files;
}

class TransferFiles : public ::testing::Test, public PrivateSuite {
 protected:
  std::string In(const std::string& name) const { return Inbox() + name; }
};

TEST_F(TransferFiles, TheLogBookFollowsAMoveInEveryRecordAndTheHeaderStays) {
  const std::string old = In("f0000001.tif"), moved = data_ + "Archive/f0000001.tif";
  // Records 0 and 3 name the file exactly and record 2 in capitals, so three must change. The
  // header's marker is the old path too: a blind replacement over the whole file would alter it.
  WriteLogBook(data_, {old, In("f0000002.tif"), In("F0000001.TIF"), old}, old);
  // The new path comes before the old one in the arguments.
  const TLogRewriteResult result = RewriteLogBookPath(data_, moved, old, false, 1000);
  EXPECT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.changed, 3);
  std::string marker;
  EXPECT_EQ(LogBookFiles(data_, &marker), (std::vector<std::string>{moved, In("f0000002.tif"), moved, moved}));
  EXPECT_EQ(marker, old);
  // The same path, any case: nothing to do.
  EXPECT_EQ(RewriteLogBookPath(data_, "/X/A.TIF", "/x/a.tif", false, 1000).changed, 0);
  // No log book: nothing, and no failure.
  fs::remove(kx::LogBookPath(data_));
  EXPECT_TRUE(RewriteLogBookPath(data_, moved, old, false, 1000).ok);
}

TEST_F(TransferFiles, ALockHeldByAnotherProcessIsReportedAndTheRecordsStay) {
  const std::string old = In("f0000001.tif");
  WriteLogBook(data_, {old, old}, "");
  // Two pipes put the processes in step: the child reports on the first whether it got the lock,
  // and waits on the second until the parent has finished its checks.
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    auto lock = kx::LockLogBook(false, 2000);
    const char byte = lock ? 1 : 0;
    (void)!write(ready[1], &byte, 1);
    // Blocks with the lock still in scope, so it is held for as long as the parent's rewrite tries
    // to get it.
    char done;
    (void)!read(release[0], &done, 1);
    // Ends the child here; a return would carry it on into the rest of the test run, and _exit
    // also skips the exit handlers copied from the parent.
    _exit(0);
  }
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  // A 0 means that the child did not get the lock, and the rewrite below would then meet no
  // obstacle.
  ASSERT_EQ(held, 1);
  const TLogRewriteResult result = RewriteLogBookPath(data_, data_ + "x.tif", old, false, 300);
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.error.empty());
  EXPECT_EQ(LogBookFiles(data_), (std::vector<std::string>{old, old}));
  (void)!write(release[1], "x", 1);
  // Collects the child so that no zombie process is left.
  waitpid(holder, nullptr, 0);
}

TEST_F(TransferFiles, NoOtherFileIsDestroyedAndAReplacedOneGoesToTheTrash) {
  WriteFile(In("a.tif"), "first");
  WriteFile(In("b.tif"), "second");
  // Counts the questions. The callbacks raise it and then return the answer through a comma
  // expression, so false stands for No and true for Yes.
  int asked = 0;
  // Answered No: both stay.
  TFileOpResult r = PlaceMessageFile(In("a.tif"), In("b.tif"), true, [&](const std::string&) { return ++asked, false; });
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ReadAll(In("a.tif")), "first");
  EXPECT_EQ(ReadAll(In("b.tif")), "second");
  // Answered Yes: the other file is in the trash with its .trashinfo, the renamed one in its place.
  r = PlaceMessageFile(In("a.tif"), In("b.tif"), true, [&](const std::string&) { return ++asked, true; });
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_FALSE(fs::exists(In("a.tif")));
  EXPECT_EQ(ReadAll(In("b.tif")), "first");
  EXPECT_EQ(ReadAll(TrashFiles() + "b.tif"), "second");
  EXPECT_TRUE(fs::exists(objects_.folder().path() + "/share/Trash/info/b.tif.trashinfo"));
  // A copy makes a new file and keeps the source; into a folder made on the way.
  r = ShellCopyFile(In("b.tif"), data_ + "Users/Ivanov", nullptr);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(ReadAll(data_ + "Users/Ivanov/b.tif"), "first");
  EXPECT_EQ(ReadAll(In("b.tif")), "first");
  // Without an answer an existing target is kept.
  r = ShellMoveFile(In("b.tif"), data_ + "Users/Ivanov", nullptr);
  // A missing question counts as No: the result is cancelled, not failed, and the source stays.
  EXPECT_TRUE(r.cancelled);
  EXPECT_TRUE(fs::exists(In("b.tif")));
  // A target the file system refuses is reported, and the source stays.
  WriteFile(data_ + "NotAFolder", "x");
  // The target folder's name belongs to a plain file, so no folder can be made there.
  r = ShellMoveFile(In("b.tif"), data_ + "NotAFolder", nullptr);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
  EXPECT_EQ(ReadAll(In("b.tif")), "first");
}

TEST(TypedNames, APathOrAParentIsRefusedAndTheExtensionKept) {
  struct {
    const char* typed;
    const char* name;
  } cases[] = {{"new", "new.tif"},      {"new.TIF", "new.TIF"}, {"new.kxf", "new.kxf.tif"}, {"", ""},
               {"../x.tif", ""},         {"a/b.tif", ""},        {"..", ""},                  {"Факс 1", "Факс 1.tif"}};
  // An empty result means refused. Only the extension of the present name counts, in any case:
  // "new.TIF" stays as typed, while "new.kxf" becomes "new.kxf.tif".
  for (const auto& c : cases) EXPECT_EQ(CheckedNewName(c.typed, "f0000001.tif"), c.name) << c.typed;
}

// --- Through the window --------------------------------------------------------------------------

class TransferWindow : public ::testing::Test, public PrivateSuite {
 protected:
  void SetUp() override {
    Units();
    // Each box is kept for the checks and answered with the value that `answer` has at that
    // moment, so a test can change its reply between two actions.
    previous_ = kx::SetMessageBoxDouble([this](const kx::TMessageBoxRequest& box) {
      boxes.push_back(box);
      return answer;
    });
    // The squares stand at different heights so that the two files differ in their bytes and a
    // test can tell which one reached the trash.
    ASSERT_TRUE(WriteFaxTiff(Inbox() + "f0000001.tif", 1, 500, false, TSquare{100, 100, 50}));
    ASSERT_TRUE(WriteFaxTiff(Inbox() + "f0000002.tif", 1, 500, false, TSquare{100, 200, 50}));
    users_ = data_ + "Users/Petrov/";
    fs::create_directories(users_);
    platform::IniFile(data_ + "movrafax.ini").Update([&](platform::IniEditor& e) {
      e.WriteString("Folders", "User1", "Petrov");
      e.WriteString("Folders", "Folder1", users_);
    });
    // The tests count on this order: f0000001.tif is in records 0, 2 and 3, f0000002.tif in record
    // 1.
    WriteLogBook(data_, {In("f0000001.tif"), In("f0000002.tif"), In("f0000001.tif"), In("f0000001.tif")}, "");
  }
  void TearDown() override {
    // The form goes first, so that a box shown while it is destroyed still reaches the double.
    form.reset();
    kx::SetMessageBoxDouble(previous_);
  }
  std::string In(const std::string& name) const { return Inbox() + name; }
  void Start(const std::vector<std::string>& arguments) {
    form = std::make_unique<TManagerMainForm>();
    ASSERT_TRUE(form->FormCreate(arguments));
    form->resize(900, 600);
    form->show();
    // Runs the event loop until the form's first tick is over, for 5 s at most; the tests act only
    // after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->FirstTick; }, 5000));
  }
  std::unique_ptr<TManagerMainForm> form;
  std::vector<kx::TMessageBoxRequest> boxes;
  int answer = kx::mrYes;
  kx::TMessageBoxDouble previous_;
  std::string users_;
};

TEST_F(TransferWindow, AMoveByTheDialogTakesTheLogBookAlongAndACopyLeavesIt) {
  Start({In("f0000001.tif")});
  int dialogMode = 0;
  // Stands in for the copy dialog: notes the mode it was asked for and hands back the user folder
  // as if it had been chosen.
  form->ChooseCopyFolder = [&](int mode, std::string& folder) {
    dialogMode = mode;
    folder = users_;
    return true;
  };
  form->ActionCopyExecute();
  EXPECT_EQ(dialogMode, cmCopy);
  EXPECT_TRUE(fs::exists(users_ + "f0000001.tif"));
  EXPECT_TRUE(fs::exists(In("f0000001.tif")));
  EXPECT_EQ(LogBookFiles(data_)[0], In("f0000001.tif"));
  // With the copy left in place the move would meet an existing target and ask, and the test
  // expects no box at all.
  fs::remove(users_ + "f0000001.tif");

  form->ActionMoveExecute();
  EXPECT_EQ(dialogMode, cmMove);
  EXPECT_FALSE(fs::exists(In("f0000001.tif")));
  EXPECT_TRUE(fs::exists(users_ + "f0000001.tif"));
  EXPECT_EQ(LogBookFiles(data_), (std::vector<std::string>{users_ + "f0000001.tif", In("f0000002.tif"),
                                                           users_ + "f0000001.tif", users_ + "f0000001.tif"}));
  // The list is refreshed with some delay, so the one message left of two is waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ShellItems.size() == 1; }, 3000));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(TransferWindow, AHeldLogBookLockIsReportedAtAMove) {
  Start({In("f0000001.tif")});
  // Far shorter than the 1500 ms for which the thread keeps the lock, so the wait runs out while
  // the lock is still held.
  form->LogBookWaitMs = 200;
  // 0 until the thread has tried, then 1 for a lock obtained and -1 for none, so the wait below
  // ends in either case.
  std::atomic<int> held{0};
  std::thread holder([&] {
    auto lock = kx::LockLogBook(false, 1000);
    held = lock ? 1 : -1;
    std::this_thread::sleep_for(1500ms);
  });
  ASSERT_TRUE(WaitFor([&] { return held != 0; }, 5s));
  ASSERT_EQ(held, 1);
  // True although the records could not be rewritten: the transfer itself counts, and the log
  // book's trouble is told in a box.
  EXPECT_TRUE(form->CopyCurrentMessage(users_, true));
  holder.join();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("Записи журнала не изменены"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(LogBookFiles(data_)[0], In("f0000001.tif"));
}

TEST_F(TransferWindow, RenamingInTheListRewritesTheLogBookAndOntoAnExistingNameAsks) {
  Start({In("f0000001.tif")});
  const int row = form->SelectedListIndex();
  ASSERT_GE(row, 0);
  ASSERT_EQ(form->ShellItems[row].FileName, "f0000001.tif");
  EXPECT_FALSE(form->RenameListItem(row, "../x"));
  // Typed without an extension, the name gets .tif; the Cyrillic letters also test the way through
  // CP1251 in the records.
  EXPECT_TRUE(form->RenameListItem(row, "Иванов"));
  EXPECT_TRUE(fs::exists(In("Иванов.tif")));
  EXPECT_EQ(form->Viewer.DocInfo.CurrentFile, In("Иванов.tif"));
  EXPECT_EQ(LogBookFiles(data_)[2], In("Иванов.tif"));
  EXPECT_NE(form->windowTitle().toStdString().find("Иванов.tif"), std::string::npos);

  // Onto the other message's name: asked; No keeps both, Yes sends the other to the trash.
  const int renamed = form->SelectedListIndex();
  ASSERT_EQ(form->ShellItems[renamed].FileName, "Иванов.tif");
  answer = kx::mrNo;
  EXPECT_FALSE(form->RenameListItem(renamed, "f0000002"));
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(fs::exists(In("Иванов.tif")));
  answer = kx::mrYes;
  // Read before the rename, since afterwards this name belongs to the other message.
  const std::string other = ReadAll(In("f0000002.tif"));
  // The row is asked for again because a rename may change the order of the list.
  EXPECT_TRUE(form->RenameListItem(form->SelectedListIndex(), "f0000002"));
  EXPECT_EQ(ReadAll(TrashFiles() + "f0000002.tif"), other);
  EXPECT_FALSE(fs::exists(In("Иванов.tif")));
  // Two messages became one: the replaced file left the list and the renamed one took its name.
  EXPECT_EQ(form->ShellItems.size(), 1u);
}

TEST_F(TransferWindow, ADropOnAUserFolderMovesOrCopiesAndOnlyAMoveRewrites) {
  // The message shown is not the one dropped, so the drop has to work from the path it is given.
  Start({In("f0000002.tif")});
  // The settings name a single user folder, so the last match is also the only one.
  int node = -1;
  for (size_t i = 0; i < form->TreeNodes.size(); ++i)
    if (form->TreeNodes[i].Info.Kind == NodeUserFolder) node = static_cast<int>(i);
  ASSERT_GE(node, 0);
  // The last argument chooses a copy when true and a move when false.
  EXPECT_TRUE(form->DropOnTreeNode(node, In("f0000001.tif"), true));
  EXPECT_TRUE(fs::exists(users_ + "f0000001.tif"));
  EXPECT_EQ(LogBookFiles(data_)[0], In("f0000001.tif"));
  fs::remove(users_ + "f0000001.tif");
  EXPECT_TRUE(form->DropOnTreeNode(node, In("f0000001.tif"), false));
  EXPECT_EQ(LogBookFiles(data_)[3], users_ + "f0000001.tif");
  EXPECT_FALSE(fs::exists(In("f0000001.tif")));
}

TEST_F(TransferWindow, TheCopyDialogOffersTheUserFoldersAndKeepsItsPlace) {
  Start({In("f0000001.tif")});
  // The first pass keeps the default language, the second switches the running form to English
  // before the dialog is built.
  for (const char* language : {"", "English"}) {
    if (*language) {
      kx::MainIni->WriteString("User", "Language", language);
      form->WMLanguageChanged();
    }
    TCopyDlg dialog(form.get(), cmMove);
    dialog.show();
    // The second time the last choice is chosen again.
    EXPECT_EQ(dialog.OkBtn->isEnabled(), *language != 0);
    ASSERT_TRUE(dialog.SelectFolder(users_));
    EXPECT_TRUE(dialog.OkBtn->isEnabled());
    EXPECT_EQ(dialog.SelectedFolder(), users_);
    SaveGrab(&dialog, std::string("manager-copy-dialog") + (*language ? "-en" : "-ru"));
    dialog.hide();
  }
  // The default of -1 can't be mistaken for a stored index, so a key that was never written fails
  // here.
  EXPECT_EQ(kx::ReadIniInteger("View", "CopyDlgTopSelectedIndex", -1), 1);
  // The place was saved by a dialog in move mode and is found again in copy mode: both share it.
  TCopyDlg again(form.get(), cmCopy);
  EXPECT_EQ(again.SelectedFolder(), users_);
}

}  // namespace
}  // namespace kxmanager
